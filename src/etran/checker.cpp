// The older expression tools that etran parser0 and the exported interface still reach: the
// stack-based checker with its string stacks, and the tree builder driven by the class and
// priority hooks.
#include "etran/checker.h"
#include "vorn/export.h"

#include <cstring>

#include "core/console.h"
#include "etran/tokenizer.h"

namespace vorn {

namespace {

// Brackets nested deeper than this are still counted in depth, parens and braces, but their kind
// is not recorded.
constexpr int kCheckLevels = 64;
// The token classes combine as bits, so one mask holds all the classes that may come next.
constexpr int kAfterOperand = TOKEN_CLOSE_PAREN | TOKEN_OPERATOR;
constexpr int kAfterOperator = TOKEN_OPEN_BRACE | TOKEN_VARIABLE | TOKEN_NUMBER | TOKEN_OPEN_PAREN;

// The counters outlive a call of exprStack, which clears them only when it is given a new text.
struct CheckerCounters {
  int depth = 0;
  int parens = 0;
  int braces = 0;
  int kinds[kCheckLevels] = {};  // kind of open level i + 1: 1 parenthesis, 0 brace
};

// The kind of a level; levels deeper than the record hold match whatever closes them.
bool levelIsParen(const CheckerCounters& c, int level, bool closingParen) {
  // With nothing open the answer is the opposite of the closing bracket, so both cases in
  // exprStack report it as unmatched.
  if (level < 1) return !closingParen;
  if (level > kCheckLevels) return closingParen;
  return c.kinds[level - 1] == 1;
}

void setLevelKind(CheckerCounters& c, int level, int kind) {
  if (level >= 1 && level <= kCheckLevels) c.kinds[level - 1] = kind;
}

ExprNode* hookedLeaf(const char* name) {
  ExprNode* node = tree(name, nullptr, nullptr);
  node->priority = tokenPriority(name);
  return node;
}

// The bracketed expression after an opening bracket; "mismatch" when no closing one ended it.
template <class Expression>
ExprNode* bracketed(Expression expressionFn) {
  // The null text makes the inner expression read on from the tokenizer's current position; last
  // receives the token that stopped it.
  const char* last = nullptr;
  ExprNode* inside = expressionFn(nullptr, &last);
  if (tokenClass(last) != TOKEN_CLOSE_PAREN) error("mismatch");
  if (inside != nullptr) inside->priority = kBracketPriority;
  return inside;
}

}  // namespace

// Returns the new top, which the caller must store. strncpy writes no terminator when the name
// fills the field, so the last byte is set separately.
StrStack* push(const char* name, StrStack* s) {
  auto* entry = new StrStack;
  std::strncpy(entry->name, name, kNameSize - 1);
  entry->name[kNameSize - 1] = '\0';
  entry->next = s;
  return entry;
}

// Deletes the top entry, so the caller must replace its pointer with the result; an empty stack
// stays empty.
StrStack* pop(StrStack* s) {
  if (s == nullptr) return nullptr;
  StrStack* rest = s->next;
  delete s;
  return rest;
}

void printStack(const StrStack* s) {
  for (; s != nullptr; s = s->next) print("%s\n", s->name);
}

void freeStack(StrStack* s) {
  while (s != nullptr) s = pop(s);
}

// Brackets go on the operator stack with the operators. For "a + ( b )", starting with a variable
// expected, the operands from the top are b, a and the operators are ), (, +. The entries are
// added to the caller's stacks, and the caller frees them. A null text continues the previous one
// with its counters.
void exprStack(const char* text, StrStack** operands, StrStack** operators, int expected) {
  static CheckerCounters counters;
  if (text != nullptr) counters = CheckerCounters{};
  CheckerCounters& c = counters;
  for (const char* token = nextToken(text); token != nullptr; token = nextToken(nullptr)) {
    const int type = tokenClass(token);
    // A misplaced token is reported but still handled below, so the mask and the counters follow
    // the actual text and one pass can report several errors.
    if ((type & expected) == 0) error("syntax in exprStack");
    switch (type) {
      case TOKEN_NUMBER:
      case TOKEN_VARIABLE:
        *operands = push(token, *operands);
        expected = kAfterOperand;
        break;
      case TOKEN_OPERATOR:
        *operators = push(token, *operators);
        expected = kAfterOperator;
        break;
      case TOKEN_OPEN_PAREN:
      case TOKEN_OPEN_BRACE:
        if (type == TOKEN_OPEN_PAREN) {
          ++c.parens;
        } else {
          ++c.braces;
        }
        ++c.depth;
        setLevelKind(c, c.depth, type == TOKEN_OPEN_PAREN ? 1 : 0);
        *operators = push(token, *operators);
        expected = kAfterOperator;
        break;
      case TOKEN_CLOSE_PAREN: {
        // level is the depth of the bracket being closed, taken before the decrement. In "( {"
        // followed by ")" it is 2, whose kind is a brace, so the parenthesis is reported as
        // unmatched.
        const int level = c.depth--;
        if (--c.parens < 0 || !levelIsParen(c, level, true)) error("unmatched parenthese exprStack");
        setLevelKind(c, level, 0);
        *operators = push(token, *operators);
        expected = TOKEN_OPERATOR;
        break;
      }
      case TOKEN_CLOSE_BRACE: {
        const int level = c.depth--;
        if (--c.braces < 0 || levelIsParen(c, level, false)) error("unmatched bracket in exprStack");
        *operators = push(token, *operators);
        expected = TOKEN_OPERATOR;
        break;
      }
      case 0:
        if (c.depth != 0) error("unmatched parenthese or bracket");
        return;
      default:
        return;
    }
  }
}

VORN_EXPORT ExprNode* term(const char* text) {
  const char* token = nextToken(text);
  const int type = tokenClass(token);
  if (type == TOKEN_OPEN_PAREN) return bracketed(expression);
  if (type == TOKEN_NUMBER || type == TOKEN_VARIABLE) return hookedLeaf(token);
  error("syntax in term");
  return nullptr;
}

// Builds the tree while operators follow and leaves in last the token that ended it: null at the
// end of the text, or something like ")" for bracketed to check. When the first term fails, last
// is not written. The caller owns the tree.
VORN_EXPORT ExprNode* expression(const char* text, const char** last) {
  ExprNode* root = term(text);
  if (root == nullptr) return nullptr;
  while ((*last = nextToken(nullptr)) != nullptr && tokenClass(*last) == TOKEN_OPERATOR) {
    ExprNode* node = tree(*last, nullptr, nullptr);
    const bool below = tokenPriority(root->name) < tokenPriority(node->name);
    ExprNode* operand = term(nullptr);
    if (operand == nullptr) {
      // The new operator is not linked to the tree yet, so the two have to be freed separately.
      freeTree(node);
      return freeTree(root);
    }
    node->right = operand;
    // A higher ranked operator takes over the root's right operand: with root a + b and * ranked
    // above +, reading c gives a + (b * c). Otherwise the whole tree becomes the left operand, so
    // a - b + c groups as (a - b) + c.
    if (below) {
      node->left = root->right;
      root->right = node;
    } else {
      node->left = root;
      root = node;
    }
  }
  return root;
}

VORN_EXPORT ExprNode* term_0(const char* text) {
  const char* token = nextToken(text);
  const int type = tokenClass(token);
  if (type == TOKEN_OPEN_PAREN) return bracketed(expression_0);
  if (type == TOKEN_NUMBER || type == TOKEN_VARIABLE) return tree(token, nullptr, nullptr);
  error("syntax in term_0");
  return nullptr;
}

// Groups strictly from left to right without asking for priorities: a + b * c becomes (a + b) * c.
VORN_EXPORT ExprNode* expression_0(const char* text, const char** last) {
  ExprNode* root = term_0(text);
  if (root == nullptr) return nullptr;
  while ((*last = nextToken(nullptr)) != nullptr && tokenClass(*last) == TOKEN_OPERATOR) {
    ExprNode* node = tree(*last, root, nullptr);
    node->right = term_0(nullptr);
    // node already holds the earlier tree as its left child, so freeing node releases everything.
    if (node->right == nullptr) return freeTree(node);
    root = node;
  }
  return root;
}

VORN_EXPORT void testNextToken() {
  for (const char* token = nextToken("d = a1 + b2 * cad - ( r - i )"); token != nullptr;
       token = nextToken(nullptr))
    print("%s\n", token);
}

VORN_EXPORT void testTree() {
  ExprNode* t = tree("root", tree("left", nullptr, nullptr), tree("right", nullptr, nullptr));
  clearConsole();
  printLevel(t, 1, 40, 80);
  freeTree(t);
}

}  // namespace vorn
