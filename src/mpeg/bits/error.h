// How decoder errors unwind: the text is printed on the console's standard error and a
// DecodeError carries the status back to the entry that started the run.
#pragma once

#include <string>
#include <string_view>

#include "core/failure.h"

namespace vorn::mpeg {

// status 1: a failure of the run; -1: option parsing ended after the usage text.
class DecodeError : public Failure {
 public:
  DecodeError(const std::string& text, int status) : Failure(text), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Prints text verbatim on stderr and unwinds with status.
[[noreturn]] void raise(const std::string& text, int status = 1);

// Prints text verbatim on the console's standard output or standard error.
void say(std::string_view text);
void sayError(std::string_view text);

}  // namespace vorn::mpeg
