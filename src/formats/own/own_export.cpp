// The own files' probe and header writer under their C names, for other extensions.
#include "core/boundary.h"
#include "formats/own/own.h"
#include "vorn/export.h"

extern "C" {

VORN_EXPORT int imgBASIC(int fd, ImageHead* head) {
  return vorn::cBoundary(0, [&] {
    vorn::FormatData data;
    return head != nullptr ? vorn::probeOwnFile(fd, nullptr, head, &data) : 0;
  });
}

VORN_EXPORT int initBASIC(int fd, ImageHead* head) {
  return vorn::cBoundary(-1, [&] { return head != nullptr ? vorn::writeOwnHeader(fd, 0, head) : -1; });
}

}  // extern "C"
