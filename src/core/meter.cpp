// The progress meter of long runs: its script calls, the pause and abort poll and the event pump,
// spaced out so that a run spends its time on pixels.
#include "core/meter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/boundary.h"
#include "core/console.h"
#include "core/globals.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr const char* kMeterPath = ".status.info.meter";
// Longest translated path in bytes, without its final null.
constexpr size_t kPathBound = 255;

}  // namespace

// The first threshold is one step, not 0, so nothing is shown until a whole step is done.
Meter::Meter(std::string label, double total)
    : label_(std::move(label)), total_(total), threshold_(meterInc()) {}

// Makes at most one script call, however far the work jumped. With a step of 0.25, 60 done of 100
// shows 0.6 once and moves the threshold from 0.25 to 0.75.
void Meter::advance(double done) {
  const float step = meterInc();
  // A step of 0 would keep the loop below from ending, and a total of 0 would divide by zero.
  if (step <= 0 || total_ <= 0) return;
  const double fraction = done / total_;
  if (fraction < threshold_) return;
  meterSet(label_.c_str(), static_cast<float>(fraction));
  while (threshold_ <= fraction) threshold_ += step;
}

void Meter::finish() {
  meterSet(label_.c_str(), 1.0f);
  meterReset();
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int meterReset(void) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr || globals().meter == 0) return 0;
  Tcl_SetErrno(0);
  globals().meterPct = 0;
  return evalQuietly(interp, {"meter.reset", kMeterPath});
}

// The label goes to the script as one word, with its trailing blank, never as script text.
VORN_EXPORT int meterSet(const char* label, float fraction) {
  // Building the word may throw, and an exception must not cross the C interface.
  return cBoundary(TCL_ERROR, [&]() -> int {
    Tcl_Interp* interp = globals().tclInterp;
    if (interp == nullptr || globals().meter == 0) return 0;
    Tcl_SetErrno(0);
    globals().meterPct = fraction;
    char number[64];
    std::snprintf(number, sizeof number, "%f", static_cast<double>(fraction));
    const std::string word = std::string(label != nullptr ? label : "") + ' ';
    return evalQuietly(interp, {"meter.set", kMeterPath, number, word});
  });
}

VORN_EXPORT float meterInc(void) {
  return globals().meter;
}

VORN_EXPORT int checkRimageStatus(void) {
  Tcl_Interp* interp = globals().tclInterp;
  if (interp == nullptr || globals().vornStatus == 0) return 0;
  // Handling events here lets a script change vornStatus during a run. The null interpreter leaves
  // its result untouched.
  tclUpdate(nullptr, 0);
  interp = globals().tclInterp;  // events may have replaced or deleted it
  if (interp != nullptr) {
    if (globals().vornStatus == 2)
      evalQuietly(interp, {"vornPause"});
    else if (globals().vornStatus == 3)
      evalQuietly(interp, {"vornAbort"});
  }
  // Read afresh, since the events or the script just called may have changed it.
  return globals().vornStatus;
}

VORN_EXPORT void tclUpdate(Tcl_Interp* interp, int flags) {
  if ((flags & TCL_ALL_EVENTS) == 0) flags |= TCL_ALL_EVENTS;
  // TCL_DONT_WAIT makes the call answer 0 once nothing is ready, which ends the loop instead of
  // sleeping.
  while (Tcl_DoOneEvent(flags | TCL_DONT_WAIT)) {
  }
  if (interp != nullptr) Tcl_ResetResult(interp);
}

VORN_EXPORT void setTimerFlag(ClientData flag) {
  *static_cast<int*>(flag) = 1;
}

VORN_EXPORT void tclUpdating(Tcl_Interp* interp, int flags, int milliseconds) {
  int done = 0;
  // The handler writes into this stack frame, so the function may not return before the timer has
  // fired or been deleted.
  Tcl_TimerToken timer = Tcl_CreateTimerHandler(milliseconds, setTimerFlag, &done);
  // Must come before the timer bit is added: flags of 0 would otherwise become timer events alone,
  // and tclUpdate would no longer widen them to all.
  if ((flags & TCL_ALL_EVENTS) == 0) flags |= TCL_ALL_EVENTS;
  while (!done) tclUpdate(interp, flags | TCL_TIMER_EVENTS);
  Tcl_DeleteTimerHandler(timer);
}

VORN_EXPORT void doAfterIdleOrUpdate(void) {}

// The caller's buffer must hold 256 bytes. On failure it is left untouched and null is returned.
VORN_EXPORT char* translateFileName(Tcl_Interp* interp, char* out, const char* name) {
  Tcl_DString translated;
  const char* text = Tcl_TranslateFileName(interp, name, &translated);
  if (text == nullptr || std::strlen(text) > kPathBound) {
    // Tcl has already released the string when it answers null, so only an overlong name is freed
    // here.
    if (text != nullptr) Tcl_DStringFree(&translated);
    if (interp != nullptr) Tcl_AddErrorInfo(interp, "Fail to translate file name.");
    return nullptr;
  }
  // text points into the Tcl string, so it is copied before that is freed.
  std::strcpy(out, text);
  Tcl_DStringFree(&translated);
  return out;
}

}  // extern "C"
