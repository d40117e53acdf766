// Expression texts: compiled into a program, run once, their values and names read, and the
// tokenizer stepped through the same text.
#include <cstdint>

#include "common.h"
#include "vorn/etran.h"

namespace {

constexpr int kMaxTokens = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = vorn::fuzz::textOf(data, size);
  ExprParser* parser = parserOpen();
  if (parserExpr(parser, text.c_str()) >= 0) {
    parserExec(parser);
    for (int i = 0; i < parserGetVarCount(parser); ++i) {
      parserGetNthDataPtr(parser, i);
      parserGetNthVarName(parser, i);
    }
  }
  parserClose(parser);
  const char* token = nextToken(text.c_str());
  for (int n = 0; token != nullptr && n < kMaxTokens; ++n) {
    tokenGetID(token);
    token = n % 3 == 0 ? concatToken() : nextToken(nullptr);
    prevToken();
  }
  return 0;
}
