// The console command vorn, the commands through which a console and its application talk,
// and the set-up of an application interpreter.
#include <strings.h>
#include <tk.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/slots.h"
#include "core/command.h"
#include "core/console.h"
#include "core/display_hooks.h"
#include "core/globals.h"
#include "core/preserve.h"
#include "vorn/console.h"
#include "vorn/core.h"

extern "C" void copyVornGlobal(Tcl_Interp* from, Tcl_Interp* to);

namespace vorn::console {

namespace {

constexpr const char* kCommands =
    "Commands: attach create delete eval gimg list meter status unblock version";
constexpr int kDeleteAllDelayMs = 512;
constexpr float kMaxMeterStep = 0.5f;

using Handler = int (*)(Tcl_Interp* interp, int argc, const char** argv);

int usage(Tcl_Interp* interp, const std::string& text) {
  setResult(interp, text);
  return TCL_OK;
}

// A number the way atol reads it; none when the word has no digits where atol looks for them.
std::optional<long> readId(const char* word) {
  const char* p = word;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
  return std::atol(word);
}

int vornCreate(Tcl_Interp* interp, int argc, const char** argv) {
  const std::string usageText = std::string("Usage: ") + argv[0] + " create [tclsh|wish|vornsh]";
  if (argc > 3) return usage(interp, usageText);
  if (argc == 2) return conInit(interp, true);
  const std::string kind = argv[2];
  if (kind != "tclsh" && kind != "wish" && kind != "vornsh") return usage(interp, usageText);
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i) {
    if (slots()[i].app == nullptr) slot = i;
  }
  if (slot < 0) {
    setResult(interp, "No free slots");
    return TCL_ERROR;
  }
  Tcl_Interp* created = Tcl_CreateInterp();
  const Preserved holdCreated(created);
  placeApp(slot, created);
  int code;
  if (kind == "tclsh") {
    code = Tcl_Init(created);
  } else {
    initTclTk(created);
    code = TCL_OK;
    if (kind == "vornsh") {
      copyVornGlobal(interp, created);
      code = AppCon_Init(created);
    }
  }
  std::string text = kind + " interp " + std::to_string(slot) + "\n";
  if (!Tcl_InterpDeleted(created)) text += Tcl_GetStringResult(created);
  setResult(interp, text);
  return code;
}

int vornDelete(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) return usage(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " id0 id1 ...");
  const Preserved holdInterp(interp);
  for (int i = 2; i < argc; ++i) {
    if (strcasecmp(argv[i], "all") == 0) {
      Tcl_CreateTimerHandler(
          kDeleteAllDelayMs, [](ClientData) { deleteAllConsoles(-3); }, nullptr);
      break;
    }
    if (std::string_view(argv[i]) == ".") {
      for (int s = 0; s < kSlots; ++s) {
        if (slots()[s].app == interp || slots()[s].con == interp) {
          deleteSlot(s);
          break;
        }
      }
      continue;
    }
    // A word without digits names no slot.
    if (const auto id = readId(argv[i]); id && *id >= 0 && *id < kSlots) deleteSlot(static_cast<int>(*id));
  }
  if (!Tcl_InterpDeleted(interp)) Tcl_ResetResult(interp);
  return TCL_OK;
}

int vornEval(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 4) return usage(interp, std::string("Usage: ") + argv[0] + " eval id scripts");
  const auto id = readId(argv[2]);
  const long slot = id.value_or(0);
  if (slot < 0 || slot >= kSlots || slots()[static_cast<size_t>(slot)].app == nullptr) {
    setResult(interp, "Invalid interp ID.\n");
    return TCL_ERROR;
  }
  Tcl_Interp* app = slots()[static_cast<size_t>(slot)].app;
  const Preserved holdApp(app);
  const Preserved holdInterp(interp);
  const int code = Tcl_EvalEx(app, argv[3], -1, 0);
  if (app != interp) Tcl_SetObjResult(interp, Tcl_DuplicateObj(Tcl_GetObjResult(app)));
  return code;
}

int vornAttach(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 2) return usage(interp, std::string("Usage: ") + argv[0] + " attach");
  return conInit(interp, false);
}

int vornList(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 2) return usage(interp, std::string("Usage: ") + argv[0] + " " + argv[1]);
  for (int i = 0; i < kSlots; ++i)
    print("id: %2d app: %8d con: %8d\n", i, serialOf(slots()[i].app), serialOf(slots()[i].con));
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int vornMeter(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc == 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(globals().meter));
    setResult(interp, text);
  } else if (argc == 3) {
    globals().meter = std::clamp(static_cast<float>(std::atof(argv[2])), 0.0f, kMaxMeterStep);
  }
  return TCL_OK;
}

int vornGimg(Tcl_Interp* interp, int, const char**) {
  Tcl_ResetResult(interp);
  if (const auto names = displayHooks().names; names != nullptr) return names(interp);
  return TCL_OK;
}

int vornUnblock(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc == 2) {
    setResult(interp, std::to_string(globals().unblockConsolePrint));
  } else {
    globals().unblockConsolePrint = static_cast<int>(std::atol(argv[2]));
  }
  return TCL_OK;
}

int vornStdio(Tcl_Interp* interp, int, const char**) {
  connectStdChannels(interp);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int vornStatus(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc == 2) {
    setResult(interp, std::to_string(globals().vornStatus));
  } else {
    globals().vornStatus = static_cast<int>(std::clamp(std::atol(argv[2]), 0L, 3L));
  }
  return TCL_OK;
}

int vornTflag(Tcl_Interp* interp, int, const char**) {
  appendResult(interp, "ThreadFlag: 0\n");
  return TCL_OK;
}

int vornVersion(Tcl_Interp* interp, int, const char**) {
  appendResult(interp, VORN_PACKAGE_VERSION);
  return TCL_OK;
}

constexpr Subcommand<Handler> kSubcommands[] = {
    {"create", 3, vornCreate}, {"delete", 3, vornDelete},   {"eval", 3, vornEval},
    {"attach", 3, vornAttach}, {"list", 3, vornList},       {"meter", 3, vornMeter},
    {"gimg", 3, vornGimg},     {"unblock", 4, vornUnblock}, {"stdio", 3, vornStdio},
    {"status", 3, vornStatus}, {"tflag", 3, vornTflag},     {"version", 3, vornVersion},
};

std::string concat(int argc, const char** argv) {
  char* joined = Tcl_Concat(argc, argv);
  std::string text(joined);
  Tcl_Free(joined);
  return text;
}

// Evaluates in the slot's application with the console-output interpreter set to the caller.
int evalInApp(ClientData data, Tcl_Interp* interp, int argc, const char** argv, bool record) {
  const int slot = slotOf(data);
  Tcl_Interp* app = slot >= 0 ? slots()[slot].app : nullptr;
  if (app == nullptr) {
    Tcl_ResetResult(interp);
    return TCL_OK;
  }
  // Restores the previous console-output interpreter unless the evaluation deleted it.
  StdIOScope scope(interp);
  const Preserved holdApp(app);
  const Preserved holdInterp(interp);
  const std::string script = record && argc == 2 ? std::string(argv[1]) : concat(argc - 1, argv + 1);
  const int code = record ? Tcl_RecordAndEval(app, script.c_str(), TCL_EVAL_GLOBAL)
                          : Tcl_EvalEx(app, script.c_str(), -1, 0);
  if (app != interp) {
    Tcl_Obj* result = Tcl_DuplicateObj(Tcl_GetObjResult(app));
    Tcl_IncrRefCount(result);
    Tcl_AppendObjToObj(Tcl_GetObjResult(interp), result);
    Tcl_DecrRefCount(result);
  }
  return code;
}

}  // namespace

int appInterpCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  return guard(interp, [&] { return evalInApp(data, interp, argc, argv, false); });
}

int appRecordInterpCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  return guard(interp, [&] { return evalInApp(data, interp, argc, argv, true); });
}

int conInterpCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  return guard(interp, [&] {
    const int slot = slotOf(data);
    Tcl_Interp* con = slot >= 0 ? slots()[slot].con : nullptr;
    if (con == nullptr) {
      Tcl_ResetResult(interp);
      return TCL_OK;
    }
    StdIOScope scope(con);
    const Preserved holdCon(con);
    const Preserved holdInterp(interp);
    char* merged = Tcl_Merge(argc - 1, argv + 1);
    const int code = Tcl_EvalEx(con, merged, -1, 0);
    Tcl_Free(merged);
    Tcl_SetObjResult(interp, Tcl_DuplicateObj(Tcl_GetObjResult(con)));
    if (con != interp) Tcl_ResetResult(con);
    return code;
  });
}

int setConStdIOCmd(ClientData, Tcl_Interp* interp, int, const char**) {
  setStdIO(interp);
  return TCL_OK;
}

int appConCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return guard(interp, [&]() -> int {
    if (argc < 2) {
      setResult(interp, kCommands);
      return TCL_OK;
    }
    // Interpreters that a subcommand deletes stay valid until it has returned.
    SlotSnapshot snapshot;
    if (const auto* row = findSubcommand<Handler>(kSubcommands, argv[1]))
      return row->handler(interp, argc, argv);
    // Any other word is a script.
    const std::string script = concat(argc - 1, argv + 1);
    return Tcl_EvalEx(interp, script.c_str(), -1, 0);
  });
}

Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace vorn::console

using namespace vorn::console;

extern "C" {

VORN_EXPORT int AppCon_Init(Tcl_Interp* interp) {
  if (Tk_Window main = Tk_MainWindow(interp); main != nullptr) {
    Tk_MakeWindowExist(main);
  } else {
    Tcl_ResetResult(interp);
  }
  if (Tcl_CreateCommand(interp, "vorn", appConCmd, &slots(), nullptr) == nullptr) return 1;
  if (!appconInit()) {
    slots();  // names the slots; live interpreters stay in theirs
    setUpStdChannels(interp);
    for (const int type : {TCL_STDIN, TCL_STDOUT, TCL_STDERR}) {
      Tcl_Channel channel = Tcl_GetStdChannel(type);
      if (channel != nullptr && Tcl_GetChannel(interp, Tcl_GetChannelName(channel), nullptr) == nullptr)
        Tcl_RegisterChannel(interp, channel);
      Tcl_ResetResult(interp);
    }
    Tcl_CreateExitHandler(consoleExit, nullptr);
    appconInit() = true;
  }
  return hooks().appInit != nullptr ? hooks().appInit(interp) : TCL_OK;
}

VORN_EXPORT int setConStdIO(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  return setConStdIOCmd(data, interp, argc, argv);
}

}  // extern "C"
