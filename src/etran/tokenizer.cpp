// The expression tokenizer: splits a text into operators, brackets, ";", numbers and names.
#include "etran/tokenizer.h"
#include "vorn/export.h"

#include "etran/tree.h"

#include <cstring>
#include <new>
#include <vector>

namespace vorn {

// The row number is the id tokenGetID answers, so the rows, kTokenRows, kVariableRow and
// kNumberRow must change together. tokenGetID compares names in rows 1 to 32 only; row 0 stands
// for no token, and rows 33 and 34 have no name to compare.
const TokenRow kTokenTable[kTokenRows] = {
    {nullptr, 0, 0, 0}, {"=", 1, 1, 0},     {"+", 1, 1, 2},      {"-", 1, 1, 2},      {"*", 1, 2, 3},
    {"/", 1, 1, 3},     {"idiv", 1, 1, 3},  {"lini", 1, 4, 3},   {"%", 1, 1, 3},      {"rand", 1, 1, 3},
    {"==", 1, 3, 1},    {">=", 1, 3, 1},    {"<=", 1, 3, 1},     {">", 1, 3, 1},      {"<", 1, 3, 1},
    {"&", 1, 1, 4},     {"|", 1, 1, 4},     {"xor", 1, 1, 4},    {"^", 1, 1, 4},      {"init", 1, 1, 5},
    {"initx", 1, 0, 5}, {"inity", 1, 0, 5}, {"initxy", 1, 0, 5}, {"ring", 1, 0, 5},   {"!", 1, 0, 5},
    {"max", 1, 1, 5},   {"min", 1, 1, 5},   {"neg", 1, 1, 5},    {"(", 2, 0, 0},      {")", 4, 0, 0},
    {"{", 64, 0, 0},    {"}", 128, 0, 0},   {";", 32, 0, 0},     {nullptr, 16, 0, 6}, {nullptr, 8, 0, 6},
};

namespace {

// Tokens are kept as offsets from byte length + 1 of buffer, where the token area begins. For
// "a+b" the tokens a, + and b lie at offsets 0, 2 and 4, after which tokenOffset is 6, current 4
// and previous 2.
struct Tokenizer {
  // 3n + 3 bytes: the text and its zero byte, then the token texts one after the other.
  std::vector<char> buffer;
  int length = 0;
  int position = 0;
  int tokenOffset = 0;
  int current = -1;   // offset of the token answered last, -1 none
  int previous = -1;  // offset of the token before it
};

Tokenizer& tokenizer() {
  static Tokenizer state;
  return state;
}

bool isBlank(char c) {
  return c == ' ' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSingle(char c) {
  return c != '\0' && std::strchr("!%&()*/;^{|}", c) != nullptr;
}
bool isComparison(char c) {
  return c == '<' || c == '=' || c == '>';
}

void start(Tokenizer& t, const char* text) {
  const size_t n = std::strlen(text);
  // A token of k characters takes k + 1 bytes and uses up at least k characters of the text, so n
  // characters need at most 2n bytes of tokens. With the text's n + 1 bytes that stays within 3n +
  // 3; readToken relies on it and writes without a bounds check.
  t.buffer.assign(3 * n + 3, '\0');
  std::memcpy(t.buffer.data(), text, n);
  t.length = static_cast<int>(n);
  t.position = 0;
  t.tokenOffset = 0;
  t.current = t.previous = -1;
  startParseText();
}

// Reads one token into the token area; false at the end of the text.
bool readToken(Tokenizer& t) {
  const char* in = t.buffer.data();
  while (t.position < t.length && isBlank(in[t.position])) ++t.position;
  if (t.position >= t.length) return false;
  char* token = t.buffer.data() + t.length + 1 + t.tokenOffset;
  int size = 0;
  while (t.position < t.length) {
    const char c = in[t.position];
    if (isBlank(c)) {
      ++t.position;
      break;
    }
    // A character that is a token by itself ends a token already begun and is left unread for the
    // next call: "a*b" gives a, * and b.
    if (isSingle(c)) {
      if (size == 0) token[size++] = in[t.position++];
      break;
    }
    if (isComparison(c)) {
      if (size == 0) {
        token[size++] = in[t.position++];
        if (t.position < t.length && in[t.position] == '=') token[size++] = in[t.position++];
      }
      break;
    }
    if (c == '+' || c == '-') {
      if (size == 0) {
        token[size++] = in[t.position++];
        break;
      }
      // A sign stays inside a token after a comma or after the e of a number: "1e-5" is one token,
      // but "e-5" is e, - and 5 because the token does not begin with a digit.
      const char last = token[size - 1];
      const bool exponent = (last == 'e' || last == 'E') && isDigit(token[0]);
      if (size >= 2 && (last == ',' || exponent)) {
        token[size++] = in[t.position++];
        continue;
      }
      break;
    }
    token[size++] = in[t.position++];
  }
  if (size == 0) return false;
  token[size] = '\0';
  t.previous = t.current;
  t.current = t.tokenOffset;
  t.tokenOffset += size + 1;
  return true;
}

const char* tokenAt(const Tokenizer& t, int offset) {
  return offset < 0 ? nullptr : t.buffer.data() + t.length + 1 + offset;
}

}  // namespace

std::string_view tokenizerText() {
  const Tokenizer& t = tokenizer();
  return t.buffer.empty() ? std::string_view() : std::string_view(t.buffer.data(), t.length);
}

int tokenizerPosition() {
  return tokenizer().position;
}

int tokenizerPositionAfterBlanks() {
  const Tokenizer& t = tokenizer();
  int position = t.position;
  while (position < t.length && isBlank(t.buffer[position])) ++position;
  return position;
}

}  // namespace vorn

using namespace vorn;

namespace {

// tokenClass and tokenPriority go through these hooks, while exprTerm and exprTree read
// kTokenTable through tokenGetType and tokenGetPriority, so a new hook does not change how they
// build a tree.
TokenProc classProc = getTClass;
TokenProc priorityProc = getPriority;

}  // namespace

extern "C" {

// A text starts a new parse, and null goes on with the current one. The answer points into the
// tokenizer's buffer and is lost when the next text replaces it.
VORN_EXPORT const char* nextToken(const char* text) {
  Tokenizer& t = tokenizer();
  if (text != nullptr) {
    try {
      start(t, text);
    } catch (const std::bad_alloc&) {
      t = Tokenizer{};
      return nullptr;
    }
  }
  if (t.buffer.empty() || !readToken(t)) {
    // The last token moves to previous, so prevToken still answers it after the first null; a
    // second null clears that too.
    t.previous = t.current;
    t.current = -1;
    return nullptr;
  }
  return tokenAt(t, t.current);
}

// Joins the next token to the current one when it is a variable or a number, and otherwise answers
// the current token unchanged.
VORN_EXPORT const char* concatToken() {
  Tokenizer& t = tokenizer();
  if (t.current < 0) return nullptr;
  const int joined = t.current, before = t.previous, position = t.position;
  if (!readToken(t)) {
    t.current = joined;
    t.previous = before;
    return tokenAt(t, joined);
  }
  const int type = kTokenTable[tokenGetID(tokenAt(t, t.current))].type;
  if (type != TOKEN_VARIABLE && type != TOKEN_NUMBER) {
    // Not joined: the operator, bracket or ";" is read again by the next call.
    t.tokenOffset = t.current;
    t.position = position;
  } else {
    // The new token follows the joined one's zero byte: close the gap over it.
    char* area = t.buffer.data() + t.length + 1;
    const size_t size = std::strlen(area + t.current);
    // For "ab cd" the tokens lie at 0 and 3; moving cd and its zero byte to 2 makes "abcd", and
    // tokenOffset goes from 6 to 5. The ranges overlap, which memcpy does not allow.
    std::memmove(area + t.current - 1, area + t.current, size + 1);
    t.tokenOffset -= 1;
  }
  t.current = joined;
  t.previous = before;
  return tokenAt(t, joined);
}

VORN_EXPORT const char* prevToken() {
  const Tokenizer& t = tokenizer();
  if (t.position == 0) return nullptr;
  return tokenAt(t, t.previous);
}

// Only whole names match. Any other text is judged by its first character alone: "2x" gets the
// number row, "x2" the variable row.
VORN_EXPORT int tokenGetID(const char* text) {
  if (text == nullptr) return 0;
  for (int row = 1; row <= 32; ++row)
    if (std::strcmp(kTokenTable[row].name, text) == 0) return row;
  return isDigit(text[0]) ? kNumberRow : kVariableRow;
}

VORN_EXPORT int tokenGetType(int id) {
  return id >= 0 && id < kTokenRows ? kTokenTable[id].type : 0;
}

VORN_EXPORT int tokenGetnVars(int id) {
  return id >= 0 && id < kTokenRows ? kTokenTable[id].nVars : 0;
}

VORN_EXPORT int tokenGetPriority(int id) {
  return id >= 0 && id < kTokenRows ? kTokenTable[id].priority : 0;
}

// Uses its own list instead of kTokenTable, so its answers differ from tokenGetType: braces share
// the classes of parentheses, and a text it does not name, numbers included, is TOKEN_VARIABLE.
VORN_EXPORT int getTClass(const char* text) {
  if (text == nullptr) return 0;
  const std::string_view t(text);
  if (t == ")" || t == "}") return TOKEN_CLOSE_PAREN;
  if (t == "(" || t == "{") return TOKEN_OPEN_PAREN;
  static constexpr const char* kOperators[] = {"+",     "-",     "*",      "/",    "^",   "=",  "%",
                                               "!",     "==",    ">",      ">=",   "<",   "<=", "rand",
                                               "inity", "initx", "initxy", "ring", "min", "max"};
  for (const char* op : kOperators)
    if (t == op) return TOKEN_OPERATOR;
  if (t == ";") return TOKEN_END;
  return TOKEN_VARIABLE;
}

// Null and unlisted texts, brackets among them, get kLeafPriority, while tokenGetPriority answers
// 0 for a bracket's id.
VORN_EXPORT int getPriority(const char* text) {
  struct Row {
    const char* name;
    int priority;
  };
  static constexpr Row kPriorities[] = {
      {"=", 0},     {"+", 2},     {"-", 2},      {"*", 3},    {"/", 3}, {"idiv", 3}, {"%", 3},   {"rand", 3},
      {"==", 1},    {">=", 1},    {"<=", 1},     {">", 1},    {"<", 1}, {"&", 4},    {"|", 4},   {"^", 4},
      {"initx", 5}, {"inity", 5}, {"initxy", 5}, {"ring", 5}, {"!", 5}, {"max", 5},  {"min", 5}, {"neg", 5}};
  if (text != nullptr)
    for (const Row& row : kPriorities)
      if (std::strncmp(row.name, text, 32) == 0) return row.priority;
  return kLeafPriority;
}

// The old hook is answered so that a caller can put it back. tokenClass calls the hook without a
// test for null.
VORN_EXPORT TokenProc setTClassProc(TokenProc proc) {
  const TokenProc old = classProc;
  classProc = proc;
  return old;
}

VORN_EXPORT TokenProc setPriorityProc(TokenProc proc) {
  const TokenProc old = priorityProc;
  priorityProc = proc;
  return old;
}

}  // extern "C"

namespace vorn {

int tokenClass(const char* text) {
  return classProc(text);
}
int tokenPriority(const char* text) {
  return priorityProc(text);
}

}  // namespace vorn
