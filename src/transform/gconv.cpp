// rimage gconv: convolves a window of selected bands of one image with a small kernel into a
// window of another, which is created as a byte DIB when it does not exist.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "core/failure.h"
#include "core/file.h"
#include "transform/convolve.h"
#include "transform/kernel.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "%s -in IN -out OUT -ir IR -ic IC -r R -c C -or OR -oc OC -b B -kn KN -norm NORM -fb FB\n"
    "     IN: input image ID (tag or file name)\n"
    "     OUT: output image ID (tag or file name)\n"
    "     IR: first input row (def:0)\n"
    "     IC: first input column (def:0)\n"
    "     R: rows to process (def:input rows)\n"
    "     C: columns to process (def:input columns)\n"
    "     OR: first output row (def:IR)\n"
    "     OC: first output column (def:IC)\n"
    "     B: band pairs, input:output separated by ; (def:1:1;2:2...)\n"
    "     KN: file name of weight list, or @ followed by the kernel itself\n"
    "     NORM: normalise the weights (yes or no, def:no)\n"
    "     FB: add the input value to the result (yes or no, def:no)\n";

struct GconvRun {
  ImageHold input;
  ImageHold output;
  ImageHold snapshot;  // the input's samples when input and output are one image
  RAMImage* source = nullptr;
  int inRow = 0, inColumn = 0, outRow = 0, outColumn = 0, rows = 0, columns = 0;
  std::vector<BandPair> pairs;
  Kernel kernel;
};

ImageHold openOutput(const char* id, const ImageHead& input) {
  const auto describe = [&] {
    const int bands = input.bands == 1 ? 1 : 3;
    ImageHead head = newHead(input, id, PIXEL_BYTE, IMG_DIB, bands);
    head.paletteSize = 0;
    if (bands == 1) setGreyPalette(head);
    return head;
  };
  return openOrCreate(id, describe, false, "Error in open output image: %s\n");
}

std::string readKernelText(const char* value) {
  if (value[0] == '@') return value + 1;
  UniqueFd fd(::open(nativePath(value).c_str(), O_RDONLY));
  if (!fd) appFail(format("Error in open kernel file: %s.\n", value));
  const int64_t size = fileSize(fd.get());
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size == 0) appFail(format("Empty kernel file: %s.\n", value));
  if (size < 0 || !readExactly(fd.get(), text.data(), text.size(), 0)) {
    appFail(format("Error in reading kernel file: %s: %s.\n", value, ioReason(errno)));
  }
  return text;
}

GconvRun parseGconv(Options& options) {
  GconvRun run;
  const char* in = options.get("-in");
  if (in == nullptr) appFail("missing input image file.\n");
  run.input = openImage(in, "Error in open input image: %s\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("missing output image file.\n");
  run.output = openOutput(out, run.input.head());

  const ImageHead& ih = run.input.head();
  const ImageHead& oh = run.output.head();
  run.inRow = options.integer("-ir", 0);
  run.inColumn = options.integer("-ic", 0);
  if (run.inRow < 0 || run.inRow >= ih.rows) appFail("Start input row out of range.\n");
  if (run.inColumn < 0 || run.inColumn >= ih.columns) appFail("Start input column out of range.\n");
  run.outRow = options.integer("-or", run.inRow);
  run.outColumn = options.integer("-oc", run.inColumn);
  if (run.outRow < 0 || run.outRow >= oh.rows) appFail("Start output row out of range.\n");
  if (run.outColumn < 0 || run.outColumn >= oh.columns) appFail("Start output column out of range.\n");
  run.rows = std::min({options.integer("-r", ih.rows), ih.rows - run.inRow, oh.rows - run.outRow});
  run.columns =
      std::min({options.integer("-c", ih.columns), ih.columns - run.inColumn, oh.columns - run.outColumn});

  const bool normalise = options.yesNo("-norm", false, "-norm flag must be yes or no.\n");
  const bool feedback = options.yesNo("-fb", false, "-fb flag must be yes or no.\n");
  const int nIn = ih.paletteSize > 0 ? 3 : ih.bands;
  run.pairs = bandPairs(nIn, oh.bands, options.get("-b"));

  const char* kn = options.get("-kn");
  if (kn == nullptr) appFail("missing kernel.\n");
  run.kernel = parseKernel(readKernelText(kn));
  prepareKernel(run.kernel, normalise, feedback);
  return run;
}

// The last ny padded input rows of one band, found by their (unclamped) row number; a row
// outside the image is its nearest edge row, a column outside it the row's edge pixel. With
// twins, every row is held a second time for the full-kernel correlation (correlateRow), placed
// so that at the window's first column the row lies on 64 bytes and its twin 32 bytes past them.
class RowRing {
 public:
  RowRing(RAMImage* image, int band, int nx, int ny, int firstColumn, bool twins)
      : image_(image),
        band_(band),
        left_(nx / 2),
        width_(static_cast<size_t>(image->imageHead.columns + nx)),
        ny_(ny),
        half_((width_ + 2 * kLine - 1) / kLine * kLine),
        stride_(twins ? 2 * half_ : half_),
        pad_(static_cast<size_t>((kLine - firstColumn % kLine) % kLine)),
        twins_(twins),
        held_(static_cast<size_t>(ny), kEmpty),
        rows_(static_cast<size_t>(ny) * stride_ + kLine) {
    const auto address = reinterpret_cast<uintptr_t>(rows_.data());
    base_ = rows_.data() + (kLine - address / sizeof(float) % kLine) % kLine;
  }

  // Row pointers of the window rows first .. first + ny − 1, each at input column 0 minus the
  // kernel's left half; twins() then gives their twins (the rows themselves without twins).
  const float* const* window(int first) {
    for (int m = 0; m < ny_; ++m) {
      const size_t slot = fill(first + m);
      pointers_[static_cast<size_t>(m)] = row(slot);
      twinPointers_[static_cast<size_t>(m)] = twins_ ? twin(slot) : row(slot);
    }
    return pointers_.data();
  }
  const float* const* twins() const { return twinPointers_.data(); }

 private:
  static constexpr long long kEmpty = -(1LL << 40);
  static constexpr size_t kLine = 64 / sizeof(float);  // floats in a cache line

  float* row(size_t slot) { return base_ + slot * stride_ + pad_; }
  float* twin(size_t slot) { return base_ + slot * stride_ + half_ + (pad_ + kLine / 2) % kLine; }

  // The slot of row t, read into it unless it holds t already.
  size_t fill(int t) {
    const size_t slot = static_cast<size_t>(((t % ny_) + ny_) % ny_);
    if (held_[slot] != t) {
      float* data = row(slot);
      const ImageHead& head = image_->imageHead;
      const int line = std::clamp(t, 0, head.rows - 1);
      readFloatBILData(image_, line, 0, head.columns, band_, data + left_);
      std::fill(data, data + left_, data[left_]);
      std::fill(data + left_ + head.columns, data + width_, data[left_ + head.columns - 1]);
      if (twins_) std::memcpy(twin(slot), data, width_ * sizeof(float));
      held_[slot] = t;
    }
    return slot;
  }

  RAMImage* image_;
  int band_, left_;
  size_t width_;
  int ny_;
  size_t half_, stride_, pad_;  // floats: a row's room, a slot's, the row's offset in its room
  bool twins_;
  std::vector<long long> held_;
  std::vector<float> rows_;
  float* base_ = nullptr;  // the first cache line of rows_
  std::vector<const float*> pointers_ = std::vector<const float*>(static_cast<size_t>(ny_));
  std::vector<const float*> twinPointers_ = std::vector<const float*>(static_cast<size_t>(ny_));
};

// The separable path's row results of each pair, by their (unclamped) row number, so each
// input row is weighted by the row kernel once.
class RowResults {
 public:
  RowResults(const Kernel& kernel, size_t pairs, int columns)
      : kernel_(kernel),
        width_(static_cast<size_t>(columns)),
        results_(pairs * kernel.ny * width_),
        held_(pairs * kernel.ny, -(1LL << 40)),
        acc_(width_),
        rows_(static_cast<size_t>(kernel.ny)) {}

  // Pointers to the row results of window rows first … first + ny − 1 of pair p, whose padded
  // input rows (at the window's first column) are window.
  const float* const* of(size_t p, int first, const std::vector<const float*>& window) {
    const int nx = kernel_.nx, ny = kernel_.ny;
    for (int m = 0; m < ny; ++m) {
      const int t = first + m;
      const size_t slot = p * ny + static_cast<size_t>(((t % ny) + ny) % ny);
      float* rr = results_.data() + slot * width_;
      if (held_[slot] != t) {
        const float* row = window[static_cast<size_t>(m)];
        if (nx == 1) {
          std::copy(row, row + width_, rr);  // a single row weight is not applied
        } else {
          rowKernel(row, kernel_.weights.data(), nx, static_cast<int>(width_), acc_.data(), rr);
        }
        held_[slot] = t;
      }
      rows_[static_cast<size_t>(m)] = rr;
    }
    return rows_.data();
  }

 private:
  const Kernel& kernel_;
  size_t width_;
  std::vector<float> results_;
  std::vector<long long> held_;
  std::vector<double> acc_;
  std::vector<const float*> rows_;
};

// Window rows begin ny/2 above the centre for the 2-D kernels; the separable path's newest row
// lies ny/2 below it, which for even ny is one row lower.
int windowTop(const Kernel& kernel) {
  const bool separable = kernel.type == KernelType::separable || kernel.type == KernelType::median;
  return separable ? kernel.ny / 2 - (kernel.ny - 1) : -(kernel.ny / 2);
}

void convolve(GconvRun& run) {
  const Kernel& kernel = run.kernel;
  const int nx = kernel.nx, ny = kernel.ny;
  const int columns = run.columns;
  std::vector<RowRing> rings;
  rings.reserve(run.pairs.size());
  // Loads at the first tap of a row lie within a cache line in either copy, so a single column
  // needs no twin (nor the memory for it: the tallest kernels are one column wide).
  const bool twins = kernel.type == KernelType::full2D && nx > 1;
  for (const BandPair& pair : run.pairs) rings.emplace_back(run.source, pair.in, nx, ny, run.inColumn, twins);

  std::optional<RowResults> separable;
  if (kernel.type == KernelType::separable) separable.emplace(kernel, run.pairs.size(), columns);
  std::vector<float> out(static_cast<size_t>(columns)), scratch(static_cast<size_t>(nx * ny));
  // Full kernels into a byte image round their sums as they leave the registers.
  const bool bytes = kernel.type == KernelType::full2D && run.output.head().pixelType == PIXEL_BYTE;
  std::vector<uint8_t> byteRow(bytes ? static_cast<size_t>(columns) : 0);
  std::vector<const float*> window(static_cast<size_t>(ny)), twinWindow(window.size());
  const int top = windowTop(kernel);

  for (int i = 0; i < run.rows; ++i) {
    const int first = run.inRow + i + top;
    for (size_t p = 0; p < run.pairs.size(); ++p) {
      const float* const* rows = rings[p].window(first);
      const float* const* twinRows = rings[p].twins();
      for (size_t m = 0; m < window.size(); ++m) {
        window[m] = rows[m] + run.inColumn;
        twinWindow[m] = twinRows[m] + run.inColumn;
      }
      if (bytes) {
        correlateRowToBytes(window.data(), twinWindow.data(), kernel.weights.data(), nx, ny, columns,
                            byteRow.data());
        putByteBILData(run.output.get(), run.outRow + i, run.outColumn, columns, run.pairs[p].out,
                       byteRow.data());
        continue;
      }
      switch (kernel.type) {
        case KernelType::full2D:
          correlateRow(window.data(), twinWindow.data(), kernel.weights.data(), nx, ny, columns, out.data());
          break;
        case KernelType::dynamic:
          dynamicRow(window.data(), nx, ny, columns, out.data());
          break;
        case KernelType::median:
          medianRow(window.data(), nx, ny, columns, scratch.data(), out.data());
          break;
        case KernelType::separable:
          columnKernel(separable->of(p, first, window), kernel.weights.data() + nx, ny, columns, out.data());
          break;
      }
      putFloatBILData(run.output.get(), run.outRow + i, run.outColumn, columns, run.pairs[p].out, out.data());
    }
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gconvAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-in", "-out", "-ir", "-ic", "-r", "-c", "-or", "-oc", "-b", "-kn", "-norm", "-fb"},
                        [](Options& options) {
                          GconvRun run = parseGconv(options);
                          std::vector<int> outBands;
                          for (const BandPair& pair : run.pairs) outBands.push_back(pair.out);
                          resetHistograms(run.output.get(), outBands);
                          run.source = run.input.get();
                          if (run.input.get() == run.output.get()) {
                            run.snapshot = snapshotImage(run.input.get());
                            run.source = run.snapshot.get();
                          }
                          if (run.rows > 0 && run.columns > 0) convolve(run);
                          finishOutput(run.output.get(), 2);
                        });
}
