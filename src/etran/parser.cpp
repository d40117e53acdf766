// The exported parser interface: compile assignments once, run them many times.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "core/console.h"
#include "etran/interpreter.h"
#include "etran/tree.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Compiles one statement tree into p (the tree is consumed); false after reporting why.
bool compileStatement(ExprParser* p, ExprNode*& t, std::string& target) {
  if (!isLeaf(t) && t->name[0] == '=') {
    // The name is copied now because treeToSymbList frees the tree.
    target = t->left == nullptr ? "null" : t->left->name;
  } else {
    error("incomplete expression");
  }
  // Each statement starts at ~t0 again, so statements share the same temporary items. That works
  // because a temporary is not needed once its own statement is done.
  pseudoVar(0);
  SymbRecord* list = treeToSymbList(&t);
  if (list == nullptr) {
    error("fail to create symbol list");
    return false;
  }
  print("\n\n");
  printSymbList(list);
  const int created = createInstr(p, list);
  freeSymbList(list);
  if (created < 0) {
    error("fail to create instrunction");
    return false;
  }
  return true;
}

// Returns the variable index of the last assignment's target, -2 when the first statement gives no
// tree, and -1 when a statement fails. For x = y * 2 the items are ~t0, y, 2, x, the variables are
// y and x, and the result is 1. Statements compiled before a failing one stay in p.
int compile(ExprParser* p, const char* text) {
  ExprNode* t = exprToTree(text);
  if (t == nullptr) return -2;
  std::string target;
  while (t != nullptr) {
    const bool compiled = compileStatement(p, t, target);
    t = freeTree(t);
    if (!compiled) return -1;
    // The end of the text ends the loop quietly; a statement that fails reports, and fails all.
    const int errors = parseErrorCount();
    // A null text continues with the next statement of the same text.
    t = exprToTree(nullptr);
    if (t == nullptr && parseErrorCount() != errors) return -1;
  }
  for (int i = 0; i < p->varCount; ++i)
    if (std::strncmp(p->items[p->varIndex[i]].name, target.c_str(), EXPR_NAME_SIZE) == 0) return i;
  return p->varCount;
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

// Exceptions are turned into null here, so none crosses the C interface.
VORN_EXPORT ExprParser* parserOpen() {
  auto* p = static_cast<ExprParser*>(std::malloc(sizeof(ExprParser)));
  if (p == nullptr) return nullptr;
  try {
    initParser(p);
  } catch (const std::exception&) {
    std::free(p);
    return nullptr;
  }
  return p;
}

// Names and data pointers obtained from the parser are invalid after this.
VORN_EXPORT int parserClose(ExprParser* p) {
  if (p == nullptr) return 0;
  freeParserArrays(p);
  std::free(p);
  return 0;
}

VORN_EXPORT int parserExpr(ExprParser* p, const char* text) {
  if (p == nullptr || text == nullptr) return -2;
  try {
    return compile(p, text);
  } catch (const std::exception&) {
    printError("Memory allocation error\n");
    return -1;
  }
}

// Values persist between runs, so running x = x + 1 twice adds 2 to x.
VORN_EXPORT int parserExec(ExprParser* p) {
  exeInstr(p);
  return p->instrCount;
}

VORN_EXPORT int parserGetVarCount(ExprParser* p) {
  return p->varCount;
}

// The pointer stays valid while further statements are compiled, until parserClose, so a caller
// can fetch it once and store a new input before each run.
VORN_EXPORT double* parserGetNthDataPtr(ExprParser* p, int n) {
  if (n < 0 || n >= p->varCount) return nullptr;
  return &p->items[p->varIndex[n]].value;
}

VORN_EXPORT const char* parserGetNthVarName(ExprParser* p, int n) {
  if (n < 0 || n >= p->varCount) return nullptr;
  return p->items[p->varIndex[n]].name;
}

}  // extern "C"
