/* A display module outside the package: only the exported C interface of libvorn.so. Opens a
   virtual display in Tk, draws lines, a polygon, rasters and stroked text into it, reads a
   click and fills in a form, the click and the typing driven by generated events. Exits 0 when
   every step gave what it should. Argument: a scratch directory. With VORN_SHOT set, a
   screenshot of the screen is saved there before the end. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tcl.h>
#include <tk.h>

#include "vorn/grass.h"
#include "vorn/image.h"

enum { WIDTH = 200, HEIGHT = 150 };

static int failures = 0;
/* Set once in main before any of the helpers that use it runs. */
static Tcl_Interp* interp;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "grass_client: %s\n", what);
    ++failures;
  }
}

/* Evaluates at global level and prints an error without counting it as a failure. Callers that
   cannot go on without the script test the returned code, as openDisplay and drawText do. */
static int run(const char* script) {
  const int code = Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL);
  if (code != TCL_OK) fprintf(stderr, "grass_client: %s: %s\n", script, Tcl_GetStringResult(interp));
  return code;
}

/* Takes x before y, while getByteBILData wants the line first and then the column; it reads one
   sample of band 0. */
static unsigned char pixel(RAMImage* image, int x, int y) {
  unsigned char value = 0;
  getByteBILData(image, y, x, 1, 0, &value);
  return value;
}

/* The steps build on each other: the package must be loaded before vdisp.create exists, and the
   display must be there before the driver opens. NULL means that one of the scripts failed, that
   the folder is not set or that no image has the display's tag. */
static RAMImage* openDisplay(void) {
  const char* dir = getenv("VORN_PKG_DIR");
  /* Handing the folder over in a variable keeps blanks or brackets in the path from being parsed
     as script. */
  if (dir == NULL || Tcl_SetVar(interp, "pkgDir", dir, TCL_GLOBAL_ONLY) == NULL) return NULL;
  if (run("lappend auto_path $pkgDir; package require Vorn") != TCL_OK) return NULL;
  if (run("vdisp.create .vd -width 200 -height 150; pack .vd; update") != TCL_OK) return NULL;
  check(R_open_driver() == 1, "the driver opens");
  return getRAMImageByTag(Tcl_GetVar2(interp, "_comb", ".vd,rimage", TCL_GLOBAL_ONLY));
}

static void drawShapes(RAMImage* image) {
  static const int px[] = {20, 60, 40}, py[] = {100, 100, 140};
  static const int row[] = {9, 0, 9, 0, 9, 0, 9, 0};
  /* These are the last valid coordinates, 199 and 149, not the sizes. */
  check(R_screen_rite() == WIDTH - 1 && R_screen_bot() == HEIGHT - 1, "screen size");
  R_erase();
  R_color(200);
  R_move_abs(10, 10);
  R_cont_abs(190, 10);
  /* Both end points belong to the line, and the row below it stays untouched. */
  check(pixel(image, 10, 10) == 200 && pixel(image, 190, 10) == 200 && pixel(image, 100, 11) == 0, "a line");
  R_color(120);
  /* Only the edges are drawn, so (140, 60) inside stays 0, and the pen ends at the second corner. */
  R_box_abs(100, 30, 180, 90);
  check(pixel(image, 100, 60) == 120 && pixel(image, 140, 60) == 0 && R_curx() == 180 && R_cury() == 90,
        "a box outline");
  R_color(60);
  R_polygon_abs(px, py, 3);
  /* On row 110 the triangle reaches from x = 25 to x = 55, so 40 is inside and 10 is outside. */
  check(pixel(image, 40, 110) == 60 && pixel(image, 10, 110) == 0, "a filled polygon");
  R_cont_abs(-100000, 100000); /* far outside: clipped, no wrap, no long walk */
  R_move_abs(10, 20);
  check(R_raster(8, 3, 0, row) == 3, "raster rows");
  check(pixel(image, 10, 22) == 9 && pixel(image, 11, 22) == 0 && pixel(image, 12, 20) == 9, "raster runs");
}

static void drawText(RAMImage* image) {
  int top = 0, bottom = 0, left = 0, right = 0, x, y, lit = 0;
  if (run("grass fontLoad $env(VORN_TEST_DATA)/grass/small.jhf;"
          "grass fontDef small $env(VORN_TEST_DATA)/grass/small.idx; grass fontSet small") != TCL_OK) {
    ++failures;
    return;
  }
  R_color(255);
  R_text_size(20, 20);
  R_move_abs(10, 40);
  R_text("ABC");
  for (y = 40; y < 70; ++y) {
    for (x = 10; x < 50; ++x) lit += pixel(image, x, y) == 255;
  }
  check(lit > 40, "stroked text");
  check(R_curx() == 10 + 3 * 11 + 9 - 1 || R_curx() > 40, "the pen after the text");
  R_move_abs(10, 40);
  R_get_text_box("AB", &top, &bottom, &left, &right);
  /* The right edge is 10 + 11 + 9 = 30. Of the two vertical limits, top is the larger number here:
     40 + 20 = 60 against 40. */
  check(bottom == 40 && left == 10 && right == 10 + 11 + 9 && top == 40 + 20, "text box");
  R_stabilize();
  run("update");
}

static void readClick(void) {
  int x = 0, y = 0, button = 0;
  /* The next call does not return before a click, so the events are queued with a delay and fire
     while it waits in the event loop. Generated directly, they would be over before anyone waited
     for them. */
  run("after 200 {event generate .vd <Motion> -x 57 -y 63; event generate .vd <ButtonPress-1> -x 57 -y 63}");
  check(R_get_location_with_pointer(&x, &y, &button) == 3, "three numbers of a click");
  check(x == 57 && y == 63 && button == 1, "the click's place and button");
  run("after 200 {event generate .vd <ButtonPress-3> -x 80 -y 20}");
  check(R_get_location_with_box(10, 10, &x, &y, &button) == 5 && x == 80 && y == 20 && button == 3, "a box");
}

static void fillForm(void) {
  int count = 7;
  double scale = 1.5;
  /* Eight characters and the closing null, matching the length 8 given to V_ques. */
  char name[9] = "old";
  V_float_accuracy(2);
  check(V_clear() == TCL_OK, "form cleared");
  V_line(1, "Count");
  V_line(2, "Scale [expr 1]");
  V_line(3, "Name");
  /* The form keeps these addresses and V_call writes the answers through them, so the variables
     must live until it returns. The letter has to match the pointer: i for int, d for double, s
     for text. */
  V_ques(&count, 'i', 1, 20, 4);
  V_ques(&scale, 'd', 2, 20, 8);
  V_ques(name, 's', 3, 20, 8);
  check(strcmp(Tcl_GetVar2(interp, "_vask", "2", TCL_GLOBAL_ONLY), "1.50") == 0,
        "double shown with 2 decimals");
  V_intrpt_ok();
  /* Tk passes key events to the window that has the focus, hence the forced focus before Return.
     12a is no int, and the long name has to be cut to "a long n". */
  run("after 200 {set _vask(1) 12a; set _vask(2) 2.5; set _vask(3) {a long name here}; update;"
      "focus -force .vask; event generate .vask <KeyPress-Return>}");
  check(V_call() == 1, "the form accepted");
  check(count == 7, "a bad int answer keeps the old value");
  check(scale == 2.5, "the double stored");
  check(strcmp(name, "a long n") == 0, "the string cut to its length");
  run("after 200 {focus -force .vask; event generate .vask <KeyPress-Escape>}");
  check(V_call() == 0, "the form cancelled");
}

int main(int argc, char** argv) {
  RAMImage* image;
  (void)argc;
  Tcl_FindExecutable(argv[0]);
  interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "grass_client: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  image = openDisplay();
  check(image != NULL, "the display's image");
  /* Every later step draws into this image or reads from it. */
  if (image == NULL) return 1;
  drawShapes(image);
  drawText(image);
  readClick();
  fillForm();
  check(R_close_driver() == 1, "the driver closes");
  /* 255 is the last colour set, in drawText; closing the driver puts it into the Tcl variable. */
  check(strcmp(Tcl_GetVar2(interp, "_comb", ".vd,cf-color", TCL_GLOBAL_ONLY), "255") == 0,
        "state written back");
  if (getenv("VORN_SHOT") != NULL) run("update; after 300; exec import -window root $env(VORN_SHOT)");
  run("destroy .vd; update");
  Tcl_DeleteInterp(interp);
  return failures == 0 ? 0 : 1;
}
