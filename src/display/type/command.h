// The command of every gimg image: one table of subcommands, read by the package's matcher.
#pragma once

#include <tcl.h>

#include "display/master.h"

namespace vorn {

// The command procedure; client data is the master.
int gimgCmd(ClientData master, Tcl_Interp* interp, int argc, const char** argv);

// A subcommand handler: (master, word count, words) with word 1 the subcommand.
using GimgHandler = int (*)(GimgMaster* master, int argc, const char** argv);

}  // namespace vorn
