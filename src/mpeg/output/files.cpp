// Writing decoded frames to files: planes, SIF, TGA and PPM, each file in one piece, with a failed
// create or write unwinding the run.
#include "mpeg/output/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "mpeg/bits/error.h"
#include "mpeg/output/chroma.h"
#include "mpeg/output/row_kernels.h"
#include "store/convert_kernels.h"

namespace vorn::mpeg {

namespace {

void announce(const std::string& name, bool quiet) {
  if (!quiet) sayError("saving " + name + "\n");
}

// Creates the file and writes size bytes into it in one piece.
void writeBytes(const std::string& name, const uint8_t* bytes, size_t size) {
  const int fd = ::open(nativePath(name.c_str()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) raise("Couldn't create " + name + "\n");
  const bool written = writeAll(fd, bytes, size, 0);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) raise("Couldn't create " + name + "\n");
}

void writeWhole(const std::string& name, const std::vector<uint8_t>& bytes, bool quiet) {
  announce(name, quiet);
  writeBytes(name, bytes.data(), bytes.size());
}

// The rows of a field (every second row of the frame) are gathered into a buffer kept from
// file to file, and written in one piece: the kernel takes one run faster than the same bytes as
// hundreds of short ones.
void writeWindow(const std::string& name, const uint8_t* plane, int offset, int step, int width, int rows,
                 bool quiet, std::vector<uint8_t>& gathered) {
  announce(name, quiet);
  const uint8_t* first = plane + offset;
  if (width <= 0 || rows <= 0) {
    writeBytes(name, first, 0);
  } else if (step == width) {
    writeBytes(name, first, static_cast<size_t>(width) * rows);
  } else {
    const size_t size = static_cast<size_t>(width) * rows;
    if (gathered.size() < size) gathered.resize(size);
    for (int r = 0; r < rows; ++r)
      std::memcpy(gathered.data() + static_cast<size_t>(r) * width, first + static_cast<ptrdiff_t>(r) * step,
                  static_cast<size_t>(width));
    writeBytes(name, gathered.data(), size);
  }
}

}  // namespace

void writeYuvFiles(const std::string& name, const FrameView& f, const FrameInfo& info, const FrameWindow& w,
                   bool quiet, OutputBuffers& buffers) {
  const int format = info.geometry.chromaFormat;
  const int shift = format == 3 ? 0 : 1;
  const int chromaRows = format == 1 ? w.rows / 2 : w.rows;
  writeWindow(name + ".Y", f.plane[0], w.offset, w.step, info.horizontalSize, w.rows, quiet, buffers.bytes);
  for (int c = 1; c < 3; ++c)
    writeWindow(name + (c == 1 ? ".U" : ".V"), f.plane[c], w.offset >> shift, w.step >> shift,
                info.horizontalSize >> shift, chromaRows, quiet, buffers.bytes);
}

void writeSifFile(const std::string& name, const FrameView& f, const FrameInfo& info, const FrameWindow& w,
                  bool quiet) {
  const Geometry& g = info.geometry;
  if (g.chromaFormat == 3) raise("4:4:4 not supported for SIF format");
  const int half = g.codedWidth / 2;
  std::vector<uint8_t> chroma;
  const uint8_t* cb = f.plane[1];
  const uint8_t* cr = f.plane[2];
  if (g.chromaFormat == 1) {
    const size_t planeSize = static_cast<size_t>(half) * g.codedHeight;
    chroma.resize(2 * planeSize);
    chroma420To422(f.plane[1], half, g.chromaHeight, info.progressiveFrame != 0, chroma.data());
    chroma420To422(f.plane[2], half, g.chromaHeight, info.progressiveFrame != 0, chroma.data() + planeSize);
    cb = chroma.data();
    cr = chroma.data() + planeSize;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(info.horizontalSize) * 2 * w.rows);
  for (int i = 0; i < w.rows; ++i) {
    const uint8_t* y = f.plane[0] + w.offset + static_cast<ptrdiff_t>(i) * w.step;
    const ptrdiff_t c = w.offset / 2 + static_cast<ptrdiff_t>(i) * (w.step / 2);
    for (int j = 0; j < info.horizontalSize; j += 2) {
      bytes.push_back(cb[c + j / 2]);
      bytes.push_back(y[j]);
      bytes.push_back(cr[c + j / 2]);
      bytes.push_back(y[j + 1]);
    }
  }
  writeWhole(name + ".SIF", bytes, quiet);
}

void writeRgbFile(const std::string& name, RgbFile kind, const FrameView& f, const FrameInfo& info,
                  const FrameWindow& w, bool quiet, OutputBuffers& buffers) {
  const std::string path = name + (kind == RgbFile::tga ? ".tga" : ".ppm");
  // Console output may run scripts that decode with this decoder: it comes before the buffers fill.
  announce(path, quiet);
  const FullChroma chroma = fullChroma(f, info, buffers.chroma);
  const ColourRow m = colourRow(info.matrixCoefficients);
  const int width = info.horizontalSize;
  uint8_t header[64];
  size_t k;
  if (kind == RgbFile::tga) {
    const uint8_t tga[18] = {0,
                             0,
                             2,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             static_cast<uint8_t>(width),
                             static_cast<uint8_t>(width >> 8),
                             static_cast<uint8_t>(w.rows),
                             static_cast<uint8_t>(w.rows >> 8),
                             24,
                             0x20};
    std::memcpy(header, tga, sizeof tga);
    k = sizeof tga;
  } else {
    k = static_cast<size_t>(
        std::snprintf(reinterpret_cast<char*>(header), sizeof header, "P6\n%d %d\n255\n", width, w.rows));
  }
  // Every byte up to size is written below: the buffer only grows, and is not cleared.
  const size_t size = k + static_cast<size_t>(width) * w.rows * 3;
  std::vector<uint8_t>& bytes = buffers.bytes;
  if (bytes.size() < size) bytes.resize(size);
  std::memcpy(bytes.data(), header, k);
  // TGA stores blue, green, red; PPM red, green, blue.
  std::vector<uint8_t> planes(3 * static_cast<size_t>(width));
  uint8_t* red = planes.data();
  uint8_t* green = red + width;
  uint8_t* blue = green + width;
  const uint8_t* const order[3] = {kind == RgbFile::tga ? blue : red, green,
                                   kind == RgbFile::tga ? red : blue};
  for (int i = 0; i < w.rows; ++i) {
    const ptrdiff_t at = w.offset + static_cast<ptrdiff_t>(i) * w.step;
    rgbRow(m, f.plane[0] + at, chroma.cb + at, chroma.cr + at, width, red, green, blue);
    joinThreeBytes(order, width, bytes.data() + k);
    k += static_cast<size_t>(width) * 3;
  }
  writeBytes(path, bytes.data(), size);
}

}  // namespace vorn::mpeg
