// The etran command: token questions, the three-address code of a statement, and the console
// drivers of the expression compiler.
#include <tcl.h>

#include <span>
#include <string>

#include "core/command.h"
#include "core/console.h"
#include "etran/drivers.h"
#include "etran/symbols.h"
#include "etran/tokenizer.h"
#include "etran/tree.h"
#include "vorn/etran.h"

namespace vorn {

namespace {

using EtranHandler = int (*)(Tcl_Interp*, int, const char**);

// Returns TCL_ERROR so that a handler can return the call directly. The text brings its own
// leading space, as in "Usage: etran priority token".
int usage(Tcl_Interp* interp, const char* command, const char* text) {
  setResult(interp, std::string("Usage: ") + command + text);
  return TCL_ERROR;
}

// The symbol list of the text's first statement, one element "result left operator right" each.
int parseToList(Tcl_Interp* interp, const char* text) {
  // The bracket stack must be reset before exprTree; depth comes back as the number of brackets
  // left unbalanced, and anything but 0 rejects the text.
  initBracketStack();
  int depth = 0;
  ExprNode* t = exprTree(text, &depth);
  if (depth != 0) {
    print("nPars %d\n", depth);
    error("parenthesis mismatch in main");
    freeTree(t);
    // The script gets an empty result with the error code; the explanation was already reported
    // above.
    Tcl_ResetResult(interp);
    return TCL_ERROR;
  }
  if (t == nullptr) {
    Tcl_ResetResult(interp);
    return TCL_ERROR;
  }
  // The temporaries are not restarted here, so their numbers run on from one call to the next
  // until "etran resetvar" or a driver resets them. After a reset, a = b + c yields "~t0 b + c"
  // and "~t0 a = ~t0".
  SymbRecord* list = treeToSymbList(&t);
  freeTree(t);
  Tcl_ResetResult(interp);
  for (const SymbRecord* r = list; r != nullptr; r = r->next)
    appendResultElement(interp, std::string(r->result) + " " + r->left + " " + r->opr + " " + r->right);
  freeSymbList(list);
  return TCL_OK;
}

int etranParser(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " parser expression");
  return parseToList(interp, argv[2]);
}

// Gives a driver without arguments the handler signature, so that it fits the subcommand table.
// Extra words are ignored, and the command succeeds with an empty result whatever the driver
// reported on the console.
template <void (*Driver)()>
int etranDriver(Tcl_Interp* interp, int, const char**) {
  Driver();
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int etranPriority(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " priority token");
  setResult(interp, std::to_string(tokenGetPriority(tokenGetID(argv[2]))));
  return TCL_OK;
}

int etranIsopr(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " isopr token");
  setResult(interp, tokenGetType(tokenGetID(argv[2])) == TOKEN_OPERATOR ? "1" : "0");
  return TCL_OK;
}

int etranNvars(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " nvars token");
  setResult(interp, std::to_string(tokenGetnVars(tokenGetID(argv[2]))));
  return TCL_OK;
}

// The next temporary made after this is ~t0 again.
int etranResetvar(Tcl_Interp* interp, int, const char**) {
  pseudoVar(0);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

// Each token is followed by a space, the last one too: the tokens a, + and b give "a + b ". The
// result is a plain string, with no list quoting.
int etranToken(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " token str");
  std::string tokens;
  for (const char* token = nextToken(argv[2]); token != nullptr; token = nextToken(nullptr)) {
    tokens += token;
    tokens += ' ';
  }
  setResult(interp, tokens);
  return TCL_OK;
}

// In matching order; the driver words and "priority" need seven letters, "parser" all six.
constexpr Subcommand<EtranHandler> kSubcommands[] = {
    {"parser", 6, etranParser},
    {"parser0", 7, etranDriver<parser0>},
    {"parser1", 7, etranDriver<parser1>},
    {"parser2", 7, etranDriver<parser2>},
    {"parser3", 7, etranDriver<parser3>},
    {"priority", 7, etranPriority},
    {"isopr", 4, etranIsopr},
    {"nvars", 4, etranNvars},
    {"resetvar", 4, etranResetvar},
    {"token", 5, etranToken},
};

// Without a subcommand the usage goes to the console and the call still succeeds; an unknown
// subcommand fails.
int etranCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    print("Usage: etran isopr|nvars|parser|parser0|parser1|parser2|parser3|priority|resetvar|token\n");
    Tcl_ResetResult(interp);
    return TCL_OK;
  }
  const std::string_view word(argv[1]);
  const auto* row = findSubcommand(std::span<const Subcommand<EtranHandler>>(kSubcommands), word);
  if (row == nullptr) {
    printError("Unkndow command of etran\n");
    Tcl_ResetResult(interp);
    return TCL_ERROR;
  }
  // Handlers receive the full argument vector, so argv[2] is the first operand and an argc of 3
  // means exactly one.
  return row->handler(interp, argc, argv);
}

}  // namespace

}  // namespace vorn

// Tcl's load command finds this function by its unmangled name, hence extern "C". The 0 and 1
// returned are the values of TCL_OK and TCL_ERROR.
extern "C" VORN_EXPORT int Etran_Init(Tcl_Interp* interp) {
  const Tcl_Command command =
      Tcl_CreateCommand(interp, "etran", vorn::guardedProc<vorn::etranCmd>, nullptr, nullptr);
  return command == nullptr ? 1 : 0;
}
