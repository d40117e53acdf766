// The 16 console slots of the console application: placing application and console
// interpreters into them, and deleting them so that no slot ever names a deleted interpreter.
#include "console/slots.h"

#include <tk.h>

#include <cstdio>
#include <map>

#include "core/console.h"
#include "core/preserve.h"
#include "vorn/console.h"
#include "vorn/core.h"

namespace vorn::console {

namespace {

std::map<Tcl_Interp*, int> serials;
int nextSerial = 1;

void forgetInterp(ClientData, Tcl_Interp* interp) {
  for (ConsoleSlot& slot : slots()) {
    if (slot.app == interp) slot.clearApp();
    if (slot.con == interp) slot.con = nullptr;
  }
  serials.erase(interp);
}

void watch(Tcl_Interp* interp) {
  if (interp == nullptr || serials.contains(interp)) return;
  serials[interp] = nextSerial++;
  Tcl_CallWhenDeleted(interp, forgetInterp, nullptr);
}

}  // namespace

SlotTable& slots() {
  static SlotTable table = [] {
    SlotTable t;
    for (int i = 0; i < kSlots; ++i) {
      std::snprintf(t[i].conName, sizeof t[i].conName, "conTk.%d", i);
      std::snprintf(t[i].appName, sizeof t[i].appName, "conApp.%d", i);
    }
    return t;
  }();
  return table;
}

bool& appconInit() {
  static bool done = false;
  return done;
}

SlotSnapshot::SlotSnapshot() {
  for (int i = 0; i < kSlots; ++i) {
    held_[i] = {slots()[i].app, slots()[i].con};
    if (held_[i].first != nullptr) Tcl_Preserve(held_[i].first);
    if (held_[i].second != nullptr) Tcl_Preserve(held_[i].second);
  }
}

SlotSnapshot::~SlotSnapshot() {
  for (auto& [app, con] : held_) {
    if (con != nullptr) Tcl_Release(con);
    if (app != nullptr) Tcl_Release(app);
  }
}

void placeApp(int slot, Tcl_Interp* interp) {
  watch(interp);
  slots()[slot].app = interp;
}

void placeCon(int slot, Tcl_Interp* interp) {
  watch(interp);
  slots()[slot].con = interp;
}

int serialOf(Tcl_Interp* interp) {
  const auto found = serials.find(interp);
  return found == serials.end() ? 0 : found->second;
}

void dropStdIO(Tcl_Interp* interp) {
  if (Tcl_Interp* current = setStdIO(nullptr); current != interp) setStdIO(current);
}

void deleteInterp(Tcl_Interp* interp) {
  if (interp == nullptr) return;
  dropStdIO(interp);
  const Preserved holdInterp(interp);
  if (!Tcl_InterpDeleted(interp)) {
    if (Tk_Window main = Tk_MainWindow(interp); main != nullptr) {
      Tk_DestroyWindow(main);
    }
    Tcl_ResetResult(interp);
    Tcl_DeleteInterp(interp);
  }
}

void deleteSlot(int slot) {
  // A main window destroyed before its first idle pass makes Tk report a theme error.
  tclUpdate(nullptr, TCL_IDLE_EVENTS);
  ConsoleSlot& s = slots()[slot];
  Tcl_Interp* app = s.app;
  s.clearApp();
  deleteInterp(app);
  Tcl_Interp* con = s.con;
  s.con = nullptr;
  deleteInterp(con);
}

void initTclTk(Tcl_Interp* interp) {
  Tcl_Init(interp);
  Tk_Init(interp);
  Tcl_ResetResult(interp);
}

}  // namespace vorn::console

using namespace vorn::console;

extern "C" {

// The initialisation of every interpreter the console application creates with Tk: Tcl's and
// Tk's own, whose results are not looked at.
VORN_EXPORT int Tcl_AppInit(Tcl_Interp* interp) {
  initTclTk(interp);
  return TCL_OK;
}

VORN_EXPORT void conAppDeleteProc(ClientData slot) {
  if (const int i = slotOf(slot); i >= 0) slots()[static_cast<size_t>(i)].clearApp();
}

VORN_EXPORT int CloseHandle(void*) {
  return 1;
}

}  // extern "C"
