// The process-wide registry of gimg masters, shared by every interpreter: a master is found by the
// present name of its image command, and every stage may ask whether a master is still usable.
#pragma once

#include "display/master.h"

namespace vorn {

// Slots of the process-wide registry of masters.
constexpr int kRegistrySlots = 5120;

// The slots, null before the first Gimg_Init and after gimgDeleteAll.
GimgMaster** registrySlots();
// Makes the slots once (all empty); frees them.
void openRegistry();
void closeRegistry();

// Every registered master, in slot order (null slots skipped).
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
