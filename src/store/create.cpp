// New image files: the header by the format's record, zeroed pixel data, palette rewrites.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/boundary.h"
#include "core/file.h"
#include "store/cache.h"
#include "vorn/formats.h"

using namespace vorn;

namespace {

constexpr int64_t kZeroChunk = 1 << 20;

// Zeroes [from, from + n) of the file: bytes already in the file are overwritten, the rest is
// allocated (which reads as zero), so a full disk still fails here. Where the file system can,
// the bytes already in the file become allocated zeros without being written (a header written
// after the pixel area leaves it inside the file).
bool zeroRange(int fd, int64_t from, int64_t n) {
  const int64_t size = fileSize(fd);
  if (size < 0) return false;
  const int64_t overlap = std::clamp<int64_t>(size - from, 0, n);
  if (overlap > 0 && ::fallocate(fd, FALLOC_FL_ZERO_RANGE, from, overlap) != 0) {
    const std::vector<char> zeros(static_cast<size_t>(std::min(overlap, kZeroChunk)), 0);
    for (int64_t done = 0; done < overlap;) {
      const int64_t chunk = std::min<int64_t>(overlap - done, static_cast<int64_t>(zeros.size()));
      if (!writeAll(fd, zeros.data(), static_cast<size_t>(chunk), from + done)) return false;
      done += chunk;
    }
  }
  if (n == overlap) return true;
  const int error = ::posix_fallocate(fd, from + overlap, n - overlap);
  if (error == 0) return true;
  if (error != EOPNOTSUPP && error != EINVAL) {
    errno = error;
    return false;
  }
  // A file system without allocation: write the last byte, the rest reads as zero.
  const char zero = 0;
  return writeAll(fd, &zero, 1, from + n - 1);
}

}  // namespace

namespace vorn {

int createImageFile(ImageHead& head) {
  if (!pathFits(head.path) || !checkHead(head)) fail("Unable to handle the image");
  raiseRecordBytes(head, imageTypeRule(head.imageType).record);
  const std::string path = nativePath(head.path);
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) failIo(path, errno);
  errno = 0;
  int result = initImageHead(fd.get(), 1, &head);
  if (result != -1) result = initImageData(fd.get(), &head);
  if (result >= 0) return result;
  // A writer that failed without a failing call (a refused size) says nothing more than EIO.
  const int error = errno != 0 ? errno : EIO;
  // A failed creation leaves no half-made file behind (devices and pipes are left alone).
  struct stat info {};
  const bool regular = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
  fd.reset();
  if (regular) ::unlink(path.c_str());
  failIo(path, error);
}

}  // namespace vorn

extern "C" {

VORN_EXPORT int initImageHead(int fd, int checkDisk, ImageHead* head) {
  const FormatOps& ops = formatOps(head->imageType);
  if (ops.writeHeader == nullptr) return -2;
  // A header that cannot be built (a refused allocation) is a failed write; errno tells no more.
  return cBoundary(-1, [&] { return ops.writeHeader(fd, checkDisk, head); });
}

VORN_EXPORT int initImageData(int fd, ImageHead* head) {
  const FormatOps& ops = formatOps(head->imageType);
  // As initImageHead: a blank image that cannot be built is a failed write.
  return cBoundary(-1, [&] {
    if (ops.writeBlank != nullptr) return ops.writeBlank(fd, head);
    if (head->dataOffset < 0) return -1;
    return zeroRange(fd, head->dataOffset, pixelDataBytes(*head)) ? head->dataOffset : -1;
  });
}

VORN_EXPORT int createImage(ImageHead* head) {
  if (head == nullptr) return -1;
  return cBoundary(-1, [&] { return createImageFile(*head); });
}

VORN_EXPORT int updateImageIndices(int fd, ImageHead* head, void* formatData) {
  const FormatOps& ops = formatOps(head->imageType);
  if (fd < 0 || ops.updateIndices == nullptr) return 0;
  // A palette that cannot be rewritten leaves the file's palette; the caller sees the -1.
  return cBoundary(-1, [&] { return ops.updateIndices(fd, head, formatData); });
}

VORN_EXPORT int imgHist(int fd, ImageHead* head, Hist* hists) {
  const FormatOps& ops = formatOps(head->imageType);
  if (ops.fillHist == nullptr) return 0;
  // Statistics the file's header cannot give are computed from the pixels instead.
  return cBoundary(0, [&] { return ops.fillHist(fd, head, hists) ? 1 : 0; });
}

}  // extern "C"
