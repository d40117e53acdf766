// Opening the format fixtures, reading what the tools decoded, and scratch copies to change.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file.h"
#include "store/record.h"
#include "vorn/image.h"

namespace vorn::test {

// File names pass through Tcl's system encoding, which needs Tcl initialised.
inline const bool kTclReady = [] {
  Tcl_FindExecutable(nullptr);
  return true;
}();

inline std::string fixturePath(const std::string& name) {
  return std::string(VORN_TEST_DATA) + "/formats/" + name;
}

inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<uint8_t> expected(const std::string& name) {
  return fileBytes(fixturePath(name + ".expect"));
}

// A file opened read-only for the test's lifetime.
inline UniqueFd openFixture(const std::string& name) {
  UniqueFd fd(::open(fixturePath(name).c_str(), O_RDONLY));
  EXPECT_TRUE(fd) << name;
  return fd;
}

// A writable copy of bytes in the test's temporary folder.
class ScratchFile {
 public:
  explicit ScratchFile(const std::vector<uint8_t>& bytes, const std::string& name = "scratch") {
    path_ = (std::filesystem::temp_directory_path() /
             (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)))
                .string();
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    fd_ = UniqueFd(::open(path_.c_str(), O_RDWR));
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  std::vector<uint8_t> bytes() const { return fileBytes(path_); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::string path_;
  UniqueFd fd_;
};

inline ImageHead blankHead() {
  ImageHead head{};
  head.dataFd = -1;
  head.background = -1;
  return head;
}

// A file-backed RAMImage whose cache holds every line of every band, as the store gives the
// whole-image and volume formats; enough for the format procedures that fill it.
struct CachedImage {
  ImageRecord record{};
  RAMImage& image = record.image;
  std::vector<uint8_t> cache;
  std::vector<int> tags;
  std::vector<uint8_t> dirty;
  CachedImage(int fd, const ImageHead& head, void* data) {
    static const FormatOps kNone{};
    record.format = &kNone;
    image.imageHead = head;
    image.fd = fd;
    image.lineBytes =
        static_cast<int>((static_cast<int64_t>(head.columns) * pixelBitsOf(head.pixelType) + 7) / 8);
    image.linesPerBand = head.rows;
    image.slots = head.rows * head.bands;
    image.volumeCount = -1;
    image.volumeOffset = head.dataOffset;
    image.formatData = data;
    cache.assign(static_cast<size_t>(image.slots) * image.lineBytes, 0);
    tags.assign(static_cast<size_t>(image.slots), -1);
    dirty.assign(static_cast<size_t>(image.slots) / 8 + 1, 0);
    image.cache = cache.data();
    image.slotTags = tags.data();
    image.dirtyBits = dirty.data();
  }
  static int pixelBitsOf(int type) {
    static constexpr int kBits[] = {8, 1, 4, 8, 16, 32, 32, 16, 32, 8};
    return kBits[type];
  }
  const uint8_t* line(int line, int band = 0) const {
    return cache.data() + (static_cast<size_t>(line) * image.imageHead.bands + band) * image.lineBytes;
  }
};

// Every truncation of bytes at a few lengths and a spread of single-byte changes, for probes
// that must refuse or survive damage.
template <class Fn>
void forEachDamage(const std::vector<uint8_t>& bytes, Fn&& fn) {
  for (size_t keep :
       {size_t{0}, size_t{1}, size_t{7}, size_t{13}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
    if (keep > bytes.size()) continue;
    fn(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
  }
  const size_t step = std::max<size_t>(1, bytes.size() / 97);
  for (size_t at = 0; at < bytes.size(); at += step) {
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xff}, uint8_t{0x7f}}) {
      auto changed = bytes;
      changed[at] = value;
      fn(changed);
    }
  }
}

}  // namespace vorn::test
