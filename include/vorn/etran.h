/* The expression compiler: a tokenizer and the parser interface that compiles assignments such
   as "y = a * x + b; z = y ^ 2" once into three-address code over named double values, then runs
   it as often as the caller likes. Set inputs and read results through the value pointers. */
#ifndef VORN_ETRAN_H
#define VORN_ETRAN_H

#include <tcl.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Token classes (bit values; a class set is their sum). */
enum {
  TOKEN_OPERATOR = 1,
  TOKEN_OPEN_PAREN = 2,
  TOKEN_CLOSE_PAREN = 4,
  TOKEN_NUMBER = 8,
  TOKEN_VARIABLE = 16,
  TOKEN_END = 32,
  TOKEN_OPEN_BRACE = 64,
  TOKEN_CLOSE_BRACE = 128
};

#define EXPR_NAME_SIZE 32   /* names hold at most 31 characters */
#define EXPR_ITEM_COUNT 256 /* items (variables, numbers, temporaries) of one program */

/* One named value of a program. */
typedef struct ExprItem {
  char name[EXPR_NAME_SIZE];
  double value;
} ExprItem;

/* An operator procedure; answers the number of instructions to advance. */
typedef int (*ExprProc)(ExprItem* result, ExprItem* left, ExprItem* right);

typedef struct ExprInstr {
  ExprProc proc;
  ExprItem* result;
  ExprItem* left;
  ExprItem* right;
} ExprInstr;

/* One compiled program. The item table is allocated once, so value pointers stay valid until
   parserClose. */
typedef struct ExprParser {
  int varCount;
  int instrCount;
  int itemCount;
  int* varIndex;     /* item index of each variable, in the order found */
  ExprItem* items;   /* EXPR_ITEM_COUNT items */
  ExprInstr* instrs; /* instrCount instructions */
} ExprParser;

/* A new, empty program; null when out of memory. */
VORN_EXPORT ExprParser* parserOpen(void);
/* Frees the program; answers 0. */
VORN_EXPORT int parserClose(ExprParser* parser);
/* Compiles every ";"-separated statement of text and appends it to the program. Answers the
   position in the variable index of the variable the last statement assigns (the variable count
   when it assigns none), -2 when the text has no first statement, -1 on any error. Errors are
   reported on the package console. */
VORN_EXPORT int parserExpr(ExprParser* parser, const char* text);
/* Runs every instruction once; answers the instruction count. */
VORN_EXPORT int parserExec(ExprParser* parser);
VORN_EXPORT int parserGetVarCount(ExprParser* parser);
/* The value and the name of variable n, null outside 0 to variable count - 1. */
VORN_EXPORT double* parserGetNthDataPtr(ExprParser* parser, int n);
VORN_EXPORT const char* parserGetNthVarName(ExprParser* parser, int n);

/* The tokenizer: with a text it starts over on a copy, with null it goes on; null at the end.
   The text answered is valid until the next text is given. */
VORN_EXPORT const char* nextToken(const char* text);
/* Joins the following token to the current one unless it is an operator, bracket or ";". */
VORN_EXPORT const char* concatToken(void);
/* The token read before the current one, or null. */
VORN_EXPORT const char* prevToken(void);
/* Row of the token table: 0 for null, 1 to 32 for the operators, brackets and ";", 34 for other
   texts that begin with a digit (numbers), else 33 (variables). */
VORN_EXPORT int tokenGetID(const char* text);
VORN_EXPORT int tokenGetType(int id);
VORN_EXPORT int tokenGetnVars(int id);
VORN_EXPORT int tokenGetPriority(int id);

/* The class and priority procedures of the stack checker and the older tree builder. */
typedef int (*TokenProc)(const char* text);
VORN_EXPORT int getTClass(const char* text);
VORN_EXPORT int getPriority(const char* text);
VORN_EXPORT TokenProc setTClassProc(TokenProc proc);
VORN_EXPORT TokenProc setPriorityProc(TokenProc proc);

/* An expression tree: inner nodes are operators with up to two operands, leaves are variables and
   numbers. Leaves have priority 6, operators their operator's, a bracketed part's root 1000. */
typedef struct ExprNode {
  char name[EXPR_NAME_SIZE];
  int priority;
  struct ExprNode* left;
  struct ExprNode* right;
} ExprNode;
/* Frees the node and its subtrees; answers NULL. */
VORN_EXPORT ExprNode* freeTree(ExprNode* tree);

/* The older tree builder, over the class and priority procedures: term reads an operand (a
   bracketed expression, a variable or a number), expression an operand and the operators and
   operands after it; last receives the token that ended it. The _0 forms build the same loop
   without priorities. Errors are reported on the console and give NULL. */
VORN_EXPORT ExprNode* term(const char* text);
VORN_EXPORT ExprNode* expression(const char* text, const char** last);
VORN_EXPORT ExprNode* term_0(const char* text);
VORN_EXPORT ExprNode* expression_0(const char* text, const char** last);
/* Print the tokens of a fixed statement, and draw a three-node tree on the console. */
VORN_EXPORT void testNextToken(void);
VORN_EXPORT void testTree(void);

/* One three-address record of a tree: result = left operator right; a missing operand is named
   "null". */
typedef struct SymbRecord {
  char result[EXPR_NAME_SIZE];
  char opr[EXPR_NAME_SIZE];
  char left[EXPR_NAME_SIZE];
  char right[EXPR_NAME_SIZE];
  struct SymbRecord* next;
} SymbRecord;
/* The operators of tree, children first, each as a record whose result is named "temp" put in
   front of list; the tree becomes a leaf named "temp". Answers the new list. */
VORN_EXPORT SymbRecord* treeToSymbList_1(ExprNode* tree, SymbRecord* list);
/* Frees every record; answers 0. */
VORN_EXPORT int freeSymbList(SymbRecord* list);

/* Creates the etran command; 0 on success, 1 on failure. */
VORN_EXPORT int Etran_Init(Tcl_Interp* interp);

#ifdef __cplusplus
}
#endif

#endif
