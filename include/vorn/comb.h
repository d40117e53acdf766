/* The GUI builder's guarded evaluation and its state array _comb, for extensions that build on
   combined widgets. */
#ifndef VORN_COMB_H
#define VORN_COMB_H

#include <setjmp.h>
#include <tcl.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the command word0 with the string words that follow, up to a terminating NULL, without
   parsing a script: through procedure when given, else through the command's own string
   procedure. Answers the command's code, the result being the command's; an unknown command
   answers 1. On a non-zero code with a jump buffer it prints the trace on the console and jumps
   there with the value 1. */
VORN_EXPORT int combEval(jmp_buf* unwind, ClientData record, Tcl_Interp* interp, Tcl_CmdProc* procedure,
                         const char* word0, ...);
/* The same over an argument vector of argc words (word 0 the command name). */
VORN_EXPORT int combEvalVar(jmp_buf* unwind, Tcl_Interp* interp, int argc, const char** argv);

/* The value of _comb(key), the key formatted from the arguments; NULL when it does not exist.
   The text stays valid until the element changes. */
VORN_EXPORT const char* combGetVar(Tcl_Interp* interp, const char* keyFormat, ...)
    __attribute__((format(printf, 2, 3)));
/* Stores value in _comb(key); answers the stored value, NULL when Tcl refuses. */
VORN_EXPORT const char* combSetVar(Tcl_Interp* interp, const char* value, const char* keyFormat, ...)
    __attribute__((format(printf, 3, 4)));

/* The GUI-builder commands: each name with its command procedure, in the order Comb_Init
   registers them; the table ends with a row whose name is NULL. */
typedef struct CombCommand {
  const char* name;
  Tcl_CmdProc* proc;
} CombCommand;
VORN_EXPORT extern const CombCommand CMDS[];

/* Registers the GUI-builder commands; 0 on success, 1 when a command cannot be created. */
VORN_EXPORT int Comb_Init(Tcl_Interp* interp);

/* Graphic object records: a shape of points, or a text at one point (type 4). */
typedef struct GraphicObject {
  struct GraphicObject* next;
  int type;
  int count;
  char* text;
  short points[1][2];
} GraphicObject;

VORN_EXPORT GraphicObject* gobjCreate(int type, int count);
VORN_EXPORT GraphicObject* gobjText(int x, int y, const char* text);
VORN_EXPORT void gobjDelete(GraphicObject* object);

/* Runs command number index of the builder's cached command table in interp with the words. */
VORN_EXPORT int tclCmdC(Tcl_Interp* interp, int index, int argc, const char** argv);

#ifdef __cplusplus
}
#endif

#endif
