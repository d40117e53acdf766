// The panic procedure the package gives to Tcl: the message goes to the console's standard
// error. Tcl ends the process after it returns.
#include <cstdarg>
#include <cstdio>

#include "core/console.h"
#include "vorn/core.h"

namespace {

constexpr int kPanicBuffer = 4096;
bool panicking = false;  // a panic raised while the message is written is not written again

}  // namespace

extern "C" VORN_EXPORT void userPanic(const char* format, ...) {
  if (panicking) return;
  panicking = true;
  char buffer[kPanicBuffer];
  int n = std::snprintf(buffer, sizeof buffer, "panic:");
  va_list args;
  va_start(args, format);
  n += std::vsnprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), format, args);
  va_end(args);
  if (n < kPanicBuffer - 1) {
    buffer[n++] = '\n';
    buffer[n] = '\0';
  } else {
    n = kPanicBuffer - 1;
  }
  consolePuts(TCL_STDERR, buffer, n);
  panicking = false;
}
