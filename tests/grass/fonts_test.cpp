// The glyph store, glyph and index files, and storing typed form answers.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../store/support.h"
#include "grass/command.h"
#include "grass/fonts.h"
#include "grass/vask.h"
#include "vorn/grass.h"

namespace {

using namespace vorn::grass;

// Exercises the glyph store and index reader on small files, then the form code's storing of typed
// answers. The font tests each start from an empty FontStore or a scratch file, so none relies on
// another. The form tests run in a Tcl interpreter whose window procedures are stubs: V_ques
// registers a C variable under an id, and vaskPaser checks typed text against that registration
// before writing through to the variable.
std::string data(const char* name) {
  return std::string(VORN_TEST_DATA) + "/grass/" + name;
}

TEST(Fonts, SlotsGrowByAtLeast512) {
  FontStore store;
  fontAddSymbol(store, 10, "JZ");
  EXPECT_EQ(store.slots.size(), 512U);
  fontAddSymbol(store, 100, "JZ");
  EXPECT_EQ(store.slots.size(), 512U);
  // A fresh store shows the other side of the rule: slot 2001 needs 2002 entries, more than one
  // step of 512, so the exact need wins.
  FontStore other;
  fontAddSymbol(other, 2001, "JZ");
  EXPECT_EQ(other.slots.size(), 2002U);
}

TEST(Fonts, GlyphSizes) {
  FontStore store;
  ASSERT_TRUE(fontLoad(store, data("small.jhf").c_str()));
  const GlyphSlot* blank = fontGetSymbol(store, 1);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->height, 20);
  EXPECT_EQ(blank->top, 82);
  EXPECT_EQ(blank->width, 'Z' - 'J' + 1);
  const GlyphSlot* a = fontGetSymbol(store, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->top, 'F');
  EXPECT_EQ(a->height, 'Y' - 'F' + 1);
  EXPECT_EQ(fontGetSymbol(store, 5), nullptr);
}

TEST(Fonts, BadGlyphFilesChangeNothing) {
  for (const char* name : {"cut.jhf", "long.jhf", "negative.jhf", "missing.jhf"}) {
    FontStore store;
    ASSERT_TRUE(fontLoad(store, data("small.jhf").c_str()));
    // The good file is loaded first, so a failed load has something to spoil; both the size of the
    // data and an earlier glyph must survive it.
    const size_t before = store.data.size();
    EXPECT_FALSE(fontLoad(store, data(name).c_str())) << name;
    EXPECT_EQ(store.data.size(), before) << name;
    EXPECT_NE(fontGetSymbol(store, 2), nullptr) << name;
  }
}

TEST(Fonts, IndexFiles) {
  vorn::test::ScratchDir dir;
  struct Case {
    const char* text;
    int count;  // -1: none
  } cases[] = {{"32-34 40", 4},  {"9-3", -1},      {"", -1},
               {"1-1024", 1024}, {"1-1024 5", -1}, {"0-2000000000", -1}};
  for (const Case& c : cases) {
    const std::string path = dir.file("index");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // fontDefIndex opens the file; each case overwrites the last.
    std::ofstream(path) << c.text;
    const auto index = fontDefIndex("a-name-longer-than-fifteen", path.c_str());
    if (c.count < 0) {
      EXPECT_EQ(index, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(index, nullptr) << c.text;
    EXPECT_EQ(static_cast<int>(index->glyphs.size()), c.count) << c.text;
    // Names are cut to 15 characters.
    EXPECT_EQ(index->name, "a-name-longer-t");
  }
  std::ofstream(dir.file("index")) << "32-34 40";
  const auto index = fontDefIndex("x", dir.file("index").c_str());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->glyphs, (std::vector<int>{32, 33, 34, 40}));
}

class Form : public ::testing::Test {
 protected:
  void SetUp() override {
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(Grass_Init(interp_), 0);
    // A form without windows: the entry path is the id, and nothing is bound.
    Tcl_Eval(interp_,
             "proc _vask.clear {} {}; proc _vask.ques {id v t r c l} {set ::_vask($id) $v; set ::_vask(last) "
             "$id; return .e$id};"
             "proc bind args {}; proc _vask.call {} {set ::_vask(return) 1}");
  }
  void TearDown() override { Tcl_DeleteInterp(interp_); }
  int first_ = 0;
  bool type(int id, const char* text, const char* kind, int length) {
    // Numbers below 50 mean the nth question of the form, counted from 1: with first_ at 7,
    // question 2 becomes id 8. This relies on V_ques handing out consecutive ids. Larger numbers
    // pass through as raw ids.
    if (id < 50) id += first_ - 1;
    Tcl_SetVar2(interp_, "_vask", std::to_string(id).c_str(), text, TCL_GLOBAL_ONLY);
    return vaskPaser(interp_, std::to_string(id).c_str(), kind, std::to_string(length).c_str());
  }
  Tcl_Interp* interp_ = nullptr;
};

TEST_F(Form, AnswersAreStoredByTheRegisteredType) {
  double d = 3.14159;
  int i = 4;
  char s[12] = "xxxxxxxxxxx";
  V_float_accuracy(2);
  V_clear();
  V_ques(&d, 'd', 1, 1, 8);
  // Read straight after the first question, because the stub overwrites "last" on each later one.
  first_ = std::atoi(Tcl_GetVar2(interp_, "_vask", "last", TCL_GLOBAL_ONLY));
  V_ques(&i, 'i', 2, 1, 5);
  V_ques(s, 's', 3, 1, 11);
  EXPECT_STREQ(Tcl_GetVar2(interp_, "_vask", std::to_string(first_).c_str(), TCL_GLOBAL_ONLY), "3.14");
  EXPECT_TRUE(type(1, "2.5", "d", 8));
  EXPECT_EQ(d, 2.5);
  // A lone minus is refused for a double but accepted for an int below; neither changes the stored
  // value.
  EXPECT_FALSE(type(1, "-", "d", 8));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(type(2, "12a", "i", 5));
  EXPECT_FALSE(type(2, "99999999999", "i", 5));
  EXPECT_TRUE(type(2, "-", "i", 5));
  EXPECT_EQ(i, 4);
  EXPECT_TRUE(type(2, "-17", "i", 5));
  EXPECT_EQ(i, -17);
  EXPECT_FALSE(type(2, "1", "d", 5));  // not the registered type: an int has no room for a double
  EXPECT_EQ(i, -17);
  EXPECT_FALSE(type(3, "abc", "s", 40));  // nor the registered length
  // The text is cut to the registered 11 characters, which with the terminator fill the 12 bytes
  // of s exactly.
  EXPECT_TRUE(type(3, "fifteen chars!!", "s", 11));
  EXPECT_STREQ(s, "fifteen cha");
  EXPECT_TRUE(type(3, "ab", "s", 11));
  EXPECT_STREQ(s, "ab");
  EXPECT_FALSE(type(77, "1", "i", 5));
  EXPECT_EQ(V_call(), 1);
  // The accuracy is not tied to a form, so it is put back to 0 for tests that expect the plain six
  // decimals.
  V_float_accuracy(0);
}

TEST_F(Form, FloatShownInPlainFormWithoutAccuracy) {
  float f = 2.1F;
  V_clear();
  V_ques(&f, 'f', 1, 1, 8);
  const char* id = Tcl_GetVar2(interp_, "_vask", "last", TCL_GLOBAL_ONLY);
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(Tcl_GetVar2(interp_, "_vask", id, TCL_GLOBAL_ONLY), "2.100000");
}

}  // namespace
