// Console lines for the interactive expression drivers.
#pragma once

#include <string>

namespace vorn {

// Reads one console line, without its newline and cut to 255 bytes as the drivers' 256-character
// buffers hold; false at the end of input or with no console (line is then empty).
bool readDriverLine(std::string& line);

}  // namespace vorn
