// Collects what the package prints on its console, through an interpreter whose puts appends
// to a variable.
#pragma once

#include <tcl.h>

#include <string>

#include "vorn/console.h"

namespace vorn {

class ConsoleCapture {
 public:
  ConsoleCapture() : interp_(Tcl_CreateInterp()) {
    Tcl_Eval(interp_, "proc puts args {append ::captured([lindex $args end-1]) [lindex $args end]}");
    previous_ = setStdIO(interp_);
  }
  ~ConsoleCapture() {
    setStdIO(previous_);
    Tcl_DeleteInterp(interp_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string out() const { return text("stdout"); }
  std::string err() const { return text("stderr"); }

 private:
  std::string text(const char* channel) const {
    const char* value = Tcl_GetVar2(interp_, "captured", channel, TCL_GLOBAL_ONLY);
    return value == nullptr ? "" : value;
  }
  Tcl_Interp* interp_;
  Tcl_Interp* previous_ = nullptr;
};

}  // namespace vorn
