// The pixel table and its file "PTABLEHD": the sorted tuples with their counts, the index by first
// byte that speeds up the search, and reading the file back with every field checked.
#include "features/ptable.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/failure.h"
#include "core/file.h"

namespace vorn {
namespace {

// Builds, indexes, stores, loads and searches a table of equal-length byte tuples in ascending
// order. The search relies on two things: the strict order, and first and last matching the
// tuples. indexFirstBytes derives that index, putPTable writes it as it stands, and getPTable
// derives it again to check what a file claims. Whoever changes the tuples must therefore index
// again before searching or writing.
constexpr char kMagic[8] = {'P', 'T', 'A', 'B', 'L', 'E', 'H', 'D'};
constexpr size_t kFixedHead = 2084;  // through the first band number
constexpr size_t kBandsOffset = 2080;
// The empty range runs from -1 to -2, so the loop in searchPTable ends at once for a byte that
// begins no tuple; equal markers would let it look at tuple -1.
constexpr int32_t kNoFirst = -1;
constexpr int32_t kNoLast = -2;

// The tuples follow the band numbers: 3 bands put them at 4 * 3 + 2080 = 2092.
int64_t tupleOffset(int64_t nb) {
  return 4 * nb + 2080;
}

void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  putField(&b[at], v, Endian::little);
}

[[noreturn]] void wrongFile(std::span<const uint8_t> head) {
  char id[9] = {};
  std::memcpy(id, head.data(), std::min<size_t>(8, head.size()));
  fail(std::string("Wrong PTABLE file ID ") + id + ".\n");
}

// The tuples ascend strictly and the stored index is the one they give.
bool orderAndIndexHold(const PTable& t) {
  // Equal neighbours fail too, so a loaded table has no duplicate tuples.
  for (int i = 1; i < t.count; ++i)
    if (std::memcmp(t.tuple(i - 1).data(), t.tuple(i).data(), t.nBands) >= 0) return false;
  // The search uses first and last as tuple numbers without a bounds check, so a stored index must
  // equal the derived one before it is used.
  PTable check = t;
  indexFirstBytes(check);
  return check.first == t.first && check.last == t.last;
}

}  // namespace

PTable createPTable(int capacity, std::span<const int32_t> bands) {
  if (capacity < 0 || bands.empty() || bands.size() > kMaxTableBands) fail("Error in createPTable...\n");
  PTable t;
  t.capacity = capacity;
  t.nBands = static_cast<int32_t>(bands.size());
  t.first.fill(kNoFirst);
  t.last.fill(kNoLast);
  t.tuples.assign(static_cast<size_t>(capacity) * bands.size(), 0);
  t.counts.assign(static_cast<size_t>(capacity), 0);
  t.bands.assign(bands.begin(), bands.end());
  return t;
}

void indexFirstBytes(PTable& t) {
  t.first.fill(kNoFirst);
  t.last.fill(kNoLast);
  // In sorted tuples those with the same first byte are adjacent. First bytes 3, 3, 7 give
  // first[3] = 0, last[3] = 1 and first[7] = last[7] = 2.
  for (int i = 0; i < t.count; ++i) {
    const uint8_t b = t.tuples[static_cast<size_t>(i) * t.nBands];
    if (t.first[b] == kNoFirst) t.first[b] = i;
    t.last[b] = i;
  }
}

bool putPTable(int fd, const PTable& t) {
  const size_t h = static_cast<size_t>(tupleOffset(t.nBands));
  const size_t tupleBytes = static_cast<size_t>(t.count) * t.nBands;
  std::vector<uint8_t> b(h + tupleBytes + 2 * static_cast<size_t>(t.count));
  std::memcpy(b.data(), kMagic, 8);
  put32(b, 8, static_cast<int32_t>(h));
  // Unused room is not written, which is why getPTable insists that both words agree.
  put32(b, 12, t.count);  // the capacity word holds the count
  put32(b, 16, t.count);
  for (int v = 0; v < 256; ++v) {
    put32(b, 20 + 4 * v, t.first[v]);
    put32(b, 1044 + 4 * v, t.last[v]);
  }
  put32(b, 2076, t.nBands);  // 2068 to 2075 stay zero
  for (int k = 0; k < t.nBands; ++k) put32(b, kBandsOffset + 4 * k, t.bands[k]);
  if (tupleBytes > 0) std::memcpy(b.data() + h, t.tuples.data(), tupleBytes);
  // Without the limit the 16-bit cast would wrap: 70000 would be stored as 4464 instead of 65535.
  for (int i = 0; i < t.count; ++i)
    putField(&b[h + tupleBytes + 2 * i], static_cast<uint16_t>(std::min(t.counts[i], kMaxStoredCount)),
             Endian::little);
  return writeAll(fd, b.data(), b.size(), 0);
}

PTable getPTable(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  if (!fd) fail("Error in open table:" + path + "\n");
  const int64_t size = fileSize(fd.get());
  std::vector<uint8_t> head(kFixedHead);
  const ssize_t got = readAt(fd.get(), head.data(), head.size(), 0);
  // A failed read becomes an empty head, which the size test below refuses.
  head.resize(got < 0 ? 0 : static_cast<size_t>(got));
  if (head.size() < kFixedHead || std::memcmp(head.data(), kMagic, 8) != 0) wrongFile(head);
  const ByteReader r(head, Endian::little);
  const int64_t h = r.i32(8), capacity = r.i32(12), n = r.i32(16), nb = r.i32(2076);
  // The 64-bit sums cannot overflow within these limits, and they run before anything is sized by
  // n. Two tuples of 3 bands need 2092 + 6 + 4 = 2102 bytes; a longer file is accepted.
  if (nb < 1 || nb > kMaxTableBands || h != tupleOffset(nb) || n < 0 || capacity != n ||
      size < h + n * nb + 2 * n)
    wrongFile(head);
  std::vector<uint8_t> body(static_cast<size_t>(size));
  if (!readExactly(fd.get(), body.data(), body.size(), 0)) wrongFile(head);
  const ByteReader all(body, Endian::little);
  std::vector<int32_t> bands(static_cast<size_t>(nb));
  for (int64_t k = 0; k < nb; ++k) bands[k] = all.i32(kBandsOffset + 4 * k);
  PTable t = createPTable(static_cast<int>(n), bands);
  t.count = static_cast<int32_t>(n);
  for (int v = 0; v < 256; ++v) {
    t.first[v] = all.i32(20 + 4 * v);
    t.last[v] = all.i32(1044 + 4 * v);
  }
  if (n > 0) std::memcpy(t.tuples.data(), body.data() + h, static_cast<size_t>(n * nb));
  for (int64_t i = 0; i < n; ++i) t.counts[i] = all.u16(static_cast<uint64_t>(h + n * nb + 2 * i));
  if (all.overrun() || !orderAndIndexHold(t)) wrongFile(head);
  return t;
}

int searchPTable(const PTable& t, std::span<const uint8_t> key) {
  // The first byte picks the range and the key must hold nBands bytes.
  int lo = t.first[key[0]], hi = t.last[key[0]];
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int order = std::memcmp(t.tuple(mid).data(), key.data(), t.nBands);
    if (order < 0)
      lo = mid + 1;
    else if (order > 0)
      hi = mid - 1;
    else
      return mid;
  }
  return -1;
}

}  // namespace vorn
