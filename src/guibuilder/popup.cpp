// The pull-down list and the popup window.
#include <strings.h>

#include <cstdio>

#include "core/console.h"
#include "guibuilder/commands.h"
#include "vorn/core.h"

namespace vorn::comb {

namespace {

int setResultText(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_OK;
}

// popupAnchor: long and short names in pairs.
constexpr const char* kAnchors[] = {"northwest", "nw", "northeast", "ne", "southwest", "sw",
                                    "southeast", "se", "north",     "n",  "south",     "s",
                                    "west",      "w",  "east",      "e",  "center",    "c"};

// Prints errorInfo, destroys the half-built widget and unwinds.
[[noreturn]] void failBuild(Tcl_Interp* interp, const std::string& w) {
  const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
  consoleWrite(TCL_STDOUT, "error: " + std::string(info != nullptr ? info : "") + "\n");
  destroyQuietly(interp, w);
  throw Unwound{};
}

int width(Tk_Window win) {
  return Tk_IsMapped(win) && Tk_Width(win) > 1 ? Tk_Width(win) : Tk_ReqWidth(win);
}

int height(Tk_Window win) {
  return Tk_IsMapped(win) && Tk_Height(win) > 1 ? Tk_Height(win) : Tk_ReqHeight(win);
}

}  // namespace

int pdlCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w args\n", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  call(interp, OnFail::returnCode, {"_image.get", "downarro.bmp", "downarro.bmp", "bitmap"});
  if (!beginBuilder(
          b, "pdl",
          {{"-items", ""}, {"-ent", ""}, {"-btn", ""}, {"-list", ""}, {"-scrb", ""}, {"-label", ""}},
          args.from(2)))
    return TCL_ERROR;
  try {
    call(interp, OnFail::unwind, {"frame", w, "-bd", "1", "-relief", "sunken"});
    bindFree(interp, w);
    if (const std::string label = need(interp, w, "cf-label"); !label.empty()) {
      const std::string path = *set(interp, w, "-label", w + ".label");
      call(interp, OnFail::unwind, {"eval", "label", quote(path), label});
      call(interp, OnFail::unwind, {"pack", path, "-side", "left"});
    }
    const std::string entry = *set(interp, w, "-ent", w + ".entry");
    const std::string button = *set(interp, w, "-btn", w + ".btn");
    const std::string right = *set(interp, w, "wr", w + ".r");
    call(interp, OnFail::unwind,
         {"eval", "entry", quote(entry), "-bd 1 -highlightthickness 1", need(interp, w, "cf-ent")});
    call(interp, OnFail::unwind,
         {"eval", "button", quote(button), "-width 14 -height 14 -bd 1 -image downarro.bmp", "-command",
          quote(list({"pdl.openList", w})), need(interp, w, "cf-btn")});
    call(interp, OnFail::unwind, {"frame", right});
    call(interp, OnFail::unwind,
         {"pack", entry, "-side", "left", "-fill", "x", "-expand", "1", "-pady", "1", "-padx", "2"});
    call(interp, OnFail::unwind, {"pack", button, right, "-side", "left"});
    call(interp, OnFail::unwind, {"pdl.createList", w});
  } catch (const Unwound&) {
    failBuild(interp, w);
  }
  return setResultText(interp, w);
}

int pdlCreateList(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return usage("usage: %s w\n", args[0]);
  const std::string w(args[1]);
  const std::string top = *set(interp, w, "wf", w + ".f");
  const std::string listbox = *set(interp, w, "-list", w + ".f.list");
  const std::string scroll = *set(interp, w, "-scrb", w + ".f.scroll");
  const auto run = [&](std::initializer_list<std::string_view> words) {
    call(interp, OnFail::returnCode, words);
  };
  run({"toplevel", top, "-width", "200", "-relief", "raise", "-bd", "1", "-highlightthickness", "0"});
  const std::string master = ask(interp, {"winfo", "toplevel", w}).value_or(".");
  run({"wm", "transient", top, master});
  run({"wm", "overrideredirect", top, "1"});
  run({"wm", "withdraw", top});
  run({"eval", "listbox", quote(listbox), "-height 5 -bd 1 -relief flat", "-yscrollcomm",
       quote(list({scroll, "set"})), get(interp, w, "cf-list").value_or("")});
  run({"eval", "scrollbar", quote(scroll), "-bd 1", "-command", quote(list({listbox, "yview"})),
       get(interp, w, "cf-scrb").value_or("")});
  run({"pack", scroll, "-side", "right", "-fill", "y", "-padx", "1", "-pady", "2"});
  run({"pack", listbox, "-side", "left", "-fill", "both", "-expand", "1", "-padx", "2", "-pady", "2"});
  if (auto items = get(interp, w, "cf-items"); items && !items->empty()) {
    Words words{listbox, "insert", "end"};
    for (const std::string& item : split(interp, *items).value_or(Words{})) words.push_back(item);
    call(interp, OnFail::returnCode, words);
  }
  unset(interp, w, "cf-items");
  run({"bind", listbox, "<ButtonRelease-1>", bindText(list({"pdl.selList", w})) + " %x %y"});
  run({"bind", listbox, "<Double-Button-1>", bindText(list({"pdl.closeList", w}))});
  run({"bind", w, "<ButtonRelease-1>", bindText(list({"pdl.abort", w}))});
  return TCL_OK;
}

int pdlOpenList(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return usage("usage: %s w\n", args[0]);
  const std::string w(args[1]);
  const std::string top = need(interp, w, "wf");
  const std::string button = need(interp, w, "-btn");
  call(interp, OnFail::returnCode, {"_image.get", "uparrow.bmp", "uparrow.bmp", "bitmap"});
  call(interp, OnFail::returnCode,
       {button, "configure", "-image", "uparrow.bmp", "-command", list({"pdl.closeList", w})});
  tclUpdate(nullptr, TCL_IDLE_EVENTS);  // sizes are computed at idle time
  Tk_Window win = window(interp, w);
  Tk_Window listWin = window(interp, top);
  if (win == nullptr || listWin == nullptr) throw Unwound{};
  int x = 0, y = 0;
  Tk_GetRootCoords(win, &x, &y);
  y += height(win);
  call(interp, OnFail::returnCode, {"wm", "geometry", top, "+32767+0"});
  call(interp, OnFail::returnCode, {"wm", "deiconify", top});
  tclUpdate(nullptr, TCL_IDLE_EVENTS);
  const std::string geometry =
      decimal(width(win)) + "x" + decimal(height(listWin)) + "+" + decimal(x) + "+" + decimal(y);
  call(interp, OnFail::returnCode, {"wm", "geometry", top, geometry});
  tclUpdate(nullptr, 0);
  call(interp, OnFail::returnCode, {"raise", top});
  std::string restore;
  if (auto current = ask(interp, {"grab", "current", w}); current && !current->empty()) {
    const std::string status = ask(interp, {"grab", "status", *current}).value_or("");
    restore = status == "local" ? list({"grab", *current}) : list({"grab", "-global", *current});
  }
  set(interp, w, "grab", restore);
  call(interp, OnFail::returnCode, {"grab", "-global", w});
  return TCL_OK;
}

int popupCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("Usage: %s w\n", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  if (!beginBuilder(b, "pop", {{"-pop", ""}}, args.from(2))) return TCL_ERROR;
  set(interp, w, "-pop", "");
  try {
    call(interp, OnFail::unwind,
         {"eval", "toplevel", quote(w), "-width 0 -height 1", need(interp, w, "cf-pop")});
    call(interp, OnFail::unwind, {"wm", "withdraw", w});
    call(interp, OnFail::unwind, {"wm", "overrideredirect", w, "1"});
    bindFree(interp, w);
  } catch (const Unwound&) {
    failBuild(interp, w);
  }
  return setResultText(interp, w);
}

int popupAdd(Tcl_Interp* interp, Args args) {
  if (args.size() < 4) return usage("usage: %s w id opts\n", args[0]);
  const std::string w(args[1]), id(args[2]);
  const std::string child = addItem(interp, w, "pop", id, w + "." + id.substr(id.empty() ? 0 : 1), args[3],
                                    args.size() > 4 ? args[4] : "", "popup.add", "popup.freeItem");
  return setResultText(interp, child);
}

namespace {

// Moves the root position (x, y) of a reference window of rw x rh to where a popup of pw x ph
// stands at the anchor's side of it: above (nw, ne, n) or below (sw, se, s) with the left edges,
// the right edges or the middles in line, left (w) or right (e) of it, or centred on it (c).
void placeBeside(int anchor, int rw, int rh, int pw, int ph, int& x, int& y) {
  switch (anchor) {
    case 0:
      y -= ph;
      break;
    case 1:
      x += rw - pw;
      y -= ph;
      break;
    case 2:
      y += rh;
      break;
    case 3:
      x += rw - pw;
      y += rh;
      break;
    case 4:
      x += (rw - pw) / 2;
      y -= ph;
      break;
    case 5:
      x += (rw - pw) / 2;
      y += rh;
      break;
    case 6:
      x -= pw;
      y += (rh - ph) / 2;
      break;
    case 7:
      x += rw;
      y += (rh - ph) / 2;
      break;
    default:
      x += (rw - pw) / 2;
      y += (rh - ph) / 2;
      break;
  }
}

}  // namespace

int popupPost(Tcl_Interp* interp, Args args) {
  if (args.size() != 3 && args.size() != 4) return usage("usage: %s w ref\n", args[0]);
  const std::string w(args[1]), ref(args[2]);
  if (!validClass(interp, w, "pop")) return usage("%s is not a popup\n", w);
  int anchor = 0;
  if (args.size() == 4) {
    anchor = -1;
    for (int i = 0; i < static_cast<int>(std::size(kAnchors)); ++i) {
      if (strcasecmp(kAnchors[i], args.argv[3]) == 0) {
        anchor = i / 2;
        break;
      }
    }
    if (anchor < 0) return usage("Unknow anchor type: %s", args[3]);
  }
  call(interp, OnFail::unwind, {"raise", w});
  call(interp, OnFail::unwind, {"wm", "geometry", w, "+32768+0"});
  call(interp, OnFail::unwind, {"wm", "deiconify", w});
  tclUpdate(nullptr, TCL_IDLE_EVENTS);  // sizes are computed at idle time
  Tk_Window pop = window(interp, w);
  if (pop == nullptr) throw Unwound{};
  const int pw = width(pop), ph = height(pop);
  int x = 0, y = 0;
  if (Tk_Window r = window(interp, ref); r != nullptr) {
    Tk_GetRootCoords(r, &x, &y);
    placeBeside(anchor, width(r), height(r), pw, ph, x, y);
  } else if (ref == "center") {
    Screen* screen = Tk_Screen(pop);
    x = WidthOfScreen(screen) / 2 - pw / 2;
    y = HeightOfScreen(screen) / 2 - ph / 2;
  } else {
    std::sscanf(ref.c_str(), "%d %d", &x, &y);
  }
  call(interp, OnFail::unwind, {"wm", "geometry", w, "+" + decimal(x) + "+" + decimal(y)});
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int popupHide(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return usage("Usage: %s path\n", args[0]);
  if (!validClass(interp, args[1], "pop")) return usage("%s is not a popup\n", args[1]);
  return call(interp, OnFail::returnCode, {"wm", "withdraw", args[1]});
}

}  // namespace vorn::comb
