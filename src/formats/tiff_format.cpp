// The TIFF format in the store: the probe, page seeking, block reading and row positions.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "core/boundary.h"
#include "core/console.h"
#include "core/file.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "formats/tiff_image.h"
#include "vorn/core.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

TiffImage& tiffOf(RAMImage* image) {
  return *static_cast<TiffImage*>(image->formatData);
}
const TiffImage& tiffOf(const RAMImage* image) {
  return *static_cast<const TiffImage*>(image->formatData);
}

int pageCount(const RAMImage* image) {
  return static_cast<int>(tiffOf(image).dir.ifds.size());
}

// Lines per band: whole blocks for tiles and PackBits strips, at least two of them.
int blockLines(const RAMImage* image, int k) {
  const TiffPage& p = tiffOf(image).page;
  const int64_t block = p.tiled ? p.tileLength : p.compression == kTiffPackBits ? p.rowsPerStrip : 1;
  if (block <= 1) return k;
  const int64_t blocks = std::max<int64_t>(2, (k + block - 1) / block);
  return static_cast<int>(std::min<int64_t>(blocks * block, std::max<int64_t>(p.rows, block)));
}

void readRows(RAMImage* image, int line, int* firstLine, int* lineCount, std::vector<uint8_t>& rows) {
  int64_t first = 0, count = 0;
  const int64_t wanted = std::max(1, image->linesPerBand);
  if (!readTiffBlock(image->fd, tiffOf(image), line, wanted, first, count, rows)) {
    reportReadFailure(image, errno);
  }
  *firstLine = static_cast<int>(first);
  *lineCount = static_cast<int>(count);
}

void readBlock(RAMImage* image, int line, int* firstLine, int* lineCount, std::vector<uint8_t>& rows) {
  const bool read = cBoundary(false, [&] {
    readRows(image, line, firstLine, lineCount, rows);
    return true;
  });
  if (!read) rows.clear();
}

// Rows of uncompressed strips are written in place; tiles and PackBits strips are not.
int64_t rowOffset(const RAMImage* image, int line) {
  const TiffPage& p = tiffOf(image).page;
  if (p.tiled || p.compression != kTiffNoCompression) return -1;
  const int64_t strip = line / p.rowsPerStrip;
  return p.offsets[strip] + (line - strip * p.rowsPerStrip) * p.recordBytes;
}

// Rows of tiles are written piece by piece into the tiles of their tile row; PackBits is not
// written (the file keeps its bytes and the write fails).
bool writeRows(RAMImage* image, int line, int count, const uint8_t* rows) {
  return cBoundary(false, [&] { return writeTiffRows(image->fd, tiffOf(image), line, count, rows); });
}

// The strips or tiles of the described page: each uncompressed one holds its rows (a tile its
// full tile rows), a PackBits one its byte count; one row packs into no fewer than two bytes per
// 128 of its bytes.
// Sums of claims saturate: a damaged directory may list more blocks than any file could hold.
void addSaturated(int64_t& sum, int64_t bytes) {
  if (__builtin_add_overflow(sum, bytes, &sum)) sum = std::numeric_limits<int64_t>::max();
}

DataClaim claimOfPage(int fd, const TiffPage& p) {
  constexpr int64_t kPackBitsRun = 128;
  const int64_t size = fileSize(fd);
  DataClaim claim;
  const bool packed = p.compression == kTiffPackBits;
  claim.least = packed ? (p.recordBytes + kPackBitsRun - 1) / kPackBitsRun * 2 : p.recordBytes;
  for (size_t i = 0; i < p.offsets.size(); ++i) {
    const auto block = static_cast<int64_t>(i);
    int64_t bytes = 0;
    if (packed) {
      bytes = i < p.byteCounts.size() ? std::max<int64_t>(p.byteCounts[i], 0) : 0;
    } else if (p.tiled) {
      bytes = p.tileLength * tileRowBytes(p);
    } else {
      bytes = std::min(p.rowsPerStrip, p.rows - block * p.rowsPerStrip) * p.recordBytes;
    }
    addSaturated(claim.claimed, bytes);
    addSaturated(claim.held, std::clamp<int64_t>(size - p.offsets[i], 0, bytes));
  }
  return claim;
}

DataClaim claimOf(int fd, const ImageHead&, const void* data) {
  return claimOfPage(fd, static_cast<const TiffImage*>(data)->page);
}

// Describes another page in place: changed lines of the current page are written first, and the
// cache and statistics are rebuilt for the new page's size and type. -1 leaves the current page.
int describePage(RAMImage* image, int v);

int seekPage(RAMImage* image, int v) {
  return cBoundary(-1, [&] { return describePage(image, v); });
}

int describePage(RAMImage* image, int v) {
  if (image->formatData == nullptr) return -1;
  TiffImage& tiff = tiffOf(image);
  if (image->volumeCount < 0) image->volumeCount = pageCount(image);
  const int count = pageCount(image);
  if (v == 0) {
    if (tiff.page.page >= count) return -2;
    v = tiff.page.page + 1;
  } else if (v < 0 || v > count) {
    v = count;
  }
  if (v == image->volume && v == tiff.page.page) return v;
  flushRAMImage(image);
  ImageHead head = image->imageHead;
  TiffPage page;
  if (describeTiffPage(image->fd, tiff.dir, v, head, page) != 1) return -1;
  if (!claimHeld(image->imageHead.path, claimOfPage(image->fd, page))) return -1;
  const int oldBands = image->imageHead.bands;
  const bool sameShape = head.bands == oldBands && head.pixelType == image->imageHead.pixelType &&
                         head.columns == image->imageHead.columns && head.rows == image->imageHead.rows;
  std::memcpy(head.path, image->imageHead.path, sizeof head.path);
  image->imageHead = head;
  tiff.page = std::move(page);
  image->lineBytes = static_cast<int>(bandLineBytes(head));
  image->volumeOffset = head.dataOffset;
  image->volume = v;
  if (sameShape) {
    inValidateRAMImage(image);
    resetImageHists(image);
  } else {
    if (image->hists != nullptr) deleteHist(image->hists, oldBands);
    image->hists = nullptr;
    if (setRAMImageBuf(image, image->linesPerBand) == 0) return -1;
  }
  return v;
}

}  // namespace

int probeTiff(int fd, const char*, ImageHead* head, FormatData* data) {
  auto dir = readTiffDir(fd);
  if (!dir && isBigTiff(fd)) {
    printError("Can't read Tiff with 64-bit offsets (BigTIFF)\n");
    return -1;
  }
  if (!dir) return 0;
  auto image = std::make_unique<TiffImage>();
  image->dir = std::move(*dir);
  ImageHead probed = *head;
  const int result = describeTiffPage(fd, image->dir, 1, probed, image->page);
  if (result != 1) return result;
  *head = probed;
  if (data != nullptr) {
    data->data = image.release();
    data->destroy = [](void* p) { delete static_cast<TiffImage*>(p); };
  }
  return IMG_TIFF;
}

void registerTiffFormat() {
  static const FormatOps kTiff{
      .name = "TIFF",
      .layout = Layout::rowBlocks,
      .swapSamples = true,
      .writeHeader = initTiffHead,
      .linesPerBand = blockLines,
      .seekVolume = seekPage,
      .readBlock = readBlock,
      .rowOffset = rowOffset,
      .writeRows = writeRows,
      .updateIndices = updateTiffIndices,
      .claim = claimOf,
  };
  setFormatOps(IMG_TIFF, &kTiff);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int tiffSeek(RAMImage* image, int volume) {
  return seekPage(image, volume);
}

// Without a record in *formatData the file is probed for its first page and a new record
// stored there; with one, page is described (0: the next, negative or past the last: the last).
VORN_EXPORT int imgTiff(int fd, ImageHead* head, int page, void** formatData) {
  if (head == nullptr) return 0;
  return cBoundary(-1, [&] {
    if (formatData == nullptr || *formatData == nullptr) {
      FormatData data;
      const int result = probeTiff(fd, nullptr, head, formatData != nullptr ? &data : nullptr);
      if (result != IMG_TIFF) return result;
      if (formatData != nullptr) *formatData = data.data;
      return 1;
    }
    auto& tiff = *static_cast<TiffImage*>(*formatData);
    const int count = static_cast<int>(tiff.dir.ifds.size());
    if (page == 0 && tiff.page.page >= count) return 0;
    const int wanted = page == 0 ? tiff.page.page + 1 : page < 0 || page > count ? count : page;
    ImageHead described = *head;
    TiffPage next;
    const int result = describeTiffPage(fd, tiff.dir, wanted, described, next);
    if (result != 1) return result;
    *head = described;
    tiff.page = std::move(next);
    return 1;
  });
}

VORN_EXPORT void tiffDestroy(RAMImage* image) {
  if (image == nullptr || image->imageHead.imageType != IMG_TIFF) return;
  delete static_cast<TiffImage*>(image->formatData);
  image->formatData = nullptr;
}

// The strip or tile row holding *line, rows of recordBytes each, in a block to free with
// gmemFree; *line and *lines become its first row and its number of rows. Null when unread.
VORN_EXPORT unsigned char* getTiffBlock(RAMImage* image, int* line, int* lines) {
  if (image == nullptr || line == nullptr || lines == nullptr || image->formatData == nullptr ||
      image->imageHead.imageType != IMG_TIFF) {
    return nullptr;
  }
  int first = 0, count = 0;
  std::vector<uint8_t> rows;
  readBlock(image, *line, &first, &count, rows);
  if (rows.empty() || count <= 0) return nullptr;
  auto* block = static_cast<unsigned char*>(gmemAlloc(rows.size()));
  if (block == nullptr) return nullptr;
  std::memcpy(block, rows.data(), rows.size());
  *line = first;
  *lines = count;
  return block;
}

// A new single-strip file of the given size, bands and pixel type (head gives the rest); the
// data offset 8, or -1.
VORN_EXPORT int initTiff(int fd, int checkDisk, const ImageHead* head, int columns, int rows, int bands,
                         int pixelType, const unsigned char* palette) {
  if (head == nullptr) return -1;
  ImageHead described = *head;
  described.columns = columns;
  described.rows = rows;
  described.bands = bands;
  described.pixelType = pixelType;
  described.bits = pixelBits(pixelType);
  if (palette != nullptr) {
    std::memcpy(described.palette, palette, sizeof described.palette);
  } else {
    described.paletteSize = 0;
  }
  return cBoundary(-1, [&] { return writeNewTiff(fd, checkDisk != 0, described); });
}

}  // extern "C"
