// The display driver on a memory image named by a virtual display's _comb elements.
#include <gtest/gtest.h>
#include <tcl.h>

#include <climits>
#include <cstring>
#include <string>

#include "../store/support.h"
#include "grass/command.h"
#include "vorn/grass.h"
#include "vorn/image.h"

namespace {

// The sides differ, so a mix-up of x and y shows in the results.
constexpr int kRows = 40, kColumns = 50;

// Gives each test an interpreter with the driver's commands, and a virtual display .vd whose image
// is linked under the name vdtest. The driver finds the image through the Tcl variables alone; the
// tests read the pixels straight from image_.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(Grass_Init(interp_), 0);
    ImageHead head = vorn::test::describe("vdtest", IMG_MBSQ, PIXEL_BYTE, kRows, kColumns, 1);
    int err = -1;
    image_ = residentRAMImage(&head, nullptr, &err);
    ASSERT_NE(image_, nullptr);
    linkRAMImage("vdtest", image_);
    // The fixture's own hold on the image, given back by closeRAMImage in TearDown. The driver
    // takes another one while it is open.
    ++image_->openCount;
    set(".vd,class", "vdisp");
    set(".vd,rimage", "vdtest");
    // The variable's name has to be spelt exactly like this, since the driver looks it up under
    // this name.
    Tcl_SetVar(interp_, "virtural_display", ".vd", TCL_GLOBAL_ONLY);
  }
  void TearDown() override {
    // Must come first: closing writes the driver's state into _comb, which needs the interpreter,
    // and releases its hold on the image. If a test has closed the driver already, this returns 0.
    R_close_driver();
    closeRAMImage(image_, nullptr);
    Tcl_DeleteInterp(interp_);
  }
  void set(const char* key, const char* value) { Tcl_SetVar2(interp_, "_comb", key, value, TCL_GLOBAL_ONLY); }
  std::string get(const char* key) {
    const char* value = Tcl_GetVar2(interp_, "_comb", key, TCL_GLOBAL_ONLY);
    // A std::string can't be made from a null pointer, so a missing element gets a text of its
    // own.
    return value == nullptr ? "<none>" : value;
  }
  int pixel(int x, int y) {
    unsigned char v = 0;
    // The line comes before the column here, the reverse of this method's own parameters.
    getByteBILData(image_, y, x, 1, 0, &v);
    return v;
  }
  // Counts the pixels that aren't 0. After an erase it tells whether a call has drawn anywhere at
  // all, not just where a test happens to look.
  int lit() {
    int n = 0;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kColumns; ++x) n += pixel(x, y) != 0;
    return n;
  }

  Tcl_Interp* interp_ = nullptr;
  RAMImage* image_ = nullptr;
};

TEST_F(Driver, DefaultsAreWrittenBackOnClose) {
  ASSERT_EQ(R_open_driver(), 1);
  EXPECT_EQ(R_get_num_colors(), 256);
  EXPECT_EQ(R_screen_bot(), kRows - 1);
  EXPECT_EQ(R_screen_rite(), kColumns - 1);
  EXPECT_EQ(R_close_driver(), 1);
  EXPECT_EQ(get(".vd,cf-color"), "255");
  EXPECT_EQ(get(".vd,cf-cur_x"), "0");
  // The clip box is given as left, top, width and height of the whole image.
  EXPECT_EQ(get(".vd,cf-clip"), "0 0 50 40");
  EXPECT_EQ(get(".vd,cf-textSize"), "0.750000 0.750000 0.000000");
  const std::string rgb = get(".vd,RGB");
  EXPECT_EQ(rgb.substr(0, 21), "{0 0 0} {1 1 1} {2 2 ");
  int count = 0;
  const char** items = nullptr;
  ASSERT_EQ(Tcl_SplitList(nullptr, rgb.c_str(), &count, &items), TCL_OK);
  EXPECT_EQ(count, 256);
  // Tcl_SplitList puts the array and its strings into one block, so a single call frees both.
  Tcl_Free(reinterpret_cast<char*>(items));
  EXPECT_EQ(R_close_driver(), 0);
}

TEST_F(Driver, TextSizeRoundTripsInDegrees) {
  set(".vd,cf-textSize", "2 2 90");
  set(".vd,RGB", "{10 20 30} {40 50}");
  ASSERT_EQ(R_open_driver(), 1);
  EXPECT_EQ(R_get_num_colors(), 2);
  // Red comes from entry 1 (40), green from entry 0 (20) and blue from entry 1, whose missing
  // third value counts as 0. The current colour is their sum, 60.
  R_RGB_color(1, 0, 256 + 1);  // low bytes: entries 1, 0, 1
  R_close_driver();
  EXPECT_EQ(get(".vd,cf-textSize"), "2.000000 2.000000 90.000000");
  EXPECT_EQ(get(".vd,cf-color"), std::to_string(40 + 20 + 0));
  EXPECT_EQ(get(".vd,RGB").substr(0, 21), "{10 20 30} {40 50 0} ");
}

TEST_F(Driver, RefusesWhatIsNotAVirtualDisplay) {
  set(".vd,class", "frame");
  // The class is put back before the image name is spoilt, so that each refusal has one cause.
  EXPECT_EQ(R_open_driver(), 0);
  set(".vd,class", "vdisp");
  set(".vd,rimage", "nothing");
  EXPECT_EQ(R_open_driver(), 0);
  Tcl_UnsetVar(interp_, "virtural_display", TCL_GLOBAL_ONLY);
  EXPECT_EQ(R_open_driver(), 0);
  // With no driver open, drawing calls return 0 and do nothing else that needs a display.
  EXPECT_EQ(R_move_abs(1, 1), 0);
}

TEST_F(Driver, BoxPolylineAndRaster) {
  ASSERT_EQ(R_open_driver(), 1);
  R_color(7);
  R_box_abs(10, 20, 30, 35);
  EXPECT_EQ(pixel(10, 25), 7);
  EXPECT_EQ(pixel(30, 25), 7);
  EXPECT_EQ(pixel(20, 20), 7);
  // The box is an outline, so its inside stays 0. The pen ends at the second corner.
  EXPECT_EQ(pixel(20, 25), 0);
  EXPECT_EQ(R_curx(), 30);
  EXPECT_EQ(R_cury(), 35);
  R_erase();
  EXPECT_EQ(lit(), 0);

  R_move_abs(10, 10);
  const int dx[] = {1, 3}, dy[] = {2, 4};
  // Each step counts from the point before: (10, 10) leads to (11, 12) and then to (14, 16). The
  // first step only moves the pen, so the starting point isn't drawn.
  R_polyline_rel(dx, dy, 2);
  EXPECT_EQ(pixel(11, 12), 7);
  EXPECT_EQ(pixel(14, 16), 7);
  EXPECT_EQ(pixel(10, 10), 0);
  EXPECT_EQ(R_curx(), 14);
  R_erase();

  const int row[] = {5, 0, 7};
  R_move_abs(4, 4);
  // One row of 3 values is repeated on 2 lines, and the pen stays where it is. The second call
  // below therefore covers the same 6 pixels; with its third argument at 1, a value of 0 is drawn
  // as 1, so all 6 are lit.
  EXPECT_EQ(R_raster(3, 2, 0, row), 2);
  EXPECT_EQ(pixel(4, 4), 5);
  EXPECT_EQ(pixel(5, 4), 0);
  EXPECT_EQ(pixel(6, 5), 7);
  R_raster(3, 2, 1, row);
  EXPECT_EQ(pixel(5, 5), 1);
  EXPECT_EQ(lit(), 6);
}

TEST_F(Driver, FarCoordinatesAreClippedNotWrapped) {
  ASSERT_EQ(R_open_driver(), 1);
  R_color(9);
  // 70000 wraps to 4464 at 16 bits; clipped first, the triangle covers the lower right.
  const int x[] = {0, 70000, 0}, y[] = {0, 70000, 70000};
  R_polygon_abs(x, y, 3);
  EXPECT_EQ(pixel(2, 30), 9);
  EXPECT_EQ(pixel(40, 5), 0);
  R_erase();
  // The line is 4000000000 long, more than an int can hold, so its length can't be worked out in
  // int. Exactly one row must be lit.
  R_move_abs(-2000000000, 20);
  R_cont_abs(2000000000, 20);
  EXPECT_EQ(pixel(0, 20), 9);
  EXPECT_EQ(pixel(kColumns - 1, 20), 9);
  EXPECT_EQ(lit(), kColumns);
  // Each dot is one step outside the image: left of it, right of it and below it.
  const int dots[] = {-1, kColumns, 3};
  const int rows[] = {0, 0, kRows};
  R_erase();
  R_polydots_abs(dots, rows, 3);
  EXPECT_EQ(lit(), 0);
}

TEST_F(Driver, RelativeMovesStopAtTheEndOfTheIntRange) {
  ASSERT_EQ(R_open_driver(), 1);
  R_color(7);
  R_move_abs(INT_MAX - 5, 10);
  R_move_rel(100, 0);
  // INT_MAX - 5 + 100 stops at INT_MAX.
  EXPECT_EQ(R_curx(), INT_MAX);
  // A pen far to the right moved back past the range must not wrap round into the image.
  R_move_abs(INT_MIN + 3, 10);
  R_cont_rel(-10, 0);
  EXPECT_EQ(R_curx(), INT_MIN);
  const int dx[] = {-100, -100}, dy[] = {0, 0};
  R_polyline_rel(dx, dy, 2);
  R_polydots_rel(dx, dy, 2);
  R_polygon_rel(dx, dy, 2);
  R_move_abs(0, INT_MAX - 1);
  const int row[] = {5, 5, 5};
  // Four lines from INT_MAX - 1 would run past the range from the third line on.
  R_raster(3, 4, 0, row);
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(R_curx(), 0);
  // Text factors that put the box beyond the range give its ends.
  const std::string fonts = std::string(VORN_TEST_DATA) + "/grass/";
  const std::string load = "grass fontLoad {" + fonts + "small.jhf}; grass fontDef small {" + fonts +
                           "small.idx}; grass fontSet small";
  ASSERT_EQ(Tcl_Eval(interp_, load.c_str()), TCL_OK) << Tcl_GetStringResult(interp_);
  // The text size is read when the driver opens, and closing writes back the current one. The new
  // value must therefore be set between the two.
  R_close_driver();
  set(".vd,cf-textSize", "1e300 -1e300 0");
  ASSERT_EQ(R_open_driver(), 1);
  R_move_abs(1, 1);
  int top = 0, bottom = 0, left = 0, right = 0;
  R_get_text_box("AB", &top, &bottom, &left, &right);
  EXPECT_EQ(top, INT_MIN);
  EXPECT_EQ(right, INT_MAX);
}

TEST_F(Driver, ResetColourChangesThePaletteAndCount) {
  ASSERT_EQ(R_open_driver(), 1);
  set(".vd,RGB", "{0 0 0}");
  R_reset_color(300, 2, 3, 17);
  // Only the low byte is kept: 300 becomes 44. The image's palette changes at once, without
  // waiting for the driver to close.
  EXPECT_EQ(image_->imageHead.palette[17][0], 300 % 256);
  EXPECT_EQ(image_->imageHead.palette[17][2], 3);
  EXPECT_EQ(R_reset_color(1, 1, 1, 256), 1);  // outside the palette: ignored
}

TEST_F(Driver, TheImageIsHeldWhileTheDriverIsOpen) {
  ASSERT_EQ(R_open_driver(), 1);
  EXPECT_EQ(closeRAMImage(image_, nullptr), 1);  // the driver's hold remains
  R_color(3);
  R_move_abs(0, 0);
  R_cont_abs(5, 0);
  EXPECT_EQ(pixel(5, 0), 3);
  // TearDown gives back two holds, the driver's and the fixture's. Without this line its second
  // close would reach an image that is already released.
  ++image_->openCount;  // the fixture's own hold again
}

TEST_F(Driver, EmptyTextBoxSitsAtThePen) {
  ASSERT_EQ(R_open_driver(), 1);
  R_move_abs(12, 7);
  // The starting values lie outside the expected box, so each one has to be written for the test
  // to pass.
  int top = -1, bottom = -1, left = -1, right = -1;
  R_get_text_box("", &top, &bottom, &left, &right);
  EXPECT_EQ(top, 7);
  EXPECT_EQ(bottom, 7);
  EXPECT_EQ(left, 12);
  EXPECT_EQ(right, 12);
}

TEST_F(Driver, LocationWithoutTheProcedurePassesTheCodeBack) {
  ASSERT_EQ(R_open_driver(), 1);
  int x = 4, y = 5, button = 6;
  EXPECT_EQ(R_get_location_with_pointer(&x, &y, &button), TCL_ERROR);
  EXPECT_EQ(x, 4);
  // The procedure returns the button first and the new position last, here "2 1 1 5 6" for x = 4
  // and y = 5.
  Tcl_Eval(interp_, "proc vdisp.get.line {path b x0 y0 x y} {return \"2 $x0 $y0 [incr x] [incr y]\"}");
  EXPECT_EQ(R_get_location_with_line(1, 1, &x, &y, &button), 5);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(button, 2);
}

}  // namespace
