// The store's error codes for what its constructors throw, and the reason of the last failure.
#include "core/boundary.h"
#include "store/cache.h"
#include "store/store.h"

namespace vorn {

namespace {

// The last code a constructor failed with through a thrown failure or a failed system call,
// with the system's error number when it was an I/O failure (-1 for none).
struct LastFailure {
  int code = 0;
  int errnum = -1;
};
LastFailure last;

}  // namespace

int storeError(const Caught& caught, int ioError) {
  switch (caught.kind) {
    case FailureKind::memory:
      return noteStoreFailure(RAMERR_MEMORY);
    case FailureKind::io:
      return noteStoreFailure(ioError, caught.errnum);
    case FailureKind::format:
    case FailureKind::usage:
      break;
  }
  return noteStoreFailure(RAMERR_HANDLE);
}

int noteStoreFailure(int code, int errnum) {
  last = {code, errnum};
  return code;
}

const char* storeFailureReason(int code) {
  return code != 0 && code == last.code && last.errnum >= 0 ? ioReason(last.errnum) : "";
}

std::string storeErrorText(int code) {
  std::string text = ramimgError(code);
  const char* reason = storeFailureReason(code);
  if (*reason != '\0') text.append(": ").append(reason);
  return text;
}

}  // namespace vorn
