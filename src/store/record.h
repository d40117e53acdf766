// The store's own record around each RAMImage: the exported fields first, then what the store
// keeps for itself (the format record, the release of format data, the recorded I/O errors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/format.h"
#include "store/store.h"
#include "vorn/image.h"

namespace vorn {

// Every RAMImage of the store is the first member of an ImageRecord; only the store allocates them.
struct ImageRecord {
  RAMImage image;
  const FormatOps* format = nullptr;
  void (*releaseData)(void* data) = nullptr;     // the format data's own destructor, or none
  int writeErrno = 0;                            // first failed write since the last take, 0 none
  bool writeReported = false;                    // a failed write is printed once per image
  bool readReported = false;                     // likewise a read error
  int readOnlyErrno = 0;                         // why the file is open read-only, 0 when it is not
  int64_t nextSequential = -1;                   // band-line (or row) a sequential reader asks for next
  int singlePasses = 0;                          // open SinglePass scopes (store/convert.h)
  bool filling = false;                          // a whole-image or volume fill is running
  std::vector<uint8_t> filledRows, writtenRows;  // file rows of the row layouts, reused
};

static_assert(offsetof(ImageRecord, image) == 0);

inline ImageRecord& recordOf(RAMImage* image) {
  return *reinterpret_cast<ImageRecord*>(image);
}
inline const ImageRecord& recordOf(const RAMImage* image) {
  return *reinterpret_cast<const ImageRecord*>(image);
}
inline const FormatOps& formatOf(const RAMImage* image) {
  return *recordOf(image).format;
}

// A path the store can keep in an ImageHead with its terminator.
inline bool pathFits(const char* path) {
  return path != nullptr && std::strlen(path) < VORN_PATH_MAX;
}

// A new record with no file (fd -1), no cache and volumeCount -1; null when out of memory.
ImageRecord* newRecord();
// Gives the format data back through its own destructor (or the format's destroyFormatData).
void releaseFormatData(RAMImage* image);
// Frees the cache block (slots, packed area, tags, changed bits) and clears the cache fields.
void freeCache(RAMImage* image);
// Unlinks nothing and writes nothing: releases what the record owns and the record.
void destroyRecord(RAMImage* image);

}  // namespace vorn
