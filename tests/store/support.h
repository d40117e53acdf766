// Shared helpers of the store tests: a scratch directory, descriptions and Tcl set up once.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "vorn/formats.h"
#include "vorn/image.h"

namespace vorn::test {

// A fresh directory per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    Tcl_FindExecutable(nullptr);  // file names pass through Tcl's system encoding
    char pattern[] = "/tmp/vorn-store-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline ImageHead describe(const std::string& path, int imageType, int pixelType, int rows, int columns,
                          int bands, int swap = 0) {
  ImageHead head{};
  std::snprintf(head.path, sizeof head.path, "%s", path.c_str());
  head.imageType = imageType;
  head.pixelType = pixelType;
  head.mapType = MAP_GRID;
  head.dataOffset = 860;
  head.rows = rows;
  head.columns = columns;
  head.bands = bands;
  head.bits = pixelBits(pixelType);
  head.swap = swap;
  head.background = -1;
  head.dx = head.dy = 1.0;
  head.dataFd = -1;
  return head;
}

// Closes every hold an image has, so that the next test starts from an empty store.
inline void closeAll() {
  while (RAMImage* image = getRAMImage()) {
    image->attributes = 0;
    image->lockCount = 0;
    while (image->clients != nullptr) unlinkRAMImageClient(image->clients, image);
    image->openCount = 1;
    closeRAMImage(image, nullptr);
  }
}

}  // namespace vorn::test
