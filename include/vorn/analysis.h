/* The image analysis applications for other extensions: each runs as its rimage subcommand does,
   fn(prog, argc, argv) answering 2 after printing the usage, 1 when done, 0 on failure; and the
   module words of band arithmetic. */
#ifndef VORN_ANALYSIS_H
#define VORN_ANALYSIS_H

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

VORN_EXPORT int statRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int egvAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int statInfoAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gptableApp(const char* prog, int argc, const char** argv);
VORN_EXPORT int classifyAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gisoAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int rimgCalcAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int pcalcAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gdistAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gdemAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int sysMetricAp(const char* prog, int argc, const char** argv);

/* The module words in module order, ended by a null entry. */
VORN_EXPORT extern const char* const fName[9];
/* The module of a word, without regard to case; the number of modules when there is none. */
VORN_EXPORT int getModuleID(const char* word);

#ifdef __cplusplus
}
#endif

#endif
