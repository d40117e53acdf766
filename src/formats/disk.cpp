// The free-space check of the header writers, so that a new file that cannot fit is refused before
// its first byte is written.
#include "formats/disk.h"

#include <sys/statvfs.h>

#include "core/console.h"

namespace vorn {

double freeDiskBytes(int fd) {
  struct statvfs info {};
  if (::fstatvfs(fd, &info) != 0) return -1;
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}

bool enoughDisk(int fd, double needed, const char* message) {
  const double available = freeDiskBytes(fd);
  if (available < 0 || needed <= available) return true;
  printError(message, needed, available);
  return false;
}

}  // namespace vorn
