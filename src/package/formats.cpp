// The built-in file formats: each module installs its records, and its probe joins the chain
// in this order when the library loads.
#include "formats/own/own.h"
#include "formats/registry.h"
#include "mpeg/image/mpeg_image.h"
#include "store/format.h"

namespace vorn {

namespace {

struct BuiltinFormat {
  const char* name;
  void (*install)();  // installs the format's records (setFormatOps)
  Probe probe;        // joins the probe chain, in table order
};

// Probe order of the chain: DICOM, DIB, XBM, Erdas, GIF, FFT, ELAS, TIFF, JPEG, own header, PPM.
// Each format adds its line at its place; video is the last probe (setLastProbe).
constexpr BuiltinFormat kBuiltinFormats[] = {
    {"DICOM", registerNothing, probeDicom},  {"DIB", registerDibFormat, probeDib},
    {"XBM", registerXbmFormat, probeXbm},    {"Erdas", registerErdasFormats, probeErdas},
    {"GIF", registerGifFormats, probeGif},   {"FFT", registerFftFormat, probeFft},
    {"ELAS", registerNothing, probeElas},    {"TIFF", registerTiffFormat, probeTiff},
    {"JPEG", registerJpegFormat, probeJpeg}, {"IMAGEDEF", registerOwnFormat, probeOwnFile},
    {"PPM", registerPpmFormat, probePpm},
};

bool registerBuiltinFormats() {
  for (const BuiltinFormat& format : kBuiltinFormats) {
    format.install();
    addBuiltinProbe(format.name, format.probe);
  }
  mpeg::registerMpegFormat();  // video: the last probe of the chain
  return true;
}

// At load time, so that programs using only the C interface know every format too.
[[maybe_unused]] const bool kRegistered = registerBuiltinFormats();

}  // namespace

}  // namespace vorn
