// The exported console-channel entries that another host may call in place of the console
// application's own set-up.
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console_app.h"
#include "support/app_fixture.h"

extern "C" {
int setTclStdChannel(void);
void consoleExitProc(ClientData data);
void consoleExitProc0(void);
void pipeRead(ClientData pipe);
}

namespace {

// The comma expression runs Tcl's set-up during static initialisation, before a test can ask for a
// channel. Asserting the flag in the first test keeps it in use.
const bool kTclReady = (Tcl_FindExecutable(nullptr), true);

// Looks at the top of the channel stack, so a stacked layer answers with its own type name. The
// standard channel must exist, which the test asserts for stdout first.
const char* typeOf(int std) {
  return Tcl_GetChannelType(Tcl_GetTopChannel(Tcl_GetStdChannel(std)))->typeName;
}

TEST(ConsoleChannels, StandardChannelsWriteToTheConsoleUntilTheExitHandlerGivesThemBack) {
  ASSERT_TRUE(kTclReady);
  vorn::testing::ConsoleCapture console;
  ASSERT_NE(Tcl_GetStdChannel(TCL_STDOUT), nullptr);
  const std::string before = typeOf(TCL_STDOUT);
  EXPECT_EQ(setTclStdChannel(), 1);
  EXPECT_STREQ(typeOf(TCL_STDOUT), "console");
  EXPECT_STREQ(typeOf(TCL_STDIN), "console");
  // A second set-up stacks nothing more.
  setTclStdChannel();
  // The channel directly below the top must be the original one. Had the second call stacked
  // another layer, this type would read "console" instead.
  EXPECT_EQ(
      Tcl_GetChannelType(Tcl_GetStackedChannel(Tcl_GetTopChannel(Tcl_GetStdChannel(TCL_STDOUT))))->typeName,
      before);
  Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
  Tcl_WriteChars(out, "to the console\n", -1);
  // Tcl buffers the text, so it is flushed before the capture is compared.
  Tcl_Flush(out);
  EXPECT_EQ(console.text(), "to the console\n");
  consoleExitProc(nullptr);
  EXPECT_EQ(typeOf(TCL_STDOUT), before);
  EXPECT_EQ(typeOf(TCL_STDERR), before);
}

// A channel that keeps what is written to it.
int keep(ClientData instance, const char* buffer, int count, int*) {
  // The instance data is the string handed to Tcl_CreateChannel. Returning count tells Tcl that
  // the whole buffer was taken; a smaller number would make it offer the rest again.
  static_cast<std::string*>(instance)->append(buffer, static_cast<size_t>(count));
  return count;
}
// Zero bytes read means end of file to Tcl.
int readNothing(ClientData, char*, int, int*) {
  return 0;
}
void watchNothing(ClientData, int) {}
int closeKept(ClientData, Tcl_Interp*) {
  return 0;
}
const Tcl_ChannelType kKeptType = {.typeName = "kept",
                                   .version = TCL_CHANNEL_VERSION_5,
                                   .closeProc = closeKept,
                                   .inputProc = readNothing,
                                   .outputProc = keep,
                                   .watchProc = watchNothing};

TEST(ConsoleChannels, ChannelsNamedLikeTheConsoleOnesGetALayerThatTheirRestoreTakesOff) {
  vorn::testing::ConsoleCapture console;
  // Returns the interpreter that was in use, which is put back two lines below after the call
  // without one.
  Tcl_Interp* interp = setStdIO(nullptr);
  consoleExitProc0();  // no console-output interpreter: nothing happens
  setStdIO(interp);
  std::string kept[3];
  Tcl_Channel channels[3];
  const char* names[] = {"console0", "console1", "console2"};
  for (int i = 0; i < 3; ++i) {
    // Tcl keeps the pointer to kept[i], so the strings must outlive the channels; the unregister
    // loop at the end of the test closes them in time.
    channels[i] = Tcl_CreateChannel(&kKeptType, names[i], &kept[i], TCL_READABLE | TCL_WRITABLE);
    // Without buffering, a write goes straight to keep and needs no wait for a full buffer.
    Tcl_SetChannelOption(nullptr, channels[i], "-buffering", "none");
    // Registration makes the channel findable by name in this interpreter and gives it the
    // reference that the last loop drops.
    Tcl_RegisterChannel(interp, channels[i]);
  }
  Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
  vorn::console::setUpStdChannels(interp);
  EXPECT_EQ(console.text(),
            "create channels...\nmodify console0...\nmodify console1...\nmodify console2...\n");
  console.clear();
  EXPECT_EQ(Tcl_GetStdChannel(TCL_STDOUT), out);  // existing channels are not made standard
  Tcl_Channel top = Tcl_GetTopChannel(Tcl_GetChannel(interp, "console2", nullptr));
  EXPECT_STREQ(Tcl_GetChannelType(top)->typeName, "console");
  Tcl_WriteChars(top, "layered\n", -1);
  Tcl_Flush(top);
  EXPECT_EQ(console.text(), "layered\n");
  consoleExitProc0();
  top = Tcl_GetTopChannel(Tcl_GetChannel(interp, "console2", nullptr));
  // Comparing the pointers proves that the layer is gone and the channel created above is on top
  // again, which the write to kept[2] then confirms.
  EXPECT_EQ(top, channels[2]);
  Tcl_WriteChars(top, "plain\n", -1);
  Tcl_Flush(top);
  EXPECT_EQ(kept[2], "plain\n");
  for (const char* name : names) Tcl_UnregisterChannel(interp, Tcl_GetChannel(interp, name, nullptr));
}

TEST(ConsoleChannels, APipeReadAtIdleTimeShowsWhatArrivedOnStandardError) {
  vorn::testing::ConsoleCapture console;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The 11 is the length of the text with its newline: a short write would spoil the comparison
  // below.
  ASSERT_EQ(dprintf(fds[1], "child said\n"), 11);
  pipeRead(fds);
  EXPECT_EQ(console.text(), "child said\n");
  // Nothing waiting: the marker byte alone comes back and nothing is shown.
  Tcl_CancelIdleCall(pipeRead, fds);
  console.clear();
  pipeRead(fds);
  EXPECT_EQ(console.text(), "");
  // An idle call still queued with fds would run after this array is gone and its descriptors are
  // closed, so it is cancelled first.
  Tcl_CancelIdleCall(pipeRead, fds);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
