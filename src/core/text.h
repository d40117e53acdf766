// printf-style text of any length, for results and messages that fixed buffers would cut.
#pragma once

#include <string>

namespace vorn {

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace vorn
