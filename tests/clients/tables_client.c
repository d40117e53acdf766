/* The package's exported data tables from C, with the package loaded into a Tk interpreter: the
   gimg image type record and option table, the pixel operators, the GUI-builder commands and the
   frame camera of calc fplane. Exits 0 when every check holds. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tcl.h>
#include <tk.h>

#include "vorn/comb.h"
#include "vorn/display.h"
#include "vorn/geocalc.h"
#include "vorn/image.h"

/* Counted by check and by the loop in commands; main turns a nonzero count into exit status 1. */
static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "tables_client: %s\n", what);
    ++failures;
  }
}

/* A failing script is printed with its error, and the code comes back either way. The script's
   result stays in the interpreter until the next eval, so callers read it with Tcl_GetStringResult
   straight after the call. */
static int eval(Tcl_Interp* interp, const char* script) {
  const int code = Tcl_Eval(interp, script);
  if (code != TCL_OK) fprintf(stderr, "tables_client: %s: %s\n", script, Tcl_GetStringResult(interp));
  return code;
}

static void imageType(Tcl_Interp* interp) {
  check(strcmp(tkGimgImageType.name, "gimg") == 0 && tkGimgImageType.createProc != NULL &&
            tkGimgImageType.deleteProc != NULL,
        "the image type record");
  check(eval(interp, "image create gimg g -rows 4 -columns 6") == TCL_OK, "a gimg image is created");
  check(eval(interp, "image type g") == TCL_OK && strcmp(Tcl_GetStringResult(interp), "gimg") == 0,
        "of the registered type");
  int options = 0, file = 0;
  /* The table has no length of its own: a row of type TK_CONFIG_END closes it. A row may lack an
     argvName and still counts, hence the null test before strcmp. */
  for (const Tk_ConfigSpec* spec = gimgConfigSpecs; spec->type != TK_CONFIG_END; ++spec) {
    ++options;
    if (spec->argvName != NULL && strcmp(spec->argvName, "-file") == 0) file = 1;
  }
  /* The order matters: the length of the configure list is in the result once eval has returned,
     so atoi comes last. */
  check(
      file && eval(interp, "llength [g configure]") == TCL_OK && atoi(Tcl_GetStringResult(interp)) == options,
      "the option table is the one g configures with");
  eval(interp, "image delete g");
}

static void operators(void) {
  int rows = 0;
  const RimgOp* add = NULL;
  /* The walk stops at the row with a null name, so rows ends as the count before it. The name
     alone does not settle the match; the operand count must be 1 too. */
  for (const RimgOp* op = rimgOp; op->name != NULL; ++op, ++rows)
    if (add == NULL && strcmp(op->name, "+") == 0 && op->operands == 1) add = op;
  check(rows == 38, "38 operators");
  float vector[12] = {0};
  /* Slot 0 carries the pixel type and the operands sit in slots 7 and 8: 3 + 4.5 = 7.5, which a
     float holds exactly, so the check can compare with ==. */
  vector[0] = 6; /* FLOAT */
  vector[7] = 3;
  vector[8] = 4.5f;
  check(add != NULL && add->function(vector) == 7.5f, "the function of +");
  check(strcmp(rimgOp[37].name, "ring") == 0 && rimgOp[4].operands == 2, "the fixed order");
}

static void commands(Tcl_Interp* interp) {
  int rows = 0;
  for (const CombCommand* row = CMDS; row->name != NULL; ++row, ++rows) {
    Tcl_CmdInfo info;
    /* info is filled by a successful lookup, so its proc may be read after that test and not
       before. */
    if (!Tcl_GetCommandInfo(interp, row->name, &info) || info.proc != row->proc) {
      fprintf(stderr, "tables_client: %s is not registered with its procedure\n", row->name);
      ++failures;
    }
  }
  /* Index 50 is the last of 51 rows; the count is tested first, so CMDS[50] is read when that row
     is known to exist. */
  check(rows == 51 && strcmp(CMDS[0].name, "comb.addItem") == 0 && strcmp(CMDS[50].name, "comb.update") == 0,
        "51 commands in order");
}

static void framePlane(Tcl_Interp* interp) {
  /* These are the starting values, so the check has to come before the commands below change fp. */
  check(fp.f == 8.0 && fp.scale == 1000.0 && fp.colc == 640.0 && fp.rowc == 512.0 && fp.kernel[0] == 1 &&
            fp.kernel[4] == 1 && fp.kernel[1] == 0,
        "the frame camera starts as documented");
  check(eval(interp, "calc fplane Rz 0.5") == TCL_OK, "calc fplane turns the kernel");
  /* Turning the identity by 0.5 makes the first element cos(0.5), about 0.8776. The tolerance
     allows for rounding in the rotation. */
  check(fabs(fp.kernel[0] - cos(0.5)) < 1e-12, "the turn reaches fp");
  /* Now the other direction: C writes the field and the Tcl command must answer 16 as the first
     element of its array. */
  fp.f = 16.0;
  check(eval(interp, "lindex [calc fplane array] 0") == TCL_OK && atof(Tcl_GetStringResult(interp)) == 16.0,
        "a change of fp reaches calc fplane");
  eval(interp, "calc fplane Rk init");
  fp.f = 8.0;
}

int main(int argc, char** argv) {
  (void)argc;
  /* Tcl asks for this call before the first interpreter is created, as it sets up the encodings
     and the search for the script library. */
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK ||
      eval(interp, "lappend auto_path $env(VORN_PKG_DIR); package require Vorn; wm withdraw .") != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  /* A failed check is counted and the run goes on, so one run reports the failures of the four
     groups together. */
  imageType(interp);
  operators();
  commands(interp);
  framePlane(interp);
  return failures == 0 ? 0 : 1;
}
