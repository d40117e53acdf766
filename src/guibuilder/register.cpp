// Registration of the GUI-builder commands and the cache of Tcl and Tk command records.
#include <array>

#include "guibuilder/commands.h"
#include "vorn/comb.h"

using namespace vorn::comb;

// Registered in this order; the table ends with an empty row.
extern "C" VORN_EXPORT const CombCommand CMDS[] = {
    {"comb.addItem", command<combAddItem>},
    {"comb.bind", command<combBind>},
    {"comb.class", command<combClass>},
    {"comb.cf", command<combCf>},
    {"comb.cget", command<combCget>},
    {"comb.config", command<combConfig>},
    {"comb.dir", command<combDir>},
    {"comb.dis", command<combDis>},
    {"comb.dis0", command<combDis0>},
    {"comb.ena", command<combEna>},
    {"comb.exec", command<combExec>},
    {"comb.eval", command<combEvalTest>},
    {"comb.focus", command<combFocus>},
    {"comb.free", command<combFree>},
    {"comb.get", command<combGet>},
    {"comb.id", command<combID>},
    {"comb.layout", command<combLayout>},
    {"comb.parse", command<combParse>},
    {"comb.proc", command<combProc>},
    {"comb.set", command<combSet>},
    {"comb.validClass", command<combValidClass>},
    {"comb.validID", command<combValidID>},
    {"comb.validPath", command<combValidPath>},
    {"comb.validSubName", command<combValidSubName>},
    {"comb.args", command<combArgs>},
    {"fold.add", command<foldAdd>},
    {"fold.addFoldItem", command<foldAddFoldItem>},
    {"fold.addItem", command<foldAddItem>},
    {"fold.create", command<foldCreate>},
    {"fold.draw", command<foldDraw>},
    {"fold.get", command<foldGet>},
    {"fold.page", command<foldPage>},
    {"frm.create", command<frmCreate>},
    {"frm.add", command<frmAdd>},
    {"gbtn.create", command<gbtnCreate>},
    {"gbtn.frame", command<gbtnFrame>},
    {"num.create", command<numCreate>},
    {"num.update", command<numUpdate>},
    {"pal.create", command<palCreate>},
    {"pal.colors", command<palColors>},
    {"pdl.create", command<pdlCreate>},
    {"pdl.createList", command<pdlCreateList>},
    {"pdl.openList", command<pdlOpenList>},
    {"popup.add", command<popupAdd>},
    {"popup.create", command<popupCreate>},
    {"popup.post", command<popupPost>},
    {"popup.hide", command<popupHide>},
    {"slis.create", command<slisCreate>},
    {"str.create", command<strCreate>},
    {"str.add", command<strAdd>},
    {"comb.update", command<combUpdateCmd>},
    {nullptr, nullptr},
};
static_assert(std::size(CMDS) == 52);

namespace {

// cmdName: the commands that tclCmdC reaches by number.
constexpr std::array<const char*, 23> kCachedNames = {
    "array",   "bind",  "button",    "canvas", "destroy",  "entry",  "eval",  "label",
    "listbox", "frame", "global",    "grab",   "grid",     "image",  "lower", "pack",
    "place",   "raise", "scrollbar", "set",    "toplevel", "update", "wm"};

}  // namespace

extern "C" {

VORN_EXPORT int Comb_Init(Tcl_Interp* interp) {
  // The commands fetch the main window of their interpreter at each call: a window kept here
  // would dangle after "destroy .".
  for (const CombCommand* row = CMDS; row->name != nullptr; ++row) {
    if (Tcl_CreateCommand(interp, row->name, row->proc, nullptr, nullptr) == nullptr) return 1;
  }
  return 0;
}

// Runs cached command number index (cmdName order) of the calling interpreter by its words.
VORN_EXPORT int tclCmdC(Tcl_Interp* interp, int index, int argc, const char** argv) {
  if (interp == nullptr || index < 0 || index >= static_cast<int>(kCachedNames.size())) return TCL_ERROR;
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, kCachedNames[static_cast<size_t>(index)], &info) || info.proc == nullptr)
    return TCL_ERROR;
  Tcl_ResetResult(interp);
  return info.proc(info.clientData, interp, argc, argv);
}

}  // extern "C"
