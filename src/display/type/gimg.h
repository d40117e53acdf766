// The gimg Tk image type: its registry of masters, the lookup of a master by the name of its
// image command, and the entries configuration, commands and the package call.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int Gimg_Init(Tcl_Interp* interp);
[[gnu::visibility("default")]] int gimgAdd(GimgMaster* master);
[[gnu::visibility("default")]] void gimgErase(GimgMaster* master);
[[gnu::visibility("default")]] GimgMaster* gimgGetByName(Tcl_Interp* interp, const char* name);
[[gnu::visibility("default")]] GimgMaster* gimgGetByName0(Tcl_Interp* interp, const char* name);
[[gnu::visibility("default")]] int gimgNames(Tcl_Interp* interp);
[[gnu::visibility("default")]] void gimgDeleteAll(void);
[[gnu::visibility("default")]] int gimgGetGC(GimgMaster* master);
[[gnu::visibility("default")]] int gimgInitDrawGC(GimgMaster* master);
[[gnu::visibility("default")]] void gimgDisplay0(ClientData instance, Display* display, Drawable drawable,
                                                 int imageX, int imageY, int width, int height, int drawableX,
                                                 int drawableY);
[[gnu::visibility("default")]] void gimgCmdDeletedProc(ClientData master);
}

namespace vorn {

// Slots of the process-wide registry of masters.
constexpr int kRegistrySlots = 5120;

// Every registered master, in slot order (null slots skipped).
template <class Visit>
void forEachMaster(Visit&& visit);

GimgMaster** registrySlots();

template <class Visit>
void forEachMaster(Visit&& visit) {
  GimgMaster** slots = registrySlots();
  if (slots == nullptr) return;
  for (int i = 0; i < kRegistrySlots; ++i) {
    if (slots[i] != nullptr) visit(slots[i]);
  }
}

// True while the master may be used: neither the image nor its command was deleted.
inline bool masterAlive(const GimgMaster* master) {
  return !master->deleted && master->tkMaster != nullptr;
}

}  // namespace vorn
