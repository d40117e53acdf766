// The pixel-row layouts of the line cache: rows that hold every band (top-down, bottom-up or in
// blocks), de-interleaved into band slots when read and assembled again when written.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/file.h"
#include "store/cache.h"
#include "store/convert.h"
#include "store/io.h"
#include "store/layouts.h"
#include "store/swap.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr size_t kRunBytes = 256 << 10;
constexpr int kEveryBand = -2;  // distributeRow: overwrite every band slot of the line

// Bytes of the samples of one row: the band-line with one band, else every band's samples.
size_t rowSampleBytes(const RAMImage* image) {
  const ImageHead& desc = image->imageHead;
  if (desc.bands == 1) return static_cast<size_t>(image->lineBytes);
  return static_cast<size_t>(desc.bands) * desc.columns * sampleBytes(desc.pixelType);
}

int64_t rowPosition(const RAMImage* image, int line) {
  const ImageHead& desc = image->imageHead;
  const FormatOps& ops = formatOf(image);
  if (ops.layout == Layout::bottomUpRows) {
    return static_cast<int64_t>(desc.rows - 1 - line) * desc.recordBytes + image->volumeOffset;
  }
  if (ops.rowOffset != nullptr) return ops.rowOffset(image, line);
  return static_cast<int64_t>(line) * desc.recordBytes + image->volumeOffset;
}

bool lineTagged(const RAMImage* image, int line) {
  for (int band = 0; band < image->imageHead.bands; ++band) {
    if (image->slotTags[slotOf(image, line, band)] != tagOf(image, line, band)) return false;
  }
  return true;
}

bool lineDirty(const RAMImage* image, int line) {
  for (int band = 0; band < image->imageHead.bands; ++band) {
    if (isDirty(image, slotOf(image, line, band))) return true;
  }
  return false;
}

// Rows a run may cover: rows without padding. A read keeps half the cache behind it, or only
// the row before in a single pass; a write evicts nothing, so it takes every changed row that
// follows.
int runLimit(const RAMImage* image, bool reading) {
  const ImageHead& desc = image->imageHead;
  if (static_cast<size_t>(desc.recordBytes) != rowSampleBytes(image)) return 1;
  const int bytes = static_cast<int>(kRunBytes / std::max<size_t>(desc.recordBytes, 1));
  const int k = image->linesPerBand;
  const int rows = !reading ? k : recordOf(image).singlePasses > 0 ? k - 1 : k / 2;
  return std::clamp(std::min(rows, bytes), 1, k);
}

// Whether row line + run follows the run of rows from line in the file; rows a format places
// itself (strips) follow one another only within a piece.
bool continuesRun(const RAMImage* image, int line, int run) {
  const FormatOps& ops = formatOf(image);
  if (ops.rowOffset == nullptr || ops.layout == Layout::bottomUpRows) return true;
  const int64_t first = rowPosition(image, line);
  return first >= 0 && rowPosition(image, line + run) == first + int64_t{run} * image->imageHead.recordBytes;
}

// A buffer of file rows of at least n bytes, kept by the image: a sequential pass then neither
// allocates nor clears one for every run. Every byte is read or assembled before it is used.
// Reads and writes have one each, since a fill writes evicted rows back while it distributes.
std::vector<uint8_t>& rowBuffer(std::vector<uint8_t>& rows, size_t n) {
  if (rows.size() < n) rows.resize(n);
  return rows;
}

// Distributes one row into the band slots of `line`; `requested` (or every slot, kEveryBand) is
// filled, any other band slot already holding this line keeps its (possibly changed) samples.
void distributeRow(RAMImage* image, int line, const uint8_t* row, int requested, bool swap) {
  const ImageHead& desc = image->imageHead;
  std::vector<uint8_t*> outs(static_cast<size_t>(desc.bands), nullptr);
  for (int band = 0; band < desc.bands; ++band) {
    const int s = slotOf(image, line, band);
    const int t = tagOf(image, line, band);
    if (s != requested && requested != kEveryBand) {
      if (image->slotTags[s] == t) continue;
      evictSlot(image, s);
      image->slotTags[s] = t;
    }
    outs[band] = slotAddress(image, s);
  }
  if (desc.bands == 1) {
    if (outs[0] != nullptr) std::memcpy(outs[0], row, static_cast<size_t>(image->lineBytes));
  } else {
    deinterleaveRow(row, desc.bands, desc.columns, sampleBytes(desc.pixelType), outs.data());
  }
  if (!swap) return;
  for (uint8_t* out : outs) {
    if (out != nullptr) pixelByteSwap(desc.pixelType, desc.columns, out);
  }
}

// Assembles the samples of `line` into row (file order, swapped for the file), clearing the
// changed bits; answers false when a band slot does not hold the line.
bool assembleRow(RAMImage* image, int line, uint8_t* row) {
  const ImageHead& desc = image->imageHead;
  const int size = sampleBytes(desc.pixelType);
  bool complete = true;
  std::vector<const uint8_t*> ins(static_cast<size_t>(desc.bands), nullptr);
  for (int band = 0; band < desc.bands; ++band) {
    const int s = slotOf(image, line, band);
    if (image->slotTags[s] != tagOf(image, line, band)) {
      complete = false;
      continue;
    }
    clearDirty(image, s);
    ins[band] = slotAddress(image, s);
  }
  if (desc.bands == 1) {
    if (ins[0] != nullptr) std::memcpy(row, ins[0], static_cast<size_t>(image->lineBytes));
  } else {
    interleaveRow(ins.data(), desc.bands, desc.columns, size, row);
  }
  if (swapsSamples(image)) swapSamples(row, rowSampleBytes(image) / size, size);
  return complete;
}

// Reads the file's row `line` (rowBytes of samples) into row: at its offset, or through the
// format's block reader where rows have no single offset; zeros when neither has it.
void readFileRow(RAMImage* image, int line, uint8_t* row, size_t rowBytes) {
  std::memset(row, 0, rowBytes);
  const int64_t at = rowPosition(image, line);
  if (at >= 0) {
    readExactly(image->fd, row, rowBytes, at);
    return;
  }
  const FormatOps& ops = formatOf(image);
  if (ops.readBlock == nullptr) return;
  int firstLine = line, lineCount = 0;
  std::vector<uint8_t> block;
  ops.readBlock(image, line, &firstLine, &lineCount, block);
  const size_t record = static_cast<size_t>(image->imageHead.recordBytes);
  if (line < firstLine || line >= firstLine + lineCount || block.size() < record * (line - firstLine + 1))
    return;
  std::memcpy(row, block.data() + record * (line - firstLine), std::min(rowBytes, record));
}

bool isRowLayout(Layout layout) {
  return layout == Layout::pixelRows || layout == Layout::rowBlocks;
}

bool anyDirty(const RAMImage* image) {
  for (int i = 0; i <= image->slots / 8; ++i) {
    if (image->dirtyBits[i] != 0) return true;
  }
  return false;
}

bool sameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

// Whether every row of `from` holds, in its file, the very bytes the row of `to` takes: the same
// size and pixel type, whole-byte samples, rows of every band without padding, in the same byte
// order, and every row of `to` at a place of its own. The copy must also be unable to differ
// from the band-line one: nothing changed in `from` waits in its cache, `to` can be written,
// and `to` is larger than its cache, so the band-line copy too would write its rows during the
// copy.
bool rowsCopyAsBytes(const RAMImage* to, const RAMImage* from) {
  const ImageHead& a = to->imageHead;
  const ImageHead& b = from->imageHead;
  if (to == from || to->fd < 0 || from->fd < 0 || to->slots == 0 || from->slots == 0 ||
      recordOf(to).readOnlyErrno != 0) {
    return false;
  }
  if (to->getLine != getRAMImageLine || from->getLine != getRAMImageLine) return false;
  if (a.rows != b.rows || a.columns != b.columns || a.bands != b.bands || a.pixelType != b.pixelType ||
      sampleBytes(a.pixelType) == 0 || a.rows <= to->linesPerBand) {
    return false;
  }
  if (!isRowLayout(formatOf(to).layout) || !isRowLayout(formatOf(from).layout)) return false;
  if (formatOf(from).layout == Layout::rowBlocks && formatOf(from).readBlock == nullptr) return false;
  if (static_cast<size_t>(a.recordBytes) != rowSampleBytes(to) || a.recordBytes != b.recordBytes)
    return false;
  if (swapsSamples(to) != swapsSamples(from) || anyDirty(from) || sameFile(to->fd, from->fd)) return false;
  for (int line = 0; line < a.rows; ++line) {
    if (rowPosition(to, line) < 0) return false;
  }
  return true;
}

// Rows of `from` in its file order, read a run or a block at a time into buffers of its own,
// with what its cache holds of a row put over the file's bytes, as a band-line read would see it.
class RowSource {
 public:
  explicit RowSource(RAMImage* from)
      : from_(from), record_(static_cast<size_t>(from->imageHead.recordBytes)) {}

  // Rows from `line` on (at least one, at most `most`) into buffer; answers their count.
  int read(int line, int most, std::vector<uint8_t>& buffer) {
    const int n =
        formatOf(from_).layout == Layout::rowBlocks ? readBlock(line, buffer) : readRun(line, most, buffer);
    for (int j = 0; j < n; ++j) overlayCache(line + j, buffer.data() + record_ * j);
    return n;
  }

 private:
  int readRun(int line, int most, std::vector<uint8_t>& buffer) {
    int n = 1;
    while (n < most && line + n < from_->imageHead.rows && continuesRun(from_, line, n)) ++n;
    buffer.resize(record_ * n);
    const int64_t at = rowPosition(from_, line);
    if (at < 0) {
      std::fill(buffer.begin(), buffer.end(), 0);
    } else {
      readVector(from_, buffer.data(), buffer.size(), at);
    }
    return n;
  }

  // The block that holds `line`, from `line` on; a block that cannot be read gives a row of
  // zeros, and the next row asks for its block again.
  int readBlock(int line, std::vector<uint8_t>& buffer) {
    int firstLine = line, lineCount = 0;
    formatOf(from_).readBlock(from_, line, &firstLine, &lineCount, buffer);
    const int last = std::min(firstLine + lineCount, from_->imageHead.rows);
    if (buffer.empty() || line < firstLine || line >= last ||
        buffer.size() < record_ * static_cast<size_t>(lineCount)) {
      buffer.assign(record_, 0);
      return 1;
    }
    if (firstLine < line)
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(record_ * (line - firstLine)));
    return last - line;
  }

  void overlayCache(int line, uint8_t* row) {
    bool cached = false;
    for (int band = 0; band < from_->imageHead.bands && !cached; ++band)
      cached = from_->slotTags[slotOf(from_, line, band)] == tagOf(from_, line, band);
    if (!cached) return;
    const int size = sampleBytes(from_->imageHead.pixelType);
    if (swapsSamples(from_)) swapSamples(row, record_ / size, size);
    assembleRow(from_, line, row);  // swaps the row back for the file
  }

  RAMImage* from_;
  size_t record_;
};

// Writes rows (one address each, from `line` on) at their places in the file of `to`, each
// run of rows that follow one another there in one call (writeVector joins the rows that lie
// side by side in a buffer).
void writeRowsAt(RAMImage* to, int line, const std::vector<const uint8_t*>& rows) {
  const size_t record = static_cast<size_t>(to->imageHead.recordBytes);
  std::vector<iovec> iov;
  for (size_t i = 0; i < rows.size();) {
    const int first = line + static_cast<int>(i);
    iov.clear();
    size_t j = i;
    do {
      iov.push_back({const_cast<uint8_t*>(rows[j]), record});
      ++j;
    } while (j < rows.size() && iov.size() < IOV_MAX && continuesRun(to, first, static_cast<int>(j - i)));
    writeVector(to, iov, rowPosition(to, first));
    i = j;
  }
}

}  // namespace

bool copyImageRows(RAMImage* to, RAMImage* from) {
  if (!rowsCopyAsBytes(to, from)) return false;
  // Every row of `to` is overwritten whole: what its cache holds, changed or not, is dropped.
  inValidateRAMImage(to);
  const ImageHead& desc = to->imageHead;
  const size_t record = static_cast<size_t>(desc.recordBytes);
  const int batchRows = static_cast<int>(std::max<size_t>(kRunBytes / record, 1));
  RowSource source(from);
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<const uint8_t*> rows;
  for (int line = 0; line < desc.rows;) {
    // A batch of rows, read into buffers that stay put until the batch is written.
    rows.clear();
    for (size_t used = 0;
         line + static_cast<int>(rows.size()) < desc.rows && static_cast<int>(rows.size()) < batchRows;
         ++used) {
      if (used == buffers.size()) buffers.emplace_back();
      const int next = line + static_cast<int>(rows.size());
      const int n = source.read(next, batchRows - static_cast<int>(rows.size()), buffers[used]);
      for (int j = 0; j < n; ++j) rows.push_back(buffers[used].data() + record * j);
    }
    writeRowsAt(to, line, rows);
    line += static_cast<int>(rows.size());
  }
  return true;
}

void fillRows(RAMImage* image, int line, int slot, bool read) {
  const ImageHead& desc = image->imageHead;
  if (desc.bands > 1 && sampleBytes(desc.pixelType) == 0) return;  // refused at open
  // A band-line about to be written whole needs nothing from the file: a band of the row left
  // unwritten is read back from the file when the row is written.
  if (!read) return;
  ImageRecord& record = recordOf(image);
  int run = 1;
  if (line == record.nextSequential) {
    const int limit = runLimit(image, true);
    while (run < limit && line + run < desc.rows && !lineTagged(image, line + run) &&
           continuesRun(image, line, run)) {
      ++run;
    }
  }
  const size_t rowBytes = static_cast<size_t>(desc.recordBytes);
  std::vector<uint8_t>& rows = rowBuffer(record.filledRows, rowBytes * run);
  const bool bottomUp = formatOf(image).layout == Layout::bottomUpRows;
  const int64_t first = rowPosition(image, bottomUp ? line + run - 1 : line);
  if (first < 0) {
    std::memset(slotAddress(image, slot), 0, static_cast<size_t>(image->lineBytes));
    return;
  }
  readVector(image, rows.data(), rowBytes * run, first);
  for (int j = 0; j < run; ++j) {
    const size_t at = static_cast<size_t>(bottomUp ? run - 1 - j : j) * rowBytes;
    distributeRow(image, line + j, rows.data() + at, j == 0 ? slot : -1, swapsSamples(image));
  }
  record.nextSequential = line + run;
}

void writeRows(RAMImage* image, int slot) {
  const ImageHead& desc = image->imageHead;
  if (desc.bands > 1 && sampleBytes(desc.pixelType) == 0) return;
  const int line = image->slotTags[slot] / desc.bands;
  int run = 1;
  const int limit = runLimit(image, false);
  while (run < limit && line + run < desc.rows && lineTagged(image, line + run) &&
         lineDirty(image, line + run) && continuesRun(image, line, run)) {
    ++run;
  }
  const size_t rowBytes = rowSampleBytes(image);
  const int size = std::max(sampleBytes(desc.pixelType), 1);
  std::vector<uint8_t>& rows = rowBuffer(recordOf(image).writtenRows, rowBytes * run);
  const FormatOps& ops = formatOf(image);
  const bool bottomUp = ops.layout == Layout::bottomUpRows;
  const int64_t first = rowPosition(image, bottomUp ? line + run - 1 : line);
  if (first < 0 && ops.writeRows == nullptr) {
    for (int band = 0; band < desc.bands; ++band) clearDirty(image, slotOf(image, line, band));
    reportWriteFailure(image, ENOTSUP);
    return;
  }
  for (int j = 0; j < run; ++j) {
    uint8_t* row = rows.data() + static_cast<size_t>(bottomUp ? run - 1 - j : j) * rowBytes;
    // A line whose bands are not all cached keeps the file's samples of the missing bands; they
    // are read in file order, and assembling swaps the whole row for the file.
    if (!lineTagged(image, line + j)) {
      readFileRow(image, line + j, row, rowBytes);
      if (swapsSamples(image)) swapSamples(row, rowBytes / size, size);
    }
    assembleRow(image, line + j, row);
  }
  if (first < 0) {
    errno = 0;
    if (!ops.writeRows(image, line, run, rows.data()))
      reportWriteFailure(image, errno != 0 ? errno : ENOTSUP);
    return;
  }
  writeVector(image, rows.data(), rowBytes * run, first);
}

void fillBlock(RAMImage* image, int line, int slot, bool read) {
  if (!read) return;  // as fillRows
  const FormatOps& ops = formatOf(image);
  int firstLine = line;
  int lineCount = 0;
  // Distributing may write evicted rows back, which never fills: the fill buffer stays intact.
  // It keeps its size from block to block, so that resizing it to the next block clears nothing.
  std::vector<uint8_t>& block = recordOf(image).filledRows;
  if (ops.readBlock != nullptr) {
    ops.readBlock(image, line, &firstLine, &lineCount, block);
  } else {
    block.clear();
  }
  const size_t rowBytes = static_cast<size_t>(image->imageHead.recordBytes);
  if (block.empty() || line < firstLine || line >= firstLine + lineCount ||
      block.size() < rowBytes * static_cast<size_t>(lineCount)) {
    std::memset(slotAddress(image, slot), 0, static_cast<size_t>(image->lineBytes));
    return;
  }
  for (int j = 0; j < lineCount && firstLine + j < image->imageHead.rows; ++j) {
    const int l = firstLine + j;
    if (l >= 0)
      distributeRow(image, l, block.data() + rowBytes * j, l == line ? slot : -1, swapsSamples(image));
  }
}

}  // namespace vorn

extern "C" VORN_EXPORT int putBIPBlockIntoBuf(RAMImage* image, int firstLine, int lineCount,
                                              unsigned char* block) {
  using namespace vorn;
  if (image->slots == 0) return firstLine;
  const size_t rowBytes = static_cast<size_t>(image->imageHead.recordBytes);
  int l = firstLine;
  for (int j = 0; j < lineCount && l < image->imageHead.rows; ++j, ++l) {
    if (l < 0) continue;
    for (int band = 0; band < image->imageHead.bands; ++band) {
      const int s = slotOf(image, l, band);
      if (image->slotTags[s] != tagOf(image, l, band)) evictSlot(image, s);
      image->slotTags[s] = tagOf(image, l, band);
    }
    distributeRow(image, l, block + rowBytes * j, kEveryBand, false);  // samples as given
  }
  return l;
}
