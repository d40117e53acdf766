// The one way a failing operation unwinds: throw a Failure, catch it at the Tcl boundary
// (or in the exported function that started the operation) and turn it into a code.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// What went wrong, so that each boundary can give its own code for it.
enum class FailureKind {
  memory,  // an allocation was refused
  io,      // a read or write failed; errnum is the system's error number, 0 when the file ends early
  format,  // the bytes of a file are not what its format allows
  usage,   // the caller asked for what cannot be done: a wrong argument, state or description
};

// Carries the message the operation would print or set as the Tcl result, and its kind.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, FailureKind kind = FailureKind::usage, int errnum = 0)
      : std::runtime_error(message), kind_(kind), errnum_(errnum) {}
  FailureKind kind() const { return kind_; }
  int errnum() const { return errnum_; }

 private:
  FailureKind kind_;
  int errnum_;
};

[[noreturn]] inline void fail(const std::string& message) {
  throw Failure(message);
}

// An I/O failure with the system's error number of the failing call (0: the file ends early).
[[noreturn]] inline void failIo(const std::string& message, int errnum) {
  throw Failure(message, FailureKind::io, errnum);
}

// The reason of an I/O failure as a message gives it: the system's text of errnum, or
// "file ends early" for 0, which readExactly leaves in errno for a file shorter than asked.
const char* ioReason(int errnum);

}  // namespace vorn
