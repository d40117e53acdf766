// Pointer input of the display driver through the virtual display's script procedures, and the
// panel and pad functions, which keep nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/preserve.h"
#include "grass/driver.h"
#include "vorn/grass.h"

namespace vorn::grass {

namespace {

// Runs procedure path 1 numbers...; reads up to `wanted` integers of its answer into out.
int askPointer(const char* procedure, std::initializer_list<int> numbers, int wanted, int* out,
               bool& answered) {
  // The return value is 1 without an interpreter, 0 without an open driver, the Tcl code when the
  // script fails, and otherwise the count of integers taken. These overlap, so answered is what
  // marks a script that ran to its end.
  if (grassInterp() == nullptr) return 1;
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  // The path is copied before the script runs, and the record is not used afterwards, since the
  // script may itself close or reopen the driver.
  std::vector<std::string> words{procedure, s->path, "1"};
  for (const int n : numbers) words.push_back(std::to_string(n));
  std::vector<Tcl_Obj*> objects;
  for (const std::string& word : words) {
    objects.push_back(Tcl_NewStringObj(word.c_str(), -1));
    Tcl_IncrRefCount(objects.back());
  }
  Tcl_Interp* interp = grassInterp();
  // The result is read after the script has run, so the interpreter has to outlast a script that
  // deletes it.
  const Preserved holdInterp(interp);
  const int code = Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
  int read = code;
  if (code == TCL_OK) {
    int values[5] = {};
    read = std::sscanf(Tcl_GetStringResult(interp), "%d %d %d %d %d", &values[0], &values[1], &values[2],
                       &values[3], &values[4]);
    // sscanf gives -1 for an empty result, which counts here as no integers read.
    if (read < 0) read = 0;
    if (read > wanted) read = wanted;
    // Places past the count keep what the caller put there. wanted must not exceed the size of
    // out, nor the five values read.
    for (int i = 0; i < read; ++i) out[i] = values[i];
    answered = true;
    Tcl_ResetResult(interp);
  }
  return read;
}

// Indexed by the code given to R_pad_perror, so the order matters.
const char* const kPadMessages[] = {"",
                                    "out of memory",
                                    "pad not found",
                                    "no current pad",
                                    "item not found",
                                    "duplicate name",
                                    "illegal request"};

int padNote(const char* text) {
  vorn::printError("%s", text);
  return 0;
}

}  // namespace

}  // namespace vorn::grass

using namespace vorn::grass;

extern "C" {

VORN_EXPORT int R_get_location_with_pointer(int* x, int* y, int* button) {
  // Starts with the caller's values in the order the script answers: button, x, y. An answer of
  // just "3" therefore changes the button and leaves the position alone.
  int answer[3] = {*button, *x, *y};
  bool answered = false;
  const int read = askPointer("vdisp.get.point", {*x, *y}, 3, answer, answered);
  if (answered) {
    *button = answer[0];
    *x = answer[1];
    *y = answer[2];
  }
  return read;
}

// Shared by the line and box queries, which differ in the procedure they run. An answer of "1 10
// 20 50 60" sets the button to 1, x to 50 and y to 60; the start point 10 20 is not handed back,
// as the callers receive it by value.
static int askSpan(const char* procedure, int x0, int y0, int* x, int* y, int* button) {
  int answer[5] = {*button, x0, y0, *x, *y};
  bool answered = false;
  const int read = askPointer(procedure, {x0, y0, *x, *y}, 5, answer, answered);
  if (answered) {
    *button = answer[0];
    *x = answer[3];
    *y = answer[4];
  }
  return read;
}

VORN_EXPORT int R_get_location_with_line(int x0, int y0, int* x, int* y, int* button) {
  return askSpan("vdisp.get.line", x0, y0, x, y, button);
}

VORN_EXPORT int R_get_location_with_box(int x0, int y0, int* x, int* y, int* button) {
  return askSpan("vdisp.get.box", x0, y0, x, y, button);
}

// Like the two panel functions below, prints its arguments and returns 0 without touching the
// image.
VORN_EXPORT int R_panel_save(const char* name, int top, int bottom, int left, int right) {
  vorn::printError("R_panel_save: %s %d %d %d %d\n", name, top, bottom, left, right);
  return 0;
}

VORN_EXPORT int R_panel_delete(const char* name) {
  vorn::printError("R_panel_delete: %s\n", name);
  return 0;
}

VORN_EXPORT int R_panel_restore(const char* name) {
  vorn::printError("R_panel_resotr: %s\n", name);
  return 0;
}

// The pad functions from here to R_pad_set_item print a note and return 0. They do not look at the
// driver record, so it makes no difference whether a driver is open.
VORN_EXPORT int R_pad_append_item(void) {
  return padNote("R_pad_append_item...\n");
}
VORN_EXPORT int R_pad_create(void) {
  return padNote("R_pad_create...\n");
}
VORN_EXPORT int R_pad_current(void) {
  return padNote("R_pad_current...\n");
}
VORN_EXPORT int R_pad_delete(void) {
  return padNote("P_pad_delete...\n");
}
VORN_EXPORT int R_pad_delete_item(void) {
  return padNote("P_pad_delete_item...\n");
}
VORN_EXPORT int R_pad_freelist(void) {
  return padNote("R_pad_freelist...\n");
}
VORN_EXPORT int R_pad_get_item(void) {
  return padNote("R_pad_get_item...\n");
}
VORN_EXPORT int R_pad_invent(void) {
  return padNote("R_pad_invent...\n");
}
VORN_EXPORT int R_pad_list(void) {
  return padNote("R_pad_list...\n");
}
VORN_EXPORT int R_pad_select(void) {
  return padNote("R_pad_select...\n");
}
VORN_EXPORT int R_pad_set_item(void) {
  return padNote("R_pad_set_item...\n");
}

VORN_EXPORT int R_pad_perror(const char* text, int code) {
  // The range check keeps the code within the table; other codes print "unknown error".
  const char* message = code >= 0 && code <= 6 ? kPadMessages[code] : "unknown error";
  const char* shown = text == nullptr ? "" : text;
  // The separator appears only after a non-empty text: "create" with code 2 prints "create : pad
  // not found", and a null text with code 5 prints "duplicate name".
  vorn::printError("%s%s%s\n", shown, *shown != '\0' ? " : " : "", message);
  return 0;
}

}  // extern "C"
