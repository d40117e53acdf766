#include "core/file.h"

#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

ssize_t readAt(int fd, void* buffer, size_t n, int64_t offset) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, offset + static_cast<int64_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool readExactly(int fd, void* buffer, size_t n, int64_t offset) {
  return readAt(fd, buffer, n, offset) == static_cast<ssize_t>(n);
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
