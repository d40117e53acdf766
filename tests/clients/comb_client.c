/* The GUI builder's C interface: guarded evaluation with and without a jump buffer, the _comb
   accessors and graphic object records. Exits 0 when every check holds. */
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <tcl.h>

#include "vorn/comb.h"

static int failures = 0;

/* Counts a failure and carries on, so that one run reports each broken check; main turns the count
   into the exit code. */
static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

/* Stores the word count through the client data pointer, which the caller must aim at an int, and
   leaves the last word as the result. Tcl command procedures may rely on a null pointer behind the
   last word; if it is missing, the answer is TCL_ERROR and the caller's check fails. */
static int recordProc(ClientData record, Tcl_Interp* interp, int argc, const char** argv) {
  *(int*)record = argc;
  /* TCL_VOLATILE makes Tcl copy the word, which may not outlive this call. */
  Tcl_SetResult(interp, (char*)argv[argc - 1], TCL_VOLATILE);
  return argv[argc] == NULL ? TCL_OK : TCL_ERROR;
}

int main(int argc, char** argv) {
  (void)argc;
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();

  check(combEval(NULL, NULL, interp, NULL, "list", "a b", "[c]", NULL) == TCL_OK, "list runs");
  /* The braces show that "a b" stayed one word and that [c] was quoted, not run as a command. */
  check(strcmp(Tcl_GetStringResult(interp), "{a b} {[c]}") == 0, "words stay words");
  check(combEval(NULL, NULL, interp, NULL, NULL) == 1, "no word answers 1");

  int seen = 0;
  /* x, y and z are three words, so recordProc must leave 3 in seen. The closing NULL ends the
     argument list and is not counted. */
  check(combEval(NULL, &seen, interp, recordProc, "x", "y", "z", NULL) == TCL_OK && seen == 3,
        "a given procedure gets its record, the words and the null behind them");

  check(combEval(NULL, NULL, interp, NULL, "nosuch", NULL) == 1, "an unknown command answers 1");
  const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
  check(info != NULL && strstr(info, "nosuch does not exists!") != NULL, "the unknown command is named");

  jmp_buf unwind;
  volatile int jumped = 0;
  /* setjmp answers 0 on the first pass and nonzero when combEval jumps back through unwind. If
     combEval returned normally instead, jumped would stay 0 and the check below would fail. */
  if (setjmp(unwind) == 0) {
    combEval(&unwind, NULL, interp, NULL, "error", "boom", NULL);
  } else {
    jumped = 1;
  }
  check(jumped, "a failure with a jump buffer jumps back");

  const char* words[] = {"nosuch", "a", NULL};
  check(combEvalVar(NULL, interp, 2, words) == 1, "combEvalVar answers the code");
  info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
  /* The message is matched letter for letter, and its wording differs from the one combEval
     leaves. */
  check(info != NULL && strstr(info, "nosuch dose not exist!") != NULL, "combEvalVar names the command");

  /* The value comes before the pattern, which builds the element name .w,key. The next call
     reaches the same element with key written into its pattern. */
  check(combSetVar(interp, "v", "%s,%s", ".w", "key") != NULL, "combSetVar stores");
  const char* value = combGetVar(interp, "%s,key", ".w");
  check(value != NULL && strcmp(value, "v") == 0, "combGetVar reads it back");
  check(combGetVar(interp, "%s,none", ".w") == NULL, "a missing element is NULL");

  GraphicObject* shape = gobjCreate(2, 0);
  check(shape != NULL && shape->type == 2 && shape->count == 0 && shape->text == NULL, "an empty shape");
  gobjDelete(shape);
  /* An empty text is still stored as a string, while the shape above, made without a text, holds
     NULL. */
  GraphicObject* text = gobjText(3, -4, "");
  check(text != NULL && text->type == 4 && text->count == 1 && text->points[0][0] == 3 &&
            text->points[0][1] == -4 && text->text != NULL && text->text[0] == '\0',
        "a text record holds its point and an empty text");
  gobjDelete(text);

  Tcl_DeleteInterp(interp);
  return failures == 0 ? 0 : 1;
}
