// Generic GUI-builder commands: numbered items, bindings and commands on parts, guarded runs,
// option parsing, validation answers and procedure descriptions.
#include "guibuilder/commands.h"

namespace vorn::comb {

namespace {

// The answer is in the result and the return code is TCL_OK for yes and no alike, so scripts can
// use it directly as a condition.
int answer(Tcl_Interp* interp, bool yes) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(yes ? "1" : "0", -1));
  return TCL_OK;
}

int failInfo(Tcl_Interp* interp, std::string_view text) {
  addErrorInfo(interp, text);
  return TCL_ERROR;
}

}  // namespace

// Runs the creator for a new numbered window below pw and records it in w under the id. The id and
// the window name are independent, so the id need not be usable as a window name.
int combAddItem(Tcl_Interp* interp, Args args) {
  if (args.size() != 5 && args.size() != 6)
    return failInfo(interp, "usage: comb.addItem w pw id creator opts\n");
  const std::string w(args[1]), id(args[3]), creator(args[4]);
  // A second item with the same id would overwrite the path of the first, so it is refused before
  // anything is created.
  if (exists(interp, w, id)) return failInfo(interp, "id " + id + " already exists!\n");
  std::string counter = get(interp, w, "_itemID_").value_or("");
  if (counter.empty()) counter = *set(interp, w, "_itemID_", "0");
  // With the counter at 0 the child is pw.item0. The counter belongs to w, not to pw, and moves on
  // after everything has worked, so a failed attempt leaves the number for the next one.
  const std::string child = std::string(args[2]) + ".item" + counter;
  const std::string options = args.size() == 6 ? std::string(args[5]) : "";
  int code = options.empty() ? call(interp, OnFail::returnCode, {"eval", creator, quote(child)})
                             : call(interp, OnFail::returnCode, {"eval", creator, quote(child), options});
  if (code == TCL_OK) {
    set(interp, w, "cf" + id, options);
    set(interp, w, id, child);
    // When the child is destroyed, comb.freeItem runs with w and its id. The plus sign keeps
    // Destroy scripts the creator has bound.
    code = call(interp, OnFail::returnCode,
                {"bind", child, "<Destroy>", "+" + bindText(list({"comb.freeItem", w, id}))});
  }
  if (code != TCL_OK) {
    // The message of the failed command is cleared from the result, so the caller is left with the
    // code.
    Tcl_ResetResult(interp);
    return code;
  }
  set(interp, w, "_itemID_", decimal(readLong(counter) + 1));
  Tcl_SetObjResult(interp, Tcl_NewStringObj(child.c_str(), -1));
  return TCL_OK;
}

int combBind(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return failInfo(interp, "usage: comb.bind w ?sequence? ?script? ?idPath?");
  std::string target(args[1]);
  // The part is named by the fifth word, so sequence and script must be given to reach it. An
  // empty path means w itself.
  if (args.size() >= 5 && !args[4].empty()) {
    auto child = getChildID(interp, args[1], args[4]);
    if (!child) return failInfo(interp, "bad comb-widget path: " + std::string(args[4]));
    target = *child;
  }
  Words words{"bind", target};
  // Words that were left out are not passed on, which keeps the asking forms of bind: with w alone
  // it lists the bound sequences.
  for (size_t i = 2; i < args.size() && i < 4; ++i) words.emplace_back(args[i]);
  return callVar(interp, OnFail::returnCode, words);
}

int combExec(Tcl_Interp* interp, Args args) {
  if (args.size() < 4) return failInfo(interp, "comb.exec - syntax error");
  auto child = getChildID(interp, args[1], args[3]);
  if (!child) return failInfo(interp, "comb.exec - bad path");
  // The command comes first and the path of the part is its first argument; the remaining words
  // follow. A call with focus and -ok runs focus on the window of -ok.
  Words words{std::string(args[2]), *child};
  for (const std::string& word : args.from(4)) words.push_back(word);
  return callVar(interp, OnFail::unwind, words);
}

int combEvalTest(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return TCL_ERROR;
  const Words words = args.from(1);
  return words.size() <= 3 ? call(interp, OnFail::unwind, words) : callVar(interp, OnFail::unwind, words);
}

// Failures return TCL_ERROR with the text "0", or "1" when words are missing. Success also has the
// text "1", so the return code has to be checked and not just the text.
int combParse(Tcl_Interp* interp, Args args) {
  auto fail = [&](const char* text) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_ERROR;
  };
  if (args.size() < 3) return fail("1");
  auto words = split(interp, args[2]);
  if (!words) return fail("0");
  // A lone dash asks for help: the option names are printed, and the error code then stops the
  // caller from going on.
  if (words->size() == 1 && (*words)[0] == "-") {
    globalEval(interp, "puts [concat options: [" + list({"comb.cf", args[1]}) + "]]");
    return fail("0");
  }
  if (!parseParams(interp, args[1], *words)) return fail("0");
  Tcl_SetObjResult(interp, Tcl_NewStringObj("1", -1));
  return TCL_OK;
}

// The name is the second argument; the first one is not looked at. A call with too few words
// answers 0.
int combValidID(Tcl_Interp* interp, Args args) {
  return answer(interp, args.size() >= 3 && validID(args[2]));
}

int combValidPath(Tcl_Interp* interp, Args args) {
  if (args.size() < 2) return failInfo(interp, "usage: comb.validPath w ?kind?");
  if (args[1].empty() || args[1][0] != '.') return answer(interp, false);
  // Without a kind the path is checked as a new one. A kind other than "new" asks for the check of
  // an existing path.
  const bool isNew = args.size() < 3 || args[2] == "new";
  const bool valid = validPath(interp, args[1], isNew);
  return answer(interp, valid);
}

int combValidSubName(Tcl_Interp* interp, Args args) {
  if (args.size() != 5) return failInfo(interp, "error in params");
  return answer(interp, validSubName(interp, args[1], args[2], args[3], args[4]));
}

// With a class name the answer is 1 or 0. With an empty name the result is the class itself.
int combValidClass(Tcl_Interp* interp, Args args) {
  if (args.size() != 4) return answer(interp, false);
  const std::string w(args[1]), cls(args[2]);
  Tk_Window win = window(interp, w);
  if (win == nullptr) {
    addErrorInfo(interp, w + " - invalid widget pathname");
    return answer(interp, false);
  }
  auto own = get(interp, w, "class");
  if (!cls.empty()) {
    // The comparison uses the class stored in the table. A plain Tk frame has no such entry, so
    // asking whether it is a "Frame" gives 0.
    if (own && *own == cls) return answer(interp, true);
    addErrorInfo(interp, w + " is not a " + cls + " widget");
    return answer(interp, false);
  }
  // The stored class goes before the class Tk knows, because a composite widget is a plain frame
  // to Tk.
  const std::string found = own ? *own : std::string(Tk_Class(win) != nullptr ? Tk_Class(win) : "");
  Tcl_SetObjResult(interp, Tcl_NewStringObj(found.c_str(), -1));
  return TCL_OK;
}

int combProc(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) {
    Tcl_SetObjResult(interp,
                     Tcl_NewStringObj(("Usage: " + std::string(args[0]) + " procName\n").c_str(), -1));
    return TCL_ERROR;
  }
  // Inside apply, info default sets no variable of the caller.
  static constexpr const char* kDescribe = R"(apply {{name} {
    set arglist {}
    foreach arg [info args $name] {
        if {$arg ne "args" && [info default $name $arg value]} {
            lappend arglist [list $arg $value]
        } else {
            lappend arglist $arg
        }
    }
    list proc $name $arglist [info body $name]
}})";
  // The name is quoted so that it stays one word in the script. For a procedure f with the
  // arguments a and b, where b defaults to 2, the result is the list: proc f {a {b 2}} and the
  // body, which can be evaluated to define it again.
  const std::string script = std::string(kDescribe) + " " + quote(args[1]);
  // A failure of the script is reported as an unknown procedure, and the message replaces the one
  // from Tcl.
  if (globalEval(interp, script) != TCL_OK) {
    const std::string text = "\"" + std::string(args[1]) + "\" isn't a procedure";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
    return TCL_ERROR;
  }
  return TCL_OK;
}

}  // namespace vorn::comb
