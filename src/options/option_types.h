// Tk custom option types for options whose values are type names, palette layouts, band
// combinations or file names; the rimage and gimg option tables use them.
#pragma once

#include <tcl.h>
#include <tk.h>

#include "vorn/export.h"
#include "vorn/options.h"

namespace vorn {

// A copy of text in memory of Tcl's allocator, which Tk frees after printing an option.
char* tclCopy(const char* text, Tcl_FreeProc** freeProc);

// Appends "Invalid value: VALUE for WORD" to the interpreter result.
void appendInvalidValue(Tcl_Interp* interp, const char* value, const char* word);

}  // namespace vorn
