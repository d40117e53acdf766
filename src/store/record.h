// The store's own record around each RAMImage: the exported fields first, then what the store
// keeps for itself (the format record, the release of format data, the recorded I/O error).
#pragma once

#include <cstddef>
#include <string>

#include "store/format.h"
#include "vorn/image.h"

namespace vorn {

// Every RAMImage of the store is the first member of an ImageRecord; only the store allocates them.
struct ImageRecord {
  RAMImage image;
  const FormatOps* format = nullptr;
  void (*releaseData)(void* data) = nullptr;  // the format data's own destructor, or none
  int writeErrno = 0;                         // first failed write since the last take, 0 none
  bool writeReported = false;                 // printed once per image
  bool readReported = false;
  int lastFilledLine = -1;  // for read-ahead of runs on sequential access
};

static_assert(offsetof(ImageRecord, image) == 0);

inline ImageRecord& recordOf(RAMImage* image) {
  return *reinterpret_cast<ImageRecord*>(image);
}
inline const ImageRecord& recordOf(const RAMImage* image) {
  return *reinterpret_cast<const ImageRecord*>(image);
}

// The failed write recorded for an image since the last call, as "path: system error", and
// clears it; empty when every write succeeded. The running command turns it into TCL_ERROR.
std::string takeWriteFailure(RAMImage* image);

}  // namespace vorn
