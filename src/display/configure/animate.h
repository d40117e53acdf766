// Volumes and animation of a gimg image: seek to a volume, step through them on the event loop.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int gimgSeekVolume(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgAnimate(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] void gimgNextImage(ClientData master);
[[gnu::visibility("default")]] void gimgRemoveFromAnimationQueue(GimgMaster* master);
[[gnu::visibility("default")]] int gimgSetIndicesConfig(GimgMaster* master);
}
