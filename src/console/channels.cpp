// The console channel type: standard input reads console lines, standard output and error
// write to the console's two streams. Nothing in Tcl's shared channel type records is changed:
// channels of other names get a console layer stacked on them, and the standard channels are
// replaced by channels of this type.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>

#include "console/console_app.h"
#include "core/console.h"
#include "vorn/console.h"
#include "vorn/core.h"

namespace vorn::console {

namespace {

constexpr int kPipeChunk = 8 << 10;  // bytes read from a console pipe at once

// One console channel or layer: its stream, and the tail of a UTF-8 character that Tcl split
// between two output calls.
struct ConsoleStream {
  int flag;
  std::string tail;
};

int consolePipe[2] = {-1, -1};

void closePipe() {
  if (consolePipe[0] >= 0) {
    Tcl_DeleteFileHandler(consolePipe[0]);
    close(consolePipe[0]);
  }
  if (consolePipe[1] >= 0) close(consolePipe[1]);
  consolePipe[0] = consolePipe[1] = -1;
}

// What children write into the pipe (exec ... >@stdout) appears on the console.
void pipeReadable(ClientData, int) {
  char buffer[kPipeChunk];
  const ssize_t n = read(consolePipe[0], buffer, sizeof buffer);
  if (n > 0) consolePuts(TCL_STDOUT, buffer, static_cast<int>(n));
}

bool openPipe() {
  if (consolePipe[0] >= 0) return true;
  if (pipe(consolePipe) != 0) {
    consolePipe[0] = consolePipe[1] = -1;
    return false;
  }
  for (const int fd : consolePipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(consolePipe[0], F_SETFL, fcntl(consolePipe[0], F_GETFL) | O_NONBLOCK);
  Tcl_CreateFileHandler(consolePipe[0], TCL_READABLE, pipeReadable, nullptr);
  return true;
}

// The length of text that ends on a whole UTF-8 character.
size_t completeLength(const std::string& text) {
  size_t end = text.size();
  size_t back = 0;
  while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
  if (back >= end) return end;
  const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
  const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return back + 1 < need ? end - 1 - back : end;
}

int streamOutput(ClientData instance, const char* buffer, int count, int*) {
  auto* stream = static_cast<ConsoleStream*>(instance);
  stream->tail.append(buffer, static_cast<size_t>(count));
  const size_t n = completeLength(stream->tail);
  if (n > 0) {
    const std::string text = stream->tail.substr(0, n);
    stream->tail.erase(0, n);
    consolePuts(stream->flag, text.data(), static_cast<int>(text.size()));
  }
  return count;
}

int streamInput(ClientData, char* buffer, int size, int* error) {
  return ConsoleInput(nullptr, buffer, size, error);
}

int streamClose(ClientData instance, Tcl_Interp*) {
  auto* stream = static_cast<ConsoleStream*>(instance);
  if (!stream->tail.empty())
    consolePuts(stream->flag, stream->tail.data(), static_cast<int>(stream->tail.size()));
  delete stream;
  closePipe();
  return 0;
}

int streamBlockMode(ClientData, int) {
  return 0;
}

void streamWatch(ClientData, int) {}

int streamHandle(ClientData, int direction, ClientData* handle) {
  if (!openPipe()) return TCL_ERROR;
  if (direction == TCL_READABLE) {
    *handle = reinterpret_cast<ClientData>(static_cast<intptr_t>(consolePipe[0]));
  } else if (direction == TCL_WRITABLE) {
    *handle = reinterpret_cast<ClientData>(static_cast<intptr_t>(consolePipe[1]));
  } else {
    return TCL_ERROR;
  }
  return TCL_OK;
}

const Tcl_ChannelType kConsoleChannelType = {
    .typeName = "console",
    .version = TCL_CHANNEL_VERSION_5,
    .closeProc = streamClose,
    .inputProc = streamInput,
    .outputProc = streamOutput,
    .seekProc = nullptr,
    .setOptionProc = nullptr,
    .getOptionProc = nullptr,
    .watchProc = streamWatch,
    .getHandleProc = streamHandle,
    .close2Proc = nullptr,
    .blockModeProc = streamBlockMode,
    .flushProc = nullptr,
    .handlerProc = nullptr,
    .wideSeekProc = nullptr,
    .threadActionProc = nullptr,
    .truncateProc = nullptr,
};

constexpr std::array<int, 3> kStdTypes = {TCL_STDIN, TCL_STDOUT, TCL_STDERR};
constexpr std::array<const char*, 3> kNames = {"console0", "console1", "console2"};

// The standard channels the set-up replaced, held so that they can be given back.
std::array<Tcl_Channel, 3> savedStd = {nullptr, nullptr, nullptr};
// Channels of other owners on which a console layer was stacked.
std::array<Tcl_Channel, 3> stacked = {nullptr, nullptr, nullptr};

// Whether the channel's top layer is a console one; Tcl hands out the bottom of a stack.
bool isOurs(Tcl_Channel channel) {
  return Tcl_GetChannelType(Tcl_GetTopChannel(channel)) == &kConsoleChannelType;
}

int modeOf(int type) {
  return type == TCL_STDIN ? TCL_READABLE : TCL_WRITABLE;
}

Tcl_Channel stackOn(Tcl_Interp* interp, Tcl_Channel channel, int type) {
  if (isOurs(channel)) return channel;
  Tcl_Flush(channel);
  return Tcl_StackChannel(interp, &kConsoleChannelType, new ConsoleStream{type, {}}, modeOf(type), channel);
}

void setOptions(Tcl_Channel channel) {
  Tcl_SetChannelOption(nullptr, channel, "-translation", "lf");
  Tcl_SetChannelOption(nullptr, channel, "-buffering", "none");
  Tcl_SetChannelOption(nullptr, channel, "-encoding", "utf-8");
}

// Makes channel the standard channel of type, also for an interpreter that already used the old
// one: Tcl keeps resolving the name to the old channel until it is unregistered there.
void replaceStd(Tcl_Interp* interp, int type, Tcl_Channel channel) {
  Tcl_Channel old = Tcl_GetStdChannel(type);
  Tcl_RegisterChannel(nullptr, channel);
  if (old != nullptr) {
    Tcl_RegisterChannel(nullptr, old);  // held for restoreStdChannels
    Tcl_Flush(old);
  }
  Tcl_SetStdChannel(channel, type);
  if (old != nullptr && Tcl_GetChannel(interp, Tcl_GetChannelName(old), nullptr) == old)
    Tcl_UnregisterChannel(interp, old);
  Tcl_ResetResult(interp);
  if (Tcl_GetChannel(interp, Tcl_GetChannelName(channel), nullptr) == nullptr)
    Tcl_RegisterChannel(interp, channel);
  Tcl_ResetResult(interp);
  for (size_t k = 0; k < kStdTypes.size(); ++k) {
    if (kStdTypes[k] == type && savedStd[k] == nullptr) savedStd[k] = old;
  }
}

}  // namespace

void setUpStdChannels(Tcl_Interp* interp) {
  print("create channels...\n");
  for (size_t i = 0; i < kStdTypes.size(); ++i) {
    const int type = kStdTypes[i];
    if (Tcl_Channel existing = Tcl_GetChannel(interp, kNames[i], nullptr); existing != nullptr) {
      print("modify %s...\n", kNames[i]);
      if (!isOurs(existing)) stacked[i] = stackOn(interp, existing, type);
      continue;
    }
    Tcl_ResetResult(interp);
    print("create %s...\n", kNames[i]);
    Tcl_Channel channel =
        Tcl_CreateChannel(&kConsoleChannelType, kNames[i], new ConsoleStream{type, {}}, modeOf(type));
    if (channel == nullptr) {
      if (type == TCL_STDIN) print("fail to create console0...\n");
      continue;
    }
    setOptions(channel);
    replaceStd(interp, type, channel);
  }
}

void connectStdChannels(Tcl_Interp* interp) {
  for (size_t i = 0; i < kStdTypes.size(); ++i) {
    Tcl_Channel channel = Tcl_GetStdChannel(kStdTypes[i]);
    if (channel == nullptr || isOurs(channel)) continue;
    stacked[i] = stackOn(interp, channel, kStdTypes[i]);
  }
}

void consoleStdin(Tcl_Interp* interp) {
  Tcl_Channel channel = Tcl_GetStdChannel(TCL_STDIN);
  if (channel != nullptr && !isOurs(channel)) stacked[0] = stackOn(interp, channel, TCL_STDIN);
}

void restoreStdChannels(Tcl_Interp* interp) {
  for (size_t i = 0; i < kStdTypes.size(); ++i) {
    Tcl_Channel old = savedStd[i];
    if (old == nullptr) continue;
    savedStd[i] = nullptr;
    Tcl_Channel current = Tcl_GetStdChannel(kStdTypes[i]);
    Tcl_SetStdChannel(old, kStdTypes[i]);
    if (interp != nullptr) {
      if (current != nullptr && Tcl_GetChannel(interp, Tcl_GetChannelName(current), nullptr) == current)
        Tcl_UnregisterChannel(interp, current);
      Tcl_ResetResult(interp);
      if (Tcl_GetChannel(interp, Tcl_GetChannelName(old), nullptr) == nullptr)
        Tcl_RegisterChannel(interp, old);
      Tcl_ResetResult(interp);
    }
    Tcl_UnregisterChannel(nullptr, old);
  }
}

void unstackNamedChannels() {
  Tcl_Interp* interp = setStdIO(nullptr);
  setStdIO(interp);
  if (interp == nullptr) return;
  for (const char* name : kNames) {
    Tcl_Channel channel = Tcl_GetChannel(interp, name, nullptr);
    Tcl_ResetResult(interp);
    if (channel == nullptr || !isOurs(channel)) continue;
    Tcl_Channel top = Tcl_GetTopChannel(channel);
    if (Tcl_GetStackedChannel(top) == nullptr) continue;  // made by the set-up: nothing below
    for (Tcl_Channel& held : stacked) {
      if (held == top) held = nullptr;
    }
    Tcl_UnstackChannel(interp, top);
  }
}

void consoleExit(ClientData) {
  setStdIO(nullptr);
  // The layers stacked on channels of other owners come off; channels of this type stay.
  for (size_t i = 0; i < stacked.size(); ++i) {
    Tcl_Channel channel = stacked[i];
    stacked[i] = nullptr;
    if (channel != nullptr && Tcl_GetChannelType(channel) == &kConsoleChannelType)
      Tcl_UnstackChannel(nullptr, channel);
  }
}

}  // namespace vorn::console

using namespace vorn::console;

extern "C" {

VORN_EXPORT int setTclStdChannel_0(Tcl_Interp* interp) {
  setUpStdChannels(interp);
  return Tcl_GetStdChannel(TCL_STDERR) != nullptr ? 1 : 0;
}

VORN_EXPORT void consoleExitProc(ClientData data) {
  consoleExit(data);
}

VORN_EXPORT int ConsoleReady(void) {
  return 0;
}

// The in-place form of the set-up: every standard channel reads or writes through the console
// from now on; the exit handler gives the channels back.
VORN_EXPORT int setTclStdChannel(void) {
  connectStdChannels(nullptr);
  return 1;
}

// Gives back the channels named console0 to console2 that the console-output interpreter knows.
VORN_EXPORT void consoleExitProc0(void) {
  unstackNamedChannels();
}

// An idle procedure over a pipe of two descriptors: what arrived on the read end is shown on the
// console's standard error. The byte written first keeps the read from blocking; it is dropped.
VORN_EXPORT void pipeRead(ClientData pipe) {
  const int* fds = static_cast<const int*>(pipe);
  char buffer[kPipeChunk];
  ssize_t n = -1;
  if (write(fds[1], "e", 1) == 1) n = read(fds[0], buffer, sizeof buffer);
  if (n > 1) consolePuts(TCL_STDERR, buffer, static_cast<int>(n - 1));
  tclUpdate(nullptr, TCL_ALL_EVENTS);
  Tcl_DoWhenIdle(pipeRead, pipe);
}

}  // extern "C"
