// The table of the 16 console slots and the creation and deletion of their interpreters.
#pragma once

#include <tcl.h>

#include <array>
#include <cstdint>

#include "console/console_app.h"

namespace vorn::console {

struct ConsoleSlot {
  Tcl_Interp* con = nullptr;  // the console interpreter, none when the slot has no console
  Tcl_Interp* app = nullptr;  // the application interpreter, none when the slot is free
  char conName[16] = {};
  char appName[20] = {};
  bool appWatched = false;  // the application carries conTk, console and the structure handler

  // Empties the application field; the interpreter itself is left alone.
  void clearApp() {
    app = nullptr;
    appWatched = false;
  }
};

using SlotTable = std::array<ConsoleSlot, kSlots>;
SlotTable& slots();
bool& appconInit();

// Slot indices travel as client data of commands, handlers and timers.
inline ClientData slotData(int slot) {
  return reinterpret_cast<ClientData>(static_cast<intptr_t>(slot));
}
// The slot index of client data; -1 when it names none.
inline int slotOf(ClientData data) {
  const intptr_t slot = reinterpret_cast<intptr_t>(data);
  return slot >= 0 && slot < kSlots ? static_cast<int>(slot) : -1;
}

// Keeps every interpreter of the slots alive for one scope: applications first, then consoles.
class SlotSnapshot {
 public:
  SlotSnapshot();
  ~SlotSnapshot();
  SlotSnapshot(const SlotSnapshot&) = delete;
  SlotSnapshot& operator=(const SlotSnapshot&) = delete;

 private:
  std::array<std::pair<Tcl_Interp*, Tcl_Interp*>, kSlots> held_;
};

// Puts an interpreter into a slot field; the field empties itself when the interpreter goes.
void placeApp(int slot, Tcl_Interp* interp);
void placeCon(int slot, Tcl_Interp* interp);
// A number that identifies a live interpreter in vorn list; 0 for none.
int serialOf(Tcl_Interp* interp);

// Console output stops going to an interpreter that is about to go.
void dropStdIO(Tcl_Interp* interp);
// Destroys the interpreter's main window and deletes it.
void deleteInterp(Tcl_Interp* interp);
// Takes the slot's interpreters out and deletes them, application first.
void deleteSlot(int slot);
// Initialises an interpreter with Tcl and Tk; their codes are ignored.
void initTclTk(Tcl_Interp* interp);

}  // namespace vorn::console
