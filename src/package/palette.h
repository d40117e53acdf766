// The colour cells that scripts allocate with "gimg palette" on displays of 8 bits or fewer.
#pragma once

#include <tcl.h>

namespace vorn {

// The palette subcommand of the global gimg command.
int gimgPalette(Tcl_Interp* interp, int argc, const char** argv);

// Frees every allocated cell; with report, prints "%d palettes freed.\n".
void freePaletteCells(bool report);

}  // namespace vorn
