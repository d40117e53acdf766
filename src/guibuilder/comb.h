// The GUI builder's shared machinery: the _comb state array, the guarded evaluation of single
// commands, the unwinding point of a command invocation, and the lookups and validations that
// every combined-widget command uses.
#pragma once

#include <tcl.h>
#include <tk.h>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/boundary.h"

namespace vorn::comb {

// Thrown by a failing guarded call that carries an unwinding point; the command wrapper turns it
// into TCL_ERROR after the command's own clean-up ran.
struct Unwound {};

enum class OnFail { returnCode, unwind };

using Words = std::vector<std::string>;

// Runs one command by its words, no script parsing: the combEval rules (messages, trace).
int call(Tcl_Interp* interp, OnFail onFail, std::span<const std::string> words);
int call(Tcl_Interp* interp, OnFail onFail, std::initializer_list<std::string_view> words);
// The same with the combEvalVar wording.
int callVar(Tcl_Interp* interp, OnFail onFail, std::span<const std::string> words);
// Prints text on the console's standard error and unwinds.
[[noreturn]] void abort(std::string_view text);

// Formats words as one Tcl list: a script whose words stay words.
std::string list(std::initializer_list<std::string_view> words);
std::string quote(std::string_view word);
// A script for Tk's bind: % doubled so that Tk substitutes nothing in it.
std::string bindText(std::string_view script);
// Splits a Tcl list; none when it is malformed.
std::optional<Words> split(Tcl_Interp* interp, std::string_view text);
// Evaluates a script at global level; the result is the script's.
int globalEval(Tcl_Interp* interp, std::string_view script);
// Appends text to errorInfo, leaving the result as it is.
void addErrorInfo(Tcl_Interp* interp, std::string_view text);
// Runs f, a clean-up after a failure (freeing or destroying a widget's parts), with the
// interpreter's result and error information kept: the failure being reported is the one that
// counts, so a clean-up that fails in turn is dropped.
template <class F>
void keepingState(Tcl_Interp* interp, F&& f) {
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_ERROR);
  cBoundary(f);
  Tcl_RestoreInterpState(interp, saved);
}

// _comb elements, always global: "path,key".
std::optional<std::string> get(Tcl_Interp* interp, std::string_view path, std::string_view key);
bool exists(Tcl_Interp* interp, std::string_view path, std::string_view key);
std::optional<std::string> set(Tcl_Interp* interp, std::string_view path, std::string_view key,
                               std::string_view value);
void unset(Tcl_Interp* interp, std::string_view path, std::string_view key);
// Runs a command and answers its result; none when it fails.
std::optional<std::string> ask(Tcl_Interp* interp, std::initializer_list<std::string_view> words);
// The event kinds that the builders process without idle callbacks.
constexpr int kNoIdleEvents = TCL_WINDOW_EVENTS | TCL_FILE_EVENTS | TCL_TIMER_EVENTS;
// Reads an element that a command needs; a missing one fails the command.
std::string need(Tcl_Interp* interp, std::string_view path, std::string_view key);
int needInt(Tcl_Interp* interp, std::string_view path, std::string_view key);
// Element names of _comb that match a glob pattern.
Words elementNames(Tcl_Interp* interp, std::string_view pattern);
// A glob pattern that matches exactly this text.
std::string globExact(std::string_view text);
// Unsets every element of exactly this path.
void freePath(Tcl_Interp* interp, std::string_view path);
// Cancels an idle "comb.free path" still pending from a widget that had this path.
void cancelPendingFree(Tcl_Interp* interp, std::string_view path);

// Windows and classes.
Tk_Window mainWindow(Tcl_Interp* interp);
Tk_Window window(Tcl_Interp* interp, std::string_view path);  // none, result reset, when absent
bool isTkClassName(std::string_view name);
std::optional<std::string> getClass(Tcl_Interp* interp, std::string_view path);
bool validClass(Tcl_Interp* interp, std::string_view path, std::string_view cls);
bool validID(std::string_view word);
bool validPath(Tcl_Interp* interp, std::string_view path, bool isNew);
bool validSubName(Tcl_Interp* interp, std::string_view w, std::string_view cls, std::string_view id,
                  std::string_view caller);
std::optional<std::string> getID(Tcl_Interp* interp, std::string_view start,
                                 std::span<const std::string> ids);
std::optional<std::string> getChildID(Tcl_Interp* interp, std::string_view start, std::string_view idList);
bool parseParams(Tcl_Interp* interp, std::string_view w, std::span<const std::string> words);

// Numbers as the library reads them (atol, atof rules).
long readLong(std::string_view text);
double readDouble(std::string_view text);
std::string decimal(long value);

// The arguments of one command invocation.
struct Args {
  int argc;
  const char** argv;
  size_t size() const { return static_cast<size_t>(argc); }
  std::string_view operator[](size_t i) const { return argv[i]; }
  Words from(size_t first) const;
};

using Proc = int (*)(Tcl_Interp* interp, Args args);

// The Tcl boundary of a GUI-builder command: an unwinding or a thrown failure becomes TCL_ERROR.
int runCommand(Proc proc, Tcl_Interp* interp, int argc, const char** argv) noexcept;
template <Proc Fn>
int command(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return runCommand(Fn, interp, argc, argv);
}

// Prints a usage line with the command word on the console's standard output.
int usage(const char* format, std::string_view word);

// The start of every class builder: validates the new path, creates the class element and the
// option defaults and parses the option words. False after reporting; the elements are gone.
struct Builder {
  Tcl_Interp* interp;
  std::string path;
  bool printInvalid = false;  // print "invalid path" on the console rather than in errorInfo
};
bool beginBuilder(const Builder& b, std::string_view cls,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> defaults,
                  std::span<const std::string> options);
// The <Destroy> binding of a widget: frees its elements after idle (or at once) when the
// destroyed window is the widget itself.
void bindFree(Tcl_Interp* interp, std::string_view path, bool afterIdle = true,
              OnFail onFail = OnFail::unwind);
// Appends the free of bindFree to the <Destroy> binding, unless it is there already.
void appendFree(Tcl_Interp* interp, std::string_view path);
// Appends a freeItem call to an item's <Destroy> binding.
void bindFreeItem(Tcl_Interp* interp, std::string_view item, std::string_view proc, std::string_view w,
                  std::string_view id);
// Destroys a half-built widget without disturbing the pending error.
void destroyQuietly(Tcl_Interp* interp, std::string_view path);
// The item protocol of frm, popup, str and folder pages: validates, records and creates the child.
std::string addItem(Tcl_Interp* interp, std::string_view w, std::string_view cls, std::string_view id,
                    std::string_view childPath, std::string_view creator, std::string_view options,
                    std::string_view caller, std::string_view freeProc);

}  // namespace vorn::comb
