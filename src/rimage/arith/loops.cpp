// Applying one operator to an image: over the object's region and band pairs or over data ranges,
// with a number or a second image as operand, byte inputs through a table of results.
#include "rimage/arith/loops.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "store/convert.h"

namespace vorn {

namespace {

constexpr int kByteValues = 256;

// The operand vector as the table's functions see it, before the per-pixel slots are set.
std::array<float, kOperandSlots> startVector(const RAMImage* reference, int count, bool imageOperand,
                                             std::span<const float> numbers) {
  std::array<float, kOperandSlots> v{};
  v[kSlotType] = static_cast<float>(reference->imageHead.pixelType);
  v[kSlotRows] = static_cast<float>(reference->imageHead.rows);
  v[kSlotColumns] = static_cast<float>(reference->imageHead.columns);
  v[kSlotCount] = static_cast<float>(count + (imageOperand ? 1 : 0));
  const int first = imageOperand ? kSlotFirst + 1 : kSlotFirst;
  for (size_t i = 0; i < numbers.size() && first + static_cast<int>(i) < kOperandSlots; ++i) {
    v[first + i] = numbers[i];
  }
  return v;
}

void resetHistogram(RAMImage* image, int band) {
  if (image->hists != nullptr && band >= 0 && band < image->imageHead.bands) initHist(&image->hists[band]);
}

// One inclusive range walked from its first end to its second.
struct Walk {
  int first, last;
  int step() const { return last >= first ? 1 : -1; }
  int count() const { return std::abs(last - first) + 1; }
  int low() const { return std::min(first, last); }
  int at(int k) const { return first + k * step(); }
};

// Byte pixels with number operands: the operator runs once per value, and each row is a lookup.
// The table holds what the store would write for each result, so rows stay bytes throughout.
class ByteTable {
 public:
  ByteTable(const RimgOpRow& op, const RowContext& context) {
    std::array<float, kByteValues> results;
    tabulateByteResults(op, context, results.data());
    floatsToSamples(PIXEL_BYTE, 0, results.data(), 0, kByteValues, bytes_.data());
    line_ = fitByteLine(bytes_.data());
  }

  ByteTable() = default;

  // In the cache's own band-line: no copy in or out.
  void applyToRow(RAMImage* image, int line, int start, int count, int band) const {
    mapByteBILData(image, line, start, count, band, bytes_.data(), line_);
  }

 private:
  std::array<uint8_t, kByteValues> bytes_{};
  ByteLine line_;  // the table as a line, when it is one
};

// Pixel types whose samples all convert to float and back unchanged.
bool exactInFloat(int pixelType) {
  switch (pixelType) {
    case PIXEL_BYTE:
    case PIXEL_SBYTE:
    case PIXEL_SHORT:
    case PIXEL_USHORT:
    case PIXEL_FLOAT:
      return true;
    default:
      return false;
  }
}

// Whether the region and band pairs take every pixel of every band of the operand into the
// same place of the image.
bool wholeImageInOrder(const RAMImage* image, const Region& region, const BandPairs& pairs,
                       const RAMImage* operand) {
  const ImageHead& desc = image->imageHead;
  if (region.desx != 0 || region.desy != 0 || region.srcx != 0 || region.srcy != 0 ||
      region.width != desc.columns || region.height != desc.rows ||
      operand->imageHead.columns != desc.columns || operand->imageHead.rows != desc.rows ||
      operand->imageHead.bands != desc.bands || pairs.targetBands.size() != static_cast<size_t>(desc.bands) ||
      pairs.operandBands.size() != pairs.targetBands.size()) {
    return false;
  }
  for (int i = 0; i < desc.bands; ++i) {
    if (pairs.targetBands[i] != i + 1 || pairs.operandBands[i] != i + 1) return false;
  }
  return true;
}

bool usesByteTable(const RAMImage* image, const RimgOpRow& op) {
  return op.pure && image->imageHead.pixelType == PIXEL_BYTE;
}

}  // namespace

void tabulateByteResults(const RimgOpRow& op, const RowContext& context, float* table) {
  for (int i = 0; i < kByteValues; ++i) table[i] = static_cast<float>(i);
  op.numberKernel(table, nullptr, kByteValues, context);
}

void rimgMath(RAMImage* image, const Region& region, const BandPairs& pairs, const RimgOpRow& op,
              std::span<const float> numbers) {
  const auto vector = startVector(image, static_cast<int>(numbers.size()), false, numbers);
  RowContext context = rowContextFromVector(vector.data());
  const int rows = std::max(image->imageHead.rows, 1);
  const SinglePass pass(image);
  if (usesByteTable(image, op)) {
    const ByteTable table(op, context);
    for (int band : pairs.targetBands) {
      for (int r = 0; r < region.height; ++r)
        table.applyToRow(image, region.desy + r, region.desx, region.width, band - 1);
      resetHistogram(image, band - 1);
    }
    updateClient(image, nullptr, 1);
    return;
  }
  std::vector<float> row(static_cast<size_t>(region.width));
  for (int band : pairs.targetBands) {
    for (int r = 0; r < region.height; ++r) {
      context.constants.y = static_cast<float>(r % rows);
      getFloatBILData(image, region.desy + r, region.desx, region.width, band - 1, row.data());
      op.numberKernel(row.data(), nullptr, region.width, context);
      putFloatBILData(image, region.desy + r, region.desx, region.width, band - 1, row.data());
    }
    resetHistogram(image, band - 1);
  }
  updateClient(image, nullptr, 1);
}

void rimgExpr(RAMImage* image, const Region& region, const BandPairs& pairs, RAMImage* operand,
              const RimgOpRow& op, std::span<const float> numbers) {
  const auto vector = startVector(operand, static_cast<int>(numbers.size()), true, numbers);
  RowContext context = rowContextFromVector(vector.data());
  const int operandRows = std::max(operand->imageHead.rows, 1);
  // Assignment gives the operand's values, so the image row is never read. Between images of
  // one pixel type whose every sample a float holds exactly, the trip through floats gives the
  // operand's samples back: they move as they are.
  const bool assign = op.imageKernel == rimgOpTable()[0].imageKernel;
  const bool sampleCopy = assign && image->imageHead.pixelType == operand->imageHead.pixelType &&
                          exactInFloat(image->imageHead.pixelType);
  // A whole image into another whose file rows hold the same bytes moves as file rows.
  if (sampleCopy && operand != image && wholeImageInOrder(image, region, pairs, operand) &&
      copyImageRows(image, operand)) {
    for (int band : pairs.targetBands) resetHistogram(image, band - 1);
    updateClient(image, nullptr, 1);
    return;
  }
  std::vector<float> operandRow(static_cast<size_t>(region.width));
  std::vector<float> row(static_cast<size_t>(region.width));
  std::vector<uint32_t> samples(sampleCopy ? static_cast<size_t>(region.width) : 0);
  // FLOAT rows of two images change in the cache's own slots: the same values, no copies. Another
  // image's fill never touches these slots, so each row stays where it is.
  const bool inPlace = !assign && operand != image && image->imageHead.pixelType == PIXEL_FLOAT &&
                       operand->imageHead.pixelType == PIXEL_FLOAT;
  // Each image is read one row after the other, unless it is its own operand: then the rows of
  // both regions are read alongside.
  const SinglePass imagePass(operand != image ? image : nullptr);
  const SinglePass operandPass(operand != image ? operand : nullptr);
  auto applyInSlots = [&](size_t p, int r) {
    const int band = pairs.targetBands[p] - 1;
    const int line = region.desy + r;
    // The image's slot first: its write-back then sends out rows it has just changed, still hot.
    float* target = floatBILSlot(image, line, region.desx, region.width, band);
    if (target == nullptr) return false;
    const int operandLine = (region.srcy + r) % operandRows;
    const float* source =
        floatBILSlot(operand, operandLine, region.srcx, region.width, pairs.operandBands[p] - 1);
    if (source == nullptr) return false;
    op.imageKernel(target, source, region.width, context);
    updateRAMImageLine(image, line, region.desx, region.width, band);
    return true;
  };
  auto apply = [&](size_t p, int r) {
    const int band = pairs.targetBands[p] - 1;
    if (sampleCopy) {
      copySampleBILData(image, region.desy + r, region.desx, band, operand, (region.srcy + r) % operandRows,
                        region.srcx, pairs.operandBands[p] - 1, region.width, samples.data());
      return;
    }
    // The operand is read before the image row is written, so an image that is its own
    // operand sees the rows already changed above this one.
    context.constants.y = static_cast<float>(r % operandRows);
    if (inPlace && applyInSlots(p, r)) return;
    getFloatBILData(operand, (region.srcy + r) % operandRows, region.srcx, region.width,
                    pairs.operandBands[p] - 1, operandRow.data());
    if (!assign) getFloatBILData(image, region.desy + r, region.desx, region.width, band, row.data());
    op.imageKernel(row.data(), operandRow.data(), region.width, context);
    putFloatBILData(image, region.desy + r, region.desx, region.width, band, row.data());
  };
  if (operand != image && op.pure) {
    // Another image and no drawn numbers: the order cannot change a result, and finishing each
    // row in every band lets an interleaved file write it back whole, once.
    for (int r = 0; r < region.height; ++r) {
      for (size_t p = 0; p < pairs.targetBands.size(); ++p) apply(p, r);
    }
  } else {
    for (size_t p = 0; p < pairs.targetBands.size(); ++p) {
      for (int r = 0; r < region.height; ++r) apply(p, r);
    }
  }
  for (int band : pairs.targetBands) resetHistogram(image, band - 1);
  updateClient(image, nullptr, 1);
}

void rimgMathWithROI(RAMImage* image, const DataBox& box, const RimgOpRow& op,
                     std::span<const float> numbers) {
  const auto vector = startVector(image, static_cast<int>(numbers.size()), false, numbers);
  RowContext context = rowContextFromVector(vector.data());
  const int x0 = std::min(box.firstColumn, box.lastColumn);
  const int width = std::abs(box.lastColumn - box.firstColumn) + 1;
  context.x0 = x0;
  const bool tabulate = usesByteTable(image, op);
  const ByteTable table = tabulate ? ByteTable(op, context) : ByteTable();
  const SinglePass pass(image);
  std::vector<float> row(static_cast<size_t>(width));
  for (int band = std::min(box.firstBand, box.lastBand); band <= std::max(box.firstBand, box.lastBand);
       ++band) {
    for (int y = std::min(box.firstRow, box.lastRow); y <= std::max(box.firstRow, box.lastRow); ++y) {
      if (tabulate) {
        table.applyToRow(image, y, x0, width, band);
        continue;
      }
      context.constants.y = static_cast<float>(y);
      getFloatBILData(image, y, x0, width, band, row.data());
      op.numberKernel(row.data(), nullptr, width, context);
      putFloatBILData(image, y, x0, width, band, row.data());
    }
    resetHistogram(image, band);
  }
  updateClient(image, nullptr, 1);
}

void rimgExprWithROI(RAMImage* image, const DataBox& box, RAMImage* operand, const DataBox& operandBox,
                     const RimgOpRow& op, std::span<const float> numbers) {
  const auto vector = startVector(operand, static_cast<int>(numbers.size()), true, numbers);
  RowContext context = rowContextFromVector(vector.data());
  const Walk bands{box.firstBand, box.lastBand}, rows{box.firstRow, box.lastRow};
  const Walk columns{box.firstColumn, box.lastColumn};
  const Walk operandBands{operandBox.firstBand, operandBox.lastBand};
  const Walk operandRows{operandBox.firstRow, operandBox.lastRow};
  const Walk operandColumns{operandBox.firstColumn, operandBox.lastColumn};
  const int n = columns.count();
  std::vector<float> row(static_cast<size_t>(n)), operandRow(static_cast<size_t>(operandColumns.count()));
  // The pixels in walking order, with the operand column paired with each.
  std::vector<float> values(static_cast<size_t>(n)), operands(static_cast<size_t>(n)),
      xs(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) xs[k] = static_cast<float>(operandColumns.at(k % operandColumns.count()));
  context.xs = xs.data();
  int ob = 0;
  for (int kb = 0; kb < bands.count(); ++kb, ob = (ob + 1) % operandBands.count()) {
    const int band = bands.at(kb);
    int oy = 0;
    for (int ky = 0; ky < rows.count(); ++ky, oy = (oy + 1) % operandRows.count()) {
      const int y = rows.at(ky);
      const int operandY = operandRows.at(oy);
      getFloatBILData(image, y, columns.low(), n, band, row.data());
      getFloatBILData(operand, operandY, operandColumns.low(), operandColumns.count(), operandBands.at(ob),
                      operandRow.data());
      for (int k = 0; k < n; ++k) {
        values[k] = row[columns.at(k) - columns.low()];
        operands[k] = operandRow[operandColumns.at(k % operandColumns.count()) - operandColumns.low()];
      }
      context.constants.y = static_cast<float>(operandY);
      op.imageKernel(values.data(), operands.data(), n, context);
      for (int k = 0; k < n; ++k) row[columns.at(k) - columns.low()] = values[k];
      putFloatBILData(image, y, columns.low(), n, band, row.data());
    }
    resetHistogram(image, band);
  }
  updateClient(image, nullptr, 1);
}

}  // namespace vorn
