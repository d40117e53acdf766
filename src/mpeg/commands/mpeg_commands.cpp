// The Tcl commands mpeg2run (one decoder owned by the command) and mpeg2d (named decoder objects
// that scripts create, configure, step, play, rewind, stop and delete).
#include <tcl.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/command.h"
#include "mpeg/bits/error.h"
#include "mpeg/runs/runs.h"
#include "vorn/export.h"

namespace vorn::mpeg {

namespace {

// Binds two Tcl commands to MpegObj runs. mpeg2run keeps one object for as long as the command
// exists, while mpeg2d picks a handler from kSubcommands and passes it the command's table from id
// to object. Handlers look the object up, act on it and mostly finish with endRun, after which
// they use the pointer only if endRun returned zero. Playing is a chain of idle callbacks, each
// decoding a picture and queuing its successor, with playPending marking a queued one. The
// callback holds a raw pointer, so dDelete and the table's teardown cancel it before they call
// deleteDecoder.
constexpr const char* kVersion = "VORN/MPEG2 V1.0";
constexpr const char* kCredit = "MPEG-1 and MPEG-2 video decoding of the Vorn image package";

using Table = std::map<std::string, MpegObj*>;

MpegObj* find(Table& table, const char* id) {
  const auto it = table.find(id);
  return it == table.end() ? nullptr : it->second;
}

// TCL_DONT_WAIT makes Tcl_DoOneEvent return 0 instead of blocking once nothing is ready. Scripts
// run from here can call mpeg2d again, so a caller must expect its object to have changed or gone.
void processAllEvents() {
  while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS)) {
  }
}

void playNext(ClientData data);

void cancelPlay(MpegObj* o) {
  // Tcl matches an idle call by function and data, so both must equal what playNext gave to
  // Tcl_DoWhenIdle.
  if (o->playPending) Tcl_CancelIdleCall(playNext, o);
  o->playPending = 0;
}

// One play step: decode a picture, let events run, schedule the next step.
void playNext(ClientData data) {
  auto* o = static_cast<MpegObj*>(data);
  o->playPending = 0;
  try {
    if (!o->valid || nextFrame(*o) == 0) {
      endRun(o);
      return;
    }
    ++o->busy;  // a script run by the events may delete the decoder: it is freed after them
    processAllEvents();
    --o->busy;
    // endRun is tested first because the other tests read o. A play command run by the events may
    // have queued a step already; a second one would double the chain.
    if (endRun(o) || !o->valid || o->playPending) return;
    o->playPending = 1;
    // Queued only after the events are drained: TCL_ALL_EVENTS includes idle callbacks, so a step
    // queued earlier would run nested inside processAllEvents.
    Tcl_DoWhenIdle(playNext, o);
  } catch (...) {
    // Nothing may leave an idle callback.
  }
}

// Reads argv[1], so argc must be at least 2, which mpeg2dCmd checks before it calls a handler.
std::string usageProg(const char* const* argv) {
  return std::string(argv[0]) + " " + argv[1] + " id";
}

int fail(Tcl_Interp* interp, const std::string& text) {
  setResult(interp, text);
  return TCL_ERROR;
}

// Finds the object named by argv[2]; the messages of a missing or invalid one.
MpegObj* validObject(Table& table, Tcl_Interp* interp, const char* const* argv, int& code) {
  MpegObj* o = find(table, argv[2]);
  if (o == nullptr) {
    code = fail(interp, std::string("Not find mpeg2 object: ") + argv[2]);
  } else if (!o->valid) {
    Tcl_AddErrorInfo(interp, "Invalid MPEG object.\n");
    code = TCL_ERROR;
    o = nullptr;
  }
  // On success code keeps the caller's value; with nullptr it holds what the handler must return.
  return o;
}

int dConfig(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    printUsage(kVersion, kCredit, usageProg(argv).c_str());
    return TCL_OK;
  }
  if (find(table, argv[2]) == nullptr) return fail(interp, std::string("Not find mpeg2 object: ") + argv[2]);
  processAllEvents();
  MpegObj* o = find(table, argv[2]);  // the events may have deleted it
  if (o == nullptr) return fail(interp, std::string("Not find mpeg2 object: ") + argv[2]);
  cancelPlay(o);
  // The id stands where configure gets the command name from mpeg2runCmd, as the first word, with
  // the options after it.
  const int failed = configure(*o, argc - 2, argv + 2);
  endRun(o);
  Tcl_ResetResult(interp);
  return failed ? TCL_ERROR : TCL_OK;
}

int dCreate(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    printUsage(kVersion, kCredit, usageProg(argv).c_str());
    return TCL_OK;
  }
  const std::string id = argv[2];
  if (find(table, argv[2]) != nullptr) {
    Tcl_AddErrorInfo(interp, "mpeg2 object already created.\n");
    return TCL_ERROR;
  }
  auto* o = new MpegObj;
  o->options.outputType = kDisplay;
  table[id] = o;
  defaultDisplayName() = id;
  const int failed = configure(*o, argc - 2, argv + 2);
  if (failed) {
    // The entry goes only while it still names this object, so an id removed or reused in the
    // meantime is left alone.
    if (find(table, id.c_str()) == o) table.erase(id);
    deleteDecoder(o);
    Tcl_ResetResult(interp);
    Tcl_AddErrorInfo(interp, "Error in mpeg configure.\n");
    return TCL_ERROR;
  }
  if (endRun(o)) {
    Tcl_ResetResult(interp);
    return TCL_OK;
  }
  std::string name = o->options.outputName;
  // The script receives the output name, else the path of the bound image; with neither the result
  // is empty.
  if (name.empty() && o->boundImage != nullptr) name = o->boundImage->imageHead.path;
  setResult(interp, name);
  return TCL_OK;
}

int dDelete(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) return fail(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " id\n");
  MpegObj* o = find(table, argv[2]);
  if (o == nullptr) return TCL_OK;
  // The object leaves the table first, so no later lookup finds it, and then loses its queued
  // step, which would otherwise fire on a deleted pointer. An unknown id has already counted as
  // success.
  table.erase(argv[2]);
  cancelPlay(o);
  deleteDecoder(o);
  return TCL_OK;
}

int dList(Table& table, Tcl_Interp* interp, int, const char**) {
  std::string text;
  // Ids come in the map's sorted order, each followed by a space, the last one too.
  for (const auto& entry : table) text += entry.first + " ";
  setResult(interp, text);
  return TCL_OK;
}

int dNext(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) return fail(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " id ?options?\n");
  int code = TCL_OK;
  MpegObj* o = validObject(table, interp, argv, code);
  if (o == nullptr) return code;
  if (argc > 3 && std::string(argv[3]) == "?") {
    setResult(interp, std::to_string(o->core.sequenceFrame));
    return TCL_OK;
  }
  // atoi yields 0 for text that is no number: the count then becomes 1, but show becomes 0.
  int n = argc > 3 ? std::atoi(argv[3]) : 1;
  if (n < 1) n = 1;
  const int show = argc > 4 ? std::atoi(argv[4]) : 1;
  // With a count of 5 and show 0, four pictures are decoded with show 0 and the fifth with 1. The
  // first batch may invalidate or doom the object, hence the test before the last picture.
  if (n > 1) decodeSequence(*o, n - 1, show);
  if (o->valid && !o->doomed) decodeSequence(*o, 1, 1);
  // Taken before endRun, since o is not touched after it.
  const bool failed = !o->valid;
  endRun(o);
  Tcl_ResetResult(interp);
  return failed ? TCL_ERROR : TCL_OK;
}

int dPlay(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) return fail(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " id ?options?\n");
  int code = TCL_OK;
  MpegObj* o = validObject(table, interp, argv, code);
  if (o == nullptr) return code;
  cancelPlay(o);
  // The first step runs inside the command itself; later ones come from the idle queue. Its
  // outcome does not reach the script, which gets TCL_OK.
  playNext(o);
  return TCL_OK;
}

int dRewind(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return fail(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " mpeg2Object");
  int code = TCL_OK;
  MpegObj* o = validObject(table, interp, argv, code);
  if (o == nullptr) return code;
  const int result = rewind(*o);
  if (result < 0 && !o->errorText.empty()) sayError(o->errorText);
  endRun(o);
  Tcl_ResetResult(interp);
  return result < 0 ? TCL_ERROR : TCL_OK;
}

int dStop(Table& table, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return fail(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " mpeg2Object");
  int code = TCL_OK;
  MpegObj* o = validObject(table, interp, argv, code);
  if (o == nullptr) return code;
  // Only the flag changes here: a queued step stays queued and the object stays in the table.
  o->stopFlag = 1;
  return TCL_OK;
}

using Handler = int (*)(Table&, Tcl_Interp*, int, const char**);
constexpr Subcommand<Handler> kSubcommands[] = {
    {"config", 4, dConfig}, {"create", 4, dCreate}, {"delete", 3, dDelete}, {"list", 3, dList},
    {"next", 3, dNext},     {"play", 3, dPlay},     {"rewind", 4, dRewind}, {"stop", 4, dStop},
};

int mpeg2dCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto& table = *static_cast<Table*>(data);
  if (argc < 2) {
    // A missing subcommand returns the usage text as a normal result, whereas an unknown one is an
    // error.
    setResult(interp, std::string("Usage: ") + argv[0] + " config|create|delete|list|next|play|rewind");
    return TCL_OK;
  }
  const auto* row = findSubcommand(std::span<const Subcommand<Handler>>(kSubcommands), argv[1]);
  if (row == nullptr) {
    appendResult(interp, "Unknown mpeg2 command\n");
    return TCL_ERROR;
  }
  return row->handler(table, interp, argc, argv);
}

int mpeg2runCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* o = static_cast<MpegObj*>(data);
  const int failed = configure(*o, argc, argv);
  Tcl_ResetResult(interp);
  return failed ? TCL_ERROR : TCL_OK;
}

void mpegExitProc(ClientData data) {
  deleteDecoder(static_cast<MpegObj*>(data));
}

// Tcl calls this when mpeg2d is deleted, also along with its interpreter; the table and the
// decoders still in it end here.
void mpeg2ExitProc(ClientData data) {
  auto* table = static_cast<Table*>(data);
  for (auto& entry : *table) {
    cancelPlay(entry.second);
    deleteDecoder(entry.second);
  }
  delete table;
}

}  // namespace

}  // namespace vorn::mpeg

// Entry point that Tcl's load command calls. Once registered, each command owns its client data,
// which Tcl hands to the delete callback given here.
extern "C" VORN_EXPORT int Mpeg_Init(Tcl_Interp* interp) {
  using namespace vorn::mpeg;
  return vorn::guard(interp, [&] {
    auto* runner = new MpegObj;
    runner->options.outputType = kDisplay;
    auto* table = new Table;
    if (Tcl_CreateCommand(interp, "mpeg2run", vorn::guardedProc<mpeg2runCmd>, runner, mpegExitProc) ==
            nullptr ||
        Tcl_CreateCommand(interp, "mpeg2d", vorn::guardedProc<mpeg2dCmd>, table, mpeg2ExitProc) == nullptr) {
      deleteDecoder(runner);
      delete table;
      vorn::appendResult(interp, "Error in Mpeg_Init\n");
      return 1;
    }
    return 0;
  });
}
