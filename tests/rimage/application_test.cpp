#include "rimage/application.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

namespace vorn {
namespace {

std::string lastProg;
int lastArgc = -1;

// Answers its first word as a number, as an application answers 2, 1 or 0.
int echoAp(const char* prog, int argc, const char** argv) {
  lastProg = prog;
  lastArgc = argc;
  // Without words it answers 2, the case in which usage has been printed.
  return argc > 0 ? std::stoi(argv[0]) : 2;
}

class Application : public ::testing::Test {
 protected:
  void SetUp() override { interp_ = Tcl_CreateInterp(); }
  void TearDown() override { Tcl_DeleteInterp(interp_); }

  int run(std::initializer_list<const char*> words, const char* name) {
    std::vector<const char*> argv(words);
    // Old text in the interpreter shows whether a successful run clears the result.
    Tcl_SetResult(interp_, const_cast<char*>("stale"), TCL_STATIC);
    return application<echoAp>(RimgCall{nullptr, interp_, static_cast<int>(argv.size()), argv.data(), name});
  }

  std::string result() const { return Tcl_GetStringResult(interp_); }

  Tcl_Interp* interp_ = nullptr;
};

TEST_F(Application, AnswersBecomeResults) {
  EXPECT_EQ(run({"rimage", "cro", "0"}, "crop"), TCL_ERROR);
  // The message repeats the word as typed, while the application receives the full name crop.
  EXPECT_EQ(result(), "Exec error from rimage cro");
  EXPECT_EQ(lastProg, "rimage crop");
  EXPECT_EQ(lastArgc, 1);
  EXPECT_EQ(run({"rimage", "copy", "1", "x"}, "copy"), TCL_OK);
  EXPECT_EQ(result(), "");
  EXPECT_EQ(lastArgc, 2);
  EXPECT_EQ(run({"rimage", "copy"}, "copy"), TCL_OK);  // usage printed by the application
  EXPECT_EQ(result(), "");
  EXPECT_EQ(lastArgc, 0);
  // An answer other than 0, 1 or 2 is reported as an unknown command.
  EXPECT_EQ(run({"rimage", "copy", "-1"}, "copy"), TCL_ERROR);
  EXPECT_EQ(result(), "Unknown command");
}

}  // namespace
}  // namespace vorn
