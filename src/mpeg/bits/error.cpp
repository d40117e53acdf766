// The one way a decoder error leaves the decoder: its text printed on the console's standard
// error, then a DecodeError thrown back to the entry that started the run.
#include "mpeg/bits/error.h"

#include <tcl.h>

#include "core/console.h"

namespace vorn::mpeg {

void say(std::string_view text) {
  consoleWrite(TCL_STDOUT, text);
}

void sayError(std::string_view text) {
  consoleWrite(TCL_STDERR, text);
}

void raise(const std::string& text, int status) {
  if (!text.empty()) sayError(text);
  throw DecodeError(text, status);
}

}  // namespace vorn::mpeg
