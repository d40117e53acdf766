#include "core/console.h"

#include <cstdio>
#include <string>

#include "core/globals.h"

namespace vorn {

namespace {

constexpr int kFormatBuffer = 2048;  // the replacements format into a buffer of this size

void forgetDeletedInterp(ClientData, Tcl_Interp* interp) {
  if (globals().tclInterp == interp) globals().tclInterp = nullptr;
}

}  // namespace

void consoleWrite(int flag, std::string_view text) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return;
  Tcl_SetErrno(0);
  const bool toError = flag == TCL_STDERR;
  Tcl_Obj* words[4];
  int count = 0;
  if (globals().consoleApp) {
    words[count++] = Tcl_NewStringObj("tkConsoleOutput", -1);
    words[count++] = Tcl_NewStringObj(toError ? "stderr" : "stdout", -1);
  } else {
    words[count++] = Tcl_NewStringObj("puts", -1);
    words[count++] = Tcl_NewStringObj("-nonewline", -1);
    words[count++] = Tcl_NewStringObj(toError ? "stderr" : "stdout", -1);
  }
  words[count++] = Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
  for (int i = 0; i < count; ++i) Tcl_IncrRefCount(words[i]);
  // Output must leave the running command's result and error information as they were.
  Tcl_Preserve(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  Tcl_EvalObjv(interp, count, words, TCL_EVAL_GLOBAL);
  Tcl_RestoreInterpState(interp, saved);
  if (globals().unblockConsolePrint) {
    while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS)) {
    }
  }
  Tcl_Release(interp);
  for (int i = 0; i < count; ++i) Tcl_DecrRefCount(words[i]);
}

int vprintTo(int flag, const char* format, va_list args) {
  char buffer[kFormatBuffer];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return -1;
  const int length = n < kFormatBuffer ? n : kFormatBuffer - 1;
  consoleWrite(flag, std::string_view(buffer, length));
  return length;
}

int print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vprintTo(TCL_STDOUT, format, args);
  va_end(args);
  return n;
}

int printError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vprintTo(TCL_STDERR, format, args);
  va_end(args);
  return n;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

[[gnu::visibility("default")]] Tcl_Interp* setStdIO(Tcl_Interp* interp) {
  Tcl_Interp* previous = globals().tclInterp;
  if (previous != nullptr && previous != interp)
    Tcl_DontCallWhenDeleted(previous, forgetDeletedInterp, nullptr);
  if (interp != nullptr && interp != previous) Tcl_CallWhenDeleted(interp, forgetDeletedInterp, nullptr);
  globals().tclInterp = interp;
  return previous;
}

[[gnu::visibility("default")]] int consolePuts(int flag, const char* text, int n) {
  if (n > 0) consoleWrite(flag, std::string_view(text, n));
  return n;
}

[[gnu::visibility("default")]] int conPuts(FILE* stream, const char* text, int n) {
  return consolePuts(stream == stderr ? TCL_STDERR : TCL_STDOUT, text, n);
}

[[gnu::visibility("default")]] int __wrap_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vprintTo(TCL_STDOUT, format, args);
  va_end(args);
  return n;
}

[[gnu::visibility("default")]] int __wrap_fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n;
  if (stream == stdout || stream == stderr) {
    n = vprintTo(stream == stderr ? TCL_STDERR : TCL_STDOUT, format, args);
  } else {
    n = std::vfprintf(stream, format, args);
  }
  va_end(args);
  return n;
}

}  // extern "C"
