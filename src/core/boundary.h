// The C boundary: an exported function runs its body through cBoundary, so that no exception
// leaves it; the caller sees the function's failure value, and a boundary that reports why
// (the store's error codes, the Tcl result) is handed what was caught.
#pragma once

#include <new>

#include "core/failure.h"

namespace vorn {

// What a boundary caught: the failure's kind, the system's error number of an I/O failure, and
// the message (valid only while the handler runs). A refused allocation is a memory failure,
// any other exception a usage failure with its own text.
struct Caught {
  FailureKind kind;
  int errnum;
  const char* message;
};

// Classifies the exception being handled; call it only inside a catch block.
Caught caughtNow() noexcept;

// Runs body(); on any exception calls onFailure(Caught) and gives failed instead.
template <class T, class Body, class OnFailure>
T cBoundary(T failed, Body&& body, OnFailure&& onFailure) noexcept {
  try {
    return body();
  } catch (...) {
    // Nothing may leave an exported function or cross a frame of C; the handler says why.
    onFailure(caughtNow());
    return failed;
  }
}

// The same where the failure value tells the caller all it is owed.
template <class T, class Body>
T cBoundary(T failed, Body&& body) noexcept {
  return cBoundary(failed, body, [](const Caught&) {});
}

// For a body without a result.
template <class Body>
void cBoundary(Body&& body) noexcept {
  cBoundary(0, [&] {
    body();
    return 0;
  });
}

}  // namespace vorn
