// Failure reasons and the classification every boundary shares.
#include "core/failure.h"

#include <cstring>
#include <new>

#include "core/boundary.h"

namespace vorn {

const char* ioReason(int errnum) {
  return errnum == 0 ? "file ends early" : std::strerror(errnum);
}

Caught caughtNow() noexcept {
  try {
    throw;
  } catch (const Failure& failure) {
    return {failure.kind(), failure.errnum(), failure.what()};
  } catch (const std::bad_alloc&) {
    return {FailureKind::memory, 0, "Memory allocation error"};
  } catch (const std::length_error&) {  // a container asked for more than it can ever hold
    return {FailureKind::memory, 0, "Memory allocation error"};
  } catch (const std::exception& error) {
    return {FailureKind::usage, 0, error.what()};
  } catch (...) {  // not ours and says nothing about itself: the boundary's code is all there is
    return {FailureKind::usage, 0, "unexpected failure"};
  }
}

}  // namespace vorn
