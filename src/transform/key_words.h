// Parameters given as key=value words (calc makefft): the first key of a table that a word
// begins with takes the rest of the word.
#pragma once

#include "vorn/core.h"

extern "C" {

// The index of the key that word begins with (the "=" included), its value set to the rest of
// word; -1 when no key matches.
int paramParser(OptionEntry* table, int count, const char* word);
}
