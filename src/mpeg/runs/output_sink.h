// Write_Frame of a decoder object: names each output frame from the pattern and hands it, whole
// or as two fields, to the writer of the output type.
#pragma once

#include "mpeg/output/frame_sink.h"
#include "mpeg/runs/mpeg_obj.h"

namespace vorn::mpeg {

class OutputSink : public FrameSink {
 public:
  explicit OutputSink(MpegObj& o) : o_(o) {}
  void writeFrame(const FrameView& frame, int number, const FrameInfo& info) override;

 private:
  MpegObj& o_;
};

// Stores a frame window as red, green, blue bands 2, 1, 0 of the 3-band image named name.
struct FrameWindow;
void storeRimg(const std::string& name, const FrameView& frame, const FrameInfo& info, const FrameWindow& w,
               bool quiet);

}  // namespace vorn::mpeg
