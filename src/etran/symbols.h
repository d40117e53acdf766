// Symbol lists: expression trees flattened into three-address records, one per operator, with
// temporaries "~t0", "~t1", ... for the intermediate results.
#pragma once

#include "etran/tree.h"

namespace vorn {

using SymbRecord = ::SymbRecord;

// A new record; none after "malloc in symbList" when out of memory.
SymbRecord* symbList(const char* result, const char* left, const char* opr, const char* right,
                     SymbRecord* next);
extern "C" int freeSymbList(SymbRecord* list);
// With 1 the next temporary name (valid until the next call); otherwise restarts at ~t0 and
// answers none.
const char* pseudoVar(int flag);
// The records of the tree in evaluation order; the tree is freed and set to none, except a single
// leaf, which gives one record named by it and stays.
SymbRecord* treeToSymbList(ExprNode** tree);
// The same walk naming every result "temp", each record put in front of list; the tree is left
// as a leaf named "temp".
extern "C" SymbRecord* treeToSymbList_1(ExprNode* tree, SymbRecord* list);
void printSymbList(const SymbRecord* list);

}  // namespace vorn
