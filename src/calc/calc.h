// The calc command: assorted utilities for scripts, dispatched through one subcommand table.
#pragma once

#include <tcl.h>

#include <string_view>

namespace vorn {

// A calc subcommand gets the whole argument vector ("calc", the subcommand word, its words).
using CalcHandler = int (*)(Tcl_Interp* interp, int argc, const char** argv);

// The subcommands of this folder, by topic.
int calcCompSave(Tcl_Interp* interp, int argc, const char** argv);
int calcDeCompLoad(Tcl_Interp* interp, int argc, const char** argv);
int calcCompressTest(Tcl_Interp* interp, int argc, const char** argv);
int calcScramble(Tcl_Interp* interp, int argc, const char** argv);
int calcCorrel(Tcl_Interp* interp, int argc, const char** argv);
int calcFtime(Tcl_Interp* interp, int argc, const char** argv);
int calcRand(Tcl_Interp* interp, int argc, const char** argv);
int calcRealRand(Tcl_Interp* interp, int argc, const char** argv);
int calcChars(Tcl_Interp* interp, int argc, const char** argv);
int calcClrscr(Tcl_Interp* interp, int argc, const char** argv);
int calcBands(Tcl_Interp* interp, int argc, const char** argv);
int calcFreeDisk(Tcl_Interp* interp, int argc, const char** argv);
int calcFgets(Tcl_Interp* interp, int argc, const char** argv);
int calcMalloc(Tcl_Interp* interp, int argc, const char** argv);
int calcMemid(Tcl_Interp* interp, int argc, const char** argv);
int calcMeter(Tcl_Interp* interp, int argc, const char** argv);
int calcPanic(Tcl_Interp* interp, int argc, const char** argv);
int calcTest(Tcl_Interp* interp, int argc, const char** argv);

// Fails a container command: the message becomes the result and is added to the error
// information; returns TCL_ERROR.
int failWithInfo(Tcl_Interp* interp, std::string_view message);

// Prints name and errorInfo on the console's standard error when the variable Vorn_Debug is 1.
void vornReportErr(Tcl_Interp* interp, const char* name);

// The container's byte substitution: mode 0 forward (returns 1, the mode a writer stores),
// mode 1 inverse (returns 0), any other mode leaves the bytes and returns it.
int compScramble(int mode, unsigned char* buffer, size_t n);

// Shuffles n values in place with the system's rand.
void scramble(int* values, int n);

// The Pearson correlation of the first n values of a and b, in single precision; false when
// either has no variance.
bool correl(const float* a, const float* b, int n, float& r);

// Grows a block in steps up to total, twice; the last block (the caller frees it) or null.
void* memoryAlloc(size_t total, size_t step);

}  // namespace vorn
