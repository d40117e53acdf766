/* Console output of the package: the console-output interpreter and the replacements of the
   system library's formatted input and output, for extensions that print through the package. */
#ifndef VORN_CONSOLE_H
#define VORN_CONSOLE_H

#include <stdio.h>
#include <tcl.h>
#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

VORN_EXPORT Tcl_Interp* setStdIO(Tcl_Interp* interp);
VORN_EXPORT int consolePuts(int flag, const char* text, int n);
VORN_EXPORT int conPuts(FILE* stream, const char* text, int n);
VORN_EXPORT int consoleGets(Tcl_DString* line);
VORN_EXPORT char* conGets(int* length);
VORN_EXPORT void gotoxy(int x, int y);
VORN_EXPORT void clearConsole(void);

/* Channel procedures of the package's console channel type; the instance data of ConsoleOutput
   is the stream flag (TCL_STDOUT or TCL_STDERR). */
VORN_EXPORT int ConsoleInput(ClientData instance, char* buffer, int size, int* errorCode);
VORN_EXPORT int ConsoleOutput(ClientData instance, const char* buffer, int count, int* errorCode);
VORN_EXPORT int ConsoleStdout(ClientData instance, const char* buffer, int count, int* errorCode);
VORN_EXPORT int ConsoleStderr(ClientData instance, const char* buffer, int count, int* errorCode);

VORN_EXPORT int __wrap_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
VORN_EXPORT int __wrap_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
VORN_EXPORT int __wrap_scanf(const char* format, ...);
VORN_EXPORT int __wrap_fscanf(FILE* stream, const char* format, ...);
/* Copies at most 1023 characters and the terminator into buffer. */
VORN_EXPORT char* __wrap_gets(char* buffer);
VORN_EXPORT int __wrap_fgetc(FILE* stream);
VORN_EXPORT char* __wrap_fgets(char* buffer, int size, FILE* stream);

/* The console application: its init (once per interpreter that becomes a console's application),
   the deletion of every console, the standard channels of the console type and the exit steps. */
VORN_EXPORT int AppCon_Init(Tcl_Interp* interp);
VORN_EXPORT void conDeleteAll(int eventFlags);
VORN_EXPORT int Tcl_AppInit(Tcl_Interp* interp);
VORN_EXPORT void conAppDeleteProc(ClientData slot);
VORN_EXPORT int CloseHandle(void* handle);
VORN_EXPORT void tclThread(Tcl_Interp* interp);
VORN_EXPORT int setConStdIO(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
VORN_EXPORT int setTclStdChannel(void);
VORN_EXPORT int setTclStdChannel_0(Tcl_Interp* interp);
VORN_EXPORT int ConsoleReady(void);
VORN_EXPORT void pipeRead(ClientData pipe);
VORN_EXPORT void consoleExitProc(ClientData data);
VORN_EXPORT void consoleExitProc0(void);

#ifdef __cplusplus
}
#endif

#endif
