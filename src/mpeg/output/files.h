// The frame file writers: Y, U and V plane files, interleaved 4:2:2 SIF, 24-bit TGA and raw
// PPM. Each file is written in one piece; a failed create, write or close unwinds with
// "Couldn't create %s\n".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mpeg/output/frame_sink.h"

namespace vorn::mpeg {

// A window of a frame: every row (a frame) or every second row from offset (one field).
struct FrameWindow {
  int offset;  // 0, or codedWidth for the second field
  int step;    // codedWidth, or twice that for a field
  int rows;
};

enum class RgbFile { tga, ppm };

// Buffers a decoder's writers keep from frame to frame, so that no frame faults fresh pages in.
struct OutputBuffers {
  std::vector<uint8_t> chroma, bytes;
};

void writeYuvFiles(const std::string& name, const FrameView& frame, const FrameInfo& info,
                   const FrameWindow& w, bool quiet, OutputBuffers& buffers);
void writeSifFile(const std::string& name, const FrameView& frame, const FrameInfo& info,
                  const FrameWindow& w, bool quiet);
void writeRgbFile(const std::string& name, RgbFile kind, const FrameView& frame, const FrameInfo& info,
                  const FrameWindow& w, bool quiet, OutputBuffers& buffers);

}  // namespace vorn::mpeg
