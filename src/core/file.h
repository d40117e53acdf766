// File descriptors and whole reads and writes at absolute positions. Every read or write of
// samples positions itself, so nothing depends on where another reader left the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace vorn {

// Owns one file descriptor; closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A file that is written whole and takes its place only when every byte was written. A regular
// file (symbolic links followed) or a new one is written as a temporary file beside it and
// renamed over it by commit, so a failed write leaves the earlier file as it was and no half
// file behind; the earlier file's permissions are kept. Anything else is written in place: a
// device, a file we may not write or that has further hard links, a file whose folder takes no
// new file.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& path);  // fd() < 0, with errno set, when it fails
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();  // removes the temporary file unless committed

  int fd() const { return fd_.get(); }
  explicit operator bool() const { return static_cast<bool>(fd_); }
  // Closes the file and puts it in place; false, with errno set, when either fails.
  bool commit();

 private:
  std::string target_;
  std::string temporary_;  // empty when written in place
  UniqueFd fd_;
};

// Reads up to n bytes at offset, retrying short reads; returns the bytes read (less at the end
// of the file), or -1 on an error.
ssize_t readAt(int fd, void* buffer, size_t n, int64_t offset);
// Reads exactly n bytes at offset. False when the file ends early, with errno 0 (ioReason says
// "file ends early"), or on an error, with errno telling which; the bytes that did not arrive
// are then zero.
bool readExactly(int fd, void* buffer, size_t n, int64_t offset);
// Writes all n bytes at offset, retrying short writes; false on any error (errno tells which).
bool writeAll(int fd, const void* buffer, size_t n, int64_t offset);
// The size of an open file, or -1.
int64_t fileSize(int fd);
// Whether a count of units (pixels, macroblocks) that a header claims, and that memory is
// allocated for, is backed by the file: up to `believed` units it is taken on trust; beyond,
// the bytes from dataStart to the end of the file, each coding at most unitsPerByte units, must
// reach it. A descriptor that is no regular file (a stream still being written) is trusted.
bool claimBackedByFile(int fd, int64_t units, int64_t believed, int64_t dataStart, int64_t unitsPerByte);

// The system's encoding of a UTF-8 file name from Tcl.
std::string nativePath(const char* utf8);

}  // namespace vorn
