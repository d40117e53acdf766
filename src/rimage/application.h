// Runs an image application from the rimage table: the application prints its own messages and
// answers 2 (usage shown), 1 (done) or 0 (failed); the command turns that into its result.
#pragma once

#include <string>

#include "core/command.h"
#include "rimage/handlers.h"

namespace vorn {

using ApplicationEntry = int (*)(const char* prog, int argc, const char** argv);

// The Tcl result of an application's answer; argv[0] and argv[1] as typed.
int applicationResult(Tcl_Interp* interp, int answer, const char* command, const char* subcommand);

template <ApplicationEntry Fn>
int application(const RimgCall& call) {
  const std::string prog = std::string("rimage ") + call.name;
  const int answer = Fn(prog.c_str(), call.argc - 2, call.argv + 2);
  return applicationResult(call.interp, answer, call.argv[0], call.argv[1]);
}

}  // namespace vorn
