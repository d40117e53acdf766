// Flattening expression trees into symbol lists, one three-address record per operator, so that
// the interpreter never walks a tree.
#include "etran/symbols.h"
#include "vorn/export.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/console.h"

namespace vorn {

namespace {

// Copies a name cut to the field, terminated; the field is kNameSize bytes.
void copyName(char* to, const char* from) {
  const size_t n = strnlen(from, kNameSize - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// A missing child gets the name "null", so an operator's record has no empty operand field.
const char* operandName(const ExprNode* child) {
  return child == nullptr ? "null" : child->name;
}

// Visits the inner nodes of t children first, left before right, without recursion; visit may
// turn the node into a leaf.
template <class Visit>
void postOrder(ExprNode* t, Visit visit) {
  struct Step {
    ExprNode* node;
    bool childrenDone;
  };
  std::vector<Step> pending{{t, false}};
  while (!pending.empty()) {
    Step& step = pending.back();
    // The node is copied and the flag set before the pushes below, because push_back may move the
    // vector's storage and leave step dangling.
    ExprNode* node = step.node;
    if (step.childrenDone) {
      pending.pop_back();
      visit(node);
      continue;
    }
    step.childrenDone = true;
    // The right child is pushed first so that the left one is on top and is visited first.
    if (node->right != nullptr && !isLeaf(node->right)) pending.push_back({node->right, false});
    if (node->left != nullptr && !isLeaf(node->left)) pending.push_back({node->left, false});
  }
}

}  // namespace

// Puts the record in front of next. When memory runs out, next is not freed and still belongs to
// the caller.
SymbRecord* symbList(const char* result, const char* left, const char* opr, const char* right,
                     SymbRecord* next) {
  auto* record = static_cast<SymbRecord*>(std::malloc(sizeof(SymbRecord)));
  if (record == nullptr) {
    printError("malloc in symbList");
    return nullptr;
  }
  copyName(record->result, result);
  copyName(record->opr, opr);
  copyName(record->left, left);
  copyName(record->right, right);
  record->next = next;
  return record;
}

VORN_EXPORT int freeSymbList(SymbRecord* list) {
  while (list != nullptr) {
    SymbRecord* next = list->next;
    std::free(list);
    list = next;
  }
  return 0;
}

// Flag 1 gives the next name, and other values restart the count. The text lives in a static
// string, so it must be copied before the next call, as symbList does.
const char* pseudoVar(int flag) {
  static int counter = 0;
  static std::string name;
  if (flag != 1) {
    counter = 0;
    return nullptr;
  }
  name = "~t" + std::to_string(counter++);
  return name.c_str();
}

// Records come out in the order of execution, appended through tail. A tree with operators is used
// up and the caller's pointer updated; a single leaf gives one record with its name in the
// operator field, and the tree stays with the caller.
SymbRecord* treeToSymbList(ExprNode** t) {
  ExprNode* top = *t;
  if (top == nullptr) return nullptr;
  if (isLeaf(top)) return symbList("", "", top->name, "", nullptr);
  SymbRecord* head = nullptr;
  SymbRecord** tail = &head;
  bool failed = false;
  postOrder(top, [&](ExprNode* node) {
    if (failed) return;
    const char* left = operandName(node->left);
    const char* right = operandName(node->right);
    // An operand's temporary is reused for the result, since a node has one parent and its value
    // is read once. For (a + b) * (c + d) the results are ~t0, ~t1 and then ~t0 again.
    const char* result = left[0] == '~' ? left : right[0] == '~' ? right : pseudoVar(1);
    SymbRecord* record = symbList(result, left, node->name, right, nullptr);
    if (record == nullptr) {
      failed = true;
      return;
    }
    *tail = record;
    tail = &record->next;
    // The node takes the name of its result and becomes a leaf, so its parent reads that name as
    // an operand. The children go last, because left and right may point into them.
    setNodeName(node, record->result);
    node->left = freeTree(node->left);
    node->right = freeTree(node->right);
  });
  *t = freeTree(top);
  if (failed) {
    freeSymbList(head);
    return nullptr;
  }
  return head;
}

// Every result is named "temp" and each record goes in front, so the last operation comes first
// and the given list ends up at the tail. The tree is not freed; its root remains as a leaf named
// "temp".
VORN_EXPORT SymbRecord* treeToSymbList_1(ExprNode* t, SymbRecord* list) {
  if (t == nullptr || isLeaf(t)) return list;
  postOrder(t, [&](ExprNode* node) {
    SymbRecord* record =
        symbList("temp", operandName(node->left), node->name, operandName(node->right), list);
    if (record == nullptr) return;
    list = record;
    setNodeName(node, "temp");
    node->left = freeTree(node->left);
    node->right = freeTree(node->right);
  });
  return list;
}

void printSymbList(const SymbRecord* list) {
  for (; list != nullptr; list = list->next)
    print("%10s %10s %10s %10s\n", list->result, list->left, list->opr, list->right);
}

}  // namespace vorn
