// Shared by the file tests: whole files as bytes, and the message of a failure.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/failure.h"

namespace vorn::testing {

inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates or truncates path with bytes.
inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The text of the Failure that run throws; empty when it throws none.
template <class Run>
std::string failureText(Run&& run) {
  try {
    run();
  } catch (const Failure& f) {
    return f.what();
  }
  return "";
}

}  // namespace vorn::testing
