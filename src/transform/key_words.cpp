// The key=value words of calc makefft and of the exported parseParams, matched by one key
// matcher.
#include "transform/key_words.h"

#include <cstring>

#include "vorn/transform.h"

extern "C" {

VORN_EXPORT extern const int nParams = 4;

int paramParser(OptionEntry* table, int count, const char* word) {
  if (table == nullptr || word == nullptr) return -1;
  for (int k = 0; k < count && table[k].name != nullptr; ++k) {
    const size_t n = std::strlen(table[k].name);
    if (std::strncmp(word, table[k].name, n) == 0) {
      table[k].value = word + n;
      return k;
    }
  }
  return -1;
}

VORN_EXPORT int parseParams(int argc, const char** argv, OptionEntry* table, int count) {
  if (argc < 1 || argv == nullptr || table == nullptr || count < 1) return 0;
  table[0].value = argv[0];
  int matched = 1;
  for (int i = 1; i < argc; ++i) {
    if (paramParser(table, count, argv[i]) >= 0) ++matched;
  }
  return matched;
}

}  // extern "C"
