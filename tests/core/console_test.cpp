// Console output and input, the meter and the event pump, in a plain Tcl interpreter whose
// "puts" and "gets" record and replay text.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/console.h"
#include "core/globals.h"
#include "core/meter.h"
#include "vorn/core.h"

namespace vorn {
namespace {

// Each call to puts becomes one element of ::written, holding its words as a list. gets takes
// lines from ::lines; atEnd is set when a read finds none left, so eof is still false after an
// empty line. The meter procedures add a kind and then its argument list as two separate elements,
// which the meter tests index by position.
constexpr const char* kRecorder = R"(
  set ::written {}
  set ::lines {}
  proc puts {args} { lappend ::written $args }
  proc gets {channel} {
    if {![llength $::lines]} { set ::atEnd 1; return "" }
    set line [lindex $::lines 0]
    set ::lines [lrange $::lines 1 end]
    return $line
  }
  proc eof {channel} { return [info exists ::atEnd] }
  proc meter.set {args} { lappend ::meter set $args }
  proc meter.reset {args} { lappend ::meter reset $args }
  proc vornAbort {} { lappend ::meter abort }
)";

// Gives each test a fresh recording interpreter and makes it the target of console output. The
// globals outlive a test, so the ones set here start from known values and tests put back the
// others they change.
class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(Tcl_Eval(interp_, kRecorder), TCL_OK);
    previous_ = setStdIO(interp_);
    // A nonzero value switches the meter on; it is also the step between two updates.
    globals().meter = 0.05f;
    globals().vornStatus = 0;
  }
  void TearDown() override {
    // The earlier interpreter goes back first, so output is not directed at this one while it is
    // deleted. interp_ is null when a test has deleted it already.
    setStdIO(previous_);
    if (interp_ != nullptr) Tcl_DeleteInterp(interp_);
  }
  std::string var(const char* name) {
    const char* value = Tcl_GetVar(interp_, name, TCL_GLOBAL_ONLY);
    return value != nullptr ? value : "<none>";
  }
  // The text is a Tcl list with one element for each line: {} feeds an empty line and {2.5 word} a
  // single line with a blank in it.
  void feed(const char* lines) { Tcl_SetVar(interp_, "lines", lines, TCL_GLOBAL_ONLY); }

  Tcl_Interp* interp_ = nullptr;
  Tcl_Interp* previous_ = nullptr;
};

TEST_F(Console, TextReachesPutsAsOneWordAndKeepsTheResult) {
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("kept", -1));
  // Braces, brackets and a dollar sign would be split or substituted if the text were pasted into
  // a script; it must arrive as one word, unchanged.
  const std::string text = "a {b [c] $d}\n";
  EXPECT_EQ(consolePuts(TCL_STDOUT, text.data(), static_cast<int>(text.size())),
            static_cast<int>(text.size()));
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "kept");
  __wrap_fprintf(stderr, "n=%d", 5);
  Tcl_Obj* written = Tcl_GetVar2Ex(interp_, "written", nullptr, TCL_GLOBAL_ONLY);
  Tcl_Obj* first = nullptr;
  Tcl_ListObjIndex(interp_, written, 0, &first);
  Tcl_Obj* word = nullptr;
  // Word 2 is the text, after -nonewline and the channel name.
  Tcl_ListObjIndex(interp_, first, 2, &word);
  EXPECT_EQ(std::string(Tcl_GetString(word)), text);
  EXPECT_EQ(var("written"), "{-nonewline stdout {a {b [c] $d}\n}} {-nonewline stderr n=5}");
}

TEST_F(Console, AConsoleApplicationGetsItsOwnOutputProcedure) {
  Tcl_Eval(interp_, "proc tkConsoleOutput {args} { lappend ::app $args }");
  // With this flag set, output goes to tkConsoleOutput with the channel and the text as its words,
  // without -nonewline.
  globals().consoleApp = 1;
  printError("e");
  globals().consoleApp = 0;
  EXPECT_EQ(var("app"), "{stderr e}");
}

TEST_F(Console, AFailingOutputScriptLeavesErrorInformationAlone) {
  // Renaming to an empty name deletes puts, so the output script fails, yet neither the result nor
  // errorInfo may show it.
  Tcl_Eval(interp_, "rename puts {}");
  Tcl_Eval(interp_, "set ::errorInfo before");
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("kept", -1));
  print("x");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "kept");
  EXPECT_EQ(var("errorInfo"), "before");
}

TEST_F(Console, RepeatedAndChangedTextsArriveInOrderThroughARedefinedPuts) {
  // The last text is appended as a copy, so the text word comes back unshared and is reused.
  Tcl_Eval(interp_, "set ::out {}; proc puts {args} { append ::out [lindex $args end]|; return x }");
  Tcl_Eval(interp_, "set ::errorInfo before");
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("kept", -1));
  // Equal, changed, longer, empty and shorter texts follow one another, to show that a reused word
  // carries nothing over from the one before. The empty text appears as two bars in a row.
  for (const char* text : {"ab\n", "ab\n", "cd\n", "a longer line\n", "", "ab\n"}) {
    print("%s", text);
  }
  printError("e");
  EXPECT_EQ(var("out"), "ab\n|ab\n|cd\n|a longer line\n||ab\n|e|");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "kept");
  EXPECT_EQ(var("errorInfo"), "before");

  // lappend keeps a reference to the word itself. If a later print refilled it, earlier elements
  // of the list would change along with it.
  Tcl_Eval(interp_, "rename puts {}; proc puts {args} { lappend ::kept [lindex $args end] }");
  for (const char* text : {"one", "two", "two", "six"}) print("%s", text);
  EXPECT_EQ(var("kept"), "one two two six");  // words a script keeps are never refilled
}

// An output command that prints again while it still uses its text word.
int printAgain(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  // The word is copied here and read again from objv after the nested print, so an overwrite by
  // the inner call would show up in the collected text. "inner" does not print again, which ends
  // the nesting.
  const std::string text = Tcl_GetString(objv[objc - 1]);
  if (text == "outer") print("inner");
  *static_cast<std::string*>(data) += std::string(Tcl_GetString(objv[objc - 1])) + "|";
  return TCL_OK;
}

TEST_F(Console, AWriteFromInsideTheOutputCommandLeavesItsTextAlone) {
  std::string seen;
  Tcl_CreateObjCommand(interp_, "tkConsoleOutput", printAgain, &seen, nullptr);
  globals().consoleApp = 1;
  print("outer");
  // The second round starts with a word that may be left from the first, the case in which reuse
  // and nesting meet. The inner text comes first because the outer one is added after the nested
  // print returns.
  print("outer");
  globals().consoleApp = 0;
  EXPECT_EQ(seen, "inner|outer|inner|outer|");
}

TEST_F(Console, OutputWithoutAnInterpreterIsDropped) {
  setStdIO(nullptr);
  // The full length is answered although nothing is shown, so callers do not take it for a failed
  // write.
  EXPECT_EQ(consolePuts(TCL_STDOUT, "abc", 3), 3);
  setStdIO(interp_);
  EXPECT_EQ(var("written"), "");
}

TEST_F(Console, ADeletedInterpreterIsForgottenAndNeverRestored) {
  Tcl_Interp* other = Tcl_CreateInterp();
  {
    StdIOScope scope(other);
    EXPECT_EQ(globals().tclInterp, other);
    // This is the interpreter the scope would restore. Clearing interp_ keeps TearDown from
    // deleting it a second time.
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
  }
  // The scope must leave null here and not a pointer to the deleted interpreter.
  EXPECT_EQ(globals().tclInterp, nullptr);  // the previous one died meanwhile
  setStdIO(other);
  Tcl_DeleteInterp(other);
  EXPECT_EQ(globals().tclInterp, nullptr);
  EXPECT_EQ(consolePuts(TCL_STDOUT, "abc", 3), 3);
}

TEST_F(Console, FileStreamsAreWrittenDirectly) {
  std::FILE* file = std::tmpfile();
  __wrap_fprintf(file, "to %s", "file");
  std::rewind(file);
  char back[16] = {};
  ASSERT_NE(std::fgets(back, sizeof back, file), nullptr);
  EXPECT_STREQ(back, "to file");
  std::fclose(file);
  EXPECT_EQ(var("written"), "");

  std::FILE* lines = std::tmpfile();
  std::fputs("abcdefghijklmnopqrst\n", lines);
  std::rewind(lines);
  char eight[8];
  ASSERT_NE(__wrap_fgets(eight, 8, lines), nullptr);
  // A size of 8 leaves room for seven characters and the terminating zero.
  EXPECT_STREQ(eight, "abcdefg");
  EXPECT_EQ(__wrap_fgetc(lines), 'h');  // the 8th byte is left to the next read
  std::fclose(lines);
}

TEST_F(Console, LineReadersCutAndTellEmptyLinesFromTheEnd) {
  // Five lines, one for each read up to the end: abc, an empty one, abcde, xyz and a long one.
  feed("abc {} abcde xyz 12345678901234567890");
  char buffer[1024];
  EXPECT_STREQ(__wrap_gets(buffer), "abc");
  EXPECT_EQ(__wrap_fgetc(stdin), 0);  // an empty line
  char small[4];
  // Size 4 keeps three characters of abcde. The rest of the line is dropped, as the next read
  // starts at xyz; a file stream would have kept it.
  EXPECT_EQ(ConsoleInput(nullptr, small, 4, nullptr), 3);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(__wrap_fgetc(stdin), 'x');
  char eight[8];
  EXPECT_STREQ(__wrap_fgets(eight, 8, stdin), "1234567");
  // The digits after 1234567 are gone too, so this read finds the end. It answers -1 where the
  // empty line above gave 0.
  EXPECT_EQ(__wrap_fgetc(stdin), -1);  // end of input
  EXPECT_EQ(__wrap_gets(buffer), nullptr);
  EXPECT_EQ(__wrap_fgets(eight, 8, stdin), nullptr);
}

TEST_F(Console, AFailedInputScriptIsNoLine) {
  Tcl_Eval(interp_, "proc gets {channel} { error broken }");
  char buffer[1024];
  EXPECT_EQ(__wrap_gets(buffer), nullptr);
  EXPECT_EQ(__wrap_fgetc(stdin), -1);
  // A question that cannot be answered counts as no.
  EXPECT_EQ(confirm("Sure?"), 0);
}

TEST_F(Console, PanicMessagesArePrefixedAndCut) {
  userPanic("%s %d", "lost", 7);
  const std::string huge(5000, 'p');
  // The 4095 expected below is the length of the whole message as it reached puts, prefix
  // included.
  userPanic("%s", huge.c_str());
  Tcl_Eval(interp_,
           "list [lindex $::written 0 2] [string length [lindex $::written 1 2]] [lindex $::written 1 1]");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "{panic:lost 7\n} 4095 stderr");
}

TEST(XResources, TheSharedPixmapChangesHands) {
  ASSERT_EQ(gimgDisp(), nullptr);  // no display was captured in this program
  // With no display, 5 and 6 are just numbers here. Setting one returns the former value, and
  // deleting leaves 0.
  EXPECT_EQ(setGimgPixmap(5), 0u);
  EXPECT_EQ(setGimgPixmap(6), 5u);
  EXPECT_EQ(gimgPixmap(), 6u);
  delGimgPixmap();
  EXPECT_EQ(gimgPixmap(), 0u);
}

TEST_F(Console, ScanfReadsOneLine) {
  feed("{2.5 word}");
  float number = 0;
  char word[16] = {};
  // The width 15 leaves one byte of word for the terminating zero.
  EXPECT_EQ(__wrap_scanf("%f %15s", &number, word), 2);
  EXPECT_FLOAT_EQ(number, 2.5f);
  EXPECT_STREQ(word, "word");
  // At the end of input this answers 0, where the C library's scanf would return EOF.
  EXPECT_EQ(__wrap_scanf("%f", &number), 0);
}

TEST_F(Console, ConfirmAnswersYesNoAndNoAtTheEnd) {
  feed("y Y");
  EXPECT_EQ(confirm("Go on?"), 1);  // y is rung at, Y answers
  // The question is printed once although two lines are read; a refused answer brings a bell, not
  // the question again.
  EXPECT_EQ(var("written"),
            "{-nonewline stdout {\nGo on? (Y/N) }} {-nonewline stdout \a} {-nonewline stdout \a}");
  feed("N");
  EXPECT_EQ(confirm("Again?"), 0);
  feed("");
  EXPECT_EQ(confirm("At the end?"), 0);
}

TEST_F(Console, MeterLabelIsOneWordWithItsBlank) {
  // The label is written like the end of one command and the start of another. It must stay a
  // plain word, so ::hacked is still unset afterwards.
  EXPECT_EQ(meterSet("x}; set ::hacked 1; #", 0.25f), TCL_OK);
  EXPECT_EQ(meterReset(), TCL_OK);
  // Set and reset add two elements each, hence 4. Element 1 holds the arguments of set (widget,
  // fraction, label) and element 3 those of reset.
  ASSERT_EQ(Tcl_Eval(interp_, "list [llength $::meter] [lrange [lindex $::meter 1] 0 1] [lindex $::meter 3]"),
            TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "4 {.status.info.meter 0.250000} .status.info.meter");
  Tcl_Eval(interp_, "lindex $::meter 1 2");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "x}; set ::hacked 1; # ");
  EXPECT_EQ(var("hacked"), "<none>");
  EXPECT_FLOAT_EQ(globals().meterPct, 0.0f);
}

TEST_F(Console, MeterIsSilentWhenOff) {
  globals().meter = 0;
  EXPECT_EQ(meterSet("x", 0.5f), 0);
  EXPECT_EQ(meterReset(), 0);
  // The variable does not exist, so neither meter procedure was called.
  EXPECT_EQ(var("meter"), "<none>");
}

TEST_F(Console, StatusPollRunsAbortAndAnswersTheState) {
  EXPECT_EQ(checkRimageStatus(), 0);
  globals().vornStatus = 3;
  EXPECT_EQ(checkRimageStatus(), 3);
  // Two polls leave a single abort in the list.
  EXPECT_EQ(var("meter"), "abort");
}

TEST_F(Console, UpdateProcessesIdleCallbacksWithoutBlocking) {
  Tcl_Eval(interp_, "after idle {set ::idle 1}; after 0 {set ::timer 1}");
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("x", -1));
  tclUpdate(interp_, 0);
  EXPECT_EQ(var("idle"), "1");
  EXPECT_EQ(var("timer"), "1");
  // Unlike print, which keeps the caller's result, this call leaves it empty.
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "");
}

TEST_F(Console, UnblockedOutputProcessesEventsAndKeepsTheResult) {
  Tcl_Eval(interp_, "after idle {set ::idle 1}");
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("kept", -1));
  // With this flag set, printing also handles pending events, so the idle script runs inside
  // print.
  globals().unblockConsolePrint = 1;
  print("x");
  globals().unblockConsolePrint = 0;
  EXPECT_EQ(var("idle"), "1");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "kept");
}

TEST_F(Console, UpdatingRunsForItsDelay) {
  Tcl_Eval(interp_, "after 5 {set ::early 1}");
  Tcl_Time before, after;
  Tcl_GetTime(&before);
  tclUpdating(nullptr, 0, 30);
  Tcl_GetTime(&after);
  // The microsecond difference can be negative and the sum still holds: from 1.990 s to 2.020 s
  // gives 1000 - 970 = 30.
  const long elapsed = (after.sec - before.sec) * 1000 + (after.usec - before.usec) / 1000;
  // One millisecond is allowed for the division that cuts fractions.
  EXPECT_GE(elapsed, 29);
  EXPECT_EQ(var("early"), "1");
}

TEST_F(Console, MeterShowsEachStepOnceAndEndsAtOne) {
  globals().meter = 0.25f;
  {
    Meter meter("job", 100);
    // With a step of 0.25, a hundred calls give four updates, at 25, 50, 75 and 100. The closing
    // 1.0 and the reset follow; reset has the widget as its sole argument, so its second word is
    // empty.
    for (int done = 1; done <= 100; ++done) meter.advance(done);
    meter.finish();
  }
  Tcl_Eval(interp_, "set out {}; foreach {kind words} $::meter { lappend out [lindex $words 1] }; set out");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "0.250000 0.500000 0.750000 1.000000 1.000000 {}");
}

TEST_F(Console, TimesArePrintedInTheirForms) {
  timeStart();
  timeReport();
  timeUsed();
  // The figures differ from run to run, so the patterns test their form. The doubled backslashes
  // are for C; Tcl's regexp sees single ones.
  Tcl_Eval(interp_,
           "list [regexp {^Turnaround time: \\d+\n$} [lindex $::written 0 2]] "
           "[regexp {^User CPU time used: \\d+\\.\\d\\d   System CPU time used: \\d+\\.\\d\\d\n$} "
           "[lindex $::written 1 2]] [lindex $::written 1 1]");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "1 1 stderr");
}

TEST_F(Console, CursorAndClearRequestsEvaluateTheirProcedures) {
  Tcl_Eval(interp_, "proc tkConsoleXY {x y} { set ::xy $x,$y }; proc clear {} { set ::cleared 1 }");
  gotoxy(3, 4);
  clearConsole();
  EXPECT_EQ(var("xy"), "3,4");
  EXPECT_EQ(var("cleared"), "1");
}

TEST_F(Console, TranslatesTildesAndRefusesLongNames) {
  char out[256];
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  ASSERT_NE(translateFileName(interp_, out, "~/a"), nullptr);
  EXPECT_EQ(std::string(out), std::string(home) + "/a");
  // A name that does not fit is refused with a null pointer and not cut to the 256 bytes of out.
  EXPECT_EQ(translateFileName(interp_, out, std::string(300, 'a').c_str()), nullptr);
}

}  // namespace
}  // namespace vorn
