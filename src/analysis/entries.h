// The entries of the analysis applications, as the rimage and calc commands call them:
// fn(prog, argc, argv) answers 2 after printing the usage, 1 when done, 0 on failure.
#pragma once

extern "C" {
int statRimgAp(const char* prog, int argc, const char** argv);
int egvAp(const char* prog, int argc, const char** argv);
int statInfoAp(const char* prog, int argc, const char** argv);
int gptableApp(const char* prog, int argc, const char** argv);
int classifyAp(const char* prog, int argc, const char** argv);
int gisoAp(const char* prog, int argc, const char** argv);
int rimgCalcAp(const char* prog, int argc, const char** argv);
int pcalcAp(const char* prog, int argc, const char** argv);
int gdistAp(const char* prog, int argc, const char** argv);
int gdemAp(const char* prog, int argc, const char** argv);
int sysMetricAp(const char* prog, int argc, const char** argv);
}
