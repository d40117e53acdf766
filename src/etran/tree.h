// Expression trees and the parser that builds them from tokens, with the bracket stack and the
// error report shared by every stage of the expression compiler.
#pragma once

#include <string>
#include <vector>

#include "vorn/etran.h"

namespace vorn {

constexpr int kNameSize = EXPR_NAME_SIZE;  // names hold at most 31 characters
constexpr int kBracketPriority = 1000;

using ExprNode = ::ExprNode;

// A new node named by the first 31 characters of name.
ExprNode* tree(const char* name, ExprNode* left, ExprNode* right);
inline ExprNode* nilTree() {
  return nullptr;
}
inline bool ismptyTree(const ExprNode* t) {
  return t == nullptr;
}
inline bool isLeaf(const ExprNode* t) {
  return t != nullptr && t->left == nullptr && t->right == nullptr;
}
inline const char* root(const ExprNode* t) {
  return t == nullptr ? nullptr : t->name;
}
inline ExprNode* left(const ExprNode* t) {
  return t == nullptr ? nullptr : t->left;
}
inline ExprNode* right(const ExprNode* t) {
  return t == nullptr ? nullptr : t->right;
}
// Frees the node and its subtrees without recursion; answers none.
extern "C" ExprNode* freeTree(ExprNode* t);
// Renames a node, cutting the name to 31 characters.
void setNodeName(ExprNode* t, const char* name);

// One statement from text (or, with none, from where the tokenizer stands); none on any error.
ExprNode* exprToTree(const char* text);
ExprNode* exprTree(const char* text, int* depth);
ExprNode* exprTerm(const char* text, int* depth);

// The bracket stack: 64 entries of kind 1 (parenthesis) or 0 (brace).
constexpr int kBracketDepth = 64;
void initBracketStack();
bool pushBracket(int kind);
int popBracket();
// Called by the tokenizer with every new text, so that no state of the last one carries over.
void startParseText();

// Prints the message, the text being parsed and a caret near the stop on the console's standard
// error; the caller gives up the statement.
void error(const char* message);
// The number of errors reported since start-up, and the messages since the last new text.
int parseErrorCount();
const std::vector<std::string>& parseMessages();

// Draws the tree on the console, each name at its own place.
void printLevel(const ExprNode* t, int row, int column, int width);
void printItem(const char* text, int column, int row);

}  // namespace vorn
