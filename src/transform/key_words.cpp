#include "transform/key_words.h"

#include <cstring>

#include "vorn/transform.h"

extern "C" {

[[gnu::visibility("default")]] extern const int nParams = 4;

int paramParser(OptionEntry* table, int count, const char* word) {
  if (table == nullptr || word == nullptr) return -1;
  for (int k = 0; k < count; ++k) {
    const size_t n = std::strlen(table[k].name);
    if (std::strncmp(word, table[k].name, n) == 0) {
      table[k].value = word + n;
      return k;
    }
  }
  return -1;
}

[[gnu::visibility("default")]] int parseParams(int argc, const char** argv, OptionEntry* table, int count) {
  if (argc < 1 || table == nullptr || count < 1) return 0;
  table[0].value = argv[0];
  int matched = 1;
  for (int i = 1; i < argc; ++i) {
    if (paramParser(table, count, argv[i]) >= 0) ++matched;
  }
  return matched;
}

}  // extern "C"
