// The pixel-row layouts of the line cache: rows that hold every band (top-down, bottom-up or in
// blocks), de-interleaved into band slots when read and assembled again when written.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file.h"
#include "store/cache.h"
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

}  // namespace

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
