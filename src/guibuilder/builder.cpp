// The steps every class builder and item-adding command shares.
#include "guibuilder/comb.h"

namespace vorn::comb {

namespace {

// Frees only for the widget's own <Destroy>: a toplevel's binding also fires for descendants.
std::string freeScript(std::string_view path, bool afterIdle) {
  // comb.free reads a pattern: the path's glob characters are escaped.
  const std::string free = list({"comb.free", globExact(path)});
  // With the idle form, the elements outlive the window until the event loop is idle, which is why
  // beginBuilder has to cancel a pending free.
  const std::string action = afterIdle ? list({"after", "idle", free}) : free;
  // %W stays single so that Tk puts the destroyed window there, while percent signs in the path
  // and action are doubled to survive that substitution. Quoting makes the action one word, the
  // body of the if.
  return bindText("if {[string equal ") + "%W " + bindText(quote(path) + "]} " + quote(action));
}

}  // namespace

// An invalid path is refused before anything is touched, so a widget already living there keeps
// its elements.
bool beginBuilder(const Builder& b, std::string_view cls,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> defaults,
                  std::span<const std::string> options) {
  if (!validPath(b.interp, b.path, true)) {
    if (b.printInvalid) {
      usage("invalid path: %s\n", b.path);
    } else {
      addErrorInfo(b.interp, "\ninvalid path: " + b.path + "\n");
    }
    return false;
  }
  // A widget destroyed under this path may have left its elements and a pending free.
  cancelPendingFree(b.interp, b.path);
  freePath(b.interp, b.path);
  set(b.interp, b.path, "class", cls);
  // Defaults go in before the option words are parsed; the other way round they would overwrite
  // what the caller gave. Option "text" is stored under "cftext".
  for (const auto& [option, value] : defaults) set(b.interp, b.path, "cf" + std::string(option), value);
  if (!parseParams(b.interp, b.path, options)) {
    keepingState(b.interp, [&] { freePath(b.interp, b.path); });
    return false;
  }
  return true;
}

// Without a leading plus, bind replaces the whole <Destroy> script, so handlers that must survive
// have to be added after this call.
void bindFree(Tcl_Interp* interp, std::string_view path, bool afterIdle, OnFail onFail) {
  call(interp, onFail, {"bind", path, "<Destroy>", freeScript(path, afterIdle)});
}

void appendFree(Tcl_Interp* interp, std::string_view path) {
  const std::string script = freeScript(path, true);
  if (call(interp, OnFail::returnCode, {"bind", path, "<Destroy>"}) != TCL_OK) return;
  // The same path gives the same script text, so finding it in the binding shows that a second
  // append is not needed.
  if (std::string(Tcl_GetStringResult(interp)).find(script) != std::string::npos) return;
  call(interp, OnFail::returnCode, {"bind", path, "<Destroy>", "+" + script});
}

void bindFreeItem(Tcl_Interp* interp, std::string_view item, std::string_view proc, std::string_view w,
                  std::string_view id) {
  call(interp, OnFail::unwind, {"bind", item, "<Destroy>", "+" + bindText(list({proc, w, id}))});
}

std::optional<std::string> ask(Tcl_Interp* interp, std::initializer_list<std::string_view> words) {
  if (call(interp, OnFail::returnCode, words) != TCL_OK) return std::nullopt;
  return std::string(Tcl_GetStringResult(interp));
}

void destroyQuietly(Tcl_Interp* interp, std::string_view path) {
  keepingState(interp, [&] { call(interp, OnFail::returnCode, {"destroy", path}); });
}

std::string addItem(Tcl_Interp* interp, std::string_view w, std::string_view cls, std::string_view id,
                    std::string_view childPath, std::string_view creator, std::string_view options,
                    std::string_view caller, std::string_view freeProc) {
  if (!validSubName(interp, w, cls, id, caller)) throw Unwound{};
  // Both elements exist before the creator runs, and the catch below removes them again if
  // creation or binding fails.
  std::string child(childPath);
  set(interp, w, id, child);
  set(interp, w, "cf" + std::string(id), options);
  try {
    // eval joins its words and parses them again, so the options split into separate words while
    // the quoted child path stays one. Creator "button", child ".w.ok" and options "-text {Go on}"
    // run as: button .w.ok -text {Go on}.
    call(interp, OnFail::unwind, {"eval", creator, quote(child), options});
    bindFreeItem(interp, child, freeProc, w, id);
  } catch (const Unwound&) {
    unset(interp, w, id);
    unset(interp, w, "cf" + std::string(id));
    throw;
  }
  return child;
}

}  // namespace vorn::comb
