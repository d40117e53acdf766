// The display side of a decoder: the description of its palette image, opening and releasing
// the display image, dithering output frames into the queue of ready pictures, and copying a
// picture into the bound image.
#pragma once

#include "mpeg/output/frame_sink.h"
#include "mpeg/runs/mpeg_obj.h"

namespace vorn::mpeg {

// Describes a display image of the decoder's coded size with the 240-colour palette.
void describeDisplayImage(const VideoDecoder& core, const std::string& path, ImageHead& head);
// Opens (or makes again) the display image named after the output name; -1 with errorText.
int openDisplayImage(MpegObj& o);
// Detaches and closes a display image the decoder opened.
void releaseDisplayImage(MpegObj& o);
// Dithers an output frame into one picture, or two for the fields of an interlaced frame.
void ditherFrame(MpegObj& o, const FrameView& frame, const FrameInfo& info);
// Shows the oldest ready picture in the bound image; false when none is ready.
bool showNextPicture(MpegObj& o);

}  // namespace vorn::mpeg
