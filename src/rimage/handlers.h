// The rimage subcommands: one handler each, all of one shape so that the command's table reads
// as one list; the management subcommands, bind and the application wrapper share it.
#pragma once

#include <tcl.h>

#include <span>
#include <string>

#include "vorn/image.h"

namespace vorn {

// One call of a subcommand: argv[0] is the command word, argv[1] the subcommand word as typed,
// name the subcommand's full name from the table.
struct RimgCall {
  ImageHead* defaults;
  Tcl_Interp* interp;
  int argc;
  const char** argv;
  const char* name;
};

using RimgHandler = int (*)(const RimgCall& call);

int rimgOpen(const RimgCall& call);
int rimgClose(const RimgCall& call);
int rimgList(const RimgCall& call);
int rimgConfig(const RimgCall& call);
int rimgCGet(const RimgCall& call);
int rimgCreate(const RimgCall& call);
int rimgCache(const RimgCall& call);
int rimgGetIndices(const RimgCall& call);
int rimgSetIndices(const RimgCall& call);
int rimgHist(const RimgCall& call);
int rimgLock(const RimgCall& call);
int rimgUnlock(const RimgCall& call);
int rimgResident(const RimgCall& call);
int rimgUpdate(const RimgCall& call);
int rimgVolume(const RimgCall& call);
int rimgBind(const RimgCall& call);

// The words after the subcommand word.
inline std::span<const char* const> wordsAfterSubcommand(const RimgCall& call) {
  return {call.argv + 2, static_cast<size_t>(call.argc - 2)};
}

// "Usage: COMMAND SUBCOMMAND" followed by rest, both words as typed.
std::string usageOf(const RimgCall& call, const char* rest);

// An open image by tag, then by path; null when neither.
RAMImage* findImage(const char* id);

// Sets the result to message and adds the store's text of code to the error information.
void setResultWithStoreError(Tcl_Interp* interp, const std::string& message, int code);

// Before a release that leaves the image without holds, writes its changed lines back while it
// still exists; answers "Error in writing PATH: REASON" for a write that failed since the last
// check, empty when every write succeeded.
std::string writeFailureBeforeRelease(RAMImage* image, const RAMImageClient* client);

// The failure of a write since the last check, as above, or empty.
std::string takeWriteError(RAMImage* image);

// Opens id as tag and path for the length of a scope and closes it again.
class OpenedImage {
 public:
  explicit OpenedImage(const char* id);
  ~OpenedImage();
  OpenedImage(const OpenedImage&) = delete;
  OpenedImage& operator=(const OpenedImage&) = delete;
  RAMImage* get() const { return image_; }
  int error() const { return error_; }

 private:
  RAMImage* image_ = nullptr;
  int error_ = 0;
};

}  // namespace vorn
