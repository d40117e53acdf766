// Handing each output frame of a decoder object to the writer of its output type, under the name
// its pattern gives, whole or as two fields.
#include "mpeg/runs/output_sink.h"

#include <cstdio>
#include <vector>

#include "mpeg/bits/error.h"
#include "mpeg/name_pattern.h"
#include "mpeg/output/chroma.h"
#include "mpeg/output/files.h"
#include "mpeg/output/row_kernels.h"
#include "mpeg/runs/display.h"

namespace vorn::mpeg {

namespace {

// Sends one window of a frame to its writer. The display takes neither name nor window: it always
// dithers the full frame into the ready queue. Types without a case, kNone among them, produce no
// output.
void dispatch(MpegObj& o, const std::string& name, const FrameView& f, const FrameInfo& info,
              const FrameWindow& w) {
  const bool quiet = o.options.quiet;
  switch (o.options.outputType) {
    case kYuv:
      writeYuvFiles(name, f, info, w, quiet, o.outputBuffers);
      break;
    case kSif:
      writeSifFile(name, f, info, w, quiet);
      break;
    case kTga:
      writeRgbFile(name, RgbFile::tga, f, info, w, quiet, o.outputBuffers);
      break;
    case kPpm:
      writeRgbFile(name, RgbFile::ppm, f, info, w, quiet, o.outputBuffers);
      break;
    case kDisplay:
      ditherFrame(o, f, info);
      break;
    case kRimg:
      storeRimg(name, f, info, w, quiet);
      break;
    default:
      break;
  }
}

}  // namespace

void OutputSink::writeFrame(const FrameView& frame, int number, const FrameInfo& info) {
  const int width = info.geometry.codedWidth;
  const std::string& pattern = o_.options.outputName;
  // Progressive pictures, and all pictures in frame store mode, go out as a single window over
  // consecutive rows.
  if (info.progressiveSequence || info.progressiveFrame || o_.options.frameStore) {
    dispatch(o_, expandPattern(pattern, number, 'f'), frame, info, FrameWindow{0, width, info.verticalSize});
    return;
  }
  // Each field is a view into the same frame, made by doubling the row step. With a coded width of
  // 720 and 480 lines, top starts at 0 and bottom at 720, both with step 1440 and 240 rows.
  const FrameWindow top{0, 2 * width, info.verticalSize / 2};
  const FrameWindow bottom{width, 2 * width, info.verticalSize / 2};
  dispatch(o_, expandPattern(pattern, number, 'a'), frame, info, top);
  dispatch(o_, expandPattern(pattern, number, 'b'), frame, info, bottom);
}

void storeRimg(const std::string& name, const FrameView& f, const FrameInfo& info, const FrameWindow& w,
               bool quiet) {
  // Chroma is brought to luma size first, so that one offset serves all three planes in the row
  // loop.
  const FullChroma chroma = fullChroma(f, info);
  const ColourRow m = colourRow(info.matrixCoefficients);
  if (!quiet) sayError("saving " + name + "\n");
  const int width = info.horizontalSize;
  int err = 0;
  // An image that already exists under this name is written over in place; a new one is made only
  // when this open fails.
  RAMImage* image = openRAMImage(name.c_str(), name.c_str(), nullptr, nullptr, &err);
  if (image == nullptr) {
    ImageHead head{};
    std::snprintf(head.path, sizeof head.path, "%s", name.c_str());
    head.pixelType = PIXEL_BYTE;
    head.imageType = IMG_DIB;
    head.mapType = MAP_GRID;
    head.rows = w.rows;
    head.columns = width;
    head.bands = 3;
    head.bits = 8;
    // Rows hold three bytes per pixel, rounded up to a multiple of 4: a width of 350 gives 1050
    // bytes, stored as 1052.
    head.recordBytes = ((3 * width + 3) / 4) * 4;
    head.background = -1;
    head.dx = head.dy = 1.0;
    head.dataFd = -1;
    image = openRAMImageNew(&head, nullptr, 0, &err);
    if (image == nullptr) {
      sayError("Error in open rimage: " + name + "\n");
      // Failing to make the image loses only this frame and decoding goes on, while the size
      // mismatch below raises an error that ends the run.
      return;
    }
  }
  const ImageHead& h = image->imageHead;
  if (h.bands < 3 || h.rows != w.rows || h.columns != width) {
    sayError("Output image does not match video format.\n");
    // The image is closed before raising, because the unwinding would skip the close at the end.
    closeRAMImage(image, nullptr);
    raise("");
  }
  std::vector<uint8_t> rgb[3];
  for (auto& band : rgb) band.resize(static_cast<size_t>(width));
  for (int i = 0; i < w.rows; ++i) {
    // The step comes from the coded width but only horizontalSize pixels are converted, so columns
    // added by coding are left out: with 352 coded and 350 shown, rows start 352 apart and 350
    // pixels are stored.
    const ptrdiff_t at = w.offset + static_cast<ptrdiff_t>(i) * w.step;
    rgbRow(m, f.plane[0] + at, chroma.cb + at, chroma.cr + at, width, rgb[0].data(), rgb[1].data(),
           rgb[2].data());
    putByteBILData(image, i, 0, width, 2, rgb[0].data());
    putByteBILData(image, i, 0, width, 1, rgb[1].data());
    putByteBILData(image, i, 0, width, 0, rgb[2].data());
  }
  updateClient(image, nullptr, 2);
  closeRAMImage(image, nullptr);
}

}  // namespace vorn::mpeg
