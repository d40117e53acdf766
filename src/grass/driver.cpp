// Opening and closing the display driver on a virtual display, its colours and its screen.
#include "grass/driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include "core/console.h"
#include "core/text.h"
#include "vorn/comb.h"
#include "vorn/grass.h"

namespace vorn::grass {

namespace {

// Keeps one driver record for a virtual display between R_open_driver and R_close_driver. Opening
// fills a fresh record from Tcl variables named "path,key", takes a hold on the display's image
// and marks the record open. The drawing state then changes in that record, while erasing and
// palette changes go straight to the image. Closing notifies the views, writes the record back to
// the same variables and gives up the hold. An interpreter has to be set through setGrassInterp
// before a driver can be opened.
constexpr int kRedrawPixels = 2;
constexpr int kRedrawAll = 3;

Tcl_Interp* currentInterp = nullptr;
DisplayDriverState state;
bool isOpen = false;

// Copies the value, so a later change of the variable cannot disturb it. A null from combGetVar
// becomes nullopt, which lets callers fall back to a default.
std::optional<std::string> element(Tcl_Interp* interp, const std::string& path, const char* key) {
  const char* value = combGetVar(interp, "%s,%s", path.c_str(), key);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Sets the angle together with its sine and cosine so that the three agree.
void setRotation(DisplayDriverState& s, double radians) {
  s.rotation = radians;
  s.sine = static_cast<float>(std::sin(radians));
  s.cosine = static_cast<float>(std::cos(radians));
}

// Starts from a grey ramp, where entry i is (i, i, i), and lays the list over it. Without a usable
// list the ramp stays with 256 colours. A list of 16 items replaces entries 0 to 15, sets the
// count to 16 and leaves the ramp from 16 up.
void readColourTable(Tcl_Interp* interp, DisplayDriverState& s, const std::optional<std::string>& rgb) {
  for (int i = 0; i < 256; ++i) s.table[static_cast<size_t>(i)].fill(static_cast<unsigned char>(i));
  s.colourCount = 256;
  int count = 0;
  const char** items = nullptr;
  if (!rgb || Tcl_SplitList(interp, rgb->c_str(), &count, &items) != TCL_OK) {
    // A failed split leaves its message in the interpreter, where it could pass for the command's
    // own result.
    Tcl_ResetResult(interp);
    return;
  }
  const int used = static_cast<int>(std::min(count, 256));
  for (int i = 0; i < used; ++i) {
    // An item with fewer than three numbers keeps 0 for the rest. Storing cuts each number to its
    // low byte, so 256 becomes 0.
    int r = 0, g = 0, b = 0;
    std::sscanf(items[i], "%d %d %d", &r, &g, &b);
    s.table[static_cast<size_t>(i)] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                       static_cast<unsigned char>(b)};
  }
  s.colourCount = used;
  // Tcl_SplitList returns the pointers and the strings in one block, so one call frees both.
  Tcl_Free(reinterpret_cast<char*>(items));
}

// Reads the virtual display's state; false when the image is missing.
bool readState(Tcl_Interp* interp, DisplayDriverState& s) {
  const auto tag = element(interp, s.path, "rimage");
  s.image = tag ? getRAMImageByTag(tag->c_str()) : nullptr;
  if (s.image == nullptr) return false;
  // The fallback serves an unset variable; text that does not start with a number reads as 0.
  const auto number = [&](const char* key, int fallback) {
    const auto text = element(interp, s.path, key);
    return text ? static_cast<int>(std::atol(text->c_str())) : fallback;
  };
  s.penX = number("cf-cur_x", 0);
  s.penY = number("cf-cur_y", 0);
  s.colour = number("cf-color", 255);
  s.colourOffset = number("cf-colorOffset", 0);
  // The default clip is the whole image, with right and bottom one past the end: for 400 columns
  // clipRight is 400, while R_screen_rite gives 399.
  s.clipLeft = 0;
  s.clipTop = 0;
  s.clipRight = s.image->imageHead.columns;
  s.clipBottom = s.image->imageHead.rows;
  // A short list overrides just its leading fields, in the order left, top, right, bottom that
  // writeState prints.
  if (const auto clip = element(interp, s.path, "cf-clip")) {
    std::sscanf(clip->c_str(), "%d %d %d %d", &s.clipLeft, &s.clipTop, &s.clipRight, &s.clipBottom);
  }
  // The variable holds degrees and the record radians. A list with two numbers leaves the angle at
  // 0.
  double degrees = 0;
  s.textWidth = s.textHeight = 0.75;
  if (const auto size = element(interp, s.path, "cf-textSize")) {
    std::sscanf(size->c_str(), "%lf %lf %lf", &s.textWidth, &s.textHeight, &degrees);
  }
  setRotation(s, degrees * std::numbers::pi / 180);
  readColourTable(interp, s, element(interp, s.path, "RGB"));
  s.paletteChanged = false;
  return true;
}

// Uses the keys and formats that readState takes, so the two functions have to change together.
void writeState(Tcl_Interp* interp, const DisplayDriverState& s) {
  const char* path = s.path.c_str();
  char text[128];
  const auto put = [&](const char* key, const char* value) { combSetVar(interp, value, "%s,%s", path, key); };
  put("cf-color", std::to_string(s.colour).c_str());
  put("cf-colorOffset", std::to_string(s.colourOffset).c_str());
  put("cf-cur_x", std::to_string(s.penX).c_str());
  put("cf-cur_y", std::to_string(s.penY).c_str());
  std::snprintf(text, sizeof text, "%d %d %d %d", s.clipLeft, s.clipTop, s.clipRight, s.clipBottom);
  put("cf-clip", text);
  const std::string size = format("%f %f %f", s.textWidth, s.textHeight, s.rotation * 180 / std::numbers::pi);
  put("cf-textSize", size.c_str());
  std::string rgb;
  // Each entry becomes one braced list element, such as {255 0 0}. All 256 go out, whatever
  // colourCount says.
  for (const auto& entry : s.table) {
    if (!rgb.empty()) rgb += ' ';
    std::snprintf(text, sizeof text, "{%d %d %d}", entry[0], entry[1], entry[2]);
    rgb += text;
  }
  put("RGB", rgb.c_str());
}

// A palette change since the last call asks for kRedrawAll; clearing the flag afterwards limits
// that to one call per change.
void notifyViews(DisplayDriverState& s) {
  updateClient(s.image, nullptr, s.paletteChanged ? kRedrawAll : kRedrawPixels);
  s.paletteChanged = false;
}

}  // namespace

DisplayDriverState* openDriver() {
  return isOpen ? &state : nullptr;
}
Tcl_Interp* grassInterp() {
  return currentInterp;
}
// Stores the bare pointer. Null is accepted: R_open_driver then refuses, and R_close_driver skips
// writing the state back.
void setGrassInterp(Tcl_Interp* interp) {
  currentInterp = interp;
}

void dropDriver() {
  // Matches the count that R_open_driver adds. Clearing the flag and the pointer below makes a
  // second call do nothing.
  if (isOpen && state.image != nullptr) closeRAMImage(state.image, nullptr);
  isOpen = false;
  state.image = nullptr;
}

// Passes the words as separate objects rather than as one script, so blanks, braces or dollar
// signs in a word need no quoting.
int evalWords(std::initializer_list<std::string> words) {
  std::vector<Tcl_Obj*> objects;
  for (const std::string& word : words) {
    objects.push_back(Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
    Tcl_IncrRefCount(objects.back());
  }
  const int code =
      Tcl_EvalObjv(currentInterp, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
  return code;
}

}  // namespace vorn::grass

using namespace vorn;
using namespace vorn::grass;

extern "C" {

VORN_EXPORT int R_open_driver(void) {
  // A driver still open is dropped first, without its state being written back.
  dropDriver();
  Tcl_Interp* interp = currentInterp;
  if (interp == nullptr) return 0;
  const char* path = Tcl_GetVar(interp, "virtural_display", TCL_GLOBAL_ONLY);
  if (path == nullptr) {
    printError("can't find virtural display.\n");
    return 0;
  }
  // Filled apart from the shared record, so a failure below leaves the driver closed.
  DisplayDriverState next;
  next.path = std::string(path).substr(0, 127);
  const char* kind = combGetVar(interp, "%s,class", next.path.c_str());
  if (kind == nullptr || std::string_view(kind) != "vdisp") {
    printError("invalid path for a virtural display.\n");
    return 0;
  }
  if (!readState(interp, next)) return 0;
  state = next;
  // Taken after the last step that can fail, so no failure path has a hold to give back.
  ++state.image->openCount;
  isOpen = true;
  return 1;
}

VORN_EXPORT int R_close_driver(void) {
  if (!isOpen) return 0;
  // Notifying and writing back need the image and the record, so both come before dropDriver
  // clears the image pointer.
  notifyViews(state);
  if (currentInterp != nullptr) writeState(currentInterp, state);
  dropDriver();
  return 1;
}

VORN_EXPORT int R_stabilize(void) {
  if (!isOpen) return 0;
  notifyViews(state);
  return 1;
}

VORN_EXPORT int R_color_table_fixed(void) {
  return 0;
}
VORN_EXPORT int R_color_table_float(void) {
  return -1;
}

// Changes the image's palette, not the record's table that R_RGB_color reads. An index outside 0
// to 255 changes nothing but still returns 1.
VORN_EXPORT int R_reset_color(int red, int green, int blue, int n) {
  if (!isOpen) return 0;
  if (n < 0 || n > 255) return 1;
  unsigned char* entry = state.image->imageHead.palette[n];
  entry[0] = static_cast<unsigned char>(red);
  entry[1] = static_cast<unsigned char>(green);
  entry[2] = static_cast<unsigned char>(blue);
  if (state.colourCount < n) state.colourCount = n;
  state.paletteChanged = true;
  return 1;
}

VORN_EXPORT int R_reset_colors(int min, int max, const unsigned char* red, const unsigned char* green,
                               const unsigned char* blue) {
  if (!isOpen) return 0;
  // The arrays start at colour min: with min 10, colour 12 takes element 2. max is included, and a
  // max below min changes nothing.
  for (int i = min; i <= max; ++i) R_reset_color(red[i - min], green[i - min], blue[i - min], i);
  return 1;
}

// Returns the colour it replaces, so a 0 can mean either a closed driver or a previous colour 0.
VORN_EXPORT int R_color(int n) {
  if (!isOpen) return 0;
  const int previous = state.colour;
  state.colour = n;
  return previous;
}

VORN_EXPORT int R_standard_color(int n) {
  return R_color(n);
}

VORN_EXPORT int R_RGB_color(int red, int green, int blue) {
  if (!isOpen) return 0;
  // Adds one component from each of three table entries. With the grey ramp, red 10, green 20 and
  // blue 30 give colour 60.
  state.colour = state.table[static_cast<unsigned char>(red)][0] +
                 state.table[static_cast<unsigned char>(green)][1] +
                 state.table[static_cast<unsigned char>(blue)][2];
  return 1;
}

VORN_EXPORT int R_get_num_colors(void) {
  return isOpen ? state.colourCount : 0;
}

VORN_EXPORT int R_color_offset(int n) {
  if (!isOpen) return 0;
  state.colourOffset = n;
  return 1;
}

// Replaces the table behind R_RGB_color and leaves the image's palette alone, so no full redraw is
// requested. Each array must hold 256 values.
VORN_EXPORT int R_set_RGB_color(const unsigned char* red, const unsigned char* green,
                                const unsigned char* blue) {
  if (!isOpen) return 0;
  for (size_t i = 0; i < 256; ++i) state.table[i] = {red[i], green[i], blue[i]};
  return 1;
}

VORN_EXPORT int R_screen_top(void) {
  return 0;
}
VORN_EXPORT int R_screen_left(void) {
  return 0;
}
VORN_EXPORT int R_screen_bot(void) {
  return isOpen ? state.image->imageHead.rows - 1 : 0;
}
VORN_EXPORT int R_screen_rite(void) {
  return isOpen ? state.image->imageHead.columns - 1 : 0;
}

// The arguments run top, bottom, left, right, unlike the order in cf-clip.
VORN_EXPORT int R_set_window(int top, int bottom, int left, int right) {
  if (!isOpen) return 0;
  state.clipTop = top;
  state.clipBottom = bottom;
  state.clipLeft = left;
  state.clipRight = right;
  return 1;
}

VORN_EXPORT int R_erase(void) {
  if (!isOpen) return 0;
  const ImageHead& head = state.image->imageHead;
  // One row of zeros serves every row and band. The lower bound of 0 keeps a negative column count
  // from turning into a huge size.
  const std::vector<unsigned char> zeros(static_cast<size_t>(std::max(head.columns, 0)), 0);
  for (int band = 0; band < head.bands; ++band) {
    for (int row = 0; row < head.rows; ++row)
      putByteBILData(state.image, row, 0, head.columns, band, zeros.data());
  }
  return 1;
}

VORN_EXPORT int R_flush(void) {
  return 1;
}

}  // extern "C"
