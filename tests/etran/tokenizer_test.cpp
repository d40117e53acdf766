// The expression tokenizer, the token table and the tree builder's shapes and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "etran/checker.h"
#include "etran/symbols.h"
#include "etran/tree.h"
#include "vorn/etran.h"

namespace {

using Strings = std::vector<std::string>;

// Passing a text starts a scan and passing nullptr continues it. The position is kept by the
// tokenizer, so two scans cannot be interleaved. Each token is copied before the next call.
Strings tokens(const char* text) {
  Strings out;
  for (const char* t = nextToken(text); t != nullptr; t = nextToken(nullptr)) out.emplace_back(t);
  return out;
}

TEST(Tokenizer, SplitsAsTheUsersWriteExpressions) {
  // A sign after "e" stays in the token only if the token began as a number: "1e-5" is one token,
  // "e-5" is three. A comma also keeps the sign after it. Space and newline separate tokens but a
  // tab does not, and "!=" falls apart while "==" and "<=" hold together.
  const std::vector<std::pair<const char*, Strings>> cases = {
      {"a1+b2*cad", {"a1", "+", "b2", "*", "cad"}},
      {"x<=y", {"x", "<=", "y"}},
      {"a!=b", {"a", "!", "=", "b"}},
      {"a==b>=c", {"a", "==", "b", ">=", "c"}},
      {"1e-5", {"1e-5"}},
      {"2.5E+3", {"2.5E+3"}},
      {"e-5", {"e", "-", "5"}},
      {"ab-c", {"ab", "-", "c"}},
      {"1,-2", {"1,-2"}},
      {"a\tb c", {"a\tb", "c"}},
      {"  d = a1 + b2 * cad - ( r - i ) ",
       {"d", "=", "a1", "+", "b2", "*", "cad", "-", "(", "r", "-", "i", ")"}},
      {"{x};y%z^w|v&u", {"{", "x", "}", ";", "y", "%", "z", "^", "w", "|", "v", "&", "u"}},
      {"-+", {"-", "+"}},
      {"", {}},
      {" \n ", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tokens(text), expected) << text;
}

// Pins the ids and properties that the table gives to token texts. A higher priority binds
// tighter: "neg" has 5 and "^" has 4, which is why -2 ^ 2 is 4. Names without an entry of their
// own get 6.
TEST(Tokenizer, TokenTexts) {
  EXPECT_EQ(tokenGetID(nullptr), 0);
  EXPECT_EQ(tokenGetID("="), 1);
  EXPECT_EQ(tokenGetID("neg"), 27);
  EXPECT_EQ(tokenGetID(";"), 32);
  EXPECT_EQ(tokenGetID("12"), 34);
  EXPECT_EQ(tokenGetID(".5"), 33);  // a variable
  EXPECT_EQ(tokenGetType(tokenGetID("xor")), TOKEN_OPERATOR);
  EXPECT_EQ(tokenGetPriority(tokenGetID("^")), 4);
  EXPECT_EQ(tokenGetPriority(tokenGetID("whatever")), 6);
  EXPECT_EQ(tokenGetnVars(tokenGetID("*")), 2);
  EXPECT_EQ(tokenGetnVars(tokenGetID("!")), 0);
  EXPECT_EQ(getPriority("lini"), 6);
  EXPECT_EQ(getPriority("neg"), 5);
  EXPECT_EQ(getTClass("{"), TOKEN_OPEN_PAREN);
  EXPECT_EQ(getTClass("}"), TOKEN_CLOSE_PAREN);
  EXPECT_EQ(getTClass("max"), TOKEN_OPERATOR);
  EXPECT_EQ(getTClass("12"), TOKEN_VARIABLE);
}

// The calls depend on each other, since they all move or read one scan. concatToken joins a
// following name to the current token and leaves an operator unread; prevToken looks back without
// moving, so the next read still gives "e".
TEST(Tokenizer, ConcatAndPrevious) {
  EXPECT_STREQ(nextToken("ab cd + e"), "ab");
  EXPECT_STREQ(concatToken(), "abcd");
  EXPECT_STREQ(concatToken(), "abcd");  // "+" is not joined and is read next
  EXPECT_STREQ(nextToken(nullptr), "+");
  EXPECT_STREQ(prevToken(), "abcd");
  EXPECT_STREQ(nextToken(nullptr), "e");
  EXPECT_EQ(nextToken(nullptr), nullptr);
}

// The records "result left operator right" of the first statement of text.
Strings records(const char* text) {
  vorn::pseudoVar(0);
  vorn::ExprNode* t = vorn::exprToTree(text);
  Strings out;
  // The list is built from the tree but is released separately. The record texts are copied into
  // strings first, so the result outlives both.
  vorn::SymbRecord* list = vorn::treeToSymbList(&t);
  for (const vorn::SymbRecord* r = list; r != nullptr; r = r->next)
    out.push_back(std::string(r->result) + " " + r->left + " " + r->opr + " " + r->right);
  vorn::freeSymbList(list);
  vorn::freeTree(t);
  return out;
}

TEST(TreeBuilder, PrioritiesAndGrouping) {
  // An operand's record comes before the record that uses it, so b2 * cad precedes the sum. An
  // assignment keeps its target on the left, with ~t0 as the result. A minus before a number
  // becomes part of its name, one before a variable gives a "neg" record with the operand on both
  // sides, and a unary plus leaves no trace. A lone operand has its name in the operator field and
  // the other fields empty.
  const std::vector<std::pair<const char*, Strings>> cases = {
      {"d = a1 + b2 * cad", {"~t0 b2 * cad", "~t0 a1 + ~t0", "~t0 d = ~t0"}},
      {"a - b - c", {"~t0 a - b", "~t0 ~t0 - c"}},
      {"a * b ^ c", {"~t0 b ^ c", "~t0 a * ~t0"}},
      {"(a + b) * c", {"~t0 a + b", "~t0 ~t0 * c"}},
      {"{a + b} * c", {"~t0 a + b", "~t0 ~t0 * c"}},
      {"x = -5 + - y", {"~t0 y neg y", "~t0 -5 + ~t0", "~t0 x = ~t0"}},
      {"x = + + a", {"~t0 x = a"}},
      {"x = a * (b + c) - d", {"~t0 b + c", "~t0 a * ~t0", "~t0 ~t0 - d", "~t0 x = ~t0"}},
      {"a", {"  a "}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(records(text), expected) << text;
}

// A node keeps the first 31 characters of a name, so two names that differ only later become the
// same.
TEST(TreeBuilder, LongNamesAreCut) {
  const std::string name(40, 'v');
  vorn::ExprNode* t = vorn::exprToTree(name.c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t->name), name.substr(0, 31));
  vorn::freeTree(t);
}

TEST(TreeBuilder, Messages) {
  // Inner failures are reported first and the outer levels add their own, so one mistake can give
  // three messages. The last case opens 65 brackets, one more than the bracket stack holds.
  const std::vector<std::pair<std::string, Strings>> cases = {
      {"", {"empty line."}},
      {"a +", {"opr syntax."}},
      {"(a+b", {"parenthesis mismatch"}},
      {"a+b)", {"bracket stack underflow", "unmatch right parenthses"}},
      {"(a+b}", {"unmatch right bracket", "empty line.", "parenthesis mismatch"}},
      {"{a+b)", {"unmatch right parenthses", "empty line.", "parenthesis mismatch"}},
      {"y = -(a)", {"expected a NUM or a VAR", "opr syntax."}},
      {"y = -", {"unary operator missing variable.", "opr syntax."}},
      {"y = * a", {"unexpected operator.", "opr syntax."}},
      {"y = a b", {"unexpected token in exprTree"}},
      {")", {"Unexpected right parenthese or bracket in exprTerm", "empty line."}},
      {";", {"syntax in exprTerm", "empty line."}},
      {std::string(65, '(') + "a", {"bracket stack overflow", "empty line.", "parenthesis mismatch"}},
  };
  for (const auto& [text, expected] : cases) {
    vorn::ExprNode* t = vorn::exprToTree(text.c_str());
    EXPECT_EQ(t, nullptr) << text;
    // The list holds only the messages of the latest text, otherwise those of earlier cases would
    // show up here.
    EXPECT_EQ(vorn::parseMessages(), expected) << text;
    vorn::freeTree(t);
  }
  // Nothing of a failed text carries over: the bracket stack starts empty again.
  vorn::ExprNode* t = vorn::exprToTree("(a)");
  EXPECT_NE(t, nullptr);
  EXPECT_TRUE(vorn::parseMessages().empty());
  vorn::freeTree(t);
}

// The deepest nesting that fits, one level below the overflow case above. Brackets group but make
// no node, so the root is the operand itself.
TEST(TreeBuilder, SixtyFourLevelsStillParse) {
  const std::string text = std::string(64, '(') + "a" + std::string(64, ')');
  vorn::ExprNode* t = vorn::exprToTree(text.c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "a");
  vorn::freeTree(t);
}

// Walks from the top of the stack, so the name pushed last comes first: "a + b" gives b, then a.
Strings names(const vorn::StrStack* s) {
  Strings out;
  for (; s != nullptr; s = s->next) out.emplace_back(s->name);
  return out;
}

TEST(StackChecker, PushesAndReports) {
  struct Case {
    const char* text;
    // Handed to exprStack as an argument; it is not a result that the test compares.
    int expected;
    Strings operands, operators, messages;
  };
  // A syntax message does not undo the pushes: "a + + b" still leaves both operators on the stack.
  // Brackets are pushed as operators too.
  const std::vector<Case> cases = {
      {"a + b", 16, {"b", "a"}, {"+"}, {}},
      {"a + + b", 16, {"b", "a"}, {"+", "+"}, {"syntax in exprStack"}},
      {"+ a", 16, {"a"}, {"+"}, {"syntax in exprStack"}},
      {"a)", 16, {"a"}, {")"}, {"unmatched parenthese exprStack"}},
      {"(b)", 90, {"b"}, {")", "("}, {}},                 // the counters of the last text are gone
      {"a ; b", 16, {"a"}, {}, {"syntax in exprStack"}},  // ";" ends the scan
  };
  for (const Case& c : cases) {
    // Each case gets its own empty stacks. exprStack takes their addresses because a push changes
    // the head.
    vorn::StrStack* operands = vorn::nilStack();
    vorn::StrStack* operators = vorn::nilStack();
    vorn::exprStack(c.text, &operands, &operators, c.expected);
    EXPECT_EQ(names(operands), c.operands) << c.text;
    EXPECT_EQ(names(operators), c.operators) << c.text;
    EXPECT_EQ(vorn::parseMessages(), c.messages) << c.text;
    vorn::freeStack(operands);
    vorn::freeStack(operators);
  }
}

TEST(OlderBuilder, FollowsTheHooks) {
  const char* last = nullptr;
  // The two builders differ in the root they choose for the same text: expression puts "*" below
  // "+", as the priorities ask, while expression_0 has "*" on top, which is the shape of (a + b) *
  // c.
  vorn::ExprNode* t = vorn::expression("a + b * c", &last);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "+");
  EXPECT_STREQ(t->right->name, "*");
  vorn::freeTree(t);
  t = vorn::expression_0("a + b * c", &last);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "*");
  vorn::freeTree(t);
  t = vorn::expression("(a + b", &last);
  EXPECT_EQ(vorn::parseMessages(), Strings{"mismatch"});
  vorn::freeTree(t);
}

}  // namespace
