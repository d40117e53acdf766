// The gimg Tk image type: its registry of masters, the lookup of a master by the name of its
// image command, and the entries configuration, commands and the package call.
#pragma once

#include "display/master.h"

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
