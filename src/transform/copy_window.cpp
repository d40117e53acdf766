// The window copy that rimage crop, copy and trans share: the holds, the aligned windows, the band
// pairs and the update that ends the run.
#include "transform/copy_window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "apps/application.h"
#include "apps/samples.h"
#include "vorn/formats.h"

namespace vorn {

void readIntervals(CopyRun& run, const Options& options) {
  // The clamp keeps both intervals usable as divisors: createOutput, copyRows and RowCopier all
  // divide by them. This therefore has to run before openCopyImages, which may create an output
  // from dx and dy.
  run.dx = std::max(options.integer("-dx", 1), 1);
  run.dy = std::max(options.integer("-dy", 1), 1);
  run.quality = options.integer("-cmp", 90);
  const char* ind = options.get("-ind");
  run.copyPalette = ind != nullptr && stricmp(ind, "Y") == 0;
}

void readUpdateFlag(CopyRun& run, const Options& options) {
  run.update = options.integer("-u", 1);
  if (run.update < 0 || run.update > 2) appFail("invalid update flag (must be 0,1,or 2).\n");
}

namespace {

// The layouts for which createOutput honours a dump request; for other types the request has no
// effect.
bool isOwnLayout(int imageType) {
  return imageType == IMG_BSQ || imageType == IMG_BIL || imageType == IMG_BIP;
}

// Sizes a new output by whole intervals, rounding down: 10 input rows at dy 3 make 3 output rows.
// setWindows then limits the span to 3 * 3 = 9 input rows, so the copy never asks for a fourth.
ImageHold createOutput(const ImageHead& input, const char* out, const NewOutput& fresh, int dx, int dy,
                       int storeError) {
  const int pixel = fresh.pixel != nullptr ? parsePixelID(fresh.pixel) : input.pixelType;
  const int type = fresh.imgid != nullptr ? parseImgID(fresh.imgid) : input.imageType;
  // fresh.bands can only lower the input's count, while an explicit nbands replaces it and may
  // exceed it. Text without a leading number becomes 0 through atoi, which the check below
  // rejects.
  int bands = fresh.bands > 0 ? std::min(fresh.bands, input.bands) : input.bands;
  if (fresh.nbands != nullptr) bands = std::atoi(fresh.nbands);
  ImageHead base = input;
  base.rows = input.rows / dy;
  base.columns = input.columns / dx;
  const std::string message = format("Error in open %s.\n", out);
  // Unknown names and empty sizes never reach a file's description.
  if (pixel <= 0 || type <= 0 || bands < 1 || base.rows < 1 || base.columns < 1) appFail(message, storeError);
  ImageHead head = newHead(base, out, pixel, type, bands);
  if (fresh.dump && isOwnLayout(type)) head.dataOffset = 0;
  // A palette format shows a plain band through its palette: give it a grey ramp.
  if (type == IMG_DIB && bands == 1 && head.paletteSize == 0 && pixel == PIXEL_BYTE) setGreyPalette(head);
  ImageHold output = createImageFile(head, false, "Error in open %s.\n");
  if (fresh.dump && isOwnLayout(type) && output->fd >= 0) {
    // The header the writer laid down first must not trail a dump smaller than it.
    const ImageHead& made = output.head();
    // BIP keeps all bands of a row in one record, the other two layouts one record per band: 100
    // rows of 3 bands are 100 records or 300. Widening first keeps the product out of int range
    // limits.
    const long long records = static_cast<long long>(made.rows) * (type == IMG_BIP ? 1 : made.bands);
    if (::ftruncate(output->fd, static_cast<off_t>(records * made.recordBytes)) != 0)
      appFail(message, storeError);
  }
  return output;
}

}  // namespace

void openCopyImages(CopyRun& run, const char* in, const char* out, const NewOutput& fresh) {
  run.input = openImage(in, "Error in open %s.\n");
  int err = 0;
  // An output that opens is written in place with its own size and type; fresh matters only when
  // the open fails. The error is kept in storeError so that later failures can report it.
  run.output = tryOpenImage(out, &err);
  if (!run.output) {
    run.storeError = err;
    run.output = createOutput(run.input.head(), out, fresh, run.dx, run.dy, err);
  }
  run.source = run.input.get();
  // Both names may lead to one image. Copying it onto itself one row down would overwrite row 1
  // with row 0 before row 1 was read, so the run reads a snapshot instead.
  if (run.input.get() == run.output.get()) {
    run.snapshot = snapshotImage(run.input.get());
    run.source = run.snapshot.get();
  }
}

void setWindows(CopyRun& run, const Options& options) {
  // For JPEG images this field carries the quality instead of a record length.
  if (run.input.head().imageType == IMG_JPEG) run.input->imageHead.recordBytes = run.quality;
  if (run.output.head().imageType == IMG_JPEG) run.output->imageHead.recordBytes = run.quality;
  run.inColumn = options.integer("-ic", 0);
  run.inRow = options.integer("-ir", 0);
  run.outColumn = options.integer("-oc", 0);
  run.outRow = options.integer("-or", 0);
  // Negative origins move the other window, so both stay aligned.
  if (run.inRow < 0) run.outRow -= std::exchange(run.inRow, 0);
  if (run.inColumn < 0) run.outColumn -= std::exchange(run.inColumn, 0);
  // Comes after the input origins are corrected, so that neither origin ends negative: input -2
  // and output -5 first become 0 and -3, then 3 and 0.
  if (run.outRow < 0) run.inRow -= std::exchange(run.outRow, 0);
  if (run.outColumn < 0) run.inColumn -= std::exchange(run.outColumn, 0);
  const ImageHead& ih = run.input.head();
  const ImageHead& oh = run.output.head();
  // Spans count input samples, while -r and -c count output samples. With interval 2, 90 free
  // output rows and 150 input rows, the room is 180: -r 50 gives 100, and no option gives 150. An
  // origin past either edge, or a negative count, ends as 0.
  const auto span = [&](const char* name, int interval, int outSize, int outFirst, int inSize, int inFirst) {
    const long long room = static_cast<long long>(outSize - outFirst) * interval;
    long long n = options.has(name) ? static_cast<long long>(options.integer(name, 0)) * interval : room;
    n = std::min({n, room, static_cast<long long>(inSize) - inFirst});
    return static_cast<int>(std::max(n, 0LL));
  };
  run.rowSpan = span("-r", run.dy, oh.rows, run.outRow, ih.rows, run.inRow);
  run.columnSpan = span("-c", run.dx, oh.columns, run.outColumn, ih.columns, run.inColumn);
}

int pairBands(const ImageHead& head) {
  return head.paletteSize > 0 ? 3 : head.bands;
}

namespace {

// Pieces read "in:out", and one without a colon maps onto itself: "1:3;2" gives the pairs 1 to 3
// and 2 to 2. Numbers stay as typed here; setBandPairs makes them 0-based. Pairs beyond
// kMaxBandPairs are dropped.
std::vector<BandPair> readBandPieces(const char* text, int storeError) {
  std::vector<BandPair> pairs;
  for (const std::string_view piece : splitWords(text, ";, \t\n")) {
    if (static_cast<int>(pairs.size()) >= kMaxBandPairs) break;
    const size_t colon = piece.find(':');
    const auto in = parseBandList(piece.substr(0, colon), kMaxBandPairs);
    auto out = in;
    if (colon != std::string_view::npos) out = parseBandList(piece.substr(colon + 1), kMaxBandPairs);
    if (!in || !out || in->empty() || in->size() != out->size()) {
      appFail("Invalid band specification.\n", storeError);
    }
    for (size_t i = 0; i < in->size() && static_cast<int>(pairs.size()) < kMaxBandPairs; ++i) {
      pairs.push_back({(*in)[i], (*out)[i]});
    }
  }
  return pairs;
}

// Uses the same numbering as typed pairs, with 0 for the index band: a plain input feeds its first
// band to a palette output's indices, and two palette images exchange indices directly.
std::vector<BandPair> defaultPairs(const CopyRun& run, int nIn, int nOut) {
  if (run.outputIndexed && !run.inputIndexed) return {{1, 0}};
  if (run.outputIndexed && run.inputIndexed) return {{0, 0}};
  std::vector<BandPair> pairs;
  for (int b = 1; b <= std::min({nIn, nOut, kMaxBandPairs}); ++b) pairs.push_back({b, b});
  return pairs;
}

}  // namespace

void setBandPairs(CopyRun& run, const char* text, int nIn, int nOut, bool plainInput) {
  run.inputIndexed = !plainInput && run.input.head().paletteSize > 0;
  run.outputIndexed = run.output.head().paletteSize > 0;
  std::vector<BandPair> pairs =
      text != nullptr ? readBandPieces(text, run.storeError) : defaultPairs(run, nIn, nOut);
  // Pairs are still 1-based here, and the first rule broken picks the message. A palette output
  // accepts writes to its index band alone, and from a palette input only the pair 0:0 passes.
  for (BandPair& pair : pairs) {
    const char* message = nullptr;
    if (pair.in < 0 || pair.in > nIn || pair.out < 0 || pair.out > nOut) {
      message = "Error in band params.\n";
    } else if ((pair.in == 0 && !run.inputIndexed) || (pair.out == 0 && !run.outputIndexed)) {
      message = "Invalid indice.\n";
    } else if (run.outputIndexed && !run.inputIndexed && pair.out != 0) {
      message = "Invalid band number of an output index image.\n";
    } else if (run.outputIndexed && run.inputIndexed && (pair.in != 0 || pair.out != 0)) {
      message = "Invalid band number of an input/output index image.\n";
    }
    if (message != nullptr) appFail(message, run.storeError);
    // The shift turns 0 into kIndexBand and band 3 into 2, the form RowCopier expects.
    pair = {pair.in - 1, pair.out - 1};
  }
  run.pairs = std::move(pairs);
}

void copyPalette(CopyRun& run) {
  if (!run.copyPalette || run.input.head().paletteSize <= 0 || run.output.head().paletteSize <= 0) return;
  ImageHead& oh = run.output->imageHead;
  // Only entries both palettes have are replaced, at three bytes each; a longer output palette
  // keeps its remaining entries.
  const int n = std::min(oh.paletteSize, run.input.head().paletteSize);
  std::memcpy(oh.palette, run.input.head().palette, static_cast<size_t>(n) * 3);
  updateImageIndices(run.output->fd, &oh, run.output->formatData);
}

int copyRows(const CopyRun& run) {
  // A span of 10 at dy 3 takes rows 0, 3, 6 and 9: (10 - 1) / 3 + 1 = 4. Zero needs its own case,
  // because -1 / 3 truncates to 0 and would yield one row.
  return run.rowSpan <= 0 ? 0 : (run.rowSpan - 1) / run.dy + 1;
}

// Needs a positive rowSpan, as it is the divisor. With a span of 10 and dy 3, the last row, k = 3,
// gives 10 / 10.
double copyFraction(const CopyRun& run, int k) {
  return static_cast<float>(static_cast<double>(k) * run.dy + 1) / static_cast<float>(run.rowSpan);
}

// The buffer holds the whole input span, since skipped samples are read too, at up to a double
// each. Build the copier after setWindows has fixed columnSpan, and keep the run alive as long as
// the copier, which holds a reference to it.
RowCopier::RowCopier(const CopyRun& run)
    : run_(run), buffer_(static_cast<size_t>(std::max(run.columnSpan, 1)) * sizeof(double)) {}

void RowCopier::copy(int k) {
  const int line = run_.inRow + k * run_.dy;
  const int target = run_.outRow + k;
  const int span = run_.columnSpan;
  const int n = span <= 0 ? 0 : (span - 1) / run_.dx + 1;
  const ImageHead& ih = run_.input.head();
  // Inputs with wider pixels, and pairs that copy the raw indices, bypass the palette and go
  // through the mover.
  const bool mapped = run_.inputIndexed && pixelBits(ih.pixelType) <= 8;
  const SampleMover mover(ih.pixelType, run_.output.head().pixelType);
  for (const BandPair& pair : run_.pairs) {
    // The indices are stored in band 0, so kIndexBand is raised to 0 for access.
    const int outBand = std::max(pair.out, 0);
    unsigned char* data = buffer_.data();
    if (mapped && pair.in != kIndexBand) {
      // Palette components (or the indices themselves) as bytes.
      readByteBILData(run_.source, line, run_.inColumn, span, pair.in, data);
      if (run_.dx > 1) {
        // Thinning in place works in ascending order because each source lies ahead of its target:
        // at dx 3, sample 1 comes from 3 and sample 2 from 6.
        for (int i = 1; i < n; ++i) data[i] = data[static_cast<size_t>(i) * run_.dx];
      }
      putByteBILData(run_.output.get(), target, run_.outColumn, n, outBand, data);
      continue;
    }
    mover.read(run_.source, line, std::max(pair.in, 0), run_.inColumn, span, data);
    const size_t size = mover.sampleBytes();
    if (run_.dx > 1) {
      for (int i = 1; i < n; ++i)
        std::memcpy(data + i * size, data + static_cast<size_t>(i) * run_.dx * size, size);
    }
    mover.write(run_.output.get(), target, outBand, run_.outColumn, n, data);
  }
}

// Ends the use of run.source, whose hold is released here, so no row may be copied afterwards.
void finishCopy(CopyRun& run) {
  run.snapshot.release();
  run.input.release();
  RAMImage* output = run.output.get();
  if (run.update != 2) {
    finishOutput(output, run.update == 1 ? 2 : 0);
    return;
  }
  // Flag 2 refreshes statistics itself: with histograms present, just the bands the pairs wrote
  // are reset before the client is told; without them, the client gets a different update code.
  finishOutput(output, 0);
  if (output->hists == nullptr) {
    updateClient(output, nullptr, 2);
    return;
  }
  std::vector<int> bands;
  for (const BandPair& pair : run.pairs) bands.push_back(std::max(pair.out, 0));
  resetHistograms(output, bands);
  updateClient(output, nullptr, 1);
}

// The two descriptions are those the caller kept from before the copy. Spans were cut to those
// sizes and pairs checked against those bands, so going on after a change could address rows,
// columns or bands that no longer exist.
void checkSizes(const CopyRun& run, const ImageHead& input, const ImageHead& output) {
  const auto same = [](const ImageHead& a, const ImageHead& b) {
    return a.rows == b.rows && a.columns == b.columns && a.bands == b.bands && a.pixelType == b.pixelType;
  };
  if (!same(run.input.head(), input) || !same(run.output.head(), output)) {
    appFail("An image changed its size during the copy.\n");
  }
}

}  // namespace vorn
