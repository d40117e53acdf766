// The older stack-based checker of expressions, its string stacks, and the older tree builder
// that follows the class and priority hooks.
#pragma once

#include "etran/tree.h"

namespace vorn {

struct StrStack {
  char name[kNameSize];
  StrStack* next;
};

inline StrStack* nilStack() {
  return nullptr;
}
inline bool ismptyStack(const StrStack* s) {
  return s == nullptr;
}
StrStack* push(const char* name, StrStack* s);
inline StrStack* top(StrStack* s) {
  return s;
}
StrStack* pop(StrStack* s);
void printStack(const StrStack* s);
void freeStack(StrStack* s);

// Checks the tokens of text one by one against the class set each one leaves expected, pushing
// operands and operators; reports what does not fit and goes on.
void exprStack(const char* text, StrStack** operands, StrStack** operators, int expected);

extern "C" {
ExprNode* term(const char* text);
ExprNode* expression(const char* text, const char** last);
ExprNode* term_0(const char* text);
ExprNode* expression_0(const char* text, const char** last);

void testNextToken();
void testTree();
}

}  // namespace vorn
