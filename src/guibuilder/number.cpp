// The number entry with arrow buttons and the colour picker built from three of them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "guibuilder/commands.h"
#include "vorn/core.h"

namespace vorn::comb {

namespace {

constexpr size_t kShownBound = 31;  // characters of a shown value
constexpr int kRepeatPolls = 6;     // event passes between two steps of a held arrow
constexpr int kPollMillis = 20;

int setResultText(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_OK;
}

// A -fmt text with exactly one numeric conversion, rewritten so that an integer conversion
// takes a long; none for anything else.
struct Format {
  std::string text;
  bool real;
};

std::optional<Format> parseFormat(const std::string& fmt) {
  Format out{"", false};
  int conversions = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out.text += fmt[i];
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out.text += "%%";
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < fmt.size() && std::strchr("-+ #0", fmt[j]) != nullptr) ++j;
    while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') ++j;
    if (j < fmt.size() && fmt[j] == '.') {
      ++j;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') ++j;
    }
    std::string spec = fmt.substr(i, j - i);
    while (j < fmt.size() && (fmt[j] == 'l' || fmt[j] == 'h')) ++j;  // the type is ours to choose
    if (j >= fmt.size()) return std::nullopt;
    const char c = fmt[j];
    if (std::strchr("diouxXc", c) != nullptr && c != 'c') {
      out.text += spec + "l" + c;
      out.real = false;
    } else if (std::strchr("fFeEgGaA", c) != nullptr) {
      out.text += spec + c;
      out.real = true;
    } else {
      return std::nullopt;
    }
    ++conversions;
    i = j;
  }
  if (conversions != 1) return std::nullopt;
  return out;
}

std::string show(const Format& format, float value) {
  char text[kShownBound + 1];
  if (format.real) {
    std::snprintf(text, sizeof text, format.text.c_str(), static_cast<double>(value));
  } else {
    std::snprintf(text, sizeof text, format.text.c_str(), std::lround(static_cast<double>(value)));
  }
  return text;
}

void buildNumber(Tcl_Interp* interp, const std::string& w);

}  // namespace

int numCreate(Tcl_Interp* interp, Args args) {
  tclUpdate(nullptr, kNoIdleEvents);
  if (args.size() < 2) return usage("usage: %s w\n", args[0]);
  Builder b{interp, std::string(args[1])};
  b.printInvalid = true;
  const std::string& w = b.path;
  if (!beginBuilder(b, "num",
                    {{"-max", "10"},
                     {"-min", "0"},
                     {"-init", "5"},
                     {"-inc", "1"},
                     {"-dec", "1"},
                     {"-ent", ""},
                     {"-up", ""},
                     {"-down", ""},
                     {"-label", ""},
                     {"-chck", ""},
                     {"-fmt", "%.0f"}},
                    args.from(2)))
    return TCL_ERROR;
  // A failure from here on leaves the half-built window; without one, nothing is left.
  try {
    buildNumber(interp, w);
  } catch (const Unwound&) {
    if (window(interp, w) == nullptr) keepingState(interp, [&] { freePath(interp, w); });
    throw;
  }
  return setResultText(interp, w);
}

namespace {

void buildNumber(Tcl_Interp* interp, const std::string& w) {
  call(interp, OnFail::unwind, {"_image.get", "up.bmp", "up.bmp", "bitmap"});
  call(interp, OnFail::unwind, {"_image.get", "down.bmp", "down.bmp", "bitmap"});
  call(interp, OnFail::unwind, {"frame", w, "-bd", "1", "-relief", "sunken", "-highlightthickness", "0"});
  bindFree(interp, w);
  const std::string box = *set(interp, w, "wb", w + ".b");
  call(interp, OnFail::unwind, {"frame", box, "-bd", "0"});
  call(interp, OnFail::unwind, {"pack", box, "-side", "right", "-padx", "1", "-pady", "1", "-ipady", "0"});
  if (const std::string chck = need(interp, w, "cf-chck"); !chck.empty()) {
    const std::string path = *set(interp, w, "-chck", w + ".chck");
    call(interp, OnFail::unwind, {"eval", "checkbutton", quote(path), chck});
    call(interp, OnFail::unwind, {"pack", path, "-side", "left", "-pady", "1", "-padx", "1"});
  }
  if (const std::string label = need(interp, w, "cf-label"); !label.empty()) {
    const std::string path = *set(interp, w, "-label", w + ".label");
    call(interp, OnFail::unwind, {"eval", "label", quote(path), label});
    call(interp, OnFail::unwind, {"pack", path, "-side", "left", "-padx", "1", "-pady", "1"});
  }
  const std::string entry = *set(interp, w, "-ent", w + ".entry");
  call(interp, OnFail::unwind,
       {"eval", "entry", quote(entry), "-bd 1 -width 5 -highlightthickness 1", need(interp, w, "cf-ent")});
  const std::string stop = list({"comb.set", w, "done", "1"});
  const char* arrows[][3] = {{"-up", ".b.up", "up.bmp"}, {"-down", ".b.down", "down.bmp"}};
  for (const auto& [id, name, image] : arrows) {
    const std::string button = *set(interp, w, id, w + name);
    call(interp, OnFail::unwind,
         {"button", button, "-command", stop, "-bd", "1", "-image", image, "-width", "12", "-height", "5",
          "-highlightthickness", "0"});
    if (const std::string options = need(interp, w, std::string("cf") + id); !options.empty())
      call(interp, OnFail::unwind, {"eval", quote(button), "config", options});
  }
  const std::string up = w + ".b.up", down = w + ".b.down";
  call(interp, OnFail::unwind,
       {"pack", entry, "-side", "left", "-fill", "x", "-expand", "1", "-padx", "1", "-pady", "1"});
  call(interp, OnFail::unwind, {"pack", up, "-side", "top", "-pady", "0"});
  call(interp, OnFail::unwind, {"pack", down, "-side", "bottom", "-pady", "0"});
  // A release queued with its press comes before the idle step; the idle stop ends that step.
  const std::string release = stop + "; " + list({"after", "idle", stop});
  for (const std::string& button : {up, down}) {
    call(interp, OnFail::unwind, {"bind", button, "<ButtonRelease-1>", bindText(release)});
    call(interp, OnFail::unwind, {"bind", button, "<Leave>", bindText(stop)});
  }
  call(interp, OnFail::unwind,
       {"bind", down, "<ButtonPress-1>", bindText(list({"after", "idle", list({"num.update", w, "down"})}))});
  call(interp, OnFail::unwind,
       {"bind", up, "<ButtonPress-1>", bindText(list({"after", "idle", list({"num.update", w, "up"})}))});
  call(interp, OnFail::unwind, {"num.set", w, need(interp, w, "cf-init")});
}

}  // namespace

int numUpdate(Tcl_Interp* interp, Args args) {
  if (args.size() != 2 && args.size() != 3) return usage("usage: %s w flag\n", args[0]);
  const std::string w(args[1]);
  const float max = static_cast<float>(readDouble(need(interp, w, "cf-max")));
  const float min = static_cast<float>(readDouble(need(interp, w, "cf-min")));
  const std::string fmt = need(interp, w, "cf-fmt");
  const auto format = parseFormat(fmt);
  if (!format) {
    addErrorInfo(interp, "num.update - -fmt needs one numeric conversion: " + fmt);
    return TCL_ERROR;
  }
  const bool up = args.size() == 2 || args[2] == "up";
  const float step = up ? static_cast<float>(readDouble(need(interp, w, "cf-inc")))
                        : -static_cast<float>(readDouble(need(interp, w, "cf-dec")));
  set(interp, w, "done", "0");
  while (true) {
    const auto done = get(interp, w, "done");
    if (!done || done->empty() || (*done)[0] != '0') break;
    call(interp, OnFail::returnCode, {"num.get", w});
    float value = static_cast<float>(readDouble(Tcl_GetStringResult(interp))) + step;
    if (value > max) {
      value = max;
    } else if (value < min) {
      value = min;
    }
    call(interp, OnFail::returnCode, {"num.set", w, show(*format, value)});
    for (int i = 0; i < kRepeatPolls; ++i) {
      tclUpdate(nullptr, 0);
      Tcl_Sleep(kPollMillis);
    }
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

namespace {

// 64 colours over four levels of blue, green and red, then 8 greys.
std::string defaultPalette() {
  std::string text;
  char colour[16];
  for (int b = 0; b < 4; ++b) {
    for (int g = 0; g < 4; ++g) {
      for (int r = 0; r < 4; ++r) {
        const auto level = [](int k) { return static_cast<int>(std::lround(k / 3.0 * 255)); };
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", level(r), level(g), level(b));
        text += std::string(colour) + " ";
      }
    }
  }
  for (int k = 0; k < 8; ++k) {
    const int v = static_cast<int>(std::lround(k / 7.0 * 255));
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", v, v, v);
    text += std::string(colour) + " ";
  }
  return text;
}

}  // namespace

int palCreate(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return usage("usage: %s w args\n", args[0]);
  const Builder b{interp, std::string(args[1])};
  const std::string& w = b.path;
  if (!beginBuilder(b, "pal",
                    {{"-r", ""},
                     {"-g", ""},
                     {"-b", ""},
                     {"-d", "3"},
                     {"-nx", "8"},
                     {"-ny", "9"},
                     {"-colors", ""},
                     {"-highlight", "white"},
                     {"-outline", "black"}},
                    args.from(2)))
    return TCL_ERROR;
  try {
    call(interp, OnFail::unwind, {"frame", w, "-bd", "1", "-relief", "raise"});
    bindFree(interp, w);
    const std::string sample = *set(interp, w, "rgb", w + ".rgb");
    const std::string canv = *set(interp, w, "canv", w + ".canv");
    call(interp, OnFail::unwind,
         {"canvas", sample, "-bg", "red", "-width", "20", "-height", "24", "-bd", "1", "-highlightthickness",
          "0"});
    const char* parts[][2] = {{"-r", "R"}, {"-g", "G"}, {"-b", "B"}};
    for (const auto& [id, letter] : parts) {
      const std::string num = *set(interp, w, id, w + "." + (id + 1));
      call(interp, OnFail::unwind,
           {"eval", "num.create", quote(num), "-max 255 -min 0 -init 255 -inc 16 -dec 16", "-ent {-width 4}",
            "-label " + quote(std::string("-text ") + letter + " -width 2"),
            need(interp, w, std::string("cf") + id)});
    }
    call(interp, OnFail::unwind,
         {"canvas", canv, "-width", "180", "-height", "20", "-bd", "1", "-highlightthickness", "0"});
    call(interp, OnFail::unwind, {"bind", canv, "<Configure>", bindText(list({"pal.colors", w}))});
    call(interp, OnFail::unwind,
         {"grid", canv, "-rowspan", "4", "-column", "0", "-row", "0", "-padx", "4", "-pady", "2", "-sticky",
          "ns"});
    call(interp, OnFail::unwind,
         {"grid", sample, "-column", "1", "-row", "0", "-padx", "4", "-pady", "4", "-sticky", "nsew"});
    const char* rows[][2] = {{".r", "1"}, {".g", "2"}, {".b", "3"}};
    for (const auto& [name, row] : rows) {
      call(interp, OnFail::unwind,
           {"grid", w + name, "-column", "1", "-row", row, "-padx", "4", "-pady", row[0] == '3' ? "4" : "2",
            "-sticky", "we"});
    }
    for (const char* name : {".r", ".g", ".b"})
      call(interp, OnFail::unwind,
           {"num.bindChange", w + name, list({"pal.update", w, sample, "config", "-bg"})});
    set(interp, w, "redraw", list({"pal.colors", w}));
  } catch (const Unwound&) {
    destroyQuietly(interp, w);
    throw;
  }
  return setResultText(interp, w);
}

int palColors(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return usage("usage: %s w \n", args[0]);
  const std::string w(args[1]);
  const std::string canv = need(interp, w, "canv");
  const long nx = needInt(interp, w, "cf-nx"), ny = needInt(interp, w, "cf-ny"),
             d = needInt(interp, w, "cf-d");
  const std::string colors = need(interp, w, "cf-colors");
  const std::string outline = need(interp, w, "cf-outline"), highlight = need(interp, w, "cf-highlight");
  Tk_Window canvas = window(interp, canv);
  if (canvas == nullptr) throw Unwound{};
  const long width = Tk_Width(canvas), height = Tk_Height(canvas);
  call(interp, OnFail::unwind, {canv, "delete", "clrs"});
  if (nx < 1 || ny < 1) {
    Tcl_ResetResult(interp);
    return TCL_OK;
  }
  const long cw = (width - 2) / nx, ch = (height - 2) / ny;
  const Words cells = split(interp, colors.empty() ? defaultPalette() : colors).value_or(Words{});
  size_t next = 0;
  for (long k = 0; k < ny && next < cells.size(); ++k) {
    for (long l = 0; l < nx && next < cells.size(); ++l) {
      const std::string place = "c(" + decimal(l) + "," + decimal(k) + ")";
      call(interp, OnFail::unwind,
           {canv, "create", "rect", decimal(l * cw), decimal(k * ch), decimal(l * cw + cw - d),
            decimal(k * ch + ch - d), "-tag", list({"clrs", place}), "-fill", cells[next++], "-outline",
            outline});
    }
  }
  call(interp, OnFail::unwind,
       {canv, "move", "clrs", decimal((width + 4 - nx * cw) / 2), decimal((height - ny * ch) / 2)});
  call(interp, OnFail::unwind,
       {canv, "bind", "clrs", "<Any-Enter>",
        bindText(list({canv, "itemconfig", "current", "-outline", highlight}))});
  call(interp, OnFail::unwind,
       {canv, "bind", "clrs", "<Any-Leave>",
        bindText(list({canv, "itemconfig", "current", "-outline", outline}))});
  call(interp, OnFail::unwind,
       {canv, "bind", "clrs", "<Button-1>",
        bindText(list({"pal.set", w}) + " [" + list({canv, "itemcget", "current", "-fill"}) + "]")});
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace vorn::comb
