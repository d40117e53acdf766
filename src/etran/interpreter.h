// The expression interpreter: symbol lists become instructions over a table of named values,
// which run as often as the caller likes.
#pragma once

#include "etran/symbols.h"
#include "vorn/etran.h"

namespace vorn {

void initParser(ExprParser* p);
// Frees the arrays of the program, not the record.
void freeParserArrays(ExprParser* p);
// The item of that name, a new one when there is none; -1 when the table is full.
int addItem(ExprParser* p, const char* name);
int getItemID(const ExprParser* p, const char* name);
ExprItem* getItemByName(ExprParser* p, const char* name);
double* getDataPt(ExprParser* p, int index);
double* getDataPtByName(ExprParser* p, const char* name);
ExprItem* getVarByID(ExprParser* p, int index);
inline ExprItem* getItemList(ExprParser* p) {
  return p->items;
}
int createItems(ExprParser* p, const SymbRecord* list);
int createVarIndex(ExprParser* p);
// Appends the instructions of list; -1, with the instructions as they were, when an operator has
// no procedure or an operand no item.
int createInstr(ExprParser* p, const SymbRecord* list);
void exeInstr(ExprParser* p);
// Sets every item from its name, asking on the console for the value of each variable.
void initData(ExprParser* p);
void printItems(const ExprParser* p);
void printVars(const ExprParser* p);
ExprProc getFun(const char* name);

}  // namespace vorn
