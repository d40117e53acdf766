// Option pairs: the words of a command given, in pairs of a name and a value, to a table of the
// names a command accepts. Every application parses its words this way.
#pragma once

#include <span>
#include <string_view>

#include "vorn/core.h"

namespace vorn {

// Clears every value of the table, then gives each (name, value) pair of words to the first
// entry of that exact name whose value is still unset. Returns the words that found no entry
// (a pair counts 1, and so does a last word without a value). The table needs no null row.
int parseOptions(std::span<OptionEntry> table, std::span<const char* const> words);

// The value given for name, or null when the table has none.
const char* optionValue(std::span<const OptionEntry> table, std::string_view name);

// The table's rows up to its terminating null name.
std::span<OptionEntry> optionRows(OptionEntry* table);

}  // namespace vorn
