// rimage rotate: turns every band of an image by a quarter turn, or mirrors it, into another
// image. Quarter turns go through strips of whole input columns that fit a 4 MiB buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/application.h"
#include "apps/hold.h"
#include "apps/samples.h"
#include "core/console.h"
#include "store/convert.h"
#include "transform/rotate_kernels.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -dir DIR\n"
    "    where\n"
    "        IN:  the input image ID;\n"
    "        OUT: the output image ID;\n"
    "        DIR: the direction of rotation:\n"
    "             LEFT:    rotation left;\n"
    "             RIGHT:   rotation right;\n"
    "             XFLIP:   x flipping;\n"
    "             YFLIP:   y flipping;\n"
    "             XYFLIP:  x and y flipping.\n";

constexpr long long kStripBytes = 4 << 20;
constexpr long long kGroupBytes = 512 << 10;  // output rows turned together, every band

enum Direction { kLeft, kRight, kXFlip, kYFlip, kXYFlip };

struct RotateRun {
  ImageHold input;
  ImageHold output;
  ImageHold snapshot;  // the input's samples when input and output are one image
  RAMImage* source = nullptr;
  int direction = kLeft;
  int rows = 0, columns = 0, bands = 0;  // of the input, cut to what the output holds
};

bool turns(int direction) {
  return direction == kLeft || direction == kRight;
}

ImageHold openOutput(const char* id, const ImageHead& input, int direction) {
  const auto describe = [&] {
    ImageHead head = input;
    if (turns(direction)) std::swap(head.rows, head.columns);
    return newHead(head, id, input.pixelType, input.imageType, input.bands);
  };
  return openOrCreate(id, describe, true, "Error in create %s.\n");
}

RotateRun parseRotate(Options& options) {
  RotateRun run;
  run.direction = options.keyword("-dir", {"LEFT", "RIGHT", "XFLIP", "YFLIP", "XYFLIP"}, kLeft, true);
  if (run.direction < 0) appFail("Unknown rotate direction.\n");
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input image is missing!\n");
  run.input = openImage(in, "Error in open %s.\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Output image is missing!\n");
  run.output = openOutput(out, run.input.head(), run.direction);
  const ImageHead& ih = run.input.head();
  const ImageHead& oh = run.output.head();
  const bool turn = turns(run.direction);
  run.rows = std::min(ih.rows, turn ? oh.columns : oh.rows);
  run.columns = std::min(ih.columns, turn ? oh.rows : oh.columns);
  run.bands = std::min(ih.bands, oh.bands);
  return run;
}

// Quarter turns: strips of whole input columns; every output row is written whole. The columns
// of a strip are turned a group at a time, so that the group's rows stay in the cache.
void rotate(RotateRun& run, const SampleMover& mover) {
  const int n = run.rows, m = run.columns, bands = run.bands;
  const size_t size = mover.sampleBytes();
  const long long column = static_cast<long long>(n) * bands * static_cast<long long>(size);
  const int w = static_cast<int>(std::clamp<long long>(kStripBytes / std::max(column, 1LL), 1, m));
  // Whole blocks of sixteen columns where they fit: the byte kernel turns them at once.
  const long long fit = kGroupBytes / std::max(column, 1LL);
  const int g = static_cast<int>(std::clamp<long long>(fit >= 16 ? fit & ~15LL : fit, 1, w));
  std::vector<unsigned char> strip(static_cast<size_t>(column) * w), rows(static_cast<size_t>(column) * g);
  const bool right = run.direction == kRight;
  print(right ? "Rotating image in right direction...\n" : "Rotating image in left direction...\n");
  // Each strip takes every input line once, in order: its reads may fill all of the cache.
  const SinglePass pass(run.source);
  long done = 0;
  for (int k = 0; done < m; ++k) {
    const int width = std::min(w, m - static_cast<int>(done));
    const int s = right ? static_cast<int>(done) : m - static_cast<int>(done) - width;
    done += width;
    print("StartColumns: %ld Total columns: %ld\n", static_cast<long>(s), done);
    for (int r = 0; r < n; ++r) {
      for (int b = 0; b < bands; ++b) {
        mover.read(run.source, r, b, s, width,
                   strip.data() + (static_cast<size_t>(r) * bands + b) * width * size);
      }
    }
    // Output rows in ascending order: strip columns from the left turning right, from the right
    // turning left.
    for (int j = 0; j < width; j += g) {
      const int count = std::min(g, width - j);
      const int x0 = right ? j : width - j - count;
      for (int b = 0; b < bands; ++b) {
        turnColumns(strip.data() + static_cast<size_t>(b) * width * size, static_cast<size_t>(bands) * width,
                    n, x0, count, size, right, rows.data() + static_cast<size_t>(b) * count * n * size);
      }
      for (int i = 0; i < count; ++i) {
        const int x = right ? x0 + i : x0 + count - 1 - i;
        const int target = right ? s + x : m - 1 - (s + x);
        for (int b = 0; b < bands; ++b) {
          mover.write(run.output.get(), target, b, 0, n,
                      rows.data() + (static_cast<size_t>(b) * count + (x - x0)) * n * size);
        }
      }
    }
    print("%3ld percent done\n", done * 100 / m);
  }
}

void flip(RotateRun& run, const SampleMover& mover) {
  const int n = run.rows, m = run.columns;
  std::vector<unsigned char> row(static_cast<size_t>(m) * mover.sampleBytes());
  const bool mirror = run.direction == kXFlip || run.direction == kXYFlip;
  for (int i = 0; i < n; ++i) {
    const int from = run.direction == kXFlip ? i : n - 1 - i;
    for (int b = 0; b < run.bands; ++b) {
      mover.read(run.source, from, b, 0, m, row.data());
      if (mirror) reverseSamples(row.data(), m, mover.sampleBytes());
      mover.write(run.output.get(), i, b, 0, m, row.data());
    }
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gRotateAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage, {"-dir", "-in", "-out"}, [](Options& options) {
    RotateRun run = parseRotate(options);
    run.source = run.input.get();
    if (run.input.get() == run.output.get()) {
      run.snapshot = snapshotImage(run.input.get());
      run.source = run.snapshot.get();
    }
    const SampleMover mover(run.input.head().pixelType, run.output.head().pixelType);
    if (run.rows > 0 && run.columns > 0 && run.bands > 0) {
      if (turns(run.direction)) {
        rotate(run, mover);
      } else {
        flip(run, mover);
      }
    }
    finishOutput(run.output.get(), 0);
  });
}
