// Console output and input: every text the package prints goes through the console-output
// interpreter, so that a console application can show it in its window.
#pragma once

#include <tcl.h>

#include <cstdarg>
#include <string_view>

#include "vorn/console.h"

namespace vorn {

// Writes text to the console's standard output or standard error (flags TCL_STDOUT, TCL_STDERR).
void consoleWrite(int flag, std::string_view text);

// printf-style output on the console, cut at the 2048-character buffer of the replacements.
[[gnu::format(printf, 1, 2)]] int print(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int printError(const char* format, ...);
int vprintTo(int flag, const char* format, va_list args);

}  // namespace vorn
