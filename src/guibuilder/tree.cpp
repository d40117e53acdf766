// Commands over whole window trees: disabling and enabling, the focus ring, grid layout and
// the event flush.
#include <strings.h>

#include "guibuilder/commands.h"
#include "vorn/core.h"

namespace vorn::comb {

namespace {

int failInfo(Tcl_Interp* interp, std::string_view text) {
  addErrorInfo(interp, text);
  return TCL_ERROR;
}

// Disables a window after its descendants and records how to undo it, deepest windows first.
void disableTree(Tcl_Interp* interp, const std::string& path, Words& restore) {
  Tcl_ResetResult(interp);
  auto children = ask(interp, {"winfo", "children", path});
  if (!children) return;
  for (const std::string& child : split(interp, *children).value_or(Words{}))
    disableTree(interp, child, restore);
  const auto state = ask(interp, {path, "cget", "-state"});
  const auto fg = ask(interp, {path, "cget", "-fg"});
  if (state && fg) {
    call(interp, OnFail::returnCode, {path, "config", "-state", "disabled", "-fg", "gray50"});
    restore.push_back(list({path, "config", "-state", *state, "-fg", *fg}));
  } else if (state) {
    call(interp, OnFail::returnCode, {path, "config", "-state", "disabled"});
    restore.push_back(list({path, "config", "-state", *state}));
  } else if (fg) {
    call(interp, OnFail::returnCode, {path, "config", "-fg", "gray50"});
    restore.push_back(list({path, "config", "-fg", *fg}));
  }
}

std::string merge(const Words& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += quote(word);
  }
  return text;
}

}  // namespace

int combDis0(Tcl_Interp* interp, Args args) {
  if (args.size() != 3) return failInfo(interp, "comb.dis0 - syntax error");
  Words restore;
  disableTree(interp, std::string(args[2]), restore);
  set(interp, args[1], "STATES", merge(restore));
  appendFree(interp, args[1]);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int combDis(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return failInfo(interp, "comb.dis - syntax error");
  if (exists(interp, args[1], "STATES")) return TCL_OK;
  const char* argv[] = {"comb.dis0", args.argv[1], args.argv[1], nullptr};
  return combDis0(interp, Args{3, argv});
}

int combEna(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return failInfo(interp, "comb.ena - syntax error");
  if (auto states = get(interp, args[1], "STATES")) {
    for (const std::string& script : split(interp, *states).value_or(Words{})) globalEval(interp, script);
  }
  unset(interp, args[1], "STATES");
  tclUpdate(nullptr, 0);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int combFocus(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("comb.focus event dir args", -1));
    return TCL_OK;
  }
  const Words windows = args.from(3);
  if (windows.size() == 1) return TCL_OK;
  const std::string dir = args.size() > 2 ? std::string(args[2]) : "";
  int step;
  if (strcasecmp(dir.c_str(), "up") == 0) {
    step = -1;
  } else if (strcasecmp(dir.c_str(), "down") == 0) {
    step = 1;
  } else {
    addErrorInfo(interp, "Error - comb.focus");
    return TCL_OK;
  }
  const long n = static_cast<long>(windows.size());
  for (long i = 0; i < n; ++i) {
    const std::string& next = windows[static_cast<size_t>((i + step + n) % n)];
    call(interp, OnFail::returnCode,
         {"bind", windows[static_cast<size_t>(i)], args[1], "+" + bindText(list({"focus", next}))});
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int combLayout(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("comb.layout pathname width winList options", -1));
    return TCL_OK;
  }
  const std::string path(args[1]);
  const long columns = args.size() > 2 ? readLong(args[2]) : 1;
  std::string text;
  if (args.size() > 3 && !args[3].empty() && args[3][0] != ' ') {
    text = args[3];
  } else {
    auto children = ask(interp, {"winfo", "children", path});
    if (!children) return TCL_ERROR;
    text = *children;
  }
  if (text.empty() || text[0] == ' ') return TCL_ERROR;
  const auto windows = split(interp, text);
  if (!windows) return TCL_ERROR;
  for (const char* manager : {"pack", "grid"}) {
    auto slaves = ask(interp, {manager, "slaves", path});
    if (slaves && !slaves->empty()) call(interp, OnFail::returnCode, {"eval", manager, "forget", *slaves});
  }
  int code = TCL_ERROR;
  long column = 0, row = 0;
  for (const std::string& win : *windows) {
    Words words{"grid", win};
    for (const std::string& option : args.from(4)) words.push_back(option);
    words.insert(words.end(), {"-column", decimal(column), "-row", decimal(row)});
    code = callVar(interp, OnFail::returnCode, words);
    if (code != TCL_OK) addErrorInfo(interp, "Error - comb.layout");
    if (++column >= columns) {
      column = 0;
      ++row;
    }
  }
  Tcl_ResetResult(interp);
  return code;
}

int combUpdateCmd(Tcl_Interp* interp, Args args) {
  if (args.size() > 2) {
    const std::string text = "wrong # args: should be \"" + std::string(args[0]) + " idletasks or all\"";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
    return TCL_ERROR;
  }
  int flags = kNoIdleEvents;
  if (args.size() == 2) {
    const std::string_view word = args[1];
    if (std::string_view("idletasks").starts_with(word)) {
      flags = TCL_IDLE_EVENTS;
    } else if (std::string_view("all").starts_with(word)) {
      flags = TCL_ALL_EVENTS;
    } else {
      const std::string text = "bad option \"" + std::string(word) + "\": must be idletasks or all";
      Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
      return TCL_ERROR;
    }
  }
  tclUpdate(nullptr, flags);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace vorn::comb
