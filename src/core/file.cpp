// Whole reads and writes at absolute positions, descriptors owned by scope, and files replaced in
// one rename, so a failed write never leaves half a file behind.
#include "core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vorn {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

ReplacingFile::ReplacingFile(const std::string& path) : target_(path) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  struct stat link {};
  const bool dangling = !exists && ::lstat(path.c_str(), &link) == 0;  // made where the link points
  // A file that may not be written, or that other names share, is written in place as before:
  // a rename would replace what its permissions protect, or part it from its other names.
  const bool replaceable =
      !exists || (S_ISREG(info.st_mode) && info.st_nlink == 1 && ::access(path.c_str(), W_OK) == 0);
  if (!dangling && replaceable) {
    if (exists) {
      char real[PATH_MAX];
      if (::realpath(path.c_str(), real) != nullptr) target_ = real;
    }
    std::string name = target_ + ".XXXXXX";
    UniqueFd temporary(::mkostemp(name.data(), O_CLOEXEC));
    if (temporary) {
      if (exists) ::fchmod(temporary.get(), info.st_mode & 07777);
      temporary_ = std::move(name);
      fd_ = std::move(temporary);
      return;
    }
  }
  fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

ReplacingFile::~ReplacingFile() {
  if (!temporary_.empty()) {
    fd_.reset();
    ::unlink(temporary_.c_str());
  }
}

bool ReplacingFile::commit() {
  if (!fd_) return false;
  const bool closed = ::close(fd_.release()) == 0;
  if (temporary_.empty()) return closed;
  const std::string temporary = std::exchange(temporary_, {});
  if (closed && ::rename(temporary.c_str(), target_.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(temporary.c_str());
  errno = error;
  return false;
}

namespace {

// Reads into buffer until n bytes, the end of the file or an error; answers the bytes read and
// leaves errno 0 at the end of the file, the failing call's error number on an error.
size_t readUpTo(int fd, void* buffer, size_t n, int64_t offset) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, offset + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = 0;
      break;
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace

ssize_t readAt(int fd, void* buffer, size_t n, int64_t offset) {
  const size_t done = readUpTo(fd, buffer, n, offset);
  return done < n && errno != 0 ? -1 : static_cast<ssize_t>(done);
}

bool readExactly(int fd, void* buffer, size_t n, int64_t offset) {
  const size_t done = readUpTo(fd, buffer, n, offset);
  if (done == n) return true;
  const int error = errno;
  std::memset(static_cast<char*>(buffer) + done, 0, n - done);
  errno = error;
  return false;
}

bool writeAll(int fd, const void* buffer, size_t n, int64_t offset) {
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd, in + done, n - done, offset + static_cast<int64_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

int64_t fileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  return info.st_size;
}

bool claimBackedByFile(int fd, int64_t units, int64_t believed, int64_t dataStart, int64_t unitsPerByte) {
  if (units <= believed || fd < 0) return true;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return true;
  const int64_t data = static_cast<int64_t>(info.st_size) - dataStart;
  return data > 0 && units / unitsPerByte < data;
}

std::string nativePath(const char* utf8) {
  Tcl_DString native;
  Tcl_UtfToExternalDString(nullptr, utf8, -1, &native);
  std::string out(Tcl_DStringValue(&native), Tcl_DStringLength(&native));
  Tcl_DStringFree(&native);
  return out;
}

}  // namespace vorn
