/* Console output of the package: the console-output interpreter and the replacements of the
   system library's formatted input and output, for extensions that print through the package. */
#ifndef VORN_CONSOLE_H
#define VORN_CONSOLE_H

#include <stdio.h>
#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

Tcl_Interp* setStdIO(Tcl_Interp* interp);
int consolePuts(int flag, const char* text, int n);
int conPuts(FILE* stream, const char* text, int n);
int consoleGets(Tcl_DString* line);
char* conGets(int* length);
void gotoxy(int x, int y);
void clearConsole(void);

/* Channel procedures of the package's console channel type; the instance data of ConsoleOutput
   is the stream flag (TCL_STDOUT or TCL_STDERR). */
int ConsoleInput(ClientData instance, char* buffer, int size, int* errorCode);
int ConsoleOutput(ClientData instance, const char* buffer, int count, int* errorCode);
int ConsoleStdout(ClientData instance, const char* buffer, int count, int* errorCode);
int ConsoleStderr(ClientData instance, const char* buffer, int count, int* errorCode);

int __wrap_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int __wrap_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int __wrap_scanf(const char* format, ...);
int __wrap_fscanf(FILE* stream, const char* format, ...);
/* Copies at most 1023 characters and the terminator into buffer. */
char* __wrap_gets(char* buffer);
int __wrap_fgetc(FILE* stream);
char* __wrap_fgets(char* buffer, int size, FILE* stream);

#ifdef __cplusplus
}
#endif

#endif
