// grass driver: the display driver's operations from Tcl.
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "core/console.h"
#include "grass/command.h"
#include "grass/driver.h"
#include "vorn/grass.h"

namespace vorn::grass {

namespace {

// Turns "driver op args" command lines into calls of the R_ functions. driverCmd handles opening
// and closing itself and refuses other ops while no driver is open. Pointer queries then go to
// location and the rest to drawing, which ends a successful op with R_stabilize so that the views
// follow. The op is argv[2], and its own arguments start at argv[3].
constexpr const char* kOps =
    " driver ?options? (open_driver close_driver erase get_location_with_pointer get_location_with_line "
    "get_location_with_box move_abs move_rel text textsize textrotation)";

int error(Tcl_Interp* interp, const char* text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
  return TCL_ERROR;
}

// Text that does not start with a number gives 0 rather than an error, and a fraction is dropped.
int number(const char* text) {
  return static_cast<int>(std::atol(text));
}

int location(Tcl_Interp* interp, const char* op, int argc, const char** argv) {
  const bool point = std::strcmp(op, "get_location_with_pointer") == 0;
  // The counts include the three leading words: 3 + 2 for a pointer, 3 + 4 for a line or box.
  const int wanted = point ? 5 : 7;
  if (argc != wanted) {
    const std::string text = std::string("Usage: ") + op + (point ? " x y\n" : " x0 y0 x1 y1\n");
    return error(interp, text.c_str());
  }
  // Printed unchanged when the script gives no answer.
  int button = 1;
  if (point) {
    int x = number(argv[3]), y = number(argv[4]);
    R_get_location_with_pointer(&x, &y, &button);
    print("x:%d y:%d bt:%d\n", x, y, button);
  } else {
    const int x0 = number(argv[3]), y0 = number(argv[4]);
    int x = number(argv[5]), y = number(argv[6]);
    if (std::strcmp(op, "get_location_with_line") == 0)
      R_get_location_with_line(x0, y0, &x, &y, &button);
    else
      R_get_location_with_box(x0, y0, &x, &y, &button);
    print("x0:%d y0:%d x1:%d y1:%d bt:%d\n", x0, y0, x, y, button);
  }
  // The position goes to the console; the command's own result is left empty.
  Tcl_ResetResult(interp);
  return TCL_OK;
}

// The drawing ops; -1 for an unknown op.
int drawing(Tcl_Interp* interp, const char* op, int argc, const char** argv) {
  const auto is = [&](const char* name) { return std::strcmp(op, name) == 0; };
  const auto needs = [&](int count, const char* text) {
    // count covers the op's own arguments, so move_abs 10 20 arrives with argc 5.
    if (argc == count + 3) return true;
    error(interp, text);
    return false;
  };
  if (is("erase")) {
    R_erase();
  } else if (is("move_abs") || is("move_rel")) {
    if (!needs(2, is("move_abs") ? "Usage: move_abs x y" : "Usage: move_rel x y")) return TCL_ERROR;
    if (is("move_abs"))
      R_move_abs(number(argv[3]), number(argv[4]));
    else
      R_move_rel(number(argv[3]), number(argv[4]));
  } else if (is("text")) {
    if (!needs(1, "Usage: text textString")) return TCL_ERROR;
    R_text(argv[3]);
  } else if (is("textsize")) {
    if (!needs(2, "Usage: textsize width height")) return TCL_ERROR;
    R_text_size(number(argv[3]), number(argv[4]));
  } else if (is("textrotation")) {
    if (!needs(1, "Usage: textrotation angle")) return TCL_ERROR;
    // The angle is in whole degrees: 90 becomes about 1.5708 radians.
    R_text_rotation(number(argv[3]) * 3.141592653589793 / 180);
  } else {
    // Differs from TCL_OK (0) and TCL_ERROR (1), so driverCmd can tell an unknown op from a failed
    // one.
    return -1;
  }
  R_stabilize();
  return TCL_OK;
}

}  // namespace

int driverCmd(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) return error(interp, (std::string("Usage: ") + argv[0] + kOps).c_str());
  const char* op = argv[2];
  if (std::strcmp(op, "open_driver") == 0 || std::strcmp(op, "close_driver") == 0) {
    const bool opening = op[0] == 'o';
    const int done = opening ? R_open_driver() : R_close_driver();
    Tcl_ResetResult(interp);
    // Only opening can fail here; closing a driver that is not open still returns TCL_OK.
    if (opening && done == 0) return error(interp, "Fail to open the driver.\n");
    return TCL_OK;
  }
  if (openDriver() == nullptr) return error(interp, "driver not open.\n");
  // The shared prefix has 18 characters, so op + 18 is the part that names the kind of query.
  if (std::strncmp(op, "get_location_with_", 18) == 0 &&
      (std::strcmp(op + 18, "pointer") == 0 || std::strcmp(op + 18, "line") == 0 ||
       std::strcmp(op + 18, "box") == 0)) {
    return location(interp, op, argc, argv);
  }
  const int code = drawing(interp, op, argc, argv);
  if (code < 0) return error(interp, "unknown option");
  return code;
}

}  // namespace vorn::grass
