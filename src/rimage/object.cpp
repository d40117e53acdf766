// The object commands of rimage bind: an image as a command of its own, with a region of
// interest, band pairs and pixel arithmetic.
#include "rimage/object.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/preserve.h"
#include "rimage/arith/kernels.h"
#include "rimage/arith/loops.h"
#include "rimage/config.h"
#include "rimage/handlers.h"
#include "store/store.h"

namespace vorn {

namespace {

// Operand limit of an operator, counting the image. Once an image takes the first place,
// applyWithImage keeps at most 3 numbers.
constexpr int kMaxNumbers = 4;

// Accepts abbreviated subcommands: with a minimum of 2, "co" and "conf" match configure, but "c"
// and "configured" do not.
bool isPrefix(const std::string& word, const char* name, size_t minLength) {
  return word.size() >= minLength && std::string_view(name).starts_with(word);
}

std::string commandList() {
  std::string text = "Commands: configure cget bands roi unbind ";
  for (const RimgOpRow& row : rimgOpTable()) text += std::string(row.name) + " ";
  return text;
}

int objectConfigure(RAMImage* image, Tcl_Interp* interp, int argc, const char** argv) {
  // Options are parsed into a copy, so a bad option leaves the image's own description untouched.
  ImageHead copy = image->imageHead;
  if (rimgConfigParams(&copy, interp, argc - 2, argv + 2, ConfigTarget::openImage) != TCL_OK)
    return TCL_ERROR;
  // With fewer than two words there is no option and value to apply. Returning here, before the
  // reset at the end, keeps whatever rimgConfigParams left as the result.
  if (argc - 2 < 2) return TCL_OK;
  // Only the file reaches the image: it is probed again from the new path.
  if (std::string_view(copy.path) != std::string_view(image->imageHead.path)) {
    // The flush has to run while the image still belongs to its old path, before updateRAMImage
    // moves it to the new one.
    flushRAMImage(image);
    int error = 0;
    if (updateRAMImage(copy.path, nullptr, image, &error) == nullptr) {
      setResult(interp, std::string("Update ramimg error in open file: ") + copy.path);
      Tcl_AddErrorInfo(interp, storeErrorText(error).c_str());
      return TCL_ERROR;
    }
  }
  // Clients are notified even when the path stayed the same.
  updateClient(image, nullptr, 1);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int objectCGet(RAMImage* image, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) {
    setResult(interp, std::string("Usage: \"") + argv[0] + " cget option\"");
    return TCL_ERROR;
  }
  return rimgConfigValue(image->imageHead, interp, argv[2]);
}

int objectUnbind(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 2) {
    setResult(interp, std::string("Usage: ") + argv[0] + " unbind");
    return TCL_ERROR;
  }
  RimgObject* object = findObject(interp, argv[0]);
  if (object == nullptr) {
    setResult(interp, std::string(argv[0]) + " is not a rimgObj name");
    return TCL_ERROR;
  }
  // Deleting the command runs rimgObjDelProc, which closes the image, so a write failure has to be
  // collected first. The command goes away in either case; a failure only changes the answer.
  const std::string failure = writeFailureBeforeRelease(object->image, &object->client);
  Tcl_DeleteCommand(interp, argv[0]);
  if (failure.empty()) return TCL_OK;
  setResult(interp, failure);
  return TCL_ERROR;
}

// Without an argument it answers the six numbers in the order in which the argument takes them;
// with one it replaces the region, checked against the image's current size.
int objectRoi(RimgObject& object, Tcl_Interp* interp, int argc, const char** argv) {
  const Region& r = object.region;
  if (argc == 2) {
    setResult(interp, std::to_string(r.desx) + " " + std::to_string(r.desy) + " " + std::to_string(r.srcx) +
                          " " + std::to_string(r.srcy) + " " + std::to_string(r.width) + " " +
                          std::to_string(r.height));
    return TCL_OK;
  }
  if (argc > 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + " roi {desx desy srcx srcy width height}");
    return TCL_ERROR;
  }
  if (!rimgParseROI(argv[2], object.image->imageHead.columns, object.image->imageHead.rows, object.region)) {
    setResult(interp, "Invalid ROI.");
    return TCL_ERROR;
  }
  return TCL_OK;
}

// Reads or sets the band pairs. targetBands and operandBands run in parallel, and a pair is shown
// as target:operand, so a fresh object on a three-band image answers "1:1 2:2 3:3".
int objectBands(RimgObject& object, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc == 2) {
    std::string text;
    for (size_t i = 0; i < object.pairs.targetBands.size(); ++i) {
      if (i > 0) text += ' ';
      text +=
          std::to_string(object.pairs.targetBands[i]) + ":" + std::to_string(object.pairs.operandBands[i]);
    }
    setResult(interp, text);
    return TCL_OK;
  }
  if (argc > 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + " bands bandSpec");
    return TCL_ERROR;
  }
  if (!rimgParseBandPairs(argv[2], object.image->imageHead.bands, object.pairs)) {
    setResult(interp, "Invalid band specification");
    return TCL_ERROR;
  }
  return TCL_OK;
}

// Reads words [first, argc) as numbers; false with "invalid operand:" and the word.
bool readNumbers(Tcl_Interp* interp, int first, int argc, const char** argv, std::vector<float>& numbers) {
  for (int w = first; w < argc; ++w) {
    double value;
    // The null interpreter keeps Tcl from leaving its own message, so the one set here names the
    // offending word.
    if (Tcl_GetDouble(nullptr, argv[w], &value) != TCL_OK) {
      setResult(interp, std::string("invalid operand:") + argv[w]);
      return false;
    }
    numbers.push_back(static_cast<float>(value));
  }
  return true;
}

// Box bounds are zero-based and inclusive, in the order columns, rows, bands: 640 by 480 with 3
// bands gives 0 to 639, 0 to 479, 0 to 2.
DataBox wholeImage(const RAMImage* image) {
  const ImageHead& h = image->imageHead;
  return {0, h.columns - 1, 0, h.rows - 1, 0, h.bands - 1};
}

// The operator with an image as its first operand; the operand is open for the whole call.
int applyWithImage(RimgObject& object, Tcl_Interp* interp, int argc, const char** argv, int next,
                   const DataBox* box, RAMImage* operand, const RimgOpRow& op) {
  DataBox operandBox = wholeImage(operand);
  bool operandRange = false;
  if (next < argc && argv[next][0] == '@') {
    const ImageHead& h = operand->imageHead;
    if (!rimgParseDataRange(argv[next], h.columns, h.rows, h.bands, operandBox)) {
      setResult(interp, "Invalid data range");
      return TCL_ERROR;
    }
    operandRange = true;
    ++next;
  }
  std::vector<float> numbers;
  if (!readNumbers(interp, next, argc, argv, numbers)) return TCL_ERROR;
  // Surplus numbers are dropped only after all of them were parsed, so a malformed fourth word is
  // still an error.
  numbers.resize(std::min<size_t>(numbers.size(), kMaxNumbers - 1));
  // A range on either side selects the box form, which does not use the object's region and band
  // pairs. The side without a range takes part with its whole extent.
  if (box != nullptr || operandRange) {
    rimgExprWithROI(object.image, box != nullptr ? *box : wholeImage(object.image), operand, operandBox, op,
                    numbers);
    return TCL_OK;
  }
  // The band pairs name operand bands counted from 1, so the operand needs at least the highest
  // one. A pair 1:4 is refused with a three-band operand.
  if (operand->imageHead.bands < object.pairs.maxOperandBand) {
    setResult(interp, "In consistent operand rimage");
    return TCL_ERROR;
  }
  rimgExpr(object.image, object.region, object.pairs, operand, op, numbers);
  return TCL_OK;
}

// Runs the operator at word k: 1 for the plain form, 2 after a leading data range. box is that
// range, or null to work with the object's region and band pairs.
int applyOperator(RimgObject& object, Tcl_Interp* interp, int argc, const char** argv, int k,
                  const DataBox* box) {
  // Number of operands, by which the operator is looked up. A data range belongs to the image
  // before it and is not counted: for "obj OP img @range 2", argc is 5 and k is 1, so 3 words
  // follow and the count is 2.
  int count = argc - k - 1;
  if (k + 2 < argc && argv[k + 2][0] == '@') --count;
  // A data range with no operator behind it leaves k equal to argc and ends in the syntax error
  // below.
  const RimgOpRow* op = k < argc ? rimgObjParseOP(argv[k], count) : nullptr;
  if (op == nullptr) {
    setResult(interp, "Unknown rimage operation or syntax error.");
    return TCL_ERROR;
  }
  if (k + 1 < argc) {
    int error = 0;
    // The first operand is tried as an image before it is read as a number, so an image with a
    // numeric name wins. A failed open is no error in itself: the word goes on to readNumbers,
    // which reports it if it is no number either.
    RAMImage* operand = openRAMImage(argv[k + 1], argv[k + 1], nullptr, nullptr, &error);
    if (operand != nullptr) {
      const int code = applyWithImage(object, interp, argc, argv, k + 2, box, operand, *op);
      // Gives back the hold taken by the open above, whether or not the operator succeeded.
      closeRAMImage(operand, nullptr);
      return code;
    }
  }
  std::vector<float> numbers;
  if (!readNumbers(interp, k + 1, argc, argv, numbers)) return TCL_ERROR;
  if (box != nullptr) {
    rimgMathWithROI(object.image, *box, *op, numbers);
  } else {
    rimgMath(object.image, object.region, object.pairs, *op, numbers);
  }
  return TCL_OK;
}

// The object's name, or the failure of a write-back the operator caused.
int operatorResult(RimgObject& object, Tcl_Interp* interp, const char* name, int code) {
  if (code != TCL_OK) return code;
  // The image pointer is null here if the object was unbound while the operator ran, since
  // rimgObjDelProc clears it.
  const std::string failure = object.image != nullptr ? takeWriteError(object.image) : std::string();
  setResult(interp, failure.empty() ? name : failure);
  return failure.empty() ? TCL_OK : TCL_ERROR;
}

int dispatchObject(RimgObject& object, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    setResult(interp, commandList());
    return TCL_OK;
  }
  const std::string word = argv[1];
  // The first letter only picks candidates. A word that matches no subcommand, such as "c" or
  // "ba", leaves the switch and is looked up as an operator. An empty word reads as a null
  // character and takes the default.
  switch (word[0]) {
    case 'c':
      if (isPrefix(word, "configure", 2)) return objectConfigure(object.image, interp, argc, argv);
      if (isPrefix(word, "cget", 2)) return objectCGet(object.image, interp, argc, argv);
      break;
    case 'u':
      if (isPrefix(word, "unbind", 2)) return objectUnbind(interp, argc, argv);
      break;
    case 'r':
      if (isPrefix(word, "roi", 2)) return objectRoi(object, interp, argc, argv);
      break;
    case 'b':
      if (isPrefix(word, "bands", 3)) return objectBands(object, interp, argc, argv);
      break;
    case '@': {
      const ImageHead& h = object.image->imageHead;
      DataBox box;
      if (!rimgParseDataRange(argv[1], h.columns, h.rows, h.bands, box)) {
        setResult(interp, "Invalid data range");
        return TCL_ERROR;
      }
      return operatorResult(object, interp, argv[0], applyOperator(object, interp, argc, argv, 2, &box));
    }
    default:
      break;
  }
  return operatorResult(object, interp, argv[0], applyOperator(object, interp, argc, argv, 1, nullptr));
}

// The object stays allocated while its own command runs, even when a script run by a client
// unbinds it meanwhile.
int rimgObjCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* object = static_cast<RimgObject*>(data);
  // The image is null before a caller of createObject has attached one, and again after
  // rimgObjDelProc has run.
  if (object->image == nullptr) {
    setResult(interp, std::string(argv[0]) + " is not a rimgObj name");
    return TCL_ERROR;
  }
  const Preserved hold(object);
  Tcl_ResetResult(interp);
  return dispatchObject(*object, interp, argc, argv);
}

// Has the signature Tcl_EventuallyFree expects. The record comes from new in createObject, so it
// must end with delete and not with Tcl_Free.
void freeObject(char* data) {
  delete reinterpret_cast<RimgObject*>(data);
}

// Tcl calls this whenever the command goes away: by unbind, by renaming it to an empty name, by a
// new command of the same name or with the interpreter. It releases the image through the object's
// client, clears the pointer so that a call still running can notice, and leaves the memory to Tcl
// until no one preserves it.
void rimgObjDelProc(ClientData data) {
  auto* object = static_cast<RimgObject*>(data);
  if (object->image != nullptr) closeRAMImage(object->image, &object->client);
  object->image = nullptr;
  Tcl_EventuallyFree(object, freeObject);
}

}  // namespace

void rimgObjConfigurate(void* data) {
  auto& object = *static_cast<RimgObject*>(data);
  const ImageHead& h = object.image->imageHead;
  // An image that kept its bands and did not shrink still contains the old region, so only the
  // size is noted. A region 512 wide stays 512 wide when the image grows to 1024 columns.
  if (object.hasPairs && h.columns >= object.columns && h.rows >= object.rows && h.bands == object.bands) {
    object.columns = h.columns;
    object.rows = h.rows;
    return;
  }
  object.columns = h.columns;
  object.rows = h.rows;
  object.bands = h.bands;
  Region& r = object.region;
  // The origin is corrected before the extent, which is computed from it. If the image shrinks to
  // 400 columns, a region at 300 with width 200 is cut to 100, and one at 450 moves to 0. A width
  // or height of 0 is filled up to the image's edge.
  if (r.desx >= h.columns) r.desx = 0;
  if (r.desy >= h.rows) r.desy = 0;
  if (r.width == 0 || r.desx + r.width > h.columns) r.width = h.columns - r.desx;
  if (r.height == 0 || r.desy + r.height > h.rows) r.height = h.rows - r.desy;
  BandPairs kept;
  if (object.hasPairs) {
    // Pairs whose target band is gone are dropped; at most one pair per band stays.
    for (size_t i = 0; i < object.pairs.targetBands.size(); ++i) {
      if (static_cast<int>(kept.targetBands.size()) >= h.bands) break;
      // Bands in pairs count from 1, so a target equal to h.bands is still valid.
      if (object.pairs.targetBands[i] > h.bands) continue;
      kept.targetBands.push_back(object.pairs.targetBands[i]);
      kept.operandBands.push_back(object.pairs.operandBands[i]);
      // The maximum is rebuilt from the surviving pairs, as applyWithImage measures operands
      // against it; a dropped pair must not raise it.
      kept.maxOperandBand = std::max(kept.maxOperandBand, object.pairs.operandBands[i]);
    }
  } else {
    // First call for this object: each band is paired with the band of the same number.
    for (int band = 1; band <= h.bands; ++band) {
      kept.targetBands.push_back(band);
      kept.operandBands.push_back(band);
    }
    kept.maxOperandBand = h.bands;
  }
  object.pairs = std::move(kept);
  object.hasPairs = true;
}

RimgObject* findObject(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info;
  // Comparing the command procedure tells object commands from all others; only then is clientData
  // known to be a RimgObject.
  if (Tcl_GetCommandInfo(interp, name, &info) == 0 || info.proc != guardedProc<rimgObjCmd>) return nullptr;
  return static_cast<RimgObject*>(info.clientData);
}

RimgObject* createObject(Tcl_Interp* interp, const char* name) {
  auto* object = new RimgObject;
  // The client lies inside the object and points back to it, so the record must keep its address
  // for as long as the client is linked.
  object->client.configureProc = rimgObjConfigurate;
  object->client.owner = object;
  object->client.clientData = object;
  // From here the command owns the record, and rimgObjDelProc ends it. The image is still null, so
  // the command answers with an error until the caller attaches one.
  Tcl_CreateCommand(interp, name, guardedProc<rimgObjCmd>, object, rimgObjDelProc);
  return object;
}

}  // namespace vorn
