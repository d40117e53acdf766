// The expression tokenizer and its token table: one process-wide tokenizer, since a parse runs
// to its end before the next one starts.
#pragma once

#include <string_view>

#include "vorn/etran.h"

namespace vorn {

struct TokenRow {
  const char* name;  // null for the empty row and the variable and number rows
  int type;          // a token class
  int nVars;         // 0: the operator takes no right operand
  int priority;
};

constexpr int kTokenRows = 35;
constexpr int kVariableRow = 33;
constexpr int kNumberRow = 34;
constexpr int kLeafPriority = 6;
extern const TokenRow kTokenTable[kTokenRows];

// The text being tokenized and the position of the next character to read.
std::string_view tokenizerText();
int tokenizerPosition();
// The position of the next character that is not a blank or a newline.
int tokenizerPositionAfterBlanks();

// Class and priority through the installed hooks (getTClass and getPriority by default).
int tokenClass(const char* text);
int tokenPriority(const char* text);

}  // namespace vorn
