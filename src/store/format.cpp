// The table of format records by image type and the shared check of a description.
#include "store/format.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "core/console.h"
#include "core/failure.h"
#include "store/packed.h"
#include "store/record.h"

namespace vorn {

namespace {

constexpr int kImageTypes = 64;  // codes 0..26 are in use; room for more

std::array<const FormatOps*, kImageTypes>& formatTable() {
  static std::array<const FormatOps*, kImageTypes> table = [] {
    std::array<const FormatOps*, kImageTypes> memory{};
    for (int type = 0; type < kImageTypes; ++type) memory[type] = memoryFormat(type);
    return memory;
  }();
  return table;
}

constexpr int kMaxPalette = 256;
constexpr int kMaxPixelType = PIXEL_SBYTE;

}  // namespace

const FormatOps& formatOps(int imageType) {
  static const FormatOps kNone{};
  if (imageType < 0 || imageType >= kImageTypes) return kNone;
  const FormatOps* ops = formatTable()[imageType];
  return ops != nullptr ? *ops : kNone;
}

void setFormatOps(int imageType, const FormatOps* ops) {
  if (imageType >= 0 && imageType < kImageTypes) formatTable()[imageType] = ops;
}

bool checkHead(ImageHead& head) {
  if (head.rows < 1 || head.columns < 1 || head.bands < 1) return false;
  if (head.pixelType < 1 || head.pixelType > kMaxPixelType) return false;
  if (head.dataOffset < 0 || head.recordBytes < 0) return false;
  // A row of every band must fit a record length, and the pixel data 63-bit positions.
  const int64_t bits = pixelBits(head.pixelType);
  const int64_t rowBytes = (static_cast<int64_t>(head.columns) * bits + 7) / 8;
  const int64_t allBands = rowBytes * head.bands;
  if (static_cast<int64_t>(head.rows) * head.bands > INT32_MAX) return false;  // band-line tags are int
  if ((static_cast<int64_t>(head.columns) * bits * head.bands + 31) / 32 * 4 > INT32_MAX) return false;
  if (allBands * head.rows > (int64_t{1} << 60)) return false;
  // Rows that interleave several bands by pixel need whole-byte samples to be split into bands.
  const Layout layout = formatOps(head.imageType).layout;
  const bool interleaved =
      layout == Layout::pixelRows || layout == Layout::bottomUpRows || layout == Layout::rowBlocks;
  if (interleaved && head.bands > 1 && bits < 8) return false;
  if (head.paletteSize < 0) head.paletteSize = 0;
  if (head.paletteSize > kMaxPalette) head.paletteSize = kMaxPalette;
  head.bits = static_cast<int>(bits);
  return true;
}

void reportWriteFailure(RAMImage* image, int errnum) {
  ImageRecord& record = recordOf(image);
  // A file opened read-only refuses writes as a bad descriptor; the reason is why it is read-only.
  if (errnum == EBADF && record.readOnlyErrno != 0) errnum = record.readOnlyErrno;
  if (record.writeErrno == 0) record.writeErrno = errnum != 0 ? errnum : EIO;
  if (record.writeReported) return;
  record.writeReported = true;
  printError("Error in writing %s: %s\n", image->imageHead.path, std::strerror(record.writeErrno));
}

void reportReadFailure(RAMImage* image, int errnum) {
  ImageRecord& record = recordOf(image);
  if (record.readReported) return;
  record.readReported = true;
  printError("Error in reading %s: %s\n", image->imageHead.path, ioReason(errnum));
}

bool hasWriteFailure(const RAMImage* image) {
  return recordOf(image).writeErrno != 0;
}

std::string takeWriteFailure(RAMImage* image) {
  ImageRecord& record = recordOf(image);
  if (record.writeErrno == 0) return {};
  std::string text = std::string(image->imageHead.path) + ": " + std::strerror(record.writeErrno);
  record.writeErrno = 0;
  record.writeReported = false;
  return text;
}

}  // namespace vorn
