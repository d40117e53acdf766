/*
 * Checks the Tk option types that turn option strings into record fields and back. The fixture
 * owns one Tcl interpreter and a record of four ints; parse calls a type's parse procedure on that
 * record and print reads the same record, so a test can follow a value through both directions.
 * Refused values must return TCL_ERROR, leave a message in the interpreter and keep the stored
 * value as it was.
 */
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstring>
#include <string>

#include "options/option_types.h"
#include "vorn/image.h"

namespace vorn {
namespace {

class OptionTypes : public ::testing::Test {
 protected:
  void SetUp() override { interp_ = Tcl_CreateInterp(); }
  void TearDown() override { Tcl_DeleteInterp(interp_); }

  std::string result() const { return Tcl_GetStringResult(interp_); }

  // Parses value into the four ints of a record; answers the code and leaves the record.
  int parse(Tk_CustomOption& type, const char* value) {
    // Clears the previous message, so that result() speaks only of this parse.
    Tcl_ResetResult(interp_);
    // The array stands in for a widget record with the option at offset 0, so the stored ints
    // begin at fields_[0].
    return type.parseProc(type.clientData, interp_, nullptr, value, reinterpret_cast<char*>(fields_), 0);
  }

  std::string print(Tk_CustomOption& type) {
    Tcl_FreeProc* freeProc = nullptr;
    const char* text =
        type.printProc(type.clientData, nullptr, reinterpret_cast<char*>(fields_), 0, &freeProc);
    // The copy has to be taken before the text is freed. Only text marked TCL_DYNAMIC belongs to
    // the caller.
    std::string copy = text;
    if (freeProc == TCL_DYNAMIC) Tcl_Free(const_cast<char*>(text));
    return copy;
  }

  Tcl_Interp* interp_ = nullptr;
  // Sevens rather than zeros, so that a parser which skips a field it should clear is noticed.
  int fields_[4] = {7, 7, 7, 7};
};

TEST_F(OptionTypes, PaletteForms) {
  struct Case {
    const char* value;
    int stored[4];
    const char* printed;
  };
  // The first int selects the form: -1 for the default, a positive count for a single number, and
  // 0 when the three counts that follow apply. Empty parts between slashes are skipped, so 4//4/4
  // reads as 4/4/4.
  const Case good[] = {{"default", {-1, 0, 0, 0}, "Default"}, {"DEFAULT", {-1, 0, 0, 0}, "Default"},
                       {"Default", {-1, 0, 0, 0}, "Default"}, {"28", {28, 0, 0, 0}, "28"},
                       {"8/8/4", {0, 8, 8, 4}, "8/8/4"},      {"4//4/4", {0, 4, 4, 4}, "4/4/4"},
                       {"256", {256, 0, 0, 0}, "256"}};
  for (const Case& c : good) {
    ASSERT_EQ(parse(PALETTE, c.value), TCL_OK) << c.value;
    EXPECT_EQ(std::memcmp(fields_, c.stored, sizeof fields_), 0) << c.value;
    EXPECT_EQ(print(PALETTE), c.printed);
  }
  for (const char* bad : {"4/4", "0", "257", "2/2/2/2", "", "x"}) {
    // A snapshot of the last good value, 256, which each refused string must leave untouched.
    const int before[4] = {fields_[0], fields_[1], fields_[2], fields_[3]};
    EXPECT_EQ(parse(PALETTE, bad), TCL_ERROR) << bad;
    EXPECT_NE(result().find(std::string("Invalid value: ") + bad + " for palette"), std::string::npos)
        << result();
    EXPECT_EQ(std::memcmp(fields_, before, sizeof fields_), 0);
  }
}

TEST_F(OptionTypes, CombForms) {
  ASSERT_EQ(parse(COMB, "3"), TCL_OK);
  EXPECT_EQ(fields_[0], 1);
  EXPECT_EQ(fields_[1], 3);
  EXPECT_EQ(print(COMB), "3");
  ASSERT_EQ(parse(COMB, "0/0/2"), TCL_OK);
  // The first int holds how many numbers were given and the rest hold the numbers, so 0/0/2
  // becomes 3, 0, 0, 2 while 3 becomes 1, 3.
  const int expected[4] = {3, 0, 0, 2};
  EXPECT_EQ(std::memcmp(fields_, expected, sizeof fields_), 0);
  EXPECT_EQ(print(COMB), "0/0/2");
  ASSERT_EQ(parse(COMB, "1/2/3"), TCL_OK);
  EXPECT_EQ(print(COMB), "1/2/3");
  for (const char* bad : {"0", "0/0", "-1", "x/2", "1/2/3/4", ""}) {
    EXPECT_EQ(parse(COMB, bad), TCL_ERROR) << bad;
    EXPECT_NE(result().find(std::string("Invalid value: ") + bad + " for comb"), std::string::npos);
    EXPECT_EQ(print(COMB), "1/2/3");
  }
}

TEST_F(OptionTypes, IdNamesAreExact) {
  ASSERT_EQ(parse(FUNCID, "UNKNOWN"), TCL_OK);
  EXPECT_EQ(fields_[0], 0);
  ASSERT_EQ(parse(FUNCID, "HISTEQ"), TCL_OK);
  EXPECT_EQ(fields_[0], 4);
  EXPECT_EQ(print(FUNCID), "HISTEQ");
  // Case matters here, unlike the palette's default, and the refused name leaves the earlier 4 in
  // place.
  EXPECT_EQ(parse(FUNCID, "linear"), TCL_ERROR);
  EXPECT_EQ(result(), "Invalid value: linear for func");
  EXPECT_EQ(fields_[0], 4);
  ASSERT_EQ(parse(RANGEID, "MEAN"), TCL_OK);
  EXPECT_EQ(fields_[0], 1);
  ASSERT_EQ(parse(PIXELID, "FLOAT"), TCL_OK);
  EXPECT_EQ(fields_[0], PIXEL_FLOAT);
  // UNKNOWN is a valid name for functions and images but not for pixel types.
  EXPECT_EQ(parse(PIXELID, "UNKNOWN"), TCL_ERROR);
  EXPECT_EQ(result(), "Invalid value: UNKNOWN for pixel");
  ASSERT_EQ(parse(IMGID, "UNKNOWN"), TCL_OK);
  EXPECT_EQ(fields_[0], 0);
  ASSERT_EQ(parse(MAPID, "UTM33"), TCL_OK);
  EXPECT_EQ(print(MAPID), "UTM33");
  EXPECT_STREQ(strFuncID(99), "UNKNOWN");
}

TEST_F(OptionTypes, FileNamesFitTheField) {
  char path[VORN_PATH_MAX];
  Tcl_FreeProc* freeProc = nullptr;
  ASSERT_EQ(ParseFileName(FILEPARSE.clientData, interp_, nullptr, "/tmp/a b.img", path, 0), TCL_OK);
  EXPECT_STREQ(path, "/tmp/a b.img");
  const char* printed = ParseFileNamePrint(FILEPARSE.clientData, nullptr, path, 0, &freeProc);
  EXPECT_STREQ(printed, "/tmp/a b.img");
  // The printed name is allocated for the caller, who frees it with Tcl_Free.
  Tcl_Free(const_cast<char*>(printed));
  // With its terminating null this name needs 257 bytes and must be refused whole rather than cut
  // short.
  const std::string longName(256, 'x');
  EXPECT_EQ(ParseFileName(FILEPARSE.clientData, interp_, nullptr, longName.c_str(), path, 0), TCL_ERROR);
  EXPECT_EQ(result(), "Error in file name translation: " + longName + " for file");
  EXPECT_STREQ(path, "/tmp/a b.img");
}

TEST_F(OptionTypes, CaseListsStorePositions) {
  // The first word names the list in error messages and the choices count from 1, so slow is
  // stored as 2. The null ends the list.
  const char* words[] = {"mode", "fast", "slow", nullptr};
  int position = 0;
  ASSERT_EQ(ParseCaseID(words, interp_, nullptr, "slow", reinterpret_cast<char*>(&position), 0), TCL_OK);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(ParseCaseID(words, interp_, nullptr, "Slow", reinterpret_cast<char*>(&position), 0), TCL_ERROR);
  EXPECT_EQ(result(), "Invalid value: Slow for mode");
  int fd = -1;
  EXPECT_EQ(openFile(interp_, "/nonexistent/file", &fd), 1);
  EXPECT_NE(result().find("Couldn't open file: /nonexistent/file"), std::string::npos);
}

}  // namespace
}  // namespace vorn
