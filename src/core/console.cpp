// Printing and reading through the console-output interpreter: every text the package writes
// and every line it reads goes through there, with the running command's result left untouched.
#include "core/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/boundary.h"
#include "core/globals.h"
#include "core/preserve.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr int kFormatBuffer = 2048;  // the replacements format into a buffer of this size

// Interpreters that carry our delete callback, and the scopes waiting to restore one.
std::set<Tcl_Interp*> watched;
std::vector<Tcl_Interp**> restoreSlots;

void forgetDeletedInterp(ClientData, Tcl_Interp* interp) {
  watched.erase(interp);
  if (globals().tclInterp == interp) globals().tclInterp = nullptr;
  for (Tcl_Interp** slot : restoreSlots) {
    if (*slot == interp) *slot = nullptr;
  }
}

void watch(Tcl_Interp* interp) {
  if (interp == nullptr || watched.contains(interp)) return;
  cBoundary([&] {
    watched.insert(interp);
    Tcl_CallWhenDeleted(interp, forgetDeletedInterp, nullptr);
  });
}

}  // namespace

StdIOScope::StdIOScope(Tcl_Interp* interp) : previous_(setStdIO(interp)) {
  watch(previous_);
  restoreSlots.push_back(&previous_);
}

StdIOScope::~StdIOScope() {
  std::erase(restoreSlots, &previous_);
  if (restore_) setStdIO(previous_);
}

int evalQuietly(Tcl_Interp* interp, std::initializer_list<std::string_view> words) {
  constexpr size_t kMaxWords = 8;  // the package's console and meter commands have at most 4
  Tcl_Obj* objs[kMaxWords];
  int count = 0;
  for (const std::string_view word : words) {
    if (count == static_cast<int>(kMaxWords)) break;
    objs[count] = Tcl_NewStringObj(word.data(), static_cast<int>(word.size()));
    Tcl_IncrRefCount(objs[count++]);
  }
  const Preserved holdInterp(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  const int code = Tcl_EvalObjv(interp, count, objs, TCL_EVAL_GLOBAL);
  Tcl_RestoreInterpState(interp, saved);
  for (int i = 0; i < count; ++i) Tcl_DecrRefCount(objs[i]);
  return code;
}

namespace {

Tcl_Obj* heldWord(const char* text) {
  Tcl_Obj* word = Tcl_NewStringObj(text, -1);
  Tcl_IncrRefCount(word);
  return word;
}

// The constant words of the output commands, made once and shared by every write, so that
// the interpreter keeps its command, option and channel lookups in them between writes.
struct OutputWords {
  Tcl_Obj* puts = heldWord("puts");
  Tcl_Obj* noNewline = heldWord("-nonewline");
  Tcl_Obj* consoleOutput = heldWord("tkConsoleOutput");
  Tcl_Obj* standardOutput = heldWord("stdout");
  Tcl_Obj* standardError = heldWord("stderr");
};

const OutputWords& outputWords() {
  static const OutputWords words;
  return words;
}

// The text word of a write. The word of the last write is taken again while nobody but this
// cache holds it: as it stands when the text is the same (a decoder prints the same line once
// a packet), else refilled. A word that a script kept, or that a write in progress uses, is
// left to its holders and a fresh one made.
Tcl_Obj* textWord(std::string_view text) {
  static Tcl_Obj* last = nullptr;
  const int length = static_cast<int>(text.size());
  if (last != nullptr && Tcl_IsShared(last)) {
    Tcl_DecrRefCount(last);
    last = nullptr;
  }
  if (last == nullptr) {
    last = Tcl_NewStringObj(text.data(), length);
    Tcl_IncrRefCount(last);
    return last;
  }
  int lastLength = 0;
  const char* lastText = Tcl_GetStringFromObj(last, &lastLength);
  if (lastLength != length || std::memcmp(lastText, text.data(), text.size()) != 0) {
    Tcl_SetStringObj(last, text.data(), length);
  }
  return last;
}

}  // namespace

void consoleWrite(int flag, std::string_view text) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return;
  Tcl_SetErrno(0);
  const OutputWords& words = outputWords();
  Tcl_Obj* stream = flag == TCL_STDERR ? words.standardError : words.standardOutput;
  Tcl_Obj* word = textWord(text);
  Tcl_IncrRefCount(word);  // a write that the output script makes meanwhile takes a fresh word
  // Output must leave the running command's result and error information as they were, also
  // across the events it processes.
  const Preserved holdInterp(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  if (globals().consoleApp) {
    Tcl_Obj* command[] = {words.consoleOutput, stream, word};
    Tcl_EvalObjv(interp, 3, command, TCL_EVAL_GLOBAL);
  } else {
    Tcl_Obj* command[] = {words.puts, words.noNewline, stream, word};
    Tcl_EvalObjv(interp, 4, command, TCL_EVAL_GLOBAL);
  }
  if (globals().unblockConsolePrint) tclUpdate(nullptr, 0);
  Tcl_RestoreInterpState(interp, saved);
  Tcl_DecrRefCount(word);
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

VORN_EXPORT Tcl_Interp* setStdIO(Tcl_Interp* interp) {
  Tcl_Interp* previous = globals().tclInterp;
  watch(interp);
  globals().tclInterp = interp;
  return previous;
}

VORN_EXPORT int consolePuts(int flag, const char* text, int n) {
  if (n > 0) consoleWrite(flag, std::string_view(text, n));
  return n;
}

VORN_EXPORT int conPuts(FILE* stream, const char* text, int n) {
  return consolePuts(stream == stderr ? TCL_STDERR : TCL_STDOUT, text, n);
}

VORN_EXPORT void gotoxy(int x, int y) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return;
  Tcl_SetErrno(0);
  evalQuietly(interp, {"tkConsoleXY", std::to_string(x), std::to_string(y)});
}

VORN_EXPORT void clearConsole(void) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return;
  Tcl_SetErrno(0);
  evalQuietly(interp, {"clear"});
}

VORN_EXPORT int __wrap_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vprintTo(TCL_STDOUT, format, args);
  va_end(args);
  return n;
}

VORN_EXPORT int __wrap_fprintf(FILE* stream, const char* format, ...) {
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
