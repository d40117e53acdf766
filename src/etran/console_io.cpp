#include "etran/console_io.h"

#include <sys/resource.h>
#include <tcl.h>

#include <initializer_list>
#include <string>

#include "core/globals.h"

namespace vorn {

namespace {

constexpr size_t kLineLimit = 255;  // the drivers read into 256-character buffers
constexpr const char* kLineVariable = "::vornConsoleLine";

// Evaluates one command made of the given words in the console-output interpreter, leaving the
// running command's result and error information as they were. Answers the code, with the
// command's result in *result when asked.
int evalWords(std::initializer_list<const char*> words, std::string* result) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return TCL_ERROR;
  Tcl_Obj* objs[4];
  int count = 0;
  for (const char* word : words) {
    objs[count] = Tcl_NewStringObj(word, -1);
    Tcl_IncrRefCount(objs[count++]);
  }
  Tcl_Preserve(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  const int code = Tcl_EvalObjv(interp, count, objs, TCL_EVAL_GLOBAL);
  if (result != nullptr) *result = Tcl_GetStringResult(interp);
  Tcl_RestoreInterpState(interp, saved);
  Tcl_Release(interp);
  for (int i = 0; i < count; ++i) Tcl_DecrRefCount(objs[i]);
  return code;
}

}  // namespace

bool readConsoleLine(std::string& line) {
  // The two-word form tells an empty line (0) from the end of input (-1).
  std::string count;
  const bool read = evalWords({"gets", "stdin", kLineVariable}, &count) == TCL_OK && count != "-1";
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return false;
  const char* text = Tcl_GetVar(interp, kLineVariable, TCL_GLOBAL_ONLY);
  line = read && text != nullptr ? text : "";
  Tcl_UnsetVar(interp, kLineVariable, TCL_GLOBAL_ONLY);
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return read;
}

void clearConsoleWindow() {
  evalWords({"clear"}, nullptr);
}

void moveConsoleCursor(int column, int line) {
  const std::string x = std::to_string(column), y = std::to_string(line);
  evalWords({"tkConsoleXY", x.c_str(), y.c_str()}, nullptr);
}

long cpuMicroseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1000000L + usage.ru_utime.tv_usec;
}

}  // namespace vorn
