// Application and console interpreters: creation, the structure-notify handlers that tear them
// down, the retiring of replaced consoles, and the tear-down of every slot.
#include <tk.h>

#include <string>

#include "console/slots.h"
#include "core/console.h"
#include "core/preserve.h"
#include "vorn/console.h"
#include "vorn/core.h"

extern "C" void copyVornGlobal(Tcl_Interp* from, Tcl_Interp* to);

namespace vorn::console {

int appInterpCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
int appRecordInterpCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
int conInterpCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

namespace {

constexpr int kRetireDelayMs = 128;
constexpr int kDestroyNotify = 17;

void appEventProc(ClientData data, XEvent* event) {
  const int slot = slotOf(data);
  if (event->type != kDestroyNotify || slot < 0) return;
  ConsoleSlot& s = slots()[slot];
  if (Tcl_Interp* app = s.app; app != nullptr) {
    s.clearApp();
    deleteInterp(app);
  }
}

void conEventProc(ClientData data, XEvent* event) {
  const int slot = slotOf(data);
  if (event->type != kDestroyNotify || slot < 0) return;
  ConsoleSlot& s = slots()[slot];
  if (Tcl_Interp* con = s.con; con != nullptr) {
    s.con = nullptr;
    deleteInterp(con);
  }
}

void delInterp(ClientData data) {
  auto* interp = static_cast<Tcl_Interp*>(data);
  deleteInterp(interp);
  Tcl_Release(interp);  // the hold retireConsole took for the delay
}

// Takes a slot's console away: its window goes at once, its interpreter a little later, when
// nobody can be inside it any more.
void retireConsole(int slot) {
  ConsoleSlot& s = slots()[slot];
  Tcl_Interp* con = s.con;
  if (con == nullptr) return;
  s.con = nullptr;
  dropStdIO(con);
  Tcl_Preserve(con);
  if (Tk_Window main = Tk_MainWindow(con); main != nullptr) {
    Tk_DeleteEventHandler(main, StructureNotifyMask, conEventProc, slotData(slot));
    // A main window destroyed before its first idle pass makes Tk report a theme error.
    tclUpdate(nullptr, TCL_IDLE_EVENTS);
    Tk_DestroyWindow(main);
  }
  Tcl_ResetResult(con);
  tclUpdate(nullptr, TCL_WINDOW_EVENTS | TCL_IDLE_EVENTS);
  Tcl_CreateTimerHandler(kRetireDelayMs, delInterp, con);
}

void watchApp(int slot, Tcl_Interp* app) {
  ConsoleSlot& s = slots()[slot];
  Tcl_CreateCommand(app, "conTk", conInterpCmd, slotData(slot), nullptr);
  Tcl_CreateCommand(app, "console", conInterpCmd, slotData(slot), nullptr);
  if (!s.appWatched) {
    if (Tk_Window main = Tk_MainWindow(app); main != nullptr) {
      Tk_CreateEventHandler(main, StructureNotifyMask, appEventProc, slotData(slot));
      s.appWatched = true;
    }
    Tcl_ResetResult(app);
  }
}

void evalFormatted(Tcl_Interp* interp, const std::string& script) {
  Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
  Tcl_ResetResult(interp);
}

Tcl_Interp* conTkInit(Tcl_Interp* parent, int slot) {
  Tcl_Interp* con = Tcl_CreateInterp();
  initTclTk(con);
  Tk_Window main = Tk_MainWindow(con);
  if (main == nullptr) {
    Tcl_DeleteInterp(con);
    return nullptr;
  }
  Tk_MakeWindowExist(main);
  if (hooks().initModules != nullptr) hooks().initModules(con);
  Tcl_ResetResult(con);
  copyVornGlobal(parent, con);
  Tcl_CreateCommand(con, "vorn", appConCmd, &slots(), nullptr);
  Tcl_CreateCommand(con, "setConStdIO", setConStdIOCmd, nullptr, nullptr);
  Tcl_CreateCommand(con, "conApp", appInterpCmd, slotData(slot), nullptr);
  Tcl_CreateCommand(con, "conAppRec", appRecordInterpCmd, slotData(slot), nullptr);
  Tk_CreateEventHandler(main, StructureNotifyMask, conEventProc, slotData(slot));
  const char* version = Tcl_GetVar(con, "tk_version", TCL_GLOBAL_ONLY);
  const std::string title =
      version != nullptr ? "Tk" + std::string(version) + " Vorn Console # " : "Tk Vorn Console # ";
  evalFormatted(con, "wm title . {" + title + std::to_string(slot) + "}");
  evalFormatted(con, "proc hide {} {wm withdraw .}");
  evalFormatted(con, "proc show {} {wm deiconify .}");
  evalFormatted(con, "proc title titleName {wm title . $titleName}");
  evalFormatted(con, "foreach s $vornConScripts {calc decompload [file join $gimgHome $s]}");
  return con;
}

int freeSlot() {
  for (int i = 0; i < kSlots; ++i) {
    if (slots()[i].app == nullptr) return i;
  }
  return -1;
}

}  // namespace

int conInit(Tcl_Interp* interp, bool create) {
  int slot = -1;
  if (!create) {
    for (int i = 0; i < kSlots && slot < 0; ++i) {
      if (slots()[i].app == interp) slot = i;
    }
  }
  if (slot < 0) slot = freeSlot();
  if (slot < 0) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("Too many consoles", -1));
    return TCL_ERROR;
  }
  // A re-attached application, or a slot whose application window went, still has a console.
  retireConsole(slot);
  Tcl_Interp* app = interp;
  if (create) {
    app = Tcl_CreateInterp();
    const Preserved holdApp(app);
    initTclTk(app);
    copyVornGlobal(interp, app);
    placeApp(slot, app);  // before its set-up, so that nothing else takes the slot meanwhile
    AppCon_Init(app);
    Tcl_ResetResult(app);
    Tcl_SetVar(app, "tcl_interactive", "1", TCL_GLOBAL_ONLY);
    if (Tcl_InterpDeleted(app) || slots()[slot].app != app) {
      Tcl_SetObjResult(interp, Tcl_NewStringObj("Error in conInit", -1));
      return TCL_ERROR;
    }
  } else {
    placeApp(slot, app);
  }
  watchApp(slot, app);
  evalFormatted(app, "wm title . {Tk Main # " + std::to_string(slot) + "}");
  Tcl_Interp* con = conTkInit(interp, slot);
  if (con == nullptr) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("Error in conInit", -1));
    return TCL_ERROR;
  }
  placeCon(slot, con);
  if (interp != app) Tcl_ResetResult(interp);
  return TCL_OK;
}

namespace {

void deleteSlotWhenIdle(ClientData data) {
  const int slot = slotOf(data);
  if (slot >= 0) deleteSlot(slot);
}

}  // namespace

void deleteAllConsoles(int eventFlags) {
  tclUpdate(nullptr, eventFlags == -3 ? 0 : eventFlags);
  SlotSnapshot snapshot;
  if (appconInit()) {
    for (int i = 0; i < kSlots; ++i) {
      // The structure-notify handlers empty the slot while its windows are destroyed.
      Tcl_Interp* app = slots()[i].app;
      Tcl_Interp* con = slots()[i].con;
      if (app != nullptr) {
        dropStdIO(app);
        if (Tk_Window main = Tk_MainWindow(app); main != nullptr) Tk_DestroyWindow(main);
        Tcl_ResetResult(app);
      }
      if (con != nullptr && slots()[i].con == con) {
        if (Tk_Window main = Tk_MainWindow(con); main != nullptr) Tk_DestroyWindow(main);
        Tcl_ResetResult(con);
      }
      Tcl_DoWhenIdle(deleteSlotWhenIdle, slotData(i));
    }
  }
  appconInit() = false;
}

}  // namespace vorn::console

using namespace vorn::console;

extern "C" {

VORN_EXPORT void conDeleteAll(int eventFlags) {
  deleteAllConsoles(eventFlags);
}

VORN_EXPORT void tclThread(Tcl_Interp* interp) {
  conInit(interp, true);
  Tcl_DoOneEvent(0);
}

}  // extern "C"
