// The one way a failing operation unwinds: throw a Failure, catch it at the Tcl boundary
// (or in the exported function that started the operation) and turn it into a code.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// Carries the message the operation would print or set as the Tcl result.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void fail(const std::string& message) {
  throw Failure(message);
}

}  // namespace vorn
