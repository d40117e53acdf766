// The folder: a canvas with a row of tabs, one frame per page, and an info line.
#include <algorithm>

#include "core/console.h"
#include "guibuilder/commands.h"
#include "vorn/core.h"

namespace vorn::comb {

namespace {

// The page of a label: the exact label first, then (when asked) the first label it matches as a
// pattern; its position maps through the pid element.
std::optional<std::string> findPage(Tcl_Interp* interp, std::string_view w, std::string_view label,
                                    bool pattern) {
  // labels and pid are parallel lists: the label at position i belongs to the pid at position i. A
  // missing or malformed list is taken as empty, so the search ends without a page and without an
  // error.
  const Words labels = split(interp, get(interp, w, "labels").value_or("")).value_or(Words{});
  const Words pids = split(interp, get(interp, w, "pid").value_or("")).value_or(Words{});
  // The exact search runs first so that a label holding glob characters, such as "a*", finds
  // itself and not an earlier "ab".
  auto at = std::find(labels.begin(), labels.end(), label);
  if (at == labels.end() && pattern) {
    const std::string p(label);
    at = std::find_if(labels.begin(), labels.end(),
                      [&](const std::string& l) { return Tcl_StringMatch(l.c_str(), p.c_str()) != 0; });
  }
  if (at == labels.end()) return std::nullopt;
  const size_t position = static_cast<size_t>(at - labels.begin());
  // fold.add appends the label well before the pid, so labels may be the longer list for a while.
  // A label without a partner counts as having no page.
  if (position >= pids.size()) return std::nullopt;
  // The frame path is stored under the pid with a dash in front: pid p3 is looked up as element
  // -p3.
  return get(interp, w, "-" + pids[position]);
}

// Joins the points into one flat coordinate list, so {1, 26} and {4, 26} give "1 26 4 26". The
// blank after the last number is cut off.
std::string coords(std::initializer_list<std::pair<long, long>> points) {
  std::string text;
  for (const auto& [x, y] : points) text += decimal(x) + " " + decimal(y) + " ";
  if (!text.empty()) text.pop_back();
  return text;
}

int setResultText(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_OK;
}

}  // namespace

// Builds the outer frame, the info line with its buttons, the canvas and then the pages by running
// fold.add for each label. The options are read back as cf- elements, so beginBuilder has to
// succeed before anything else here.
int foldCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w\n", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  if (!beginBuilder(b, "fold",
                    {{"-page", "12"},
                     {"-labels", ""},
                     {"-fwidth", "280"},
                     {"-fheight", "256"},
                     {"-fclr", "black"},
                     {"-bclr", "gray50"},
                     {"-x", "1"},
                     {"-y", "4"},
                     {"-dy", "22"},
                     {"-dx", "80"},
                     {"-maxdx", "128"},
                     {"-wx", "10"},
                     {"-wy", "10"},
                     {"-btns", ""},
                     {"-font", "-*-Helvetica-bold-r-normal-*-*-140-*-*-*-*-*"}},
                    args.from(2)))
    return TCL_ERROR;
  set(interp, w, "id", "0");
  set(interp, w, "labels", "");
  set(interp, w, "pid", "");
  // From here on windows may exist, so a failed step has to destroy the half-built widget before
  // the error travels on.
  try {
    const std::string fw = need(interp, w, "cf-fwidth"), fh = need(interp, w, "cf-fheight");
    call(interp, OnFail::unwind, {"frame", w, "-bd", "1", "-width", fw, "-height", fh});
    bindFree(interp, w);
    const std::string canv = *set(interp, w, "canv", w + ".canv");
    call(interp, OnFail::unwind,
         {"canvas", canv, "-relief", "flat", "-bd", "1", "-width", fw, "-height", fh, "-bg", "gray50",
          "-highlightthickness", "0"});
    const std::string info = *set(interp, w, "-info", w + ".info");
    // The label shows the element info of this fold through its -textv variable. Writing that
    // element changes the visible text, and no code has to configure the label.
    const std::string label = *set(interp, w, "-infoLable", w + ".info.lable");
    set(interp, w, "info", "");
    call(interp, OnFail::unwind, {"frame", info, "-height", "10", "-bd", "0"});
    call(interp, OnFail::unwind, {"label", label, "-text", "", "-textv", "_comb(" + w + ",info)"});
    call(interp, OnFail::unwind, {"pack", label, "-side", "left"});
    // The info line is packed before the canvas because the packer hands out space in packing
    // order. When the window gets too small, the canvas shrinks first and the buttons stay
    // visible.
    call(interp, OnFail::unwind, {"pack", info, "-side", "bottom", "-fill", "x"});
    call(interp, OnFail::unwind, {"pack", canv, "-side", "top", "-fill", "both", "-expand", "1"});
    call(interp, OnFail::unwind, {"bind", canv, "<Configure>", bindText(list({"fold.winconfig", w}))});
    const Words buttons = split(interp, need(interp, w, "cf-btns")).value_or(Words{});
    for (size_t i = 0; i < buttons.size(); ++i) {
      const std::string n = decimal(static_cast<long>(i));
      set(interp, w, "cf-btn" + n, buttons[i]);
      const std::string button = *set(interp, w, "-btn" + n, info + ".btn" + n);
      call(interp, OnFail::unwind, {"button", button});
      // eval joins its words and parses them again. The options of a button therefore fall apart
      // into separate words, while the quoted path stays one word.
      call(interp, OnFail::unwind, {"eval", quote(button), "config", buttons[i]});
      // Packing from the right puts the first button of the list at the far right.
      call(interp, OnFail::unwind, {"pack", button, "-side", "right", "-padx", "3", "-pady", "5"});
    }
    tclUpdate(nullptr, kNoIdleEvents);
    set(interp, w, "top", "p0");
    // Given labels win over -page, and cf-page is then overwritten with their number. Without
    // labels, -page 3 produces the labels p0, p1 and p2 and stores "p0 p1 p2" in cf-labels.
    Words labels = split(interp, need(interp, w, "cf-labels")).value_or(Words{});
    if (labels.empty()) {
      const long pages = needInt(interp, w, "cf-page");
      std::string text;
      for (long i = 0; i < pages; ++i) {
        labels.push_back("p" + decimal(i));
        text += (i > 0 ? " p" : "p") + decimal(i);
      }
      set(interp, w, "cf-labels", text);
    } else {
      set(interp, w, "cf-page", decimal(static_cast<long>(labels.size())));
    }
    // No update word is passed, so the tabs are not redrawn after each page. The first page gets
    // pid p0, which matches the value already stored in top.
    for (const std::string& l : labels) call(interp, OnFail::unwind, {"fold.add", w, l});
    set(interp, w, "redraw", list({"fold.winconfig", w}));
  } catch (const Unwound&) {
    // The exception is thrown again after the cleanup, so the caller still sees the failure.
    destroyQuietly(interp, w);
    throw;
  }
  return setResultText(interp, w);
}

// Appends one page: a frame inside the canvas, its canvas window item, the entries in labels and
// pid, and the bindings of its tab. The result is the path of the page frame.
int foldAdd(Tcl_Interp* interp, Args args) {
  if (args.size() != 3 && args.size() != 4) return usage("usage: %s w label {update}\n", args[0]);
  const std::string w(args[1]), label(args[2]);
  if (!validClass(interp, w, "fold")) return usage("%s is not a fold\n", w);
  // A label that exists already returns its page and changes nothing, not even with the update
  // word. The comparison is exact, because a new label must not be mistaken for one it matches as
  // a pattern.
  if (auto page = findPage(interp, w, label, false)) return setResultText(interp, *page);
  std::string labels = get(interp, w, "labels").value_or("");
  set(interp, w, "labels", labels.empty() ? quote(label) : labels + " " + quote(label));
  // The number comes from a running counter and not from the length of the pid list, so a name
  // does not depend on how many pages are listed. With id 3 the pid is p3, the frame is .fp3 below
  // the canvas, and the elements are -p3 and cf-p3.
  const long n = needInt(interp, w, "id");
  const std::string canv = need(interp, w, "canv");
  const std::string bg = ask(interp, {w, "cget", "-bg"}).value_or("");
  const std::string pid = "p" + decimal(n);
  set(interp, w, "cf-" + pid, list({"-bg", bg}));
  // The pair -p3 and cf-p3 follows the scheme comb.config expects of a part, so the page frame can
  // be configured through the fold as option -p3.
  const std::string page = *set(interp, w, "-" + pid, canv + ".f" + pid);
  call(interp, OnFail::returnCode, {"frame", page, "-bg", bg});
  bindFree(interp, page, false, OnFail::returnCode);
  set(interp, page, "class", "page");
  const long wx = needInt(interp, w, "cf-wx"), wy = needInt(interp, w, "cf-wy");
  const long x = needInt(interp, w, "cf-x"), y = needInt(interp, w, "cf-y"), dy = needInt(interp, w, "cf-dy");
  tclUpdate(nullptr, kNoIdleEvents);
  // The page starts below the tabs and inside the margin. With the defaults that is x = 10 + 1 =
  // 11 and y = 10 + 4 + 22 = 36. The tag is wp3, not p3, so that deleting or raising the tab
  // drawings leaves the window item alone.
  call(interp, OnFail::returnCode,
       {canv, "create", "window", decimal(wx + x), decimal(wy + y + dy), "-anchor", "nw", "-tag", "w" + pid,
        "-window", page});
  const std::string pids = get(interp, w, "pid").value_or("");
  set(interp, w, "pid", pids.empty() ? pid : pids + " " + pid);
  set(interp, w, "id", decimal(n + 1));
  // The bindings belong to the tag, not to single canvas items. They stay in force when fold.page
  // deletes the tab drawings and fold.draw makes new ones with the same tag.
  call(interp, OnFail::returnCode, {canv, "bind", pid, "<Button-1>", bindText(list({"fold.page", w, pid}))});
  call(interp, OnFail::returnCode, {canv, "bind", pid, "<Any-Enter>", bindText(list({"fold.info", w, pid}))});
  // The plus sign adds the script to the Destroy binding of the page and keeps scripts that are
  // already there.
  call(interp, OnFail::returnCode,
       {"bind", page, "<Destroy>", "+" + bindText(list({"fold.freePage", w, pid, "update"}))});
  // The presence of a fourth word is what counts, not its value. fold.page gets no id here, so the
  // page on top stays on top.
  if (args.size() == 4) call(interp, OnFail::returnCode, {"fold.page", w});
  return setResultText(interp, page);
}

int foldGet(Tcl_Interp* interp, Args args) {
  if (args.size() != 3) return usage("usage: %s w label\n", args[0]);
  if (!validClass(interp, args[1], "fold")) usage("%s is not a fold class!\n", args[1]);
  // Here the label may be a pattern. If no page fits, the result is an empty string and not an
  // error.
  return setResultText(interp, findPage(interp, args[1], args[2], true).value_or(""));
}

// Deletes the old tab drawings, draws each tab again to fit the current canvas size and brings one
// page to the front. The optional id is a pid such as p2, not a label; without it the page in top
// is kept.
int foldPage(Tcl_Interp* interp, Args args) {
  if (args.size() != 2 && args.size() != 3) return usage("usage: %s w id\n", args[0]);
  const std::string w(args[1]);
  const std::string raise = args.size() == 3 ? std::string(args[2]) : need(interp, w, "top");
  const std::string canv = need(interp, w, "canv");
  // The tag fold marks the drawn parts alone. The window items of the pages do not carry it and
  // survive.
  call(interp, OnFail::unwind, {canv, "delete", "fold"});
  const Words labels = split(interp, need(interp, w, "labels")).value_or(Words{});
  const Words pids = split(interp, need(interp, w, "pid")).value_or(Words{});
  // This check also protects the division by the number of pages further down.
  if (pids.empty()) {
    consoleWrite(TCL_STDOUT, "No pages to draw\n");
    return TCL_ERROR;
  }
  const long x = needInt(interp, w, "cf-x"), y = needInt(interp, w, "cf-y"), dx = needInt(interp, w, "cf-dx");
  const long dy = needInt(interp, w, "cf-dy"), maxdx = needInt(interp, w, "cf-maxdx");
  Tk_Window canvas = window(interp, canv);
  if (canvas == nullptr) throw Unwound{};
  const long width = Tk_Width(canvas) - 2 * x, height = Tk_Height(canvas) - 2 * x;
  // Shares the width among the tabs. With width 300, dx 80 and two pages, step is 110, so a tab is
  // 108 wide. With four pages step is 55, less than dx; the tabs keep 78 and overlap.
  const long step = (width - dx) / static_cast<long>(pids.size());
  long tab = step >= dx ? std::min(step, maxdx) : dx;
  tab -= 2;
  long offset = 5;
  set(interp, w, "top", raise);
  // top has been stored before this loop because fold.draw compares it with each id to choose the
  // text colour. The raised tab starts 4 lower and is 4 less high, so both kinds end on the same
  // line: 4 + 22 = 26 and 8 + 18 = 26.
  for (size_t i = 0; i < pids.size(); ++i) {
    const bool raised = pids[i] == raise;
    const std::string label = i < labels.size() ? labels[i] : pids[i];
    call(interp, OnFail::unwind,
         {"fold.draw", w, pids[i], decimal(x), decimal(raised ? y + 4 : y), decimal(width), decimal(height),
          decimal(offset), decimal(tab), decimal(raised ? dy - 4 : dy), label});
    // The result of fold.draw has to be read before another command replaces it. It caps the step:
    // with x 1, offset 5 and width 108 it is 112, so the next tab starts at 112 and not at 115.
    offset = std::min(offset + step, readLong(Tcl_GetStringResult(interp)));
  }
  // The tab drawing has to lie above its neighbours. The page frames share one position in the
  // canvas, so their stacking order decides which one is seen.
  call(interp, OnFail::unwind, {canv, "raise", raise});
  if (auto page = get(interp, w, "-" + raise)) call(interp, OnFail::unwind, {"raise", *page});
  Tcl_ResetResult(interp);
  return TCL_OK;
}

// Draws one tab together with the border of the page body below it, and returns the x where the
// flat top of the tab ends.
int foldDraw(Tcl_Interp* interp, Args args) {
  if (args.size() != 10 && args.size() != 11)
    return usage("usage: %s w id x y wd ht offset dx dy label\n", args[0]);
  const std::string w(args[1]), id(args[2]);
  const long x = readLong(args[3]), y = readLong(args[4]), wd = readLong(args[5]), ht = readLong(args[6]);
  // s is the line where the tab meets the page body: the top of the tab plus its height.
  const long off = readLong(args[7]), dx = readLong(args[8]), s = y + readLong(args[9]);
  const std::string label = args.size() == 11 ? std::string(args[10]) : id;
  const std::string canv = need(interp, w, "canv");
  const std::string bg = ask(interp, {w, "cget", "-bg"}).value_or("");
  // The outline runs along the body edge, up and over the tab with corners cut by 2, and back
  // around the body. With x 1, offset 5 and dx 78 the tab spans 6 to 84 and its flat top 8 to 82.
  // The max keeps the second point from lying left of the body when the offset is below 2.
  const std::string outline = coords({{x, s},
                                      {std::max(x, x + off - 2), s},
                                      {x + off, s - 2},
                                      {x + off, y + 2},
                                      {x + off + 2, y},
                                      {x + off + dx - 2, y},
                                      {x + off + dx, y + 2},
                                      {x + off + dx, s - 2},
                                      {x + off + dx + 2, s},
                                      {x + wd, s},
                                      {x + wd, s + ht},
                                      {x, s + ht},
                                      {x, s}});
  const std::string tags = list({id, "fold"});
  call(
      interp, OnFail::unwind,
      {"eval", quote(canv), "create polygon", outline, "-fill", quote(bg), "-outline white -tag", quote(id)});
  // The polygon was made with the id as its one tag. It needs fold as well, or the next fold.page
  // would leave it behind.
  call(interp, OnFail::unwind, {canv, "addtag", "fold", "withtag", id});
  // Black lines cover the white outline at the right and bottom, which makes the body look raised.
  // The next call does the same for the right side of the tab.
  call(interp, OnFail::unwind,
       {"eval", quote(canv), "create line", coords({{x + wd, s}, {x + wd, s + ht}, {x, s + ht}}),
        "-fill black -tag", quote(tags)});
  call(interp, OnFail::unwind,
       {"eval", quote(canv), "create line",
        coords({{x + off + dx - 2, y}, {x + off + dx, y + 2}, {x + off + dx, s - 2}, {x + off + dx + 2, s}}),
        "-fill black -tag", quote(tags)});
  const bool top = get(interp, w, "top").value_or("") == id;
  const std::string colour = need(interp, w, top ? "cf-fclr" : "cf-bclr");
  call(interp, OnFail::unwind,
       {canv, "create", "text", decimal(x + off + 6), decimal(y + 2), "-fill", colour, "-text", label, "-tag",
        tags, "-anchor", "nw", "-font", need(interp, w, "cf-font")});
  return setResultText(interp, decimal(x + off + dx - 2));
}

// Makes an item directly in a page whose path is known. The first character of the id is dropped
// for the window name, so "-edit" becomes page.edit; the min keeps an empty id from causing an
// exception.
int foldAddFoldItem(Tcl_Interp* interp, Args args) {
  if (args.size() != 4 && args.size() != 5) return usage("usgae: %s fid itemID creator opts\n", args[0]);
  const std::string page(args[1]), id(args[2]);
  addItem(interp, page, "page", id, page + "." + id.substr(std::min<size_t>(1, id.size())), args[3],
          args.size() == 5 ? args[4] : "", "fold.addFoldItem", "fold.freeItem");
  return TCL_OK;
}

int foldAddItem(Tcl_Interp* interp, Args args) {
  if (args.size() != 5 && args.size() != 6) return usage("usgae: %s w label itemID creator opts\n", args[0]);
  // The page is found by label or pattern, and from there the work is the same as in
  // fold.addFoldItem.
  auto page = findPage(interp, args[1], args[2], true);
  if (!page) {
    addErrorInfo(interp, "fold.addItem - invalid fold label: " + std::string(args[2]));
    return TCL_ERROR;
  }
  const std::string id(args[3]);
  addItem(interp, *page, "page", id, *page + "." + id.substr(std::min<size_t>(1, id.size())), args[4],
          args.size() == 6 ? args[5] : "", "fold.addItem", "fold.freeItem");
  return TCL_OK;
}

}  // namespace vorn::comb
