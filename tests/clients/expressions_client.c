/* Uses the exported expression parser and region functions from C, as another extension would:
   compiles a program once, runs it for several inputs, and paints a scan-converted polygon. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "vorn/etran.h"
#include "vorn/region.h"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

/* Gives the address of a variable's value inside the parser, or NULL for an unknown name. Writing
   through it sets an input and reading through it fetches a result, so a compiled program can run
   again without being parsed again. */
static double* variable(ExprParser* parser, const char* name) {
  for (int i = 0; i < parserGetVarCount(parser); ++i)
    if (strcmp(parserGetNthVarName(parser, i), name) == 0) return parserGetNthDataPtr(parser, i);
  return NULL;
}

static void expressions(void) {
  ExprParser* parser = parserOpen();
  check(parser != NULL, "parserOpen");
  /* The answer is the index of the variable assigned last, here y and not t. */
  const int assigned = parserExpr(parser, "t = x * x; y = a * t + b");
  check(assigned >= 0 && strcmp(parserGetNthVarName(parser, assigned), "y") == 0, "the assigned variable");
  double* x = variable(parser, "x");
  double* a = variable(parser, "a");
  double* b = variable(parser, "b");
  double* y = variable(parser, "y");
  check(x && a && b && y, "the variables");
  *a = 0.5;
  *b = -1;
  for (int i = 0; i < 5; ++i) {
    *x = i;
    /* The text holds five operations: two products, one sum and two assignments. For i = 4, t
       becomes 16 and y becomes 0.5 * 16 - 1 = 7. */
    check(parserExec(parser) == 5, "the instruction count");
    check(fabs(*y - (0.5 * i * i - 1)) < 1e-12, "the computed value");
  }
  /* The error code tells where parsing failed: -2 when the first statement is bad, -1 when a
     complete statement came before the bad one. */
  check(parserExpr(parser, "z = (x") == -2, "a bad text");
  check(parserExpr(parser, "z = x; w = +") == -1, "a bad later statement");
  check(tokenGetType(tokenGetID("xor")) == TOKEN_OPERATOR, "the token table");
  check(parserClose(parser) == 0, "parserClose");
}

/* The older tree builder and the flattening that names every result "temp". */
static void olderTrees(void) {
  const char* last = NULL;
  ExprNode* t = expression("a + b * c", &last);
  check(t != NULL && strcmp(t->name, "+") == 0 && strcmp(t->left->name, "a") == 0, "a sum at the root");
  check(t != NULL && strcmp(t->right->name, "*") == 0 && strcmp(t->right->right->name, "c") == 0,
        "the product binds tighter");
  /* Flattening puts the root operator in front. An operand named temp stands for the result of
     another record: the sum is a + temp, and the product b * c behind it supplies that temp. */
  SymbRecord* list = treeToSymbList_1(t, NULL);
  check(list != NULL && strcmp(list->opr, "+") == 0 && strcmp(list->right, "temp") == 0, "the sum in front");
  check(list != NULL && list->next != NULL && strcmp(list->next->opr, "*") == 0 &&
            strcmp(list->next->left, "b") == 0 && list->next->next == NULL,
        "the product behind it");
  /* The flattening used up the tree's branches, but the remaining root is still the caller's to
     free. */
  check(t != NULL && t->left == NULL && t->right == NULL && strcmp(t->name, "temp") == 0, "a leaf is left");
  check(freeSymbList(list) == 0, "freeSymbList");
  check(freeTree(t) == NULL, "freeTree");
  /* Read strictly from left to right, the same text means (a + b) * c, so the product is at the
     root. */
  ExprNode* flat = expression_0("a + b * c", &last);
  check(flat != NULL && strcmp(flat->name, "*") == 0 && strcmp(flat->left->name, "+") == 0,
        "without priorities every operator becomes the root");
  freeTree(flat);
  ExprNode* leaf = term("x1");
  check(leaf != NULL && leaf->priority == 6 && leaf->left == NULL, "a term is a leaf of priority 6");
  freeTree(leaf);
  /* The brackets leave no node of their own; the operator inside them becomes the root. */
  ExprNode* inner = term_0("(p - q)");
  check(inner != NULL && strcmp(inner->name, "-") == 0 && inner->priority == 1000, "a bracketed term");
  freeTree(inner);
  check(term(")") == NULL, "a closing bracket is no term");
  testNextToken();
}

static void regions(void) {
  Polyg* ring = polygCreate(0);
  polygAddPt(ring, 1, 1);
  polygAddPt(ring, 9, 1);
  polygAddPt(ring, 9, 4);
  polygAddPt(ring, 1, 4);
  Polyg* runs = polygPolySeg(ring);
  /* Each run is stored as two points, its ends, so three rows give a count of 6. */
  check(runs != NULL && runs->count == 6, "three runs");
  BitMask* mask = maskCreate(12, 6, 0);
  segMask(runs, mask);
  int set = 0;
  /* Rows start bytesPerLine bytes apart. Column 10, for example, is in byte 1 at position 2, and
     bitMask gives the bit for that position in the mask's own bit order. */
  for (int r = 0; r < mask->height; ++r)
    for (int c = 0; c < mask->width; ++c)
      set += (mask->data[r * mask->bytesPerLine + c / 8] & bitMask[mask->bitOrder][c % 8]) != 0;
  /* The corners span 8 columns (1 to 9) and 3 rows (1 to 4), and 8 * 3 = 24: one of the two
     bounding columns and one of the two bounding rows stay unpainted. */
  check(set == 24, "24 pixels painted");
  maskDelete(mask);
  polygDelete(runs);
  polygDelete(ring);
}

int main(void) {
  expressions();
  olderTrees();
  regions();
  return failures == 0 ? 0 : 1;
}
