// The console application: up to 16 application interpreters, each with a console
// interpreter whose Tk main window is its console, and the standard channels that read from and
// write to the console.
#pragma once

#include <tcl.h>
#include "vorn/console.h"

namespace vorn::console {

constexpr int kSlots = 16;

// Start-up services of the package floor that the console application calls back.
struct Hooks {
  int (*appInit)(Tcl_Interp* interp);      // modules, gimg, script libraries of an application
  int (*initModules)(Tcl_Interp* interp);  // the module commands alone
};
Hooks& hooks();

// Standard channels (console channels).
// Connects the three standard channels to the console; once per set-up.
void setUpStdChannels(Tcl_Interp* interp);
// Connects each standard channel that is not yet a console channel to its console stream.
void connectStdChannels(Tcl_Interp* interp);
// Gives the standard channels of the process back as they were before the set-up.
void restoreStdChannels(Tcl_Interp* interp);
// Takes the console layers off the channels named console0 to console2 of the console-output
// interpreter.
void unstackNamedChannels();
// Stacks a console input layer on the process's standard input.
void consoleStdin(Tcl_Interp* interp);

// Tcl's exit procedure type: the console channels' exit handler.
void consoleExit(ClientData);

// The console slot table.
int conInit(Tcl_Interp* interp, bool create);
void deleteAllConsoles(int eventFlags);

// Command procedures.
int appConCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
int setConStdIOCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

}  // namespace vorn::console
