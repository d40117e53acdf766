// The calc subcommands of orientation geometry (r2d, d2r, fplane, xyzRotate, refImgCoord): their
// words parsed, the geometry called and the numbers given back as the result.
#include "geometry/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "core/command.h"
#include "core/console.h"
#include "core/text.h"
#include "geometry/orientation.h"
#include "vorn/geocalc.h"

// The frame camera of calc fplane: one per process, shared by every interpreter.
extern "C" {
// Turns the argument words of each calc subcommand into numbers, calls the geometry functions and
// formats the answer as the interpreter's result. The fplane forms share state in fp: those that
// change it work on a copy of the kernel or camera and store it once the words are accepted, while
// point and pixel just read it. xyzRotate and refImgCoord keep nothing between calls. A wrong word
// count in r2d, d2r, xyzRotate or refImgCoord yields usage text with TCL_OK, but fplane reports it
// through fplaneFails as TCL_ERROR.
VORN_EXPORT FramePlane fp = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 8.0, 1000.0, 0.01, 0.01, 640.0, 512.0};
}

namespace vorn {

namespace {

constexpr double kPi = std::numbers::pi;

// Hands out a copy, so a caller can change it and drop it on a parse error without touching fp.
RotationKernel planeKernel() {
  RotationKernel k;
  std::copy_n(fp.kernel, k.size(), k.begin());
  return k;
}

void setPlaneKernel(const RotationKernel& k) {
  std::copy(k.begin(), k.end(), fp.kernel);
}

FrameCamera planeCamera() {
  return {fp.f, fp.scale, fp.px, fp.py, fp.colc, fp.rowc};
}

// A word that does not start with a number reads as 0 and "12x" reads as 12, without an error.
// Forms that must refuse bad input count sscanf conversions instead.
double number(const char* word) {
  return std::strtod(word, nullptr);
}

// The unit names what the input is in, for the usage text. With six decimals, d2r of 180 is 180 *
// pi / 180 and answers 3.141593.
int convertAngle(Tcl_Interp* interp, int argc, const char** argv, double factor, const char* unit) {
  if (argc == 3) {
    setResult(interp, format("%f", number(argv[2]) * factor));
  } else {
    setResult(interp, format("Usage: %s %s %s\n", argv[0], argv[1], unit));
  }
  return TCL_OK;
}

// A failing fplane form: the message joins the error information, the result stays empty.
int fplaneFails(Tcl_Interp* interp, const char* message) {
  // The reset comes before the message because Tcl_AddErrorInfo starts the trace from the current
  // result; a reset afterwards would discard the trace being built.
  Tcl_ResetResult(interp);
  // Callers that have already printed their own message pass null.
  if (message != nullptr) Tcl_AddErrorInfo(interp, message);
  const char* debug = Tcl_GetVar(interp, "Vorn_Debug", TCL_GLOBAL_ONLY);
  if (debug != nullptr && std::strcmp(debug, "1") == 0) {
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    printError("%s\n", info != nullptr ? info : "");
  }
  return TCL_ERROR;
}

// With no value the kernel is reported, otherwise one word replaces it: "init", "inv" or nine
// numbers.
int fplaneKernel(Tcl_Interp* interp, int values, const char** value) {
  RotationKernel k = planeKernel();
  if (values == 0) {
    setResult(interp, format("%.8f %.8f %.8f %.8f %.8f %.8f %.8f %.8f %.8f", k[0], k[1], k[2], k[3], k[4],
                             k[5], k[6], k[7], k[8]));
    return TCL_OK;
  }
  // The nine numbers have to arrive as a single quoted or braced word; nine separate words are
  // refused here.
  if (values > 1) return fplaneFails(interp, "Invalid kernel matrix.");
  if (std::strcmp(value[0], "init") == 0) {
    rotateKernel(k, static_cast<int>(RotationKind::identity), 0);
  } else if (std::strcmp(value[0], "inv") == 0) {
    // The inverse is taken as the transpose, exchanging k[1] with k[3], k[2] with k[6] and k[5]
    // with k[7]. That equals the inverse only while the kernel is a pure rotation. The right side
    // is built in full before k is assigned, so no element is read after being overwritten.
    k = {k[0], k[3], k[6], k[1], k[4], k[7], k[2], k[5], k[8]};
  } else {
    // Parsing goes into a separate matrix, so a list with fewer than nine numbers leaves the
    // kernel held in fp as it was.
    RotationKernel m{};
    if (std::sscanf(value[0], "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
                    &m[6], &m[7], &m[8]) != 9) {
      return fplaneFails(interp, "Error in parsing kernel matrix.");
    }
    k = m;
  }
  setPlaneKernel(k);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

// Reads the kernel held, passes it through rotateKernel and stores it again, so each turn starts
// from what the previous call left.
int fplaneTurn(Tcl_Interp* interp, int values, const char** value, RotationKind kind, const char* message) {
  if (values != 1) {
    printError("%s", message);
    return fplaneFails(interp, nullptr);
  }
  RotationKernel k = planeKernel();
  rotateKernel(k, static_cast<int>(kind), number(value[0]));
  setPlaneKernel(k);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

// Reports and accepts the six values in the same order, so the reported text can be passed back as
// one word to restore the camera, to eight decimals.
int fplaneArray(Tcl_Interp* interp, int values, const char** value) {
  const FrameCamera c = planeCamera();
  if (values == 0) {
    setResult(interp, format("%.8f %.8f %.8f %.8f %.8f %.8f", c.f, c.scale, c.px, c.py, c.colc, c.rowc));
    return TCL_OK;
  }
  if (values > 1) return fplaneFails(interp, "Invalid array options.\n");
  FrameCamera n;
  // All six must convert before fp is touched; a short list changes nothing.
  if (std::sscanf(value[0], "%lf %lf %lf %lf %lf %lf", &n.f, &n.scale, &n.px, &n.py, &n.colc, &n.rowc) != 6) {
    return fplaneFails(interp, "Error in parsing array params.\n");
  }
  fp.f = n.f;
  fp.scale = n.scale;
  fp.px = n.px;
  fp.py = n.py;
  fp.colc = n.colc;
  fp.rowc = n.rowc;
  Tcl_ResetResult(interp);
  return TCL_OK;
}

// Takes x, y and z as three separate words, unlike pixel, which wants its numbers in one word.
// Only the kernel is applied, not the camera.
int fplanePoint(Tcl_Interp* interp, int values, const char** value) {
  if (values != 3) {
    print("wrong specification of {x y z}.\n");
    return fplaneFails(interp, nullptr);
  }
  const Vector3 p = rotateVector(planeKernel(), {number(value[0]), number(value[1]), number(value[2])});
  setResult(interp, format("%.6f %.6f %.6f", p[0], p[1], p[2]));
  return TCL_OK;
}

int fplanePixel(Tcl_Interp* interp, int values, const char** value) {
  if (values != 1) return fplaneFails(interp, "Missing or invalid pixel.\n");
  double col = 0, row = 0, z = 0;
  // The third number is optional: "100 200" converts two and z stays 0. An empty word makes sscanf
  // return a negative count, which fails the same test.
  if (std::sscanf(value[0], "%lf %lf %lf", &col, &row, &z) < 2)
    return fplaneFails(interp, "Error in parsing pixel.\n");
  double outCol = 0, outRow = 0;
  projectPixel(planeKernel(), planeCamera(), col, row, z, &outCol, &outRow);
  setResult(interp, format("%.8f %.8f", outCol, outRow));
  return TCL_OK;
}

// True when word is an abbreviation of name: "poi" matches "point", "points" does not. An empty
// word would match any name, so callers check the length first.
bool startsWith(const char* word, const char* name) {
  return std::strncmp(name, word, std::strlen(word)) == 0;
}

std::string tripleLine(const Angles& a) {
  return format("%.6f %.6f %.6f\n", a.a, a.b, a.c);
}

}  // namespace

int calcRad2Degree(Tcl_Interp* interp, int argc, const char** argv) {
  return convertAngle(interp, argc, argv, 180.0 / kPi, "radian");
}

int calcDegree2Rad(Tcl_Interp* interp, int argc, const char** argv) {
  return convertAngle(interp, argc, argv, kPi / 180.0, "degree");
}

int calcFplane(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    print("Usage: %s %s ?options?. [Rk Rz Ry Rx array point pixel]\n", argv[0], argv[1]);
    return fplaneFails(interp, nullptr);
  }
  const char* option = argv[2];
  const size_t length = std::strlen(option);
  // Counts the words after the option; zero asks Rk and array to report instead of set.
  const int values = argc - 3;
  const char** value = argv + 3;
  // The R options must be spelled in full, while point, pixel and array may be cut to three
  // letters. A word such as "po" or "Rq" matches no branch and drops to the error at the end.
  if (option[0] == 'R' && length >= 2) {
    if (std::strcmp(option, "Rk") == 0) return fplaneKernel(interp, values, value);
    if (std::strcmp(option, "Rz") == 0)
      return fplaneTurn(interp, values, value, RotationKind::aboutZ, "Error in parsing z angle!\n");
    if (std::strcmp(option, "Ry") == 0)
      return fplaneTurn(interp, values, value, RotationKind::aboutY, "Error in parsing y angle!\n");
    if (std::strcmp(option, "Rx") == 0)
      return fplaneTurn(interp, values, value, RotationKind::aboutX, "Error in parsing x angle!\n");
  } else if (option[0] == 'p' && length >= 3) {
    if (startsWith(option, "point")) return fplanePoint(interp, values, value);
    if (startsWith(option, "pixel")) return fplanePixel(interp, values, value);
  } else if (option[0] == 'a' && length >= 3 && startsWith(option, "array")) {
    return fplaneArray(interp, values, value);
  }
  return fplaneFails(interp, "Unknown options.\n");
}

int calcXyzRotate(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 6 && argc != 9) {
    setResult(interp, "Usage: calc xyzRotate op Az Ay Ax x y z\n");
    return TCL_OK;
  }
  const char* op = argv[2];
  const double a = number(argv[3]), b = number(argv[4]), c = number(argv[5]);
  if (std::strcmp(op, "NTR") == 0 || std::strcmp(op, "RTN") == 0) {
    // The four zeros stand where calcRefImgCoord passes f, px, py and the scale; here just the
    // angles are supplied.
    const OrientParams p = makeOrientParams(a, b, c, 0, 0, 0, 0);
    // The first letter is enough to tell the two apart, since op is known to be NTR or RTN.
    const RotationKernel m = op[0] == 'N' ? normalToRotated(p) : rotatedToNormal(p);
    const Vector3 point =
        argc == 9 ? Vector3{number(argv[6]), number(argv[7]), number(argv[8])} : Vector3{0, 0, 0};
    const Vector3 r = rotateVector(m, point);
    setResult(interp, tripleLine({r[0], r[1], r[2]}));
    return TCL_OK;
  }
  // GPT and ZYX use just the three angle words; x, y and z are accepted but ignored.
  if (std::strcmp(op, "GPT") == 0) {
    setResult(interp, tripleLine(axisAngles(a, b, c)));
    return TCL_OK;
  }
  if (std::strcmp(op, "ZYX") == 0) {
    // Both candidate solutions go to the error output for the user to see, while the result
    // carries the one triple from rotationAngles. When there is none the result is empty and the
    // command still succeeds.
    const auto candidates = rotationAngleCandidates(a, b, c);
    if (candidates) {
      printError("x1: %.6f x2: %.6f\n", candidates->t1, candidates->t2);
      for (const Angles& angles : {candidates->first, candidates->second}) {
        printError("Az: %.6f Ay: %.6f Ax: %.6f\n", angles.a, angles.b, angles.c);
      }
    }
    const auto angles = rotationAngles(a, b, c);
    setResult(interp, angles ? tripleLine(*angles) : std::string());
    return TCL_OK;
  }
  setResult(interp, "op must be NTR or RTN or ZYX or GPT.\n");
  return TCL_ERROR;
}

int calcRefImgCoord(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 12 && argc != 13) {
    setResult(interp, "Usage: calc refImgCoord Az Ay Ax f px py colc rowc col row [scale]\n");
    return TCL_OK;
  }
  double v[11];
  // The count check above keeps this within v: 12 words fill v[0] to v[9], 13 fill v[10] too.
  // Without the scale word v[10] stays unset, so it is read only when argc is 13.
  for (int i = 0; i < argc - 2; ++i) v[i] = number(argv[i + 2]);
  const double scale = argc == 13 ? v[10] : 1.0;
  const OrientParams p = makeOrientParams(v[0], v[1], v[2], v[3], v[4], v[5], scale);
  double col = 0, row = 0;
  referenceImagePosition(p, v[6], v[7], v[8], v[9], &col, &row);
  setResult(interp, format("%.3f %.3f", col, row));
  return TCL_OK;
}

}  // namespace vorn
