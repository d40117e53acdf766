// Console input: lines come from "gets stdin" in the console-output interpreter, or from the
// console application's tkConsoleInput, never from the process's standard input.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/boundary.h"
#include "core/console.h"
#include "core/globals.h"
#include "core/preserve.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr size_t kLineBound = 1023;  // characters the bufferless readers copy at most
constexpr size_t kFgetcBound = 511;  // the line buffer of fgetc on stdin

std::optional<std::string> readLineFrom(Tcl_Interp* interp);

// The raw text of one console line as the input script gives it.
std::optional<std::string> readConsoleText() {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr) return std::nullopt;
  const Preserved holdInterp(interp);
  // Reading evaluates scripts, which would replace the running command's result. The line is
  // copied into a string before the state is restored, and cBoundary turns an exception into no
  // line, so the restore is still reached.
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  std::optional<std::string> line =
      cBoundary(std::optional<std::string>(), [&] { return readLineFrom(interp); });
  Tcl_RestoreInterpState(interp, saved);
  return line;
}

std::optional<std::string> readLineFrom(Tcl_Interp* interp) {
  std::optional<std::string> line;
  if (globals().consoleApp) {
    // The script's own result is not used; the line is taken from the global variable
    // consoleCmdLine.
    if (Tcl_EvalEx(interp, "tkConsoleInput", -1, TCL_EVAL_GLOBAL) == TCL_OK) {
      const char* value = Tcl_GetVar(interp, "consoleCmdLine", TCL_GLOBAL_ONLY);
      if (value != nullptr) line = value;
    }
  } else if (Tcl_EvalEx(interp, "gets stdin", -1, TCL_EVAL_GLOBAL) == TCL_OK) {
    // The copy must come before "eof stdin" is evaluated, because that overwrites the
    // interpreter's result.
    line = Tcl_GetStringResult(interp);
    // "gets stdin" answers an empty text both for an empty line and at the end of input.
    if (line->empty() && Tcl_EvalEx(interp, "eof stdin", -1, TCL_EVAL_GLOBAL) == TCL_OK &&
        std::strcmp(Tcl_GetStringResult(interp), "1") == 0) {
      line.reset();
    }
  }
  return line;
}

void dropNewline(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

Tcl_DString& lineBuffer() {
  static Tcl_DString buffer = [] {
    Tcl_DString s;
    Tcl_DStringInit(&s);
    return s;
  }();
  return buffer;
}

}  // namespace

std::optional<std::string> readConsoleLine() {
  std::optional<std::string> line = readConsoleText();
  if (line) dropNewline(*line);
  return line;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// Appends to line without clearing it and returns the number of bytes added. 0 means an empty line
// as well as no line; readConsoleLine keeps the two apart.
VORN_EXPORT int consoleGets(Tcl_DString* line) {
  const std::optional<std::string> text = readConsoleText();
  if (!text) return 0;
  Tcl_DStringAppend(line, text->data(), static_cast<int>(text->size()));
  return static_cast<int>(text->size());
}

// The pointer leads into the one shared buffer: the caller must not free it, and the next conGets,
// also one made through scanf or gets, overwrites it. An empty line gives null, just like the end
// of input.
VORN_EXPORT char* conGets(int* length) {
  Tcl_DString& buffer = lineBuffer();
  Tcl_DStringSetLength(&buffer, 0);
  const int n = consoleGets(&buffer);
  if (length != nullptr) *length = n;
  return n > 0 ? Tcl_DStringValue(&buffer) : nullptr;
}

// Each call takes a whole line and drops what the format leaves unread: with "%d", the line "12
// 34" yields 12 and the next call reads a new line. Without a line the result is 0, not EOF.
VORN_EXPORT int __wrap_scanf(const char* format, ...) {
  int length = 0;
  const char* line = conGets(&length);
  if (line == nullptr) return 0;
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(line, format, args);
  va_end(args);
  return n;
}

VORN_EXPORT int __wrap_fscanf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n;
  // Only stdin is redirected to the console; other streams keep the C library's behaviour.
  if (stream == stdin) {
    int length = 0;
    const char* line = conGets(&length);
    n = line == nullptr ? 0 : std::vsscanf(line, format, args);
  } else {
    n = std::vfscanf(stream, format, args);
  }
  va_end(args);
  return n;
}

// Copies at most 1023 characters and the terminator: buffer must hold 1024 bytes.
VORN_EXPORT char* __wrap_gets(char* buffer) {
  int length = 0;
  char* line = conGets(&length);
  if (line == nullptr) return nullptr;
  if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
  // Without a buffer the caller gets the shared line itself, not cut to 1023 characters and valid
  // until the next conGets.
  if (buffer == nullptr) return line;
  const size_t n = std::min(static_cast<size_t>(length), kLineBound);
  std::memcpy(buffer, line, n);
  buffer[n] = '\0';
  return buffer;
}

// Each call on stdin reads a new line and gives only its first byte: "abc" returns 97 and the rest
// is lost. An empty line gives 0, the end of input -1.
VORN_EXPORT int __wrap_fgetc(FILE* stream) {
  if (stream != stdin) return std::fgetc(stream);
  std::optional<std::string> line = readConsoleText();
  if (!line) return -1;
  if (line->size() > kFgetcBound) line->resize(kFgetcBound);
  // Going through unsigned char keeps bytes from 128 up positive, so that byte 255 is not mistaken
  // for the -1 of the end of input.
  return line->empty() ? 0 : static_cast<unsigned char>((*line)[0]);
}

// On stdin the newline is not stored, unlike with the C function, and the part of a line beyond
// the limit is dropped: size 10 keeps 9 characters. Using readConsoleLine instead of conGets lets
// an empty line come back as "" and not as null.
VORN_EXPORT char* __wrap_fgets(char* buffer, int size, FILE* stream) {
  if (stream != stdin) return std::fgets(buffer, size, stream);
  if (size < 1) return nullptr;
  const std::optional<std::string> line = readConsoleLine();
  if (!line) return nullptr;
  const size_t n = std::min({line->size(), static_cast<size_t>(size - 1), kLineBound});
  std::memcpy(buffer, line->data(), n);
  buffer[n] = '\0';
  return buffer;
}

VORN_EXPORT int ConsoleInput(ClientData, char* buffer, int size, int*) {
  if (size < 1) return 0;
  int length = 0;
  const char* line = conGets(&length);
  if (line == nullptr) return 0;
  // One byte is kept back for the terminator, so at most size - 1 bytes are delivered per call.
  const int n = std::min(length, size - 1);
  std::memcpy(buffer, line, static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// The instance data is not a pointer to anything: it carries the stream flag itself, TCL_STDOUT or
// TCL_STDERR, as an integer.
VORN_EXPORT int ConsoleOutput(ClientData instance, const char* buffer, int count, int*) {
  return consolePuts(static_cast<int>(reinterpret_cast<intptr_t>(instance)), buffer, count);
}

VORN_EXPORT int ConsoleStdout(ClientData, const char* buffer, int count, int*) {
  return consolePuts(TCL_STDOUT, buffer, count);
}

VORN_EXPORT int ConsoleStderr(ClientData, const char* buffer, int count, int*) {
  return consolePuts(TCL_STDERR, buffer, count);
}

}  // extern "C"
