// Moving runs of samples between images as the copying applications do: unchanged between equal
// pixel types, as bytes for unsigned samples of 8 bits or fewer (so palette indices stay), as
// floats otherwise. One mover is chosen per run, outside the loops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorn/image.h"

namespace vorn {

class SampleMover {
 public:
  // A mover from images of the input's pixel type to those of the output's.
  SampleMover(int inputPixelType, int outputPixelType);

  // Bytes one sample takes in a run buffer.
  size_t sampleBytes() const { return sampleBytes_; }
  // Reads count samples of a band-line from column start into run (count × sampleBytes bytes).
  void read(RAMImage* image, int line, int band, int start, int count, void* run) const;
  // Writes count samples from run into a band-line from column start, clipped to the line.
  void write(RAMImage* image, int line, int band, int start, int count, const void* run) const;

 private:
  enum class Kind { bytes, floats, raw };
  Kind kind_;
  size_t sampleBytes_;
};

// Reverses the order of count samples of size bytes each in place.
void reverseSamples(void* run, int count, size_t size);

}  // namespace vorn
