// Option-word pairs of the subcommands that take "-name value" words without a Tk table.
#pragma once

#include <span>

namespace vorn {

struct OptionPair {
  const char* name;  // with its dash
  const char* value = nullptr;
};

// Clears every value, gives each pair of words to the first entry of that exact name whose value
// is still unset and answers the number of pairs (a lone last word counting as one) left over.
int parseOptionPairs(std::span<OptionPair> table, int argc, const char* const* argv);

}  // namespace vorn
