// Reading one line from the package console for the interactive expression drivers.
#include "etran/console_io.h"

#include <optional>

#include "core/console.h"

namespace vorn {

namespace {

constexpr size_t kLineLimit = 255;

}  // namespace

bool readDriverLine(std::string& line) {
  std::optional<std::string> text = readConsoleLine();
  line = text ? std::move(*text) : std::string();
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return text.has_value();
}

}  // namespace vorn
