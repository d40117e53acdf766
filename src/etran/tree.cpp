// The tree builder: priorities decide where each operator enters the tree, brackets nest
// through the bracket stack, and every failure is reported once and gives up the statement.
#include "etran/tree.h"
#include "vorn/export.h"

#include <cstring>
#include <string>

#include "core/console.h"
#include "etran/tokenizer.h"

namespace vorn {

namespace {

// Entries of brackets count only below stackpos. A new text clears stackpos and messages, but
// errors keeps counting.
struct ParseState {
  int brackets[kBracketDepth] = {};
  int stackpos = 0;
  int errors = 0;
  std::vector<std::string> messages;
};

ParseState& state() {
  static ParseState s;
  return s;
}

bool isToken(const char* token, const char* text) {
  return std::strcmp(token, text) == 0;
}

// The leaf priority 6 is above the table's highest operator priority 5, so insertOperator never
// goes below a leaf.
ExprNode* leaf(const char* name) {
  ExprNode* node = tree(name, nullptr, nullptr);
  node->priority = kLeafPriority;
  return node;
}

// A unary minus: a number becomes the leaf "-number", a variable a "neg" node over it.
ExprNode* unaryMinus() {
  const char* token = nextToken(nullptr);
  if (token == nullptr) {
    error("unary operator missing variable.");
    return nullptr;
  }
  const int type = tokenGetType(tokenGetID(token));
  if (type == TOKEN_NUMBER) return leaf(("-" + std::string(token)).c_str());
  if (type == TOKEN_VARIABLE) {
    // Two separate leaves are made because freeTree deletes each node it reaches, and a shared one
    // would be deleted twice. The leaf priority set next lets the node act as a plain operand:
    // "-a*b" is "*" over neg and b.
    ExprNode* node = tree("neg", leaf(token), leaf(token));
    node->priority = kLeafPriority;
    return node;
  }
  error("expected a NUM or a VAR");
  return nullptr;
}

// Puts an operator node of priority p into the tree whose root is root; answers the new root.
ExprNode* insertOperator(ExprNode* root, ExprNode* node, int p) {
  // Equal priorities also go this way, which makes operators group from the left: in "a-b-c" the
  // second "-" takes the whole "a-b" as its left operand.
  if (root->priority >= p) {
    node->left = root;
    return node;
  }
  // The new operator binds tighter than the root, so it takes over the right operand where the
  // walk stops. For "a+b*c" the walk stops at "+", since leaf b has 6, not less than 3; "*" gets b
  // as its left and becomes the right of "+".
  ExprNode* last = root;
  while (last->right != nullptr && last->right->priority < p) last = last->right;
  node->left = last->right;
  last->right = node;
  return root;
}

}  // namespace

ExprNode* tree(const char* name, ExprNode* left, ExprNode* right) {
  auto* node = new ExprNode{};
  setNodeName(node, name);
  node->left = left;
  node->right = right;
  return node;
}

void setNodeName(ExprNode* t, const char* name) {
  std::strncpy(t->name, name == nullptr ? "" : name, kNameSize - 1);
  // strncpy writes no zero byte when the name fills its limit.
  t->name[kNameSize - 1] = '\0';
}

// Null is allowed, and each node must hang from a single parent. The constant null answer lets a
// failing parser free its tree and give up in one return.
VORN_EXPORT ExprNode* freeTree(ExprNode* t) {
  // Rotate left children up until there is none, then free and go right: no stack needed.
  while (t != nullptr) {
    if (t->left != nullptr) {
      ExprNode* child = t->left;
      t->left = child->right;
      child->right = t;
      t = child;
    } else {
      ExprNode* next = t->right;
      delete t;
      t = next;
    }
  }
  return nullptr;
}

void initBracketStack() {
  state().stackpos = 0;
}

void startParseText() {
  initBracketStack();
  state().messages.clear();
}

bool pushBracket(int kind) {
  ParseState& s = state();
  if (s.stackpos >= kBracketDepth) {
    error("bracket stack overflow");
    return false;
  }
  s.brackets[s.stackpos++] = kind;
  return true;
}

// The -1 equals neither kind, so exprTree's comparison also fails on an empty stack.
int popBracket() {
  ParseState& s = state();
  if (s.stackpos <= 0) {
    error("bracket stack underflow");
    return -1;
  }
  return s.brackets[--s.stackpos];
}

void error(const char* message) {
  ParseState& s = state();
  ++s.errors;
  s.messages.emplace_back(message);
  const std::string text(tokenizerText());
  std::string report = "\nError: " + std::string(message) + "\n" + text + "\n";
  // The position is one past the last character read. In "a + ;" the stop at ";" gives 5, so 4
  // blanks put the caret under it.
  const int blanks = tokenizerPositionAfterBlanks() - 1;
  if (blanks > 0) report.append(blanks, ' ');
  report += "^\n";
  consoleWrite(TCL_STDERR, report);
}

int parseErrorCount() {
  return state().errors;
}
const std::vector<std::string>& parseMessages() {
  return state().messages;
}

ExprNode* exprTerm(const char* text, int* depth) {
  const char* token = nextToken(text);
  while (token != nullptr && isToken(token, "+")) token = nextToken(nullptr);  // unary plus
  // The end of the text gives null without a message; the callers decide whether that is an error.
  if (token == nullptr) return nullptr;
  const int type = tokenGetType(tokenGetID(token));
  switch (type) {
    case TOKEN_NUMBER:
    case TOKEN_VARIABLE:
      return leaf(token);
    case TOKEN_OPEN_PAREN:
    case TOKEN_OPEN_BRACE: {
      // Pushed before depth is raised, so a full stack leaves depth as it was.
      if (!pushBracket(type == TOKEN_OPEN_PAREN ? 1 : 0)) return nullptr;
      ++*depth;
      ExprNode* inside = exprTree(nullptr, depth);
      // Replaces the top operator's own priority, so later operators treat the bracket as one
      // operand: in "(a+b)*c" the root "+" has 1000, not 2, and "*" takes it whole.
      if (inside != nullptr) inside->priority = kBracketPriority;
      return inside;
    }
    case TOKEN_CLOSE_PAREN:
    case TOKEN_CLOSE_BRACE:
      error("Unexpected right parenthese or bracket in exprTerm");
      return nullptr;
    case TOKEN_OPERATOR:
      if (isToken(token, "-")) return unaryMinus();
      error("unexpected operator.");
      return nullptr;
    default:
      error("syntax in exprTerm");
      return nullptr;
  }
}

ExprNode* exprTree(const char* text, int* depth) {
  ExprNode* root = exprTerm(text, depth);
  if (root == nullptr) {
    // With null, the end of the text may just mean that no statement is left, so nothing is
    // reported here.
    if (text != nullptr) error("empty line.");
    return nullptr;
  }
  while (const char* token = nextToken(nullptr)) {
    const int id = tokenGetID(token);
    const int type = tokenGetType(id);
    if (type == TOKEN_OPERATOR) {
      const int p = tokenGetPriority(id);
      ExprNode* operand = nullptr;
      if (tokenGetnVars(id) != 0) {
        // The token text is overwritten by the next read: keep the operator's name first.
        const std::string name(token);
        operand = exprTerm(nullptr, depth);
        if (operand == nullptr) {
          error("opr syntax.");
          return freeTree(root);
        }
        ExprNode* node = tree(name.c_str(), nullptr, operand);
        node->priority = p;
        root = insertOperator(root, node, p);
        continue;
      }
      ExprNode* node = tree(token, nullptr, nullptr);
      node->priority = p;
      root = insertOperator(root, node, p);
    } else if (type == TOKEN_CLOSE_PAREN || type == TOKEN_CLOSE_BRACE) {
      const bool paren = isToken(token, ")");
      // For "(a}" the stack gives 1 where a brace needs 0.
      if (popBracket() != (paren ? 1 : 0)) {
        error(paren ? "unmatch right parenthses" : "unmatch right bracket");
        return freeTree(root);
      }
      --*depth;
      break;
    } else if (type == TOKEN_END) {
      // The tokenizer stays behind the ";", so exprToTree(nullptr) goes on with the next
      // statement.
      break;
    } else {
      error("unexpected token in exprTree");
      return freeTree(root);
    }
  }
  if (*depth < 0) {
    error("Unexpected right parenthese or bracket in exprTree");
    return freeTree(root);
  }
  return root;
}

ExprNode* exprToTree(const char* text) {
  int depth = 0;
  ExprNode* t = exprTree(text, &depth);
  // An unclosed bracket leaves depth above 0: "(a" ends with 1.
  if (depth != 0) {
    error("parenthesis mismatch");
    return freeTree(t);
  }
  return t;
}

void printItem(const char* text, int column, int row) {
  gotoxy(column, row);
  consoleWrite(TCL_STDOUT, text);
}

void printLevel(const ExprNode* t, int row, int column, int width) {
  struct Place {
    const ExprNode* node;
    int row, column, width;
  };
  std::vector<Place> pending{{t, row, column, width}};
  while (!pending.empty()) {
    Place p = pending.back();
    pending.pop_back();
    if (p.node == nullptr) continue;
    // Below 4 the offset width / 4 would be 0, and the children would land in their parent's
    // column.
    if (p.width <= 3) p.width = 4;
    printItem(p.node->name, p.column, p.row);
    // Right pushed first, so the left subtree is drawn first.
    pending.push_back({p.node->right, p.row + 1, p.column + p.width / 4, p.width / 2});
    // From column 40 and width 80 the children go to columns 20 and 60 with width 40.
    pending.push_back({p.node->left, p.row + 1, p.column - p.width / 4, p.width / 2});
  }
}

}  // namespace vorn
