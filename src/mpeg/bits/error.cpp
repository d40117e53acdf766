#include "mpeg/bits/error.h"

#include <tcl.h>

#include "core/console.h"

namespace vorn::mpeg {

void say(const std::string& text) {
  consoleWrite(TCL_STDOUT, text);
}

void sayError(const std::string& text) {
  consoleWrite(TCL_STDERR, text);
}

void raise(const std::string& text, int status) {
  if (!text.empty()) sayError(text);
  throw DecodeError(text, status);
}

}  // namespace vorn::mpeg
