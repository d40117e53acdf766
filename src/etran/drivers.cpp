// The interactive drivers behind etran parser0 to parser3: they read expressions from the console
// and show what each stage of the compiler makes of them.
#include "etran/drivers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/console.h"
#include "core/utility.h"
#include "etran/checker.h"
#include "etran/console_io.h"
#include "etran/interpreter.h"
#include "etran/tree.h"

namespace vorn {

namespace {

// One console line; the end of input reads as an empty line.
std::string askLine(const char* prompt) {
  // The prompt is passed as an argument, so a percent sign in it is not taken as a format.
  print("%s", prompt);
  std::string line;
  if (!readDriverLine(line)) line.clear();
  return line;
}

// A count typed on the console; a missing or malformed one is 0.
long askCount(const char* prompt) {
  // The temporary line lives until strtol has returned, so its c_str() stays valid for the call.
  return std::strtol(askLine(prompt).c_str(), nullptr, 10);
}

// Elapsed processor time as the drivers report it: microseconds divided by 100 in whole numbers.
double elapsed(long start) {
  // The division drops the remainder before the conversion: a difference of 1250 gives 12.0, and
  // anything below 100 gives 0.
  return static_cast<double>((cpuClock() - start) / 100);
}

// Flattening uses up the tree, so it must be printed before this call. Restarting the temporaries
// makes each listing begin at ~t0. The caller frees the list.
void showSymbols(ExprNode*& t, SymbRecord*& list) {
  pseudoVar(0);
  print("\n\n\n");
  list = treeToSymbList(&t);
  print("\n");
  printSymbList(list);
}

}  // namespace

void parser0() {
  const std::string line = askLine("Input expression: ");
  StrStack* operands = nilStack();
  StrStack* operators = nilStack();
  // Only a variable is expected first, so a line that opens with a number or a bracket is
  // reported.
  exprStack(line.c_str(), &operands, &operators, TOKEN_VARIABLE);
  printStack(operands);
  printStack(operators);
  freeStack(operands);
  freeStack(operators);
}

void parser1() {
  const std::string line = askLine("Input expression: ");
  clearConsole();
  initBracketStack();
  int depth = 0;
  ExprNode* t = exprTree(line.c_str(), &depth);
  // An unbalanced tree is not shown, but it still reaches the freeTree at the end.
  if (depth != 0) {
    print("nPars %d\n", depth);
    error("parenthesis mismatch in main");
  } else if (t != nullptr) {
    consoleWrite(TCL_STDOUT, line);
    printLevel(t, 5, 40, 80);
    SymbRecord* list = nullptr;
    showSymbols(t, list);
    freeSymbList(list);
  }
  freeTree(t);
}

void parser2() {
  const std::string line = askLine("Input expression: ");
  clearConsole();
  consoleWrite(TCL_STDOUT, line);
  initBracketStack();
  ExprNode* t = exprToTree(line.c_str());
  if (t == nullptr) {
    print("quit\n");
    return;
  }
  // A lone operand has no operator, and its symbol record would carry the operand's name where
  // createInstr looks for a procedure.
  if (isLeaf(t)) {
    error("Incomplete expression");
    freeTree(t);
    return;
  }
  printLevel(t, 4, 40, 80);
  SymbRecord* list = nullptr;
  showSymbols(t, list);
  ExprParser program;
  initParser(&program);
  createInstr(&program, list);
  // The instructions point at the program's own items, which hold copies of the names, so the list
  // and the tree can go before the run.
  freeSymbList(list);
  freeTree(t);
  print("\n");
  initData(&program);
  const long runs = askCount("Enter execution numbers: ");
  // The clock starts after the values and the run count were typed, so waiting for input is not
  // measured.
  const int32_t start = cpuClock();
  for (long i = 0; i < runs; ++i) exeInstr(&program);
  print("Time used: %13.3f\n", elapsed(start));
  printVars(&program);
  freeParserArrays(&program);
}

void parser3() {
  ExprParser* p = parserOpen();
  if (p == nullptr) return;
  // Variable index of the latest statement's target, as parserExpr returns it; each accepted
  // statement replaces it.
  int assigned = 0;
  for (;;) {
    const std::string line = askLine("Input expression: ");
    const size_t first = line.find_first_not_of(" \t");
    // Only leading blanks are dropped: "  end" finishes the input, while "end " is passed on as an
    // expression.
    const std::string text = first == std::string::npos ? "" : line.substr(first);
    if (text == "end") break;
    const int result = parserExpr(p, text.c_str());
    if (result < 0) {
      printError("parser error.\n");
      parserClose(p);
      return;
    }
    assigned = result;
  }
  print("out of while\n");
  const int variables = parserGetVarCount(p);
  for (int i = 0; i < variables; ++i) {
    print("%s ? ", parserGetNthVarName(p, i));
    std::string value;
    *parserGetNthDataPtr(p, i) = readDriverLine(value) ? std::atof(value.c_str()) : 0.0;
  }
  const long runs = askCount("Input n: ");
  const int32_t start = cpuClock();
  long operations = 0;
  // parserExec returns the number of instructions in the program, so 3 instructions run 1000 times
  // count as 3000 operations.
  for (long i = 0; i < runs; ++i) operations += parserExec(p);
  print("Time used: %13.3f for total of %ld operations\n", elapsed(start), operations);
  for (int i = 0; i < variables; ++i)
    print("%s = %13.3f\n", parserGetNthVarName(p, i), *parserGetNthDataPtr(p, i));
  // An index equal to the variable count means that the target was not found, so there is nothing
  // to print.
  if (assigned < variables)
    print("leftVar: %s = %13.3f\n", parserGetNthVarName(p, assigned), *parserGetNthDataPtr(p, assigned));
  parserClose(p);
}

}  // namespace vorn
