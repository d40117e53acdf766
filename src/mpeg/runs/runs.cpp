// The entries of a decoder object: configure, rewind, step, seek and release, each under the
// decoder's unwinding point and each catching its errors itself.
#include "mpeg/runs/runs.h"

#include <cstring>

#include "mpeg/bits/error.h"
#include "mpeg/decoder/stream_run.h"
#include "mpeg/runs/display.h"
#include "mpeg/runs/options.h"
#include "mpeg/runs/output_sink.h"

namespace vorn::mpeg {

namespace {

// Holds a decoder for the length of one run.
class RunHold {
 public:
  explicit RunHold(MpegObj& o) : o_(o) { ++o_.busy; }
  ~RunHold() { --o_.busy; }
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;

 private:
  MpegObj& o_;
};

void freeDecoder(MpegObj* o) {
  releaseSequence(*o);
  delete o;
}

// A decoder error while stepping ends the decoder's work.
void abortRun(MpegObj& o) {
  sayError("Abort MPEG Decode...\n");
  if (o.displayImage) releaseDisplayImage(o);
  releaseSequence(o);
  o.valid = 0;
}

// One picture decoded (output as show says); 1 while more follow, 0 at the end.
int decodeOne(MpegObj& o, bool show) {
  if (o.endOfStream) return 0;
  OutputSink sink(o);
  const int more = stepPicture(o.core, o.options.settings(), sink, show);
  if (!more || o.core.sequenceEnded) {
    o.endOfStream = 1;
    if (o.boundImage != nullptr)
      o.boundImage->volumeCount = o.boundImage->volume + static_cast<int>(o.ready.size());
    return 0;
  }
  return 1;
}

void showAllReady(MpegObj& o) {
  while (showNextPicture(o)) {
  }
}

// Decodes the first pictures after a rewind: at least two, and on until the first frame is out.
int startPictures(MpegObj& o) {
  int more = 1;
  for (int i = 0; i < 2 && more; ++i) more = decodeOne(o, true);
  while (more && o.options.outputType == kDisplay && o.ready.empty()) more = decodeOne(o, true);
  if (o.options.outputType == kDisplay) showNextPicture(o);
  return more;
}

int rewindLocked(MpegObj& o) {
  o.endOfStream = 0;
  o.stopFlag = 0;
  o.ready.clear();
  if (o.boundImage != nullptr) {
    o.boundImage->volume = 0;
    o.boundImage->volumeCount = 1;
  }
  const DecoderSettings settings = o.options.settings();
  std::string problem = rewindStreams(o.core, settings, o.options.mainName, o.options.enhancementName);
  if (problem.empty()) problem = o.core.initSequence(settings);
  if (!problem.empty()) {
    o.errorText = problem;
    return -1;
  }
  if (o.options.outputType == kDisplay && o.boundImage == nullptr && openDisplayImage(o) < 0) return -1;
  return startPictures(o);
}

}  // namespace

void releaseSequence(MpegObj& o) {
  o.core.releaseStores();
  o.core.base.headers.mpeg2 = 0;
  o.ready.clear();
  if (o.displayImage) releaseDisplayImage(o);
  o.core.base.close();
  o.core.enhancement.close();
}

int configure(MpegObj& o, int argc, const char* const* argv) {
  if (argc == 2 && std::strcmp(argv[1], "info") == 0) {
    printInfo(o);
    return 0;
  }
  if (o.busy) return 1;  // configured from a script run by its own console output: refused
  RunHold hold(o);
  o.valid = 0;
  try {
    parseOptions(o, argc, argv);
    if (rewindLocked(o) < 0) raise(o.errorText);
    o.valid = 1;
    return 0;
  } catch (const DecodeError& e) {
    if (e.status() < 0) return 0;
    releaseDisplayImage(o);
    releaseSequence(o);
    sayError("Abort MPEG Decode...\n");
    return 1;
  } catch (const std::exception&) {
    releaseDisplayImage(o);
    releaseSequence(o);
    sayError("Abort MPEG Decode...\n");
    return 1;
  }
}

int rewind(MpegObj& o) {
  if (o.busy) return -1;
  RunHold hold(o);
  try {
    return rewindLocked(o) < 0 ? -1 : 0;
  } catch (const std::exception&) {
    abortRun(o);
    return -1;
  }
}

int nextFrame(MpegObj& o) {
  if (!o.valid || o.busy) return 0;
  RunHold hold(o);
  if (o.endOfStream) return 0;
  if (o.stopFlag) {
    o.stopFlag = 0;
    return 0;
  }
  try {
    const int more = decodeOne(o, true);
    showAllReady(o);
    return more;
  } catch (const std::exception&) {
    abortRun(o);
    return 0;
  }
}

int decodeSequence(MpegObj& o, int count, int show) {
  if (!o.valid || o.busy) return 0;
  RunHold hold(o);
  try {
    for (int i = 0; i < count; ++i) {
      if (o.endOfStream) return 0;
      if (o.stopFlag) {
        o.stopFlag = 0;
        return 0;
      }
      const int more = decodeOne(o, show != 0);
      if (show) {
        showAllReady(o);
      } else {
        o.ready.clear();
      }
      if (!more) return 0;
    }
    return 1;
  } catch (const std::exception&) {
    abortRun(o);
    return 0;
  }
}

int seek(MpegObj& o, int n) {
  if (!o.valid || o.busy) return -1;
  RAMImage* image = o.boundImage;
  if (image == nullptr) return -1;
  RunHold hold(o);
  try {
    if (n == image->volume) return n;
    if (n == 0) {
      while (o.ready.empty() && decodeOne(o, true)) {
      }
      if (!showNextPicture(o)) return -2;
      return o.boundImage != nullptr ? o.boundImage->volume : -1;
    }
    if (n > 0 && n < image->volume && rewindLocked(o) < 0) return -1;
    for (;;) {
      if (o.boundImage == nullptr) return -1;
      if (n > 0 && o.boundImage->volume >= n) break;
      if (o.ready.empty()) {
        if (o.endOfStream) break;
        decodeOne(o, true);
        continue;
      }
      showNextPicture(o);
    }
    return o.boundImage->volume;
  } catch (const std::exception&) {
    abortRun(o);
    return -1;
  }
}

void deleteDecoder(MpegObj* o) {
  if (o == nullptr) return;
  if (o->busy) {
    o->doomed = true;
    return;
  }
  if (RAMImage* image = o->boundImage) {
    // The image keeps the decoder and frees it when it goes (at once when this was its last hold).
    o->ownedByImage = true;
    o->displayImage = false;
    attrRAMImage(image, 0);
    closeRAMImage(image, nullptr);
    return;
  }
  freeDecoder(o);
}

bool endRun(MpegObj* o) {
  if (o->busy || !o->doomed) return false;
  o->doomed = false;
  deleteDecoder(o);
  return true;
}

int seekImage(RAMImage* image, int n) {
  auto* o = static_cast<MpegObj*>(image->formatData);
  if (o == nullptr) return -1;
  const int result = seek(*o, n);
  endRun(o);
  return result;
}

void destroyImageDecoder(RAMImage* image) {
  auto* o = static_cast<MpegObj*>(image->formatData);
  if (o == nullptr) return;
  image->formatData = nullptr;
  image->seekVolume = nullptr;
  image->destroyFormatData = nullptr;
  o->boundImage = nullptr;
  o->displayImage = false;
  // A decoder that a command still holds decodes on without an image; only an ownerless one goes.
  if (!o->ownedByImage) return;
  if (o->busy) {
    o->doomed = true;
    o->ownedByImage = false;
    return;
  }
  freeDecoder(o);
}

}  // namespace vorn::mpeg
