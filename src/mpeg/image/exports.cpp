// The exported C interface of the decoder: thin covers of the runs, each catching what it runs.
#include <string>

#include "core/boundary.h"
#include "core/console.h"
#include "mpeg/bits/error.h"
#include "mpeg/image/mpeg_image.h"
#include "mpeg/runs/runs.h"
#include "vorn/mpeg.h"

namespace {

// The exported handle is the decoder record itself, declared opaque to C.
vorn::mpeg::MpegObj* self(MpegObj* handle) {
  // A null handle stays null through the cast, so callers test the result.
  return reinterpret_cast<vorn::mpeg::MpegObj*>(handle);
}

}  // namespace

extern "C" {

// The caller owns the new decoder and gives it back through mpegDelete; null means that creation
// failed.
VORN_EXPORT MpegObj* mpegCreate(void) {
  return vorn::cBoundary(static_cast<MpegObj*>(nullptr), [] {
    auto* o = new vorn::mpeg::MpegObj;
    o->options.outputType = vorn::mpeg::kDisplay;
    return reinterpret_cast<MpegObj*>(o);
  });
}

VORN_EXPORT int mpegDelete(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  return vorn::cBoundary(0, [&] {
    vorn::mpeg::deleteDecoder(o);
    return 0;
  });
}

// The flag is read through the pointer, so the handle must be null or a decoder that still exists.
VORN_EXPORT int isValidMpegObj(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  return o != nullptr && o->valid;
}

VORN_EXPORT int currentFrame(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  return o == nullptr ? 0 : o->core.sequenceFrame;
}

VORN_EXPORT void mpegStopPlay(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  // Only raises the flag; no file is closed and nothing is freed here.
  if (o != nullptr) o->stopFlag = 1;
}

VORN_EXPORT RAMImage* getMpegRimg(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  return o == nullptr ? nullptr : o->boundImage;
}

VORN_EXPORT void setDefMpegRimgName(const char* name) {
  vorn::cBoundary(0, [&] {
    // A null name is stored as an empty one, and longer names are cut to 255 characters.
    vorn::mpeg::defaultDisplayName() = std::string(name == nullptr ? "" : name).substr(0, 255);
    return 0;
  });
}

VORN_EXPORT const char* getDefMpegRimgName(void) {
  // The pointer leads into the stored string itself, so a later setDefMpegRimgName can invalidate
  // it; copy the text to keep it.
  return vorn::mpeg::defaultDisplayName().c_str();
}

VORN_EXPORT const char* getMpegPictureName(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return nullptr;
  // A configured output name wins over the path of the bound image. Either pointer belongs to the
  // decoder or the image and must not be freed by the caller.
  if (!o->options.outputName.empty()) return o->options.outputName.c_str();
  return o->boundImage != nullptr ? o->boundImage->imageHead.path : nullptr;
}

// Returns 1 for a null handle and for an exception, so those cases look the same to the caller.
VORN_EXPORT int mpegConfig(MpegObj* handle, int argc, const char** argv) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return 1;
  return vorn::cBoundary(1, [&] {
    const int result = vorn::mpeg::configure(*o, argc, argv);
    vorn::mpeg::endRun(o);
    return result;
  });
}

VORN_EXPORT int mpegConfig0(MpegObj* handle, int argc, const char** argv) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return 1;
  // As mpegConfig, leaving the decoder's validity as the configuration found it.
  const int valid = o->valid;
  const int result = mpegConfig(handle, argc, argv);
  // The earlier value can only turn validity on: 1 before and 0 after gives 1, while 0 before and
  // 1 after stays 1. After a failed call, or without arguments, the value left by mpegConfig
  // stands.
  if (result == 0 && argc > 1) o->valid = valid || o->valid;
  return result;
}

VORN_EXPORT int mpegAp(MpegObj* handle, int argc, const char** argv) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return 1;
  // Without arguments the call goes straight to mpegConfig and the input files are left as they
  // are.
  if (argc <= 1) return mpegConfig(handle, argc, argv);
  // Both layers are closed before the run and again after it, so neither input stays open on
  // return. A repeated close does no harm, because Layer::close sets fd to -1.
  o->core.base.close();
  o->core.enhancement.close();
  const int result = mpegConfig(handle, argc, argv);
  o->core.base.close();
  o->core.enhancement.close();
  return result;
}

VORN_EXPORT int mpegRewind(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return -1;
  return vorn::cBoundary(-1, [&] {
    const int result = vorn::mpeg::rewind(*o);
    // The error text is printed only for a negative result; text left beside a successful rewind
    // stays silent.
    if (result < 0 && !o->errorText.empty()) vorn::mpeg::sayError(o->errorText);
    return result;
  });
}

VORN_EXPORT int mpeg2dNextFrame(MpegObj* handle) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return 0;
  return vorn::cBoundary(0, [&] { return vorn::mpeg::nextFrame(*o); });
}

VORN_EXPORT int do_video_sequence(MpegObj* handle, int count, int show) {
  vorn::mpeg::MpegObj* o = self(handle);
  if (o == nullptr) return 0;
  return vorn::cBoundary(0, [&] { return vorn::mpeg::decodeSequence(*o, count, show); });
}

// The descriptor is only borrowed: the probe's temporary decoder lets go of it before it is
// destroyed, so the caller still has to close it.
VORN_EXPORT int imgMPEG(int fd, ImageHead* head) {
  if (head == nullptr) return 0;
  return vorn::cBoundary(
      0, [&] { return vorn::mpeg::probeMpeg(fd, head->path, head, nullptr) == IMG_MPEG ? 1 : 0; });
}

VORN_EXPORT int mpegObjCreate(RAMImage* image) {
  // No null test is needed, since bindImageDecoder refuses a null image itself. Once bound, the
  // image owns the decoder and its own file descriptor has been closed.
  return vorn::cBoundary(0, [&] { return vorn::mpeg::bindImageDecoder(image) ? 1 : 0; });
}

VORN_EXPORT int mpegSeek(RAMImage* image, int n) {
  if (image == nullptr) return -1;
  return vorn::cBoundary(-1, [&] { return vorn::mpeg::seekImage(image, n); });
}

VORN_EXPORT void mpegDestroy(RAMImage* image) {
  if (image == nullptr) return;
  vorn::cBoundary(0, [&] {
    vorn::mpeg::destroyImageDecoder(image);
    return 0;
  });
}

VORN_EXPORT void mpegDummyDestroy(void) {}

// Writes count digits, at most 32, starting from bit number bits - 1 and going down. Code 5 with
// bits = 4 prints 0101 for count = 4 and 01 for count = 2.
VORN_EXPORT void Print_Bits(int code, int bits, int count) {
  std::string digits;
  for (int i = 0; i < count && i < 32; ++i) {
    const int bit = bits - 1 - i;
    // The range is tested before the shift, which would be undefined for a negative or too large
    // bit number; such positions print 0.
    digits += (bit >= 0 && bit < 32 && ((static_cast<unsigned>(code) >> bit) & 1)) ? '1' : '0';
  }
  vorn::consoleWrite(TCL_STDOUT, digits);
}

VORN_EXPORT unsigned int Show_Bits_debug(MpegObj* handle, int n) {
  vorn::mpeg::MpegObj* o = self(handle);
  // A refused request also returns 0, which cannot be told from n zero bits in the stream.
  if (o == nullptr || n < 1 || n > 32) return 0;
  // Looks at the base layer's next bits without consuming them, so decoding is not disturbed.
  return o->core.base.bits.show(n);
}

}  // extern "C"
