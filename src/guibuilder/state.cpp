// The _comb state array, the class and path lookups, and the option parser.
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "guibuilder/comb.h"

namespace vorn::comb {

namespace {

std::string key(std::string_view path, std::string_view name) {
  std::string text(path);
  text += ',';
  text += name;
  return text;
}

}  // namespace

std::string globExact(std::string_view text) {
  std::string pattern;
  for (const char c : text) {
    if (std::strchr("*?[]\\", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::optional<std::string> get(Tcl_Interp* interp, std::string_view path, std::string_view name) {
  const char* value = Tcl_GetVar2(interp, "_comb", key(path, name).c_str(), TCL_GLOBAL_ONLY);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool exists(Tcl_Interp* interp, std::string_view path, std::string_view name) {
  return Tcl_GetVar2(interp, "_comb", key(path, name).c_str(), TCL_GLOBAL_ONLY) != nullptr;
}

std::optional<std::string> set(Tcl_Interp* interp, std::string_view path, std::string_view name,
                               std::string_view value) {
  const std::string v(value);
  const char* stored = Tcl_SetVar2(interp, "_comb", key(path, name).c_str(), v.c_str(), TCL_GLOBAL_ONLY);
  if (stored == nullptr) return std::nullopt;
  return std::string(stored);
}

void unset(Tcl_Interp* interp, std::string_view path, std::string_view name) {
  Tcl_UnsetVar2(interp, "_comb", key(path, name).c_str(), TCL_GLOBAL_ONLY);
}

std::string need(Tcl_Interp* interp, std::string_view path, std::string_view name) {
  std::optional<std::string> value = get(interp, path, name);
  if (!value) {
    addErrorInfo(interp, "comb varialbe " + key(path, name) + " does not exist!");
    throw Unwound{};
  }
  return *value;
}

int needInt(Tcl_Interp* interp, std::string_view path, std::string_view name) {
  return static_cast<int>(readLong(need(interp, path, name)));
}

Words elementNames(Tcl_Interp* interp, std::string_view pattern) {
  Words names;
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  const std::string script = list({"array", "names", "::_comb", pattern});
  if (globalEval(interp, script) == TCL_OK) {
    if (auto words = split(interp, Tcl_GetStringResult(interp))) names = std::move(*words);
  }
  Tcl_RestoreInterpState(interp, saved);
  return names;
}

void freePath(Tcl_Interp* interp, std::string_view path) {
  for (const std::string& name : elementNames(interp, globExact(path) + ",*"))
    Tcl_UnsetVar2(interp, "_comb", name.c_str(), TCL_GLOBAL_ONLY);
}

void cancelPendingFree(Tcl_Interp* interp, std::string_view path) {
  const std::string script = list({"comb.free", globExact(path)});
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  if (globalEval(interp, "after info") == TCL_OK) {
    for (const std::string& id : split(interp, Tcl_GetStringResult(interp)).value_or(Words{})) {
      if (globalEval(interp, list({"after", "info", id})) != TCL_OK) continue;
      const auto info = split(interp, Tcl_GetStringResult(interp));
      if (info && info->size() == 2 && (*info)[0] == script && (*info)[1] == "idle")
        globalEval(interp, list({"after", "cancel", id}));
    }
  }
  Tcl_RestoreInterpState(interp, saved);
}

Tk_Window mainWindow(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) Tcl_ResetResult(interp);
  return main;
}

Tk_Window window(Tcl_Interp* interp, std::string_view path) {
  Tk_Window main = mainWindow(interp);
  if (main == nullptr) return nullptr;
  const std::string p(path);
  Tk_Window win = Tk_NameToWindow(interp, p.c_str(), main);
  if (win == nullptr) Tcl_ResetResult(interp);
  return win;
}

bool isTkClassName(std::string_view name) {
  return !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
}

std::optional<std::string> getClass(Tcl_Interp* interp, std::string_view path) {
  if (auto cls = get(interp, path, "class")) return cls;
  if (Tk_Window win = window(interp, path); win != nullptr) {
    const char* cls = Tk_Class(win);
    return std::string(cls != nullptr ? cls : "");
  }
  return std::nullopt;
}

bool validClass(Tcl_Interp* interp, std::string_view path, std::string_view cls) {
  Tk_Window main = mainWindow(interp);
  if (main == nullptr) return false;
  const std::string p(path);
  Tk_Window win = Tk_NameToWindow(interp, p.c_str(), main);  // its complaint stays the result
  if (win == nullptr) return false;
  if (auto own = get(interp, path, "class")) return *own == cls;
  const char* tkClass = Tk_Class(win);
  return tkClass != nullptr && cls == tkClass;
}

bool validID(std::string_view word) {
  return word.size() >= 2 && word[0] == '-' && word[1] != '-';
}

namespace {

bool pathFails(Tcl_Interp* interp, const std::string& message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
  Tcl_AddErrorInfo(interp, "");  // errorInfo starts with the message
  return false;
}

}  // namespace

bool validPath(Tcl_Interp* interp, std::string_view path, bool isNew) {
  const std::string p(path);
  if (p.empty() || p[0] != '.') return pathFails(interp, "Invalid widget pathname");
  const bool present = window(interp, path) != nullptr;
  if (present && isNew) return pathFails(interp, "Path " + p + " already exists!");
  if (present) {
    if (exists(interp, path, "class")) return true;
    return pathFails(interp, p + " is not a combined widget or has currupted");
  }
  if (isNew) {
    Tcl_ResetResult(interp);
    return true;
  }
  return pathFails(interp, "None-existed widget: " + p);
}

bool validSubName(Tcl_Interp* interp, std::string_view w, std::string_view cls, std::string_view id,
                  std::string_view caller) {
  const std::string who(caller);
  if (!validClass(interp, w, cls)) {
    addErrorInfo(interp, who + " - invalid class");
    return false;
  }
  if (!validID(id)) {
    addErrorInfo(interp, who + " - invalid ID");
    return false;
  }
  if (exists(interp, w, id)) {
    addErrorInfo(interp, who + " - id " + std::string(id) + " already exists");
    return false;
  }
  return true;
}

std::optional<std::string> getID(Tcl_Interp* interp, std::string_view start,
                                 std::span<const std::string> ids) {
  std::string current(start);
  for (const std::string& id : ids) {
    if (id.empty() || id[0] != '-') {
      addErrorInfo(interp, "getID - syntex error");
      return std::nullopt;
    }
    auto next = get(interp, current, id);
    if (!next) {
      addErrorInfo(interp, "getID - invalid path");
      return std::nullopt;
    }
    current = std::move(*next);
  }
  return current;
}

std::optional<std::string> getChildID(Tcl_Interp* interp, std::string_view start, std::string_view idList) {
  const auto ids = split(interp, idList);
  if (!ids) return std::nullopt;
  return getID(interp, start, *ids);
}

bool parseParams(Tcl_Interp* interp, std::string_view w, std::span<const std::string> words) {
  for (size_t i = 0; i < words.size(); i += 2) {
    const std::string& option = words[i];
    if (i + 1 >= words.size()) {
      addErrorInfo(interp, "\ncombParseParams: no value given to option " + option + "\n");
      return false;
    }
    if (option.empty() || option[0] != '-') {
      addErrorInfo(interp, "\ncombParseParams: option syntax error: " + option + "\n");
      return false;
    }
    const std::string name = "cf" + option;
    if (!exists(interp, w, name)) {
      addErrorInfo(interp, "\ncombParseParams: unknown option: " + option + " " + words[i + 1] + "\n");
      return false;
    }
    set(interp, w, name, words[i + 1]);
  }
  return true;
}

long readLong(std::string_view text) {
  return std::atol(std::string(text).c_str());
}

double readDouble(std::string_view text) {
  return std::atof(std::string(text).c_str());
}

std::string decimal(long value) {
  return std::to_string(value);
}

Words Args::from(size_t first) const {
  Words words;
  for (size_t i = first; i < size(); ++i) words.emplace_back(argv[i]);
  return words;
}

int runCommand(Proc proc, Tcl_Interp* interp, int argc, const char** argv) noexcept {
  try {
    return proc(interp, Args{argc, argv});
  } catch (const Unwound&) {  // the trace is printed and the result set where it unwound
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(caughtNow().message, -1));
  }
  return TCL_ERROR;
}

int usage(const char* format, std::string_view word) {
  std::string text(format);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, word);
  consoleWrite(TCL_STDOUT, text);
  return TCL_ERROR;
}

}  // namespace vorn::comb
