// The expression interpreter: symbol lists turned into instructions over a table of named values,
// compiled once and run as often as the caller asks.
#include "etran/interpreter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/console.h"
#include "etran/console_io.h"

namespace vorn {

namespace {

// Each procedure returns how many instructions exeInstr moves forward; 1 goes to the next, and 0
// would repeat the same one forever.
int add(ExprItem* r, ExprItem* a, ExprItem* b) {
  r->value = a->value + b->value;
  return 1;
}
int sub(ExprItem* r, ExprItem* a, ExprItem* b) {
  r->value = a->value - b->value;
  return 1;
}
int mul(ExprItem* r, ExprItem* a, ExprItem* b) {
  r->value = a->value * b->value;
  return 1;
}
// Under IEEE arithmetic a zero divisor gives an infinity or NaN and the run goes on.
int divd(ExprItem* r, ExprItem* a, ExprItem* b) {
  r->value = a->value / b->value;
  return 1;
}
int power(ExprItem* r, ExprItem* a, ExprItem* b) {
  r->value = std::pow(a->value, b->value);
  return 1;
}
// An assignment writes to its left operand and leaves the result item alone: the record "~t0 a =
// ~t0" copies ~t0 into a.
int setValue(ExprItem*, ExprItem* a, ExprItem* b) {
  a->value = b->value;
  return 1;
}
int neg(ExprItem* r, ExprItem* a, ExprItem*) {
  r->value = -a->value;
  return 1;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isTemporary(const char* name) {
  return name[0] == '~';
}

// A sign is skipped before the digit test, so "-3" and "5" are numbers, "~t0" is a temporary, and
// "x1" is a variable.
bool isVariable(const char* name) {
  if (isTemporary(name)) return false;
  const char* rest = name[0] == '+' || name[0] == '-' ? name + 1 : name;
  return !isDigit(rest[0]);
}

// A new item's value: numbers carry theirs, names that begin with a letter start at 0.
double initialValue(const char* name) {
  // The letter test comes first because atof would read a name such as "inf" or "nan" as a number.
  // The cast is needed because isalpha does not accept negative char values.
  if (std::isalpha(static_cast<unsigned char>(name[0]))) return 0.0;
  return std::atof(name);
}

// The value of a name that is wholly a number (one leading "+" dropped, a "-" negating).
bool readNumber(const char* text, double& value) {
  bool negative = false;
  if (*text == '+') {
    ++text;
  } else if (*text == '-') {
    negative = true;
    ++text;
  }
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The whole text must be used up, so "3x" is refused. value is written only on success, which
  // lets initData pass an item's value directly.
  if (end == text || *end != '\0') return false;
  value = negative ? -v : v;
  return true;
}

// A count of 0 asks for one element, since realloc with size 0 may return null and the callers
// take null as failure. On failure the old block stays valid, so callers assign the result only
// after testing it.
template <class T>
T* growArray(T* array, int count) {
  return static_cast<T*>(std::realloc(array, sizeof(T) * static_cast<size_t>(count > 0 ? count : 1)));
}

}  // namespace

ExprProc getFun(const char* name) {
  struct Row {
    const char* name;
    ExprProc proc;
  };
  static constexpr Row kProcs[] = {{"+", add},   {"-", sub},      {"*", mul},  {"/", divd},
                                   {"^", power}, {"=", setValue}, {"neg", neg}};
  for (const Row& row : kProcs)
    if (std::strcmp(row.name, name) == 0) return row.proc;
  return nullptr;
}

// The item table gets its full size at once and is never moved, so the instructions and the data
// pointers given to callers can point into it. The old pointers are overwritten without being
// freed, so the record must be new or already emptied by freeParserArrays.
void initParser(ExprParser* p) {
  p->varCount = 0;
  p->instrCount = 0;
  p->itemCount = 0;
  p->varIndex = nullptr;
  p->instrs = nullptr;
  p->items = static_cast<ExprItem*>(std::calloc(EXPR_ITEM_COUNT, sizeof(ExprItem)));
  if (p->items == nullptr) throw std::bad_alloc();
  initBracketStack();
}

// The pointers and counts are cleared, so a second call does nothing.
void freeParserArrays(ExprParser* p) {
  std::free(p->varIndex);
  std::free(p->items);
  std::free(p->instrs);
  p->varIndex = nullptr;
  p->items = nullptr;
  p->instrs = nullptr;
  p->varCount = p->instrCount = p->itemCount = 0;
}

int getItemID(const ExprParser* p, const char* name) {
  for (int i = 0; i < p->itemCount; ++i)
    if (std::strncmp(p->items[i].name, name, EXPR_NAME_SIZE) == 0) return i;
  return -1;
}

// A name seen before gives back its existing item, which is how statements share variables, and
// equal constants share one entry.
int addItem(ExprParser* p, const char* name) {
  const int found = getItemID(p, name);
  if (found >= 0) return found;
  if (p->itemCount >= EXPR_ITEM_COUNT) {
    printError("Items overlow.\n");
    return -1;
  }
  ExprItem& item = p->items[p->itemCount];
  std::strncpy(item.name, name, EXPR_NAME_SIZE - 1);
  item.name[EXPR_NAME_SIZE - 1] = '\0';
  item.value = initialValue(item.name);
  return p->itemCount++;
}

ExprItem* getItemByName(ExprParser* p, const char* name) {
  const int i = getItemID(p, name);
  return i < 0 ? nullptr : &p->items[i];
}

// The index counts all items, numbers and temporaries included, unlike parserGetNthDataPtr, which
// counts variables.
double* getDataPt(ExprParser* p, int index) {
  return index < 0 || index >= p->itemCount ? nullptr : &p->items[index].value;
}

double* getDataPtByName(ExprParser* p, const char* name) {
  return getDataPt(p, getItemID(p, name));
}

ExprItem* getVarByID(ExprParser* p, int index) {
  return index < 0 || index >= p->itemCount ? nullptr : &p->items[index];
}

// Failures of addItem are not passed on here; createInstr finds them when it looks the names up
// again. The number of records tells it how many instructions to make room for.
int createItems(ExprParser* p, const SymbRecord* list) {
  int records = 0;
  for (; list != nullptr; list = list->next, ++records) {
    addItem(p, list->result);
    addItem(p, list->left);
    addItem(p, list->right);
  }
  return records;
}

// Items are only appended, so the scan resumes after the last known variable and earlier variables
// keep their numbers. For a = b + c the items are ~t0, b, c, a; varIndex becomes 1, 2, 3 and the
// next scan starts at item 4.
int createVarIndex(ExprParser* p) {
  const int from = p->varCount == 0 ? 0 : p->varIndex[p->varCount - 1] + 1;
  int added = 0;
  for (int i = from; i < p->itemCount; ++i) added += isVariable(p->items[i].name) ? 1 : 0;
  if (added == 0) return p->varCount;
  int* index = growArray(p->varIndex, p->varCount + added);
  if (index == nullptr) throw std::bad_alloc();
  p->varIndex = index;
  for (int i = from; i < p->itemCount; ++i)
    if (isVariable(p->items[i].name)) p->varIndex[p->varCount++] = i;
  return p->varCount;
}

int createInstr(ExprParser* p, const SymbRecord* list) {
  const int records = createItems(p, list);
  createVarIndex(p);
  ExprInstr* instrs = growArray(p->instrs, p->instrCount + records);
  if (instrs == nullptr) throw std::bad_alloc();
  p->instrs = instrs;
  // New instructions are counted locally and instrCount is set only at the end, so a failure
  // leaves the program as it was. Items and variables added on the way remain.
  int count = p->instrCount;
  for (; list != nullptr; list = list->next) {
    const ExprProc proc = getFun(list->opr);
    if (proc == nullptr) {
      printError("fail to solve opr: %s\n", list->opr);
      return -1;
    }
    ExprItem* result = getItemByName(p, list->result);
    ExprItem* left = getItemByName(p, list->left);
    ExprItem* right = getItemByName(p, list->right);
    // An operand left without an item (the table was full) cannot be computed.
    if (result == nullptr || left == nullptr || right == nullptr) return -1;
    p->instrs[count++] = ExprInstr{proc, result, left, right};
  }
  p->instrCount = count;
  return count;
}

void exeInstr(ExprParser* p) {
  // The loop has no step of its own; the procedure's return value moves it on.
  for (int i = 0; i < p->instrCount;) {
    const ExprInstr& in = p->instrs[i];
    i += in.proc(in.result, in.left, in.right);
  }
}

void initData(ExprParser* p) {
  for (int i = 0; i < p->itemCount; ++i) {
    ExprItem& item = p->items[i];
    print("init:%s\n", item.name);
    // Temporaries need no value, as an instruction computes them before they are read. Numbers are
    // read from their names, and whatever remains is asked for.
    if (isTemporary(item.name)) continue;
    if (readNumber(item.name, item.value)) continue;
    print("Input value for %s: ", item.name);
    std::string line;
    // A line that is not a number counts as 0, as does the end of input.
    item.value = readDriverLine(line) ? std::atof(line.c_str()) : 0.0;
  }
}

void printItems(const ExprParser* p) {
  for (int i = 0; i < p->itemCount; ++i) print("%10s %13.3f\n", p->items[i].name, p->items[i].value);
}

// Variables appear in the order in which statements first named them, with numbers and temporaries
// left out.
void printVars(const ExprParser* p) {
  for (int i = 0; i < p->varCount; ++i) {
    const ExprItem& item = p->items[p->varIndex[i]];
    print("%10s %13.3f\n", item.name, item.value);
  }
}

}  // namespace vorn
