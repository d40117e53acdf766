// Console output and input: every text the package prints goes through the console-output
// interpreter, so that a console application can show it in its window, and every line it
// reads comes from there.
#pragma once

#include <tcl.h>

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/console.h"

namespace vorn {

// Writes text to the console's standard output or standard error (flags TCL_STDOUT, TCL_STDERR).
void consoleWrite(int flag, std::string_view text);

// printf-style output on the console, cut at the 2048-character buffer of the replacements.
[[gnu::format(printf, 1, 2)]] int print(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int printError(const char* format, ...);
int vprintTo(int flag, const char* format, va_list args);

// One line of console input without its newline; none at the end of input, when the input
// script fails, or with no console-output interpreter. An empty line is an empty string.
std::optional<std::string> readConsoleLine();

// Evaluates the words as one command, globally, leaving the interpreter's result and error
// information as they were; returns the command's code. The words are list elements.
int evalQuietly(Tcl_Interp* interp, std::initializer_list<std::string_view> words);

// Makes an interpreter the console-output one for a scope and restores the previous one at its
// end, unless that one was deleted meanwhile.
class StdIOScope {
 public:
  explicit StdIOScope(Tcl_Interp* interp);
  ~StdIOScope();
  StdIOScope(const StdIOScope&) = delete;
  StdIOScope& operator=(const StdIOScope&) = delete;
  // Keeps the interpreter of the scope for good.
  void keep() { restore_ = false; }

 private:
  Tcl_Interp* previous_;
  bool restore_ = true;
};

}  // namespace vorn
