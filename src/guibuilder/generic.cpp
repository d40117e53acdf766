// Generic GUI-builder commands over _comb: elements, options, classes and ID paths.
#include "guibuilder/commands.h"

namespace vorn::comb {

namespace {

int setResultText(Tcl_Interp* interp, std::string_view text, int code = TCL_OK) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return code;
}

int failInfo(Tcl_Interp* interp, std::string_view text) {
  addErrorInfo(interp, text);
  return TCL_ERROR;
}

// Help texts are printed with the Tcl command puts, and its return code is passed on. Asking for
// help therefore does not count as an error by itself.
int putsScript(Tcl_Interp* interp, std::string_view text) {
  return globalEval(interp, list({"puts", text}));
}

// The option names of a widget's cf- elements, in the order Tcl lists them.
Words optionNames(Tcl_Interp* interp, std::string_view w) {
  const std::string pattern = globExact(w);
  Words names;
  // Cuts off path, comma and "cf" but keeps the dash. For path .f the prefix is 2 + 3 = 5, so
  // ".f,cf-bg" gives "-bg".
  const size_t prefix = w.size() + 3;  // "path,cf"
  for (const std::string& name : elementNames(interp, pattern + ",cf-*"))
    names.push_back(name.substr(prefix));
  return names;
}

// The description of one composite option: {-name value} or {-name itemPath itemClass value}.
void describe(Tcl_Interp* interp, std::string_view target, const Words& names) {
  // The new objects start without a reference. Appending hands each one to its list, and the outer
  // list goes to the interpreter at the end, so nothing has to be released here.
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (const std::string& name : names) {
    Tcl_Obj* entry = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(name.c_str(), -1));
    // An element with the plain option name means that the option stands for a part, which adds
    // its path and class to the entry.
    if (auto item = get(interp, target, name)) {
      Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(item->c_str(), -1));
      const std::string cls = getClass(interp, *item).value_or("");
      Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(cls.c_str(), -1));
    }
    const std::string value = get(interp, target, "cf" + name).value_or("");
    Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(value.c_str(), -1));
    Tcl_ListObjAppendElement(nullptr, result, entry);
  }
  Tcl_SetObjResult(interp, result);
}

// An option word: a list whose last word is the option and whose words before it are an ID path.
std::pair<std::string, std::string> resolveOption(Tcl_Interp* interp, std::string_view w,
                                                  std::string_view word) {
  auto words = split(interp, word);
  if (!words || words->empty()) {
    addErrorInfo(interp, "comb - malformed or empty option: " + std::string(word));
    throw Unwound{};
  }
  // The last word is taken off and the rest is the path: "-ok -bg" looks up the part -ok and
  // returns it together with the option -bg.
  std::string option = words->back();
  words->pop_back();
  auto target = getID(interp, w, *words);
  if (!target) throw Unwound{};
  return {*target, option};
}

}  // namespace

// Takes a path and then pairs of name and value, so the word count including the command is even.
// Pairs are stored in order; if one fails, those before it stay stored.
int combSet(Tcl_Interp* interp, Args args) {
  if (args.size() < 2 || args.size() % 2 != 0) return failInfo(interp, "syntax error in params!");
  for (size_t i = 2; i + 1 < args.size(); i += 2) {
    if (!set(interp, args[1], args[i], args[i + 1])) return failInfo(interp, "Error in comb.set");
  }
  return TCL_OK;
}

int combGet(Tcl_Interp* interp, Args args) {
  if (args.size() < 3) return failInfo(interp, "Error in param parsing");
  Tcl_Obj* values = Tcl_NewListObj(0, nullptr);
  // The list gets a reference of its own so that the error path and the normal path can both
  // release it in the same way.
  Tcl_IncrRefCount(values);
  for (size_t i = 2; i < args.size(); ++i) {
    auto value = get(interp, args[1], args[i]);
    if (!value) {
      Tcl_DecrRefCount(values);
      return failInfo(
          interp, "comb varialbe " + std::string(args[1]) + "," + std::string(args[i]) + " does not exist!");
    }
    Tcl_ListObjAppendElement(nullptr, values, Tcl_NewStringObj(value->c_str(), -1));
  }
  // A single value is returned as it is, not as a list of one: the value "a b" comes back as "a b"
  // and not as "{a b}". The interpreter takes its own reference to it before the list is released.
  if (args.size() == 3) {
    Tcl_Obj* only = nullptr;
    Tcl_ListObjIndex(nullptr, values, 0, &only);
    Tcl_SetObjResult(interp, only);
  } else {
    Tcl_SetObjResult(interp, values);
  }
  Tcl_DecrRefCount(values);
  return TCL_OK;
}

// Sets one element of a global array named by the caller: array, element, value. If Tcl refuses,
// no message is left, since the call does not ask for one.
int combArgs(Tcl_Interp* interp, Args args) {
  if (args.size() != 4) return TCL_ERROR;
  if (Tcl_SetVar2(interp, args.argv[1], args.argv[2], args.argv[3], TCL_GLOBAL_ONLY) == nullptr)
    return TCL_ERROR;
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int combFree(Tcl_Interp* interp, Args args) {
  if (args.size() != 2) return setResultText(interp, "comb.free pathname");
  // The comma after the path limits the match: freeing .a leaves the elements of .a.b alone. The
  // names are gathered before the first one is removed. Windows are not touched.
  for (const std::string& name : elementNames(interp, std::string(args[1]) + ",*"))
    Tcl_UnsetVar2(interp, "_comb", name.c_str(), TCL_GLOBAL_ONLY);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int combCf(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) return setResultText(interp, "comb.cf pathname");
  std::string text;
  // Each name is followed by a blank, the last one too. The text is still a valid Tcl list.
  for (const std::string& name : optionNames(interp, args[1])) text += name + " ";
  return setResultText(interp, text);
}

int combClass(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) return setResultText(interp, "comb.class pathname");
  std::string cls;
  // The window is checked first, so table entries left over from a destroyed widget do not yield a
  // class. An unknown path gives an empty result and no error.
  if (window(interp, args[1]) != nullptr) cls = getClass(interp, args[1]).value_or("");
  return setResultText(interp, cls);
}

int combID(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) return setResultText(interp, "comb.id pathname");
  Tk_Window main = mainWindow(interp);
  if (main == nullptr) return setResultText(interp, "no main window", TCL_ERROR);
  // Tk_NameToWindow leaves its own message in the interpreter when the path is wrong, so nothing
  // is added here.
  if (Tk_NameToWindow(interp, args.argv[1], main) == nullptr) return TCL_ERROR;
  if (args.size() == 2) return setResultText(interp, args[1]);
  auto target = getChildID(interp, args[1], args[2]);
  if (!target) return TCL_ERROR;
  return setResultText(interp, *target);
}

// Answers with the class followed by the composite options of a widget or one of its parts. An
// unknown part or class ends quietly with TCL_OK.
int combDir(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) return putsScript(interp, "comd.dir w ?option?");
  const Words ids = args.from(2);
  auto target = getID(interp, args[1], ids);
  if (!target) return TCL_OK;
  auto cls = getClass(interp, *target);
  if (!cls) return TCL_OK;
  if (isTkClassName(*cls)) return putsScript(interp, *target + " is not a combined widget");
  // The script has the form "concat frm [comb.cf .d]", which joins the class and the option names
  // into one flat list.
  return globalEval(interp, list({"concat", *cls}) + " [" + list({"comb.cf", *target}) + "]");
}

int combCget(Tcl_Interp* interp, Args args) {
  if (args.size() != 3) return putsScript(interp, "comb.cget w option");
  if (!getClass(interp, args[1])) return globalEval(interp, list({args[1], "cget", args[2]}));
  const auto [target, option] = resolveOption(interp, args[1], args[2]);
  // The stored composite value comes first, and the widget itself is asked when there is none. For
  // an option that names a part, the answer is the stored option text of that part.
  if (auto value = get(interp, target, "cf" + option)) return setResultText(interp, *value);
  return call(interp, OnFail::unwind, {target, "cget", option});
}

namespace {

// One setting of comb.config; answers whether a plain composite option changed.
bool configSetting(Tcl_Interp* interp, std::string_view w, std::string_view word, const std::string* value) {
  const auto [target, option] = resolveOption(interp, w, word);
  const std::string cf = "cf" + option;
  // Without a cf element the option belongs to the widget itself. Its own config command handles
  // it, and no redraw is requested.
  if (!exists(interp, target, cf)) {
    if (value == nullptr) {
      call(interp, OnFail::unwind, {target, "config", option});
    } else {
      call(interp, OnFail::unwind, {target, "config", option, *value});
    }
    return false;
  }
  if (value == nullptr) {
    addErrorInfo(interp, "comb.config - no value given to option " + option);
    throw Unwound{};
  }
  bool plain = false;
  // If the option names a part, the value is a list of options for it. It is appended unquoted so
  // that it splits into words: "-text Hi" for -label becomes comb.config on the label with -text
  // and Hi.
  if (auto item = get(interp, target, option)) {
    // An empty item path names the widget's own window (a popup's toplevel).
    const std::string script =
        item->empty() ? list({target, "config"}) + " " + *value : list({"comb.config", *item}) + " " + *value;
    // The cf element is written after this script has succeeded, so a refused value leaves the old
    // text. The new text replaces the old one completely: after "-text A", the value "-fg red"
    // leaves just "-fg red" stored.
    if (globalEval(interp, script) != TCL_OK) throw Unwound{};
  } else {
    plain = true;
  }
  set(interp, target, cf, *value);
  return plain;
}

}  // namespace

// Sets options when at least two words follow the path, describes one option for a single word,
// and describes all composite options when there is none.
int combConfig(Tcl_Interp* interp, Args args) {
  if (args.size() == 1) return putsScript(interp, "comb.config w args");
  const std::string w(args[1]);
  auto cls = getClass(interp, w);
  // Widgets without composite options get the same words through their own config command.
  if (!cls || isTkClassName(*cls)) {
    Words words{w, "config"};
    for (const std::string& word : args.from(2)) words.push_back(word);
    return callVar(interp, OnFail::unwind, words);
  }
  if (args.size() >= 4) {
    bool changed = false;
    const Words words = args.from(2);
    for (size_t i = 0; i < words.size(); i += 2) {
      // A last option without a value is passed on as null, and configSetting decides what that
      // means.
      const std::string* value = i + 1 < words.size() ? &words[i + 1] : nullptr;
      // The call stands left of the || on purpose. The other way round, no setting after the first
      // change would be applied.
      changed = configSetting(interp, w, words[i], value) || changed;
    }
    Tcl_ResetResult(interp);
    // One redraw covers all settings of the call. For a fold the script runs fold.winconfig. Its
    // outcome is ignored, so a failing redraw does not turn a stored setting into an error.
    if (changed) {
      if (auto redraw = get(interp, w, "redraw")) {
        globalEval(interp, *redraw);
        Tcl_ResetResult(interp);
      }
    }
    return TCL_OK;
  }
  if (args.size() == 3) {
    auto words = split(interp, args[2]);
    // The last word must look like an option name before the path in front of it is followed.
    if (!words || words->empty() || !validID(words->back())) {
      addErrorInfo(interp, "comb.config - option syntax error!");
      return TCL_ERROR;
    }
    const auto [target, option] = resolveOption(interp, w, args[2]);
    if (!exists(interp, target, "cf" + option)) return globalEval(interp, list({target, "config", option}));
    describe(interp, target, {option});
    return TCL_OK;
  }
  describe(interp, w, optionNames(interp, w));
  return TCL_OK;
}

}  // namespace vorn::comb
