// Guarded evaluation: a command runs by its words through its own string procedure, so every
// argument stays one word whatever blanks or braces it holds.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/preserve.h"
#include "guibuilder/comb.h"
#include "vorn/comb.h"

namespace vorn::comb {

namespace {

// Runs a Tcl command from ready-made words by calling its string procedure directly, so nothing is
// parsed again. call, callVar and the exported combEval and combEvalVar all lead to run, which
// invokes the command, adds to errorInfo on failure and prints a trace when the caller will
// unwind. C++ callers unwind by the thrown Unwound, C callers by longjmp to their own jmp_buf; the
// others get the code back. The remaining functions quote and split words and reach the global
// _comb array.
constexpr size_t kMaxWords = 2047;       // the argument vector holds this many words and a null
constexpr size_t kMessageBound = 16383;  // messages are cut here, scripts and keys never

// missing and failed each hold one %s for the command name, while trailer is written as it stands.
// traceResult puts the interpreter's result at the head of the trace.
struct Wording {
  const char* missing;
  const char* failed;
  const char* trailer;
  bool traceResult;
};
constexpr Wording kEval = {"\n%s does not exists!", "\nError from combEval: %s\n", "\nfrom combEval\n", true};
constexpr Wording kEvalVar = {"\n%s dose not exist!", "\nError from combEvalVar: %s\n",
                              "\nfrom combEvalVar\n", false};

std::string formatted(const char* format, std::string_view word) {
  std::string text(format);
  const size_t at = text.find("%s");
  // Plain replacement instead of printf, so a percent sign in the command name is kept as text.
  if (at != std::string::npos) text.replace(at, 2, word);
  if (text.size() > kMessageBound) text.resize(kMessageBound);
  return text;
}

int invoke(Tcl_Interp* interp, Tcl_CmdProc* procedure, ClientData record, std::vector<const char*>& argv,
           const Wording& wording) {
  // Counted before the null is added: Tcl expects argv[argc] to be null and not part of argc. The
  // caller must have checked that argv[0] exists.
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  if (procedure != nullptr) {
    Tcl_ResetResult(interp);
    return procedure(record, interp, argc, argv.data());
  }
  Tcl_CmdInfo info;
  // For a command created with an object procedure, Tcl supplies a wrapper in info.proc that takes
  // strings, so such commands run here too.
  if (!Tcl_GetCommandInfo(interp, argv[0], &info) || info.proc == nullptr) {
    addErrorInfo(interp, formatted(wording.missing, argv[0]));
    return TCL_ERROR;
  }
  Tcl_ResetResult(interp);
  return info.proc(info.clientData, interp, argc, argv.data());
}

// Runs the words and, on failure, adds the messages and prints the trace when asked to.
int run(Tcl_Interp* interp, Tcl_CmdProc* procedure, ClientData record, std::vector<const char*> argv,
        const Wording& wording, bool trace) {
  if (argv.empty() || argv[0] == nullptr) return TCL_ERROR;
  if (argv.size() > kMaxWords) argv.resize(kMaxWords);
  // The command may delete the interpreter, yet its result and error information are still used
  // below.
  const Preserved holdInterp(interp);
  const int code = invoke(interp, procedure, record, argv, wording);
  if (code != TCL_OK) {
    addErrorInfo(interp, formatted(wording.failed, argv[0]));
    if (trace) {
      std::string text;
      if (wording.traceResult) text = std::string(Tcl_GetStringResult(interp)) + "\n";
      text += "Abort at:\n";
      for (const char* word : argv) {
        // invoke has added the closing null to this same vector, so the loop must stop there.
        if (word == nullptr) break;
        text += word;
        text += ' ';
      }
      text += wording.trailer;
      consoleWrite(TCL_STDOUT, text);
    }
  }
  return code;
}

// The pointers borrow from words, which must outlive the result. The spare place is for the null
// that invoke adds.
std::vector<const char*> pointers(std::span<const std::string> words) {
  std::vector<const char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(word.c_str());
  return argv;
}

int callWith(Tcl_Interp* interp, OnFail onFail, std::span<const std::string> words, const Wording& wording) {
  const bool unwind = onFail == OnFail::unwind;
  // The trace is printed just for calls that unwind; with returnCode, the caller handles the
  // failure and the console stays quiet.
  const int code = run(interp, nullptr, nullptr, pointers(words), wording, unwind);
  if (code != TCL_OK && unwind) throw Unwound{};
  return code;
}

}  // namespace

int call(Tcl_Interp* interp, OnFail onFail, std::span<const std::string> words) {
  return callWith(interp, onFail, words, kEval);
}

int call(Tcl_Interp* interp, OnFail onFail, std::initializer_list<std::string_view> words) {
  // A string_view need not end in a null, but the command's procedure expects C strings, so the
  // words are copied first.
  Words copy(words.begin(), words.end());
  return callWith(interp, onFail, copy, kEval);
}

int callVar(Tcl_Interp* interp, OnFail onFail, std::span<const std::string> words) {
  return callWith(interp, onFail, words, kEvalVar);
}

void abort(std::string_view text) {
  consoleWrite(TCL_STDERR, text);
  throw Unwound{};
}

std::string quote(std::string_view word) {
  const std::string copy(word);
  const char* argv[] = {copy.c_str()};
  // Merging a single word yields it as a list element: "a b" becomes "{a b}" and an empty word
  // "{}". Tcl allocates the text, so it is copied and then given back with Tcl_Free.
  char* merged = Tcl_Merge(1, argv);
  std::string text(merged);
  Tcl_Free(merged);
  return text;
}

std::string list(std::initializer_list<std::string_view> words) {
  std::string text;
  for (const std::string_view word : words) {
    // Testing the text works as a test for the first word because quote never returns an empty
    // string.
    if (!text.empty()) text += ' ';
    text += quote(word);
  }
  return text;
}

std::string bindText(std::string_view script) {
  std::string text;
  for (const char c : script) {
    text += c;
    // "50%" becomes "50%%", which Tk reduces to "50%" when the event fires.
    if (c == '%') text += '%';
  }
  return text;
}

std::optional<Words> split(Tcl_Interp* interp, std::string_view text) {
  const std::string copy(text);
  int argc = 0;
  const char** argv = nullptr;
  // The null interpreter keeps a malformed list from leaving an error message in the result.
  if (Tcl_SplitList(nullptr, copy.c_str(), &argc, &argv) != TCL_OK) return std::nullopt;
  Words words(argv, argv + argc);
  // Tcl_SplitList puts the pointers and the strings in one block, so a single free releases both,
  // after the words were copied.
  Tcl_Free(reinterpret_cast<char*>(argv));
  return words;
}

int globalEval(Tcl_Interp* interp, std::string_view script) {
  return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
}

void addErrorInfo(Tcl_Interp* interp, std::string_view text) {
  std::string copy(text.substr(0, kMessageBound));
  Tcl_AddErrorInfo(interp, copy.c_str());
}

}  // namespace vorn::comb

using namespace vorn::comb;

namespace {

std::string vformat(const char* format, va_list args) {
  va_list again;
  // The measuring pass uses up an argument list, so it works on a copy and leaves args for the
  // real formatting.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (n < 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

// The exported forms answer the code and leave the jump to their C caller's frame, so no C++
// object is alive when longjmp runs.
int evalCode(Tcl_Interp* interp, Tcl_CmdProc* procedure, ClientData record, std::vector<const char*>&& argv,
             const Wording& wording, bool trace) noexcept {
  // What the run could not turn into a code itself (a refused allocation) is TCL_ERROR.
  return vorn::cBoundary(TCL_ERROR,
                         [&] { return run(interp, procedure, record, std::move(argv), wording, trace); });
}

}  // namespace

extern "C" {

VORN_EXPORT int combEval(jmp_buf* unwind, ClientData record, Tcl_Interp* interp, Tcl_CmdProc* procedure,
                         const char* word0, ...) {
  // Returns TCL_ERROR's value without jumping, even when an unwinding point was given.
  if (word0 == nullptr) return 1;
  int code;
  {
    // The word arguments must end with a null char pointer, as that alone stops the loop. The
    // enclosing braces destroy argv before the jump below.
    std::vector<const char*> argv{word0};
    va_list args;
    va_start(args, word0);
    while (const char* word = va_arg(args, const char*)) argv.push_back(word);
    va_end(args);
    code = evalCode(interp, procedure, record, std::move(argv), kEval, unwind != nullptr);
  }
  // The function that called setjmp must still be running; it sees setjmp return 1.
  if (code != TCL_OK && unwind != nullptr) longjmp(*unwind, 1);
  return code;
}

VORN_EXPORT int combEvalVar(jmp_buf* unwind, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) return 1;
  int code;
  {
    std::vector<const char*> words(argv, argv + argc);
    code = evalCode(interp, nullptr, nullptr, std::move(words), kEvalVar, unwind != nullptr);
  }
  if (code != TCL_OK && unwind != nullptr) longjmp(*unwind, 1);
  return code;
}

VORN_EXPORT const char* combGetVar(Tcl_Interp* interp, const char* keyFormat, ...) {
  va_list args;
  va_start(args, keyFormat);
  const std::string key = vformat(keyFormat, args);
  va_end(args);
  // Format "%s,class" with ".w" reads _comb(.w,class). The text belongs to Tcl and may vanish when
  // the element changes; null means there is no such element.
  return Tcl_GetVar2(interp, "_comb", key.c_str(), TCL_GLOBAL_ONLY);
}

VORN_EXPORT const char* combSetVar(Tcl_Interp* interp, const char* value, const char* keyFormat, ...) {
  va_list args;
  va_start(args, keyFormat);
  const std::string key = vformat(keyFormat, args);
  va_end(args);
  // The global flag makes this reach the same array even when called inside a Tcl procedure. Null
  // means that the variable could not be set.
  return Tcl_SetVar2(interp, "_comb", key.c_str(), value, TCL_GLOBAL_ONLY);
}

}  // extern "C"
