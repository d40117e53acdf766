// The constructors of file-backed and memory images, re-description in place and destruction.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/file.h"
#include "store/cache.h"
#include "store/packed.h"
#include "store/store.h"
#include "vorn/export.h"

using namespace vorn;

namespace vorn {

// Compares field by field, so padding between the fields cannot make two equal heads differ. The
// paths are compared only up to their terminator, while the palette is compared over its full
// size, so entries beyond paletteSize count too.
bool sameHead(const ImageHead& a, const ImageHead& b) {
  return std::strncmp(a.path, b.path, VORN_PATH_MAX) == 0 && a.pixelType == b.pixelType &&
         a.imageType == b.imageType && a.mapType == b.mapType && a.dataOffset == b.dataOffset &&
         a.recordBytes == b.recordBytes && a.top == b.top && a.left == b.left && a.rows == b.rows &&
         a.columns == b.columns && a.bits == b.bits && a.bands == b.bands && a.swap == b.swap &&
         a.paletteSize == b.paletteSize && a.background == b.background &&
         std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 && a.x0 == b.x0 && a.y0 == b.y0 &&
         a.dx == b.dx && a.dy == b.dy && a.dataFd == b.dataFd && a.volumes == b.volumes;
}

// Everything starts zeroed except the fields whose empty value is not zero. The descriptor must be
// -1 because 0 is a valid one, and destroyRecord closes whatever is not negative. A failed
// allocation is answered with null, which the callers turn into RAMERR_MEMORY.
ImageRecord* newRecord() {
  auto* record = new (std::nothrow) ImageRecord{};
  if (record == nullptr) return nullptr;
  record->image.fd = -1;
  record->image.volumeCount = -1;
  record->format = &formatOps(IMG_UNKNOWN);
  return record;
}

// The image's own destroyFormatData goes first and replaces releaseData, so the data is released
// by one of them and not by both. The pointers are cleared afterwards, which makes a second call
// do nothing.
void releaseFormatData(RAMImage* image) {
  ImageRecord& record = recordOf(image);
  if (image->destroyFormatData != nullptr) {
    image->destroyFormatData(image);
  } else if (image->formatData != nullptr && record.releaseData != nullptr) {
    record.releaseData(image->formatData);
  }
  image->formatData = nullptr;
  image->destroyFormatData = nullptr;
  image->seekVolume = nullptr;
  record.releaseData = nullptr;
}

// One free covers the whole cache: the tags and changed bits are only cleared, so they must not
// need a free of their own. Changed slots are dropped without being written, which is why
// createFile flushes an image before it is re-described.
void freeCache(RAMImage* image) {
  std::free(image->cache);
  image->cache = nullptr;
  image->slotTags = nullptr;
  image->dirtyBits = nullptr;
  image->linesPerBand = 0;
  image->slots = 0;
}

ImageFile openImageFile(const char* path) {
  const std::string native = nativePath(path);
  ImageFile file{::open(native.c_str(), O_RDWR | O_CLOEXEC)};
  // Only a refusal to write leads to the second attempt. Any other failure, such as a file that
  // does not exist, keeps fd at -1 with errno from the first open.
  if (file.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // Saved before the second open, which may overwrite errno.
    file.readOnlyErrno = errno;
    file.fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return file;
}

// The order matters: the format's destroy procedure receives the image and so runs while
// descriptor and cache still exist, and deleteHist needs the band count from the head. The record
// goes last because the image lies inside it; the pointer is dead afterwards.
void destroyRecord(RAMImage* image) {
  releaseFormatData(image);
  deleteHist(image->hists, image->imageHead.bands);
  image->hists = nullptr;
  if (image->fd >= 0) ::close(image->fd);
  freeCache(image);
  delete &recordOf(image);
}

}  // namespace vorn

namespace {

// Reads imageHead.imageType, so the head must be filled in before this is called. A format without
// its own line procedures gets the general ones.
void chooseProcedures(ImageRecord& record) {
  RAMImage& image = record.image;
  record.format = &formatOps(image.imageHead.imageType);
  image.getLine = record.format->getLine != nullptr ? record.format->getLine : getRAMImageLine;
  image.flushLine = record.format->flushLine != nullptr ? record.format->flushLine : flushRAMImageLine;
}

// Moves the new state of `fresh` into the listed record `image`, which keeps its tag, holds,
// attributes, clients and place in the list; the old state is released.
void adopt(RAMImage* image, ImageRecord* fresh) {
  // The old state is released before any field is overwritten: the release procedures and the old
  // band count are still needed here.
  releaseFormatData(image);
  deleteHist(image->hists, image->imageHead.bands);
  // Both records may share one descriptor; closing it then would leave the new state without its
  // file.
  if (image->fd >= 0 && image->fd != fresh->image.fd) ::close(image->fd);
  freeCache(image);

  RAMImage& from = fresh->image;
  ImageRecord& record = recordOf(image);
  image->imageHead = from.imageHead;
  image->fd = from.fd;
  image->lineBytes = from.lineBytes;
  image->linesPerBand = from.linesPerBand;
  image->slots = from.slots;
  image->volume = from.volume;
  image->volumeCount = from.volumeCount;
  image->frameDelay = from.frameDelay;
  image->volumeOffset = from.volumeOffset;
  image->formatData = from.formatData;
  image->seekVolume = from.seekVolume;
  image->destroyFormatData = from.destroyFormatData;
  image->getLine = from.getLine;
  image->flushLine = from.flushLine;
  image->slotTags = from.slotTags;
  image->dirtyBits = from.dirtyBits;
  image->cache = from.cache;
  // The histograms described the old pixels and were deleted above.
  image->hists = nullptr;
  record.format = fresh->format;
  record.releaseData = fresh->releaseData;
  // Reset rather than taken over, so that nothing about the old file's reading order carries into
  // the new one.
  record.nextSequential = -1;
  record.readOnlyErrno = fresh->readOnlyErrno;
  // A plain delete and not destroyRecord: descriptor, cache and format data now belong to the
  // listed image and must survive.
  delete fresh;
}

// Describes an open file by the probe chain, or takes the given description for a format that
// needs no probe; 0 or the store's error. The probe may hand over another descriptor (in fd).
int describeFile(const char* path, const ImageHead* given, int& fd, ImageHead& desc, FormatData& data) {
  // The given description is only copied here; buildFileRecord checks it. Formats that depend on
  // what a probe finds are refused, since no probe runs on this path.
  if (given != nullptr) {
    desc = *given;
    return formatOps(desc.imageType).needsProbe ? RAMERR_HANDLE : 0;
  }
  // Probes know a file by its bytes and its size. A device, pipe or socket has no size to
  // check and may never end (a zero device would keep the video probe reading for ever).
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return RAMERR_TYPE;
  const int type = runProbes(fd, path, &desc, &data);
  if (type <= 0) return type < 0 ? RAMERR_HANDLE : RAMERR_TYPE;
  // A dataFd of -1 means that the probe kept the file it was given. Otherwise the first descriptor
  // is closed and fd, a reference, follows the new one, so the caller later closes the right one.
  if (desc.dataFd != -1 && desc.dataFd != fd) {
    ::close(fd);
    fd = desc.dataFd;
  }
  return 0;
}

// Builds a file-backed record from an open file; owns fd from the start.
ImageRecord* buildFileRecord(const char* path, const ImageHead* given, int fd, int* err) {
  ImageHead desc{};
  FormatData data;
  if (const int error = describeFile(path, given, fd, desc, data); error != 0) {
    ::close(fd);
    *err = noteStoreFailure(error);
    return nullptr;
  }
  // The claim check computes sizes from the head, so it runs only on one that passed checkHead.
  // Descriptions given by the caller are not measured against the file.
  const bool plausible = checkHead(desc);
  if (given == nullptr && plausible && !checkClaimedData(fd, path, desc, data.data)) {
    // No record owns the format data yet, so it has to be released by hand on this path and the
    // next.
    if (data.destroy != nullptr) data.destroy(data.data);
    ::close(fd);
    *err = noteStoreFailure(RAMERR_HANDLE);
    return nullptr;
  }
  // A null record stands for two failures here; plausible tells them apart when the error code is
  // chosen.
  ImageRecord* record = plausible ? newRecord() : nullptr;
  if (record == nullptr) {
    if (data.destroy != nullptr) data.destroy(data.data);
    ::close(fd);
    *err = noteStoreFailure(plausible ? RAMERR_MEMORY : RAMERR_HANDLE);
    return nullptr;
  }
  RAMImage& image = record->image;
  // From here on the record owns the descriptor and the format data, and destroyRecord alone
  // cleans up after a failure.
  image.fd = fd;
  image.formatData = data.data;
  record->releaseData = data.destroy;
  image.imageHead = desc;
  // The path the caller opened replaces whatever the description carried.
  std::snprintf(image.imageHead.path, sizeof image.imageHead.path, "%s", path);
  image.volumeOffset = desc.dataOffset;
  chooseProcedures(*record);
  image.lineBytes = bandLineBytes(desc.pixelType, desc.columns);
  raiseRecordBytes(image.imageHead, imageTypeRule(desc.imageType).record);
  if (setRAMImageBuf(&image, initialLinesPerBand(desc.bands, image.lineBytes)) == 0) {
    destroyRecord(&image);
    *err = noteStoreFailure(RAMERR_MEMORY);
    return nullptr;
  }
  image.seekVolume = record->format->seekVolume;
  return record;
}

// Without an image a new record is made; with one, that record is re-described in place and its
// address stays valid. The new record is built completely first, so a failure up to that point
// leaves the caller's image as it was.
RAMImage* createFile(const char* path, ImageHead* given, RAMImage* image, int* err) {
  if (!pathFits(path)) {
    *err = noteStoreFailure(RAMERR_OPEN);
    return nullptr;
  }
  const ImageFile file = openImageFile(path);
  if (file.fd < 0) failIo(path, errno);  // RAMERR_OPEN, with the reason, at the boundary
  ImageRecord* fresh = buildFileRecord(path, given, file.fd, err);
  if (fresh == nullptr) return nullptr;
  fresh->readOnlyErrno = file.readOnlyErrno;
  RAMImage* target = &fresh->image;
  if (image != nullptr) {
    // Must come before adopt, which frees the old cache and may close the old descriptor.
    flushRAMImage(image);
    adopt(image, fresh);
    target = image;
  }
  const FormatOps& ops = formatOf(target);
  // A format that cannot attach what the image needs (the video decoder) fails the open,
  // whatever the reason: the file is there but cannot be shown as an image.
  if (!cBoundary(false, [&] { return ops.opened == nullptr || ops.opened(target); })) {
    // Only a record made here is destroyed. An image passed in stays with its owner, already
    // holding the new state.
    if (image == nullptr) destroyRecord(target);
    *err = noteStoreFailure(RAMERR_OPEN);
    return nullptr;
  }
  *err = 0;
  return target;
}

RAMImage* createResident(ImageHead* given, RAMImage* image, int* err) {
  if (given == nullptr) {
    *err = noteStoreFailure(RAMERR_HANDLE);
    return nullptr;
  }
  // Works on a copy, so the caller's description stays unchanged.
  ImageHead desc = *given;
  if (!checkHead(desc)) {
    *err = noteStoreFailure(RAMERR_HANDLE);
    return nullptr;
  }
  ImageRecord* fresh = newRecord();
  if (fresh == nullptr) {
    *err = noteStoreFailure(RAMERR_MEMORY);
    return nullptr;
  }
  RAMImage& made = fresh->image;
  made.imageHead = desc;
  chooseProcedures(*fresh);
  made.lineBytes = bandLineBytes(desc.pixelType, desc.columns);
  raiseRecordBytes(made.imageHead, imageTypeRule(desc.imageType).resident);
  // Asks for as many lines per band as there are rows, because a memory image has no file to
  // reload a line from. With 100 rows and 3 bands the tags run from 0 to 299, and 300 slots give
  // each band-line its own.
  if (setRAMImageBuf(&made, desc.rows) == 0) {
    destroyRecord(&made);
    *err = noteStoreFailure(RAMERR_MEMORY);
    return nullptr;
  }
  *err = 0;
  if (image == nullptr) return &made;
  adopt(image, fresh);
  return image;
}

}  // namespace

extern "C" {

VORN_EXPORT RAMImage* createRAMImage(const char* path, ImageHead* desc, RAMImage* image, int* err) {
  int cell = 0;
  // A caller may pass no error cell; the local one lets everything below write *err without a
  // check.
  if (err == nullptr) err = &cell;
  return storeBoundary(err, RAMERR_OPEN, [&] { return createFile(path, desc, image, err); });
}

VORN_EXPORT RAMImage* residentRAMImage(ImageHead* desc, RAMImage* image, int* err) {
  int cell = 0;
  if (err == nullptr) err = &cell;
  return storeBoundary(err, RAMERR_HANDLE, [&] { return createResident(desc, image, err); });
}

VORN_EXPORT RAMImage* updateRAMImage(const char* path, ImageHead* desc, RAMImage* image, int* err) {
  // Returns without touching *err.
  if (image == nullptr) return nullptr;
  // A negative descriptor marks a memory image, for which the path is ignored.
  if (image->fd < 0) return residentRAMImage(desc, image, err);
  return createRAMImage(path, desc, image, err);
}

VORN_EXPORT void destroyRAMImage(RAMImage* image) {
  if (image != nullptr) destroyRecord(image);
}

}  // extern "C"
