// The C boundary: an exported function runs its body through cBoundary, so that no exception
// (in practice a failed allocation) leaves it; the caller sees the function's failure value.
#pragma once

#include <new>

namespace vorn {

template <class T, class Body>
T cBoundary(T failed, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failed;
  }
}

template <class Body>
void cBoundary(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace vorn
