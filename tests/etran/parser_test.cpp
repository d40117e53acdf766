// The parser interface: compiled programs against expected values, and bad texts that report
// their message and leave the program as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "etran/tree.h"
#include "vorn/etran.h"

namespace {

// Owns one parser for the length of a test. The destructor closes it, so an ASSERT that returns
// early leaves nothing open.
struct Program {
  ExprParser* p = parserOpen();
  ~Program() { parserClose(p); }
  // Searches the parser's variables by name and returns a pointer to the live value, or nullptr if
  // no compiled text has named it. Writing through the pointer sets an input for the next run.
  double* var(const std::string& name) {
    for (int i = 0; i < parserGetVarCount(p); ++i)
      if (name == parserGetNthVarName(p, i)) return parserGetNthDataPtr(p, i);
    return nullptr;
  }
};

struct ValueCase {
  const char* text;
  std::map<std::string, double> inputs;
  const char* output;
  double expected;
};

TEST(Parser, ComputesExpectedValues) {
  const double inf = INFINITY;
  // The values are chosen so that a wrong grouping shows: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64, where
  // grouping from the right gives 512, and 10 - 4 - 3 would give 9 instead of 3. "1,5" is one
  // token but counts as 1, hence 2. Division by zero yields infinity and does not stop the run.
  const std::vector<ValueCase> cases = {
      {"y = 2 + 3 * 4", {}, "y", 14},
      {"y = (2 + 3) * 4", {}, "y", 20},
      {"y = 10 - 4 - 3", {}, "y", 3},
      {"y = 2 ^ 3 ^ 2", {}, "y", 64},  // "^" groups from the left
      {"y = 2 * 3 ^ 2", {}, "y", 18},
      {"y = -2 ^ 2", {}, "y", 4},  // a minus binds tighter than "^"
      {"y = -a", {{"a", 3}}, "y", -3},
      {"y = +5 + +a", {{"a", 2}}, "y", 7},
      {"y = a * x + b", {{"a", 2}, {"x", 5}, {"b", -1}}, "y", 9},
      {"y = 1e-5 * 1e5", {}, "y", 1},
      {"y = 2.5E+3", {}, "y", 2500},
      {"y = 1,5 * 2", {}, "y", 2},
      {"x = 7; y = x / 2", {}, "y", 3.5},
      {"x = 7; y = x / 2;", {}, "y", 3.5},
      {"y = {1 + 2} * 3", {}, "y", 9},
      {"y = a / 0", {{"a", 1}}, "y", inf},
      {"y = info + nan1 + 1", {}, "y", 1},  // names that begin with a letter start at 0
      {"y = .5 + 1", {}, "y", 1.5},
      {"y = 8 / 2 / 2", {}, "y", 2},
      {"y = 1 - -1", {}, "y", 2},
  };
  for (const ValueCase& c : cases) {
    Program program;
    // A successful parse returns the index of the variable last assigned, which is 0 for "y = 2 +
    // 3 * 4", so zero must pass.
    ASSERT_GE(parserExpr(program.p, c.text), 0) << c.text;
    // Inputs can be set only after compiling, because a variable exists once a text has named it.
    for (const auto& [name, value] : c.inputs) {
      ASSERT_NE(program.var(name), nullptr) << c.text << ": " << name;
      *program.var(name) = value;
    }
    EXPECT_GT(parserExec(program.p), 0);
    ASSERT_NE(program.var(c.output), nullptr) << c.text;
    EXPECT_DOUBLE_EQ(*program.var(c.output), c.expected) << c.text;
  }
}

TEST(Parser, ItemsVariablesAndInstructions) {
  Program program;
  // The result 3 is the index of y among a, b, x, y. Both statements share the temporary ~t0,
  // which is an item but, like the constant 1, not a variable.
  EXPECT_EQ(parserExpr(program.p, "x = a * b; y = x + 1"), 3);
  const char* items[] = {"~t0", "a", "b", "x", "1", "y"};
  ASSERT_EQ(program.p->itemCount, 6);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(program.p->items[i].name, items[i]);
  ASSERT_EQ(parserGetVarCount(program.p), 4);
  const char* vars[] = {"a", "b", "x", "y"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(parserGetNthVarName(program.p, i), vars[i]);
  // Two instructions per statement: ~t0 = a * b, x = ~t0, ~t0 = x + 1, y = ~t0.
  EXPECT_EQ(program.p->instrCount, 4);
  EXPECT_EQ(parserGetNthDataPtr(program.p, 4), nullptr);
  EXPECT_EQ(parserGetNthVarName(program.p, -1), nullptr);
  // Values persist between runs and later statements append.
  *program.var("a") = 3;
  *program.var("b") = 4;
  EXPECT_EQ(parserExec(program.p), 4);
  EXPECT_EQ(*program.var("y"), 13);
  EXPECT_EQ(parserExpr(program.p, "z = y * 2"), 4);
  // A run starts again from the first statement, so the count is the 4 old instructions plus 2 new
  // ones, and z = (3 * 4 + 1) * 2 = 26.
  EXPECT_EQ(parserExec(program.p), 6);
  EXPECT_EQ(*program.var("z"), 26);
}

TEST(Parser, IncompleteStatementsStillCompile) {
  Program program;
  EXPECT_EQ(parserExpr(program.p, "a + b"), 2);  // assigns nothing: the variable count
  EXPECT_EQ(vorn::parseMessages(), std::vector<std::string>{"incomplete expression"});
  EXPECT_EQ(program.p->instrCount, 1);
}

// A result of -2 means the first statement gave no tree; -1 means a later statement failed or an
// instruction could not be made. Messages are compared in order.
struct BadCase {
  std::string text;
  int result;
  std::vector<std::string> messages;
};

TEST(Parser, BadTextsReportAndLoseNothing) {
  const std::vector<BadCase> cases = {
      {"", -2, {"empty line."}},
      {"y = a +", -2, {"opr syntax."}},
      {"y = (a + b", -2, {"parenthesis mismatch"}},
      {"y = a; z = b +", -1, {"opr syntax."}},  // a later statement fails the whole text
      {"y = a;; z = b", -1, {"syntax in exprTerm"}},
      {"y = a; z = (b", -1, {"parenthesis mismatch"}},
      {"a", -1, {"incomplete expression", "fail to create instrunction"}},
      {"y = a max b", -1, {"fail to create instrunction"}},
      {"y = a == b", -1, {"fail to create instrunction"}},
  };
  for (const BadCase& c : cases) {
    Program program;
    // The program is never run here, so the 42 written over k survives unless the bad text itself
    // disturbs the stored values.
    ASSERT_EQ(parserExpr(program.p, "k = 5"), 0);
    *program.var("k") = 42;
    const int instructions = program.p->instrCount;
    EXPECT_EQ(parserExpr(program.p, c.text.c_str()), c.result) << c.text;
    EXPECT_EQ(vorn::parseMessages(), c.messages) << c.text;
    // The last message picks the check, so each case has to list at least one.
    if (c.messages.back() == "fail to create instrunction") {
      EXPECT_EQ(program.p->instrCount, instructions) << c.text;
    }
    EXPECT_EQ(*program.var("k"), 42) << c.text;
  }
}

TEST(Parser, FullItemTableFailsCleanly) {
  Program program;
  std::string text = "y = v0";
  // With y this makes 301 distinct names, more than the table takes. No instruction may remain,
  // while items may, up to the limit.
  for (int i = 1; i < 300; ++i) text += " + v" + std::to_string(i);
  EXPECT_EQ(parserExpr(program.p, text.c_str()), -1);
  EXPECT_EQ(program.p->instrCount, 0);
  EXPECT_LE(program.p->itemCount, EXPR_ITEM_COUNT);
}

TEST(Parser, LongChainsNeedNoDeepRecursion) {
  Program program;
  // Grouping from the left nests one level per "+", so recursion along the chain would go 200000
  // calls deep. The sum is the first a plus 200000 more, which a double holds exactly.
  std::string text = "y = a";
  for (int i = 0; i < 200000; ++i) text += " + a";
  ASSERT_EQ(parserExpr(program.p, text.c_str()), 1);
  *program.var("a") = 1;
  parserExec(program.p);
  EXPECT_EQ(*program.var("y"), 200001);
}

}  // namespace
