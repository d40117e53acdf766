// Volumes of a shown image: seeking to one, and the timer that steps through them with a delay.
#include "display/configure/animate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/console.h"
#include "core/preserve.h"
#include "display/configure/configure.h"
#include "display/configure/lookup.h"
#include "display/configure/palette.h"
#include "display/configure/view.h"
#include "display/registry.h"

namespace vorn {
namespace {

// Processes every pending event, so that a new volume shows at once; the scripts the events run
// leave the running command's result alone.
void processPendingEvents(Tcl_Interp* interp) {
  const Preserved holdInterp(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS)) {
  }
  Tcl_RestoreInterpState(interp, saved);
}

bool layoutDiffers(const ImageHead& a, const ImageHead& b) {
  return a.rows != b.rows || a.columns != b.columns || a.bands != b.bands || a.pixelType != b.pixelType ||
         a.imageType != b.imageType;
}

// Shows the image's current volume: reconfigured when its layout changed, new colours when its
// palette changed, else only the pixels rendered again.
void showOwnVolume(GimgMaster* m) {
  RAMImage* image = m->image;
  if (layoutDiffers(m->head, image->imageHead)) {
    gimgConfigByRimg(m);
    return;
  }
  const ImageHead& shown = image->imageHead;
  if (m->greysByDefault && paletteHasColour(shown)) {
    // The first volumes were grey: the first one with colours chooses the colour view.
    gimgConfigByRimg(m);
    return;
  }
  const int n = std::min(shown.paletteSize, 256);
  if (m->layer < 1) {
    // Bands are shown directly: the volume's palette plays no part.
    gimgUpdateDisplay(m);
    return;
  }
  if (m->head.paletteSize == n &&
      (n == 0 || std::memcmp(m->head.palette, shown.palette, 3 * size_t(n)) == 0)) {
    gimgUpdateDisplay(m);
    return;
  }
  m->trackedBackground = shown.background;
  if (n > 0) {
    m->head.paletteSize = n;
    std::memcpy(m->head.palette, shown.palette, 3 * size_t(n));
  }
  gimgSetIndicesConfig(m);
}

// Shows the current volume in this view and tells every other client of the image, whose views
// show the same volume with its palette.
void showCurrentVolume(GimgMaster* m) {
  showOwnVolume(m);
  if (!m->deleted && m->image != nullptr) updateClient(m->image, m, 1);
}

bool stepPending(const GimgMaster* m) {
  return m->animTimer != nullptr || m->animIdle;
}

void arm(GimgMaster* m, int delay) {
  if (stepPending(m)) return;  // at most one pending step
  if (delay < 1) {
    m->animIdle = 1;
    Tcl_DoWhenIdle(gimgNextImage, m);
    return;
  }
  m->animTimer = Tcl_CreateTimerHandler(delay, gimgNextImage, m);
  if (m->animTimer == nullptr) {
    printError("Error in creating gimg animation timer handler.\n");
    m->animDelay = -1;
  }
}

bool canStep(const GimgMaster* m) {
  return masterAlive(m) && m->imageCmd != nullptr && m->image != nullptr && m->animDelay != -1;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

void gimgRemoveFromAnimationQueue(GimgMaster* m) {
  m->animDelay = -1;
  if (m->animTimer != nullptr) {
    Tcl_DeleteTimerHandler(m->animTimer);
    m->animTimer = nullptr;
  }
  if (m->animIdle) {
    Tcl_CancelIdleCall(gimgNextImage, m);
    m->animIdle = 0;
  }
}

void gimgNextImage(ClientData data) {
  auto* m = static_cast<GimgMaster*>(data);
  m->animTimer = nullptr;  // this call is the step that was pending
  m->animIdle = 0;
  if (!canStep(m)) {
    if (!m->deleted) m->animDelay = -1;
    return;
  }
  const Preserved hold(m);
  try {
    showCurrentVolume(m);
    processPendingEvents(m->interp);
    if (!canStep(m)) {
      if (!m->deleted) m->animDelay = -1;
    } else {
      RAMImage* image = m->image;
      const int delay = m->animDelay < 1 ? image->frameDelay : m->animDelay;
      const int v = getRAMImageVolume(image, 0);
      if (v == -2) {
        if (m->animRepeat > 0) m->animRepeat -= 1;
        if (image->volume != 1 && m->animRepeat != 0) {
          getRAMImageVolume(image, 1);
          arm(m, delay);
        } else {
          gimgRemoveFromAnimationQueue(m);
        }
      } else if (v == -1) {
        printError("Error in getRAMImageVolume\n");
        if (!m->deleted) gimgRemoveFromAnimationQueue(m);
      } else if (canStep(m)) {
        arm(m, delay);
      }
    }
  } catch (...) {  // a step that cannot be taken ends the animation
    if (!m->deleted) gimgRemoveFromAnimationQueue(m);
  }
}

int gimgSeekVolume(GimgMaster* m, int argc, const char** argv) {
  RAMImage* image = m->image;
  if (image == nullptr) {
    setResult(m->interp, "Image has not been defined.\n");
    return TCL_ERROR;
  }
  if (argc > 3) {
    setResult(m->interp, std::string("Usage: ") + argv[0] + " seek volumeID\n");
    return TCL_ERROR;
  }
  const int cur = image->volume == 0 ? 1 : image->volume;
  if (argc == 2) {
    setResult(m->interp, std::to_string(cur));
    return TCL_OK;
  }
  const int n = static_cast<int>(std::atol(argv[2]));
  bool answer = true;
  if (n == image->volume && image->volume != 0) {
    answer = image->volumeCount != 1;
  } else {
    int v = getRAMImageVolume(image, n);
    if (v == -2 && n == 0) v = getRAMImageVolume(image, 1);
    if (v == -1) return TCL_ERROR;
    if (image->volume == cur) {
      answer = cur != 1;
    } else {
      showCurrentVolume(m);
      processPendingEvents(m->interp);
      if (m->deleted || m->image != image) return TCL_OK;
    }
  }
  if (answer) setResult(m->interp, std::to_string(image->volume));
  return TCL_OK;
}

int gimgAnimate(GimgMaster* m, int argc, const char** argv) {
  RAMImage* image = m->image;
  if (image == nullptr) {
    setResult(m->interp, "Image has not been defined.\n");
    return TCL_ERROR;
  }
  if (argc > 4) {
    setResult(m->interp, std::string("Usage: ") + argv[0] + " animate [milliSeconds|default] [repeat]\n");
    return TCL_ERROR;
  }
  const int oldDelay = m->animDelay, oldRepeat = m->animRepeat;
  if (argc == 4) m->animRepeat = static_cast<int>(std::atol(argv[3]));
  if (oldRepeat == 0 && image->volume == image->volumeCount) getRAMImageVolume(image, 1);
  if (argc == 2 || std::strcmp(argv[2], "default") == 0) {
    if (argc < 4 && oldRepeat == 0) m->animRepeat = 1;
    m->animDelay = -2;
    if (oldDelay == -1) gimgNextImage(m);
    return TCL_OK;
  }
  long delay = std::atol(argv[2]);
  if (delay < 0) delay = -1;
  m->animDelay = static_cast<int>(std::min(delay, 2147483647L));
  if (argc == 3 && oldRepeat == 0) m->animRepeat = 1;
  if (oldDelay == -1 && m->animDelay >= 0) {
    gimgNextImage(m);
  } else if (m->animDelay == -1) {
    gimgRemoveFromAnimationQueue(m);
  }
  return TCL_OK;
}

int gimgSetIndicesConfig(GimgMaster* m) {
  if (m->ditherFlag == 0 && m->depth <= 8) CreateGimgPalette(m);
  GimgCreateLookup(m, m->funcInUse, static_cast<float>(m->stdFactor));
  gimgUpdateDisplay(m);
  return TCL_OK;
}

}  // extern "C"
