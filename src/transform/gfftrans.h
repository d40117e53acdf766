// The run of rimage gfftrans: its operations, the state shared by the set-up and the passes,
// and the passes themselves (row, column, filter and copy passes over 4 MiB blocks and strips).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apps/hold.h"
#include "core/file.h"
#include "core/large_pages.h"
#include "formats/fft_head.h"
#include "transform/filters.h"

namespace vorn {

enum GfftOp { kXRI, kYRI, kXYRI, kXPP, kYPP, kXYPP, kXY, kXX, kYY, kFLTR, kRI, kPP, kNoOp };

inline constexpr long long kFftBufferBytes = 4 << 20;
inline constexpr int kFftMaxSize = 1 << 19;

inline bool isPowerPhase(int fftType) {
  return fftType == kFFTSFPP || fftType == kFFTFSPP || fftType == kFFTSFPPX || fftType == kFFTSFPPY;
}

struct GfftRun {
  ImageHold input;
  ImageHold output;    // the open image of the output file, when there was one before the run
  bool raw = true;     // the input is an image, not an FFT file
  int readBand = 0;    // the index readFloatBILData takes for a raw input (−1: palette indices)
  int inputType = -1;  // FFT type of an FFT input
  FFTHead inputHead;   // of an FFT input
  FFTHead head;        // the output's, with its running statistics
  int op = kNoOp;
  int dir = 1;
  int sourceRows = 0, sourceColumns = 0;  // of a raw input
  int rows = 0, columns = 0;              // of the spectrum
  FilterFunction filter = nullptr;
  FilterParams filterParams{};
  long long bufferBytes = 0;
  std::vector<float, LargePageAllocator<float>> work;
  bool outputWritten = false;  // a pass of this run has written the output
  bool outputPowerPhase = false;
  // The new output file, put in place of the earlier one (at outPath) only when the run is done.
  std::unique_ptr<ReplacingFile> file;
  std::string outPath;
};

// The passes of the run's operation, writing the new output file by its descriptor.
void runGfftPasses(GfftRun& run);

}  // namespace vorn
