// The scrolled list and the labelled string entry.
#include "guibuilder/commands.h"

namespace vorn::comb {

namespace {

int setResultText(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_OK;
}

constexpr const char* kListOptions = "-height 5 -bd 1 -relief flat";

void scrollbar(Tcl_Interp* interp, const std::string& w, const std::string& bar, const char* orient,
               const std::string& view, const char* option) {
  call(interp, OnFail::unwind,
       {"eval", "scrollbar", quote(bar), "-bd 1 -orient", orient, "-comm", quote(view),
        need(interp, w, option)});
}

}  // namespace

int slisCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w args\n", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  if (!beginBuilder(b, "slis",
                    {{"-items", ""}, {"-list", ""}, {"-scrbv", ""}, {"-scrbh", ""}, {"-layout", "v"}},
                    args.from(2)))
    return TCL_ERROR;
  try {
    call(interp, OnFail::unwind, {"frame", w, "-bd", "1", "-relief", "sunken"});
    bindFree(interp, w);
    const std::string listbox = *set(interp, w, "-list", w + ".list");
    const std::string options = need(interp, w, "cf-list");
    const std::string layout = need(interp, w, "cf-layout");
    const std::string view_y = list({listbox, "yview"}), view_x = list({listbox, "xview"});
    if (layout == "v") {
      const std::string v = *set(interp, w, "-scrbv", w + ".scrbv");
      call(interp, OnFail::unwind,
           {"eval", "listbox", quote(listbox), kListOptions, "-yscrollcomm", quote(list({v, "set"})),
            options});
      scrollbar(interp, w, v, "vertical", view_y, "cf-scrbv");
      call(interp, OnFail::unwind, {"pack", v, "-side", "right", "-fill", "y"});
      call(interp, OnFail::unwind, {"pack", listbox, "-side", "right", "-expand", "1", "-fill", "both"});
      unset(interp, w, "cf-scrbh");
    } else if (layout == "h") {
      const std::string h = *set(interp, w, "-scrbh", w + ".scrbh");
      call(interp, OnFail::unwind,
           {"eval", "listbox", quote(listbox), kListOptions, "-xscrollcomm", quote(list({h, "set"})),
            options});
      scrollbar(interp, w, h, "horizontal", view_x, "cf-scrbh");
      call(interp, OnFail::unwind, {"pack", h, "-side", "bottom", "-fill", "x"});
      call(interp, OnFail::unwind, {"pack", listbox, "-side", "top", "-expand", "1", "-fill", "both"});
      unset(interp, w, "cf-scrbv");
    } else if (layout == "vh" || layout == "hv") {
      const std::string v = *set(interp, w, "-scrbv", w + ".scrbv");
      const std::string h = *set(interp, w, "-scrbh", w + ".scrbh");
      const std::string scrolls =
          "-xscrollcomm " + quote(list({h, "set"})) + " -yscrollcomm " + quote(list({v, "set"}));
      call(interp, OnFail::unwind, {"eval", "listbox", quote(listbox), kListOptions, scrolls, options});
      scrollbar(interp, w, h, "horizontal", view_x, "cf-scrbh");
      scrollbar(interp, w, v, "vertical", view_y, "cf-scrbv");
      call(interp, OnFail::unwind, {"pack", v, "-side", "right", "-fill", "y"});
      call(interp, OnFail::unwind, {"pack", h, "-side", "bottom", "-fill", "x"});
      call(interp, OnFail::unwind, {"pack", listbox, "-side", "right", "-expand", "1", "-fill", "both"});
    } else {
      addErrorInfo(interp, "layout must be v or h or vh or hv\n");
      abort("error in layout");
    }
    if (const std::string items = need(interp, w, "cf-items"); !items.empty())
      call(interp, OnFail::unwind, {"slis.setList", w, items});
    unset(interp, w, "cf-items");
  } catch (const Unwound&) {
    destroyQuietly(interp, w);
    throw;
  }
  return setResultText(interp, w);
}

int strCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w args", args[0]);
  Builder b{interp, std::string(args[1])};
  b.printInvalid = true;
  const std::string& w = b.path;
  if (!beginBuilder(
          b, "str",
          {{"-ent", ""}, {"-label", ""}, {"-btn", ""}, {"-padx", "0"}, {"-pady", "0"}, {"-layout", "right"}},
          args.from(2)))
    return TCL_ERROR;
  const std::string side = need(interp, w, "cf-layout");
  if (side != "left" && side != "right") {
    addErrorInfo(interp, "wrong layout - should be left or right");
    keepingState(interp, [&] { freePath(interp, w); });
    return TCL_ERROR;
  }
  try {
    call(interp, OnFail::unwind, {"frame", w, "-relief", "raise", "-bd", "1"});
    bindFree(interp, w, false);
    const std::string padx = need(interp, w, "cf-padx"), pady = need(interp, w, "cf-pady");
    const auto pack = [&](const std::string& path, std::initializer_list<std::string_view> extra) {
      Words words{"pack", path, "-side", side};
      words.insert(words.end(), extra.begin(), extra.end());
      words.insert(words.end(), {"-padx", padx, "-pady", pady});
      call(interp, OnFail::unwind, words);
    };
    const std::string start = *set(interp, w, "w1", w + ".1");
    const std::string end = *set(interp, w, "w2", w + ".2");
    call(interp, OnFail::unwind, {"frame", start, "-width", "2"});
    pack(start, {});
    if (const std::string options = need(interp, w, "cf-label"); !options.empty()) {
      const std::string label = *set(interp, w, "-label", w + ".label");
      call(interp, OnFail::unwind,
           {"eval", "label", quote(label), "-width 6 -relief flat -bd 1 -highlightthickness 0", options});
      bindFreeItem(interp, label, "str.freeItem", w, "-label");
      pack(label, {"-fill", "both"});
    } else {
      unset(interp, w, "cf-label");
    }
    const std::string entry = *set(interp, w, "-ent", w + ".ent");
    call(interp, OnFail::unwind, {"entry", entry, "-width", "12", "-bd", "1", "-highlightthickness", "0"});
    bindFreeItem(interp, entry, "str.freeItem", w, "-ent");
    pack(entry, {"-expand", "1", "-fill", "both"});
    if (const std::string options = need(interp, w, "cf-ent"); !options.empty())
      call(interp, OnFail::unwind, {"eval", quote(entry), "config", options});
    if (const std::string options = need(interp, w, "cf-btn"); !options.empty()) {
      const std::string button = *set(interp, w, "-btn", w + ".btn");
      call(interp, OnFail::unwind,
           {"eval", "button", quote(button),
            "-width 6 -relief raise -bd 1 -padx 0 -pady 0 -highlightthickness 0", options});
      pack(button, {"-fill", "both"});
      call(interp, OnFail::unwind,
           {"bind", entry, "<Return>", bindText("eval [" + list({button, "cget", "-command"}) + "]")});
    } else {
      unset(interp, w, "cf-btn");
    }
    call(interp, OnFail::unwind, {"frame", end, "-width", "2"});
    pack(end, {});
  } catch (const Unwound&) {
    keepingState(interp, [&] { globalEval(interp, list({"destroy", w})); });
    throw;
  }
  return setResultText(interp, w);
}

int strAdd(Tcl_Interp* interp, Args args) {
  if (args.size() < 4) return usage("usage: %s w id creator ?option?\n", args[0]);
  const std::string w(args[1]), id(args[2]);
  const std::string child = addItem(interp, w, "str", id, w + "." + id.substr(id.empty() ? 0 : 1), args[3],
                                    args.size() > 4 ? args[4] : "", "str.add", "str.freeItem");
  const std::string side = need(interp, w, "cf-layout"), end = need(interp, w, "w2");
  const std::string padx = need(interp, w, "cf-padx"), pady = need(interp, w, "cf-pady");
  call(interp, OnFail::unwind, {"pack", "forget", end});
  call(interp, OnFail::unwind,
       {"pack", child, "-side", side, "-expand", "1", "-fill", "y", "-padx", padx, "-pady", pady});
  call(interp, OnFail::unwind, {"pack", end, "-side", side, "-padx", padx, "-pady", pady});
  return setResultText(interp, child);
}

}  // namespace vorn::comb
