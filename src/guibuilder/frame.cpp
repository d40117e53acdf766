// The labelled frame and the button group: a grooved box with a label set into its top edge.
#include <cstring>

#include "guibuilder/commands.h"

namespace vorn::comb {

namespace {

int setResultText(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_OK;
}

// Turns an option-like id into a window name by dropping its first character: "-ok" gives "ok". An
// empty id stays empty.
std::string idName(std::string_view id) {
  return std::string(id.substr(id.empty() ? 0 : 1));
}

}  // namespace

// Stacks a spacer, a grooved box and an inner padded frame, and lays the label over the upper edge
// of the box. Items added later go into the inner frame w.f.f.
int frmCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w\n", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  if (!beginBuilder(b, "frm", {{"-frm", ""}, {"-label", ""}, {"-pad", "-bd 5"}}, args.from(2)))
    return TCL_ERROR;
  try {
    call(interp, OnFail::unwind, {"frame", w});
    bindFree(interp, w);
    const std::string label = *set(interp, w, "-label", w + ".label");
    const std::string box = *set(interp, w, "-frm", w + ".f");
    // The spacer pushes the box down by 8, so that the label, which starts at the top of w,
    // reaches across the groove.
    call(interp, OnFail::unwind, {"frame", w + ".f1", "-height", "8"});
    call(interp, OnFail::unwind, {"pack", w + ".f1", "-fill", "x", "-side", "top"});
    // For a repeated option Tk takes the last value. The caller can thus replace the text "Frame",
    // but -pady 0 and -bd 0 come last and hold.
    call(interp, OnFail::unwind,
         {"eval", "label", quote(label), "-text", "Frame", need(interp, w, "cf-label"), "-pady 0 -bd 0"});
    // place keeps the label out of the packing, so it takes no room from the box.
    call(interp, OnFail::unwind, {"place", label, "-x", "10"});
    call(interp, OnFail::unwind,
         {"eval", "frame", quote(box), "-relief groove -bd 2 -width 128 -height 64",
          need(interp, w, "cf-frm")});
    call(interp, OnFail::unwind, {"pack", box, "-fill", "both", "-expand", "1", "-side", "top"});
    const std::string pad = *set(interp, w, "-pad", w + ".f.f");
    call(interp, OnFail::unwind, {"eval", "frame", quote(pad), need(interp, w, "cf-pad")});
    call(interp, OnFail::unwind, {"pack", pad, "-fill", "both", "-expand", "1", "-pady", "3"});
    // The box was created after the label and would cover it, since newer siblings lie on top.
    // Lowering it brings the label back into view.
    call(interp, OnFail::unwind, {"lower", box});
  } catch (const Unwound&) {
    destroyQuietly(interp, w);
    throw;
  }
  return setResultText(interp, w);
}

int frmAdd(Tcl_Interp* interp, Args args) {
  if (args.size() < 4) return usage("usage: %s w id opts\n", args[0]);
  const std::string w(args[1]);
  // The path is spelled out and has to agree with the inner frame made by frmCreate. For w .d and
  // id "-ok" the child is .d.f.f.ok.
  const std::string child = addItem(interp, w, "frm", args[2], w + ".f.f." + idName(args[2]), args[3],
                                    args.size() > 4 ? args[4] : "", "frm.add", "frm.freeItem");
  return setResultText(interp, child);
}

// Builds the box of a button group without its buttons. It reads cf-label and cf-pad, so the
// options must be stored before it runs, and it returns the inner frame that is to hold the
// buttons.
int gbtnFrame(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return usage("usage: %s w\n", args[0]);
  const std::string w(args[1]);
  const std::string label = *set(interp, w, "-label", w + ".label");
  call(interp, OnFail::unwind, {"frame", w});
  bindFree(interp, w);
  call(interp, OnFail::unwind, {"frame", w + ".f1", "-height", "10"});
  call(interp, OnFail::unwind, {"pack", w + ".f1", "-fill", "x", "-side", "top"});
  call(interp, OnFail::unwind, {"eval", "label", quote(label), need(interp, w, "cf-label")});
  call(interp, OnFail::unwind, {"place", label, "-x", "10"});
  call(interp, OnFail::unwind, {"frame", w + ".btn", "-relief", "groove", "-bd", "2"});
  call(interp, OnFail::unwind, {"pack", w + ".btn", "-fill", "both", "-expand", "1", "-side", "top"});
  // As in frmCreate, the later box would hide the label without this.
  call(interp, OnFail::unwind, {"lower", w + ".btn"});
  const std::string pad = *set(interp, w, "-pad", w + ".btn.f");
  call(interp, OnFail::unwind, {"eval", "frame", quote(pad), need(interp, w, "cf-pad")});
  call(interp, OnFail::unwind, {"pack", pad, "-expand", "1", "-fill", "both"});
  return setResultText(interp, pad);
}

int gbtnCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  if (!beginBuilder(b, "gbtn", {{"-label", ""}, {"-btns", ""}, {"-layout", "vertical"}, {"-pad", "-bd 6"}},
                    args.from(2)))
    return TCL_ERROR;
  const std::string layout = need(interp, w, "cf-layout");
  std::string side;
  // The whole word must be there: "vert" fails because the comparison meets its end too early.
  if (std::strncmp(layout.c_str(), "vertical", 8) == 0) {
    side = "top";
  } else if (std::strncmp(layout.c_str(), "horizontal", 10) == 0) {
    side = "left";
  } else {
    addErrorInfo(interp, "\nwrong layout - should be vertical or horizontal\n");
    // No window has been made yet, so there are table entries to free and nothing to destroy.
    keepingState(interp, [&] { freePath(interp, w); });
    return TCL_ERROR;
  }
  try {
    call(interp, OnFail::unwind, {"gbtn.frame", w});
    // The result of gbtn.frame is the path of the inner frame. It is copied at once, before the
    // next command overwrites it.
    const std::string inner = *set(interp, w, "btFrame", Tcl_GetStringResult(interp));
    const Words buttons = split(interp, need(interp, w, "cf-btns")).value_or(Words{});
    for (size_t i = 0; i < buttons.size(); ++i) {
      const std::string& spec = buttons[i];
      // The first blank separates type and options: "radio -text A" gives the type "radio" and the
      // options "-text A". Without a blank the whole text is the type and the options are empty.
      const size_t blank = spec.find(' ');
      const std::string type = spec.substr(0, blank);
      const std::string options = blank == std::string::npos ? "" : spec.substr(blank + 1);
      std::string kind;
      // Types may be shortened, so "r" or "radio" is enough. An empty type also fits and makes a
      // radiobutton.
      if (std::string_view("radiobutton").starts_with(type)) {
        kind = "radiobutton";
      } else if (std::string_view("checkbutton").starts_with(type)) {
        kind = "checkbutton";
      } else {
        Tcl_ResetResult(interp);
        addErrorInfo(interp, "unknow button type: " + spec + "\n");
        // This abort takes a message, so it is not the C library function of that name, which has
        // no parameters.
        abort("error - frm: " + inner + " type:" + spec + " opt:" + options + "\n");
      }
      const std::string n = decimal(static_cast<long>(i));
      // Buttons are numbered by their place in the list. The first one has the window inner.0 and
      // the elements -btn0 and cf-btn0, which lets comb.config reach it as option -btn0.
      const std::string button = *set(interp, w, "-btn" + n, inner + "." + n);
      set(interp, w, "cf-btn" + n, options);
      // The options of the caller follow the defaults and so can replace the border and the
      // anchor.
      call(interp, OnFail::unwind, {"eval", kind, quote(button), "-bd 1 -anchor w", options});
      bindFreeItem(interp, button, "gbtn.freeItem", w, n);
      call(interp, OnFail::unwind, {"pack", button, "-side", side, "-anchor", "w"});
    }
    // Both values serve the building alone. Once they are removed, comb.cf and comb.config no
    // longer list them as options of the group.
    unset(interp, w, "cf-btns");
    unset(interp, w, "cf-layout");
  } catch (const Unwound&) {
    destroyQuietly(interp, w);
    throw;
  }
  return setResultText(interp, w);
}

}  // namespace vorn::comb
