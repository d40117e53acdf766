/* A host with Tk's own console window loads the console variant: the package's output and
   meter reach that window. Exits 0 when they did. */
#include <stdio.h>
#include <tcl.h>
#include <tk.h>

/* Runs in the host's interpreter and ends the process itself: exit 0 when both the text and the
   title match, 3 when not, after writing what it saw to tkconsole.log. The values 1 and 2 stay
   free for a failed set-up and a script error. */
static const char* const kScript =
    "set gimgHome $env(VORN_PKG_DIR)\n"
    "load [file join $gimgHome libvorn[info sharedlibextension]] Console\n"
    "update\n"
    "puts hello-tk-console\n"
    "calc meter {copy } 50\n"
    "set text [console eval {.console get 1.0 end}]\n"
    "set title [console eval {wm title .}]\n"
    "set ok [expr {[string match *hello-tk-console* $text] && [string match {*copy*50%*} $title]}]\n"
    "if {!$ok} {set f [open [file join [lindex $argv 0] tkconsole.log] w]; puts $f \"text: $text title: "
    "$title\"; close $f}\n"
    "exit [expr {$ok ? 0 : 3}]\n";

int main(int argc, char** argv) {
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tcl_SetVar(interp, "tcl_interactive", "1", TCL_GLOBAL_ONLY);
  /* The script takes the first word of argv as the directory for its log. */
  Tcl_SetVar(interp, "argv", argc > 1 ? argv[1] : ".", TCL_GLOBAL_ONLY);
  /* Tk's console channels have to be set up before the console window is created. */
  Tk_InitConsoleChannels(interp);
  if (Tk_CreateConsoleWindow(interp) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  /* errorInfo holds the stack trace as well as the message, which shows the failing line of the
     script. */
  if (Tcl_Eval(interp, kScript) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY));
    return 2;
  }
  return 0;
}
