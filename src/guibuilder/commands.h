// The command procedures of the GUI builder, registered in order by Comb_Init.
#pragma once

#include "guibuilder/comb.h"

namespace vorn::comb {

// Generic commands.
int combAddItem(Tcl_Interp* interp, Args args);
// These procedures share the Proc signature, which lets each serve as the template argument of
// command<Fn>, the form Tcl can call. A changed parameter or return type no longer fits that
// template.
int combBind(Tcl_Interp* interp, Args args);
// A procedure may fail by returning TCL_ERROR or by letting Unwound escape; runCommand turns the
// latter into TCL_ERROR, so no exception crosses into Tcl.
int combClass(Tcl_Interp* interp, Args args);
int combCf(Tcl_Interp* interp, Args args);
int combCget(Tcl_Interp* interp, Args args);
// Args is passed by value but merely points at the caller's words. Anything kept beyond the
// invocation must be copied, for instance with Args::from.
int combConfig(Tcl_Interp* interp, Args args);
int combDir(Tcl_Interp* interp, Args args);
int combExec(Tcl_Interp* interp, Args args);
int combEvalTest(Tcl_Interp* interp, Args args);
int combFree(Tcl_Interp* interp, Args args);
int combGet(Tcl_Interp* interp, Args args);
int combID(Tcl_Interp* interp, Args args);
int combParse(Tcl_Interp* interp, Args args);
int combProc(Tcl_Interp* interp, Args args);
int combSet(Tcl_Interp* interp, Args args);
int combValidClass(Tcl_Interp* interp, Args args);
int combValidID(Tcl_Interp* interp, Args args);
int combValidPath(Tcl_Interp* interp, Args args);
int combValidSubName(Tcl_Interp* interp, Args args);
int combArgs(Tcl_Interp* interp, Args args);

// Window trees: disabling, focus ring, grid layout, event flush.
int combDis(Tcl_Interp* interp, Args args);
int combDis0(Tcl_Interp* interp, Args args);
int combEna(Tcl_Interp* interp, Args args);
int combFocus(Tcl_Interp* interp, Args args);
int combLayout(Tcl_Interp* interp, Args args);
int combUpdateCmd(Tcl_Interp* interp, Args args);

// Widget classes.
int foldAdd(Tcl_Interp* interp, Args args);
int foldAddFoldItem(Tcl_Interp* interp, Args args);
int foldAddItem(Tcl_Interp* interp, Args args);
// beginBuilder cleans up its own failures only. When a later step of a create procedure fails, the
// elements already set for the path are still there and must be dropped by that procedure.
int foldCreate(Tcl_Interp* interp, Args args);
int foldDraw(Tcl_Interp* interp, Args args);
int foldGet(Tcl_Interp* interp, Args args);
int foldPage(Tcl_Interp* interp, Args args);
int frmCreate(Tcl_Interp* interp, Args args);
int frmAdd(Tcl_Interp* interp, Args args);
int gbtnCreate(Tcl_Interp* interp, Args args);
int gbtnFrame(Tcl_Interp* interp, Args args);
int numCreate(Tcl_Interp* interp, Args args);
int numUpdate(Tcl_Interp* interp, Args args);
int palCreate(Tcl_Interp* interp, Args args);
int palColors(Tcl_Interp* interp, Args args);
int pdlCreate(Tcl_Interp* interp, Args args);
int pdlCreateList(Tcl_Interp* interp, Args args);
int pdlOpenList(Tcl_Interp* interp, Args args);
int popupAdd(Tcl_Interp* interp, Args args);
int popupCreate(Tcl_Interp* interp, Args args);
int popupPost(Tcl_Interp* interp, Args args);
int popupHide(Tcl_Interp* interp, Args args);
int slisCreate(Tcl_Interp* interp, Args args);
int strCreate(Tcl_Interp* interp, Args args);
// Args::operator[] does not check its index, so size() has to be tested before an optional word is
// read.
int strAdd(Tcl_Interp* interp, Args args);

}  // namespace vorn::comb
