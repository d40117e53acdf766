// The pixel table: the sorted distinct byte tuples of an image with the number of pixels of each,
// an index by first byte, and its file "PTABLEHD".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorn {

struct PTable {
  int32_t capacity = 0;
  int32_t count = 0;
  // For each first byte b, the first and last index of the tuples that begin with b; -1 and -2
  // when none does.
  std::array<int32_t, 256> first{};
  std::array<int32_t, 256> last{};
  std::vector<uint8_t> tuples;   // capacity × nBands bytes, ascending as memcmp orders them
  std::vector<uint32_t> counts;  // true counts; a file holds at most 65535
  int32_t nBands = 0;
  std::vector<int32_t> bands;  // 0-based image bands in tuple order

  std::span<const uint8_t> tuple(int i) const {
    return {tuples.data() + static_cast<size_t>(i) * nBands, static_cast<size_t>(nBands)};
  }
};

constexpr uint32_t kMaxStoredCount = 65535;
constexpr int kMaxTableBands = 8192;

// An empty table with room for capacity tuples; Failure "Error in createPTable...\n" when the
// sizes are impossible.
PTable createPTable(int capacity, std::span<const int32_t> bands);

// Recomputes first and last (plain form) from the tuples.
void indexFirstBytes(PTable& table);

// Writes the file from offset 0 of fd (neither truncated nor closed); false after a short write.
// Counts above 65535 are stored as 65535.
bool putPTable(int fd, const PTable& table);

// Reads and checks a file: Failure "Error in open table:%s\n", or "Wrong PTABLE file ID %s.\n"
// (the first eight bytes) for a file whose magic, sizes, order or index do not hold.
PTable getPTable(const std::string& path);

// The index of a tuple of nBands bytes, or -1.
int searchPTable(const PTable& table, std::span<const uint8_t> tuple);

}  // namespace vorn
