// Options of a clustering run, its band list and pixel table, and the output palette.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "analysis/iso.h"
#include "analysis/ptable_build.h"
#include "apps/palette.h"
#include "core/bands.h"
#include "core/console.h"

namespace vorn {

namespace {

// Fills an Iso from the command options, then, once passes have run, paints the output palette
// from the class means. isoParser drives the helpers in a fixed order: images open first, because
// bands and windows are checked against their headers; the band list comes before the pixel table,
// which may replace it; the sort order comes last of these, since it needs the final band count.
// Options and user-visible numbers count from 1, while Iso stores bands from 0. Code after each
// appFail relies on it not returning.
void checkBands(std::span<const int32_t> bands, int imageBands) {
  for (int32_t b : bands) {
    if (b < 0 || b >= imageBands) appFail("Illegal band number.\n");
  }
}

FeaturePtr readStartClasses(Iso& iso, const char* path) {
  // Kept beyond the read, because tablePass writes its classes to this same path.
  iso.featurePath = path;
  FeaturePtr f = readFeatures(path, "ISOFEATU");
  if (!f || f->itemCount < 1 || f->itemCount > kMaxIsoClasses ||
      featurePrivate(*f).size() != static_cast<size_t>(kIsoPrivateBytes)) {
    appFail("Error in opening ISOFEATURES.\n");
  }
  return f;
}

// With start classes, iso.bands already holds their bands and stays as it is; otherwise all image
// bands are the default. A -b value that does not begin with a digit is ignored.
void chooseBandList(Iso& iso, Options& options, bool fromFile) {
  const ImageHead& head = iso.input.head();
  const char* b = options.get("-b");
  if (!fromFile) {
    for (int i = 0; i < head.bands; ++i) iso.bands.push_back(i);
  }
  if (b == nullptr || !std::isdigit(static_cast<unsigned char>(b[0]))) return;
  if (fromFile || options.has("-pt")) {
    printError("Band(s) will be overwritten.\n");
    return;
  }
  const auto list = parseBandList(b, kMaxBandPairs);
  if (!list || list->empty() || static_cast<int>(list->size()) > head.bands)
    appFail("Illegal band number.\n");
  iso.bands.clear();
  for (int v : *list) {
    if (v < 1 || v > head.bands) appFail("Illegal band number.\n");
    // Numbers typed from 1 are stored from 0, so "3,1" gives bands 2 and 0 in that order.
    iso.bands.push_back(v - 1);
  }
}

void choosePixelTable(Iso& iso, Options& options, bool fromFile) {
  const ImageHead& head = iso.input.head();
  // For a palette image the three "bands" are the palette components, which isoIndiceMerge
  // clusters in place of pixels. This replaces any earlier list and skips -pt.
  if (head.paletteSize > 0) {
    iso.paletteInput = true;
    iso.bands = {0, 1, 2};
    return;
  }
  if (const char* pt = options.get("-pt")) {
    if (head.pixelType != PIXEL_BYTE) appFail("Error in getPTable...\n");
    try {
      iso.table = getPTable(pt);
    } catch (const Failure& failure) {
      printError("%s", failure.what());
      appFail("Error in getPTable...\n");
    }
    // The table brings its own bands, which must be checked against this image before they index
    // it.
    checkBands(iso.table.bands, head.bands);
    iso.bands = iso.table.bands;
    iso.tableMode = true;
  } else if (!fromFile && iso.nb() == 3 && head.pixelType == PIXEL_BYTE) {
    iso.table = makePixelTable(iso.input.get(), iso.bands, 0, head.rows);
    iso.tableMode = true;
  }
  // -1 marks a tuple with no cached class; tableClass then searches and stores the result.
  if (iso.tableMode) iso.tupleClass.assign(static_cast<size_t>(iso.table.count), -1);
}

void chooseWindow(Iso& iso, Options& options) {
  const ImageHead& ih = iso.input.head();
  const ImageHead& oh = iso.output.head();
  iso.inRow = options.integer("-ir", 0);
  iso.inCol = options.integer("-ic", 0);
  iso.rows = std::max(0, options.integer("-r", ih.rows));
  iso.cols = std::max(0, options.integer("-c", ih.columns));
  if (iso.inRow < 0 || iso.inRow >= ih.rows) appFail("start input row out of range.\n");
  if (iso.inCol < 0 || iso.inCol >= ih.columns) appFail("start input column out of range.\n");
  // Clips the window to the image: with 100 rows, -ir 90 and -r 20 leave 10.
  iso.rows = std::min(iso.rows, ih.rows - iso.inRow);
  iso.cols = std::min(iso.cols, ih.columns - iso.inCol);
  iso.outRow = options.integer("-or", 0);
  iso.outCol = options.integer("-oc", 0);
  // Unlike the input start, the output start may equal the image size; outRows is then 0 and
  // isoLine classifies without writing.
  if (iso.outRow < 0 || iso.outRow > oh.rows) appFail("start output row out of range.\n");
  if (iso.outCol < 0 || iso.outCol > oh.columns) appFail("start output column out of range.\n");
  iso.outRows = std::min(iso.rows, oh.rows - iso.outRow);
  iso.outCols = std::min(iso.cols, oh.columns - iso.outCol);
}

// Builds an order of band positions using each exactly once. A positive item names a position from
// 1, a negative one takes the first still unused, and the rest follow in order. With n = 4, "3/-1"
// takes 2, then 0, and the tail adds 1 and 3.
void chooseSortOrder(Iso& iso, const char* text) {
  const int n = iso.nb();
  std::vector<int> free(n);
  for (int i = 0; i < n; ++i) free[i] = i + 1;
  if (text != nullptr) {
    std::string items(text);
    std::replace(items.begin(), items.end(), '/', ',');
    for (double item : parseNumberList(items)) {
      const int v = static_cast<int>(item);
      if (v == 0 || v > n) appFail(format("Sorting variable is out of range: 1 - %d.\n", n));
      auto at = v < 0 ? std::find_if(free.begin(), free.end(), [](int f) { return f > 0; })
                      : std::find(free.begin(), free.end(), v);
      if (at == free.end()) appFail("Duplicated use of sorting variable.\n");
      if (static_cast<int>(iso.sortVars.size()) >= n) break;
      iso.sortVars.push_back(*at - 1);
      *at = -1;
    }
  }
  for (int f : free) {
    if (f > 0) iso.sortVars.push_back(f - 1);
  }
}

int initMethodOf(const Options& options) {
  // Must stay in step with the keyword list, since the word's index picks the code.
  const int codes[] = {kInitBinning, kInitFirst, kInitEqual, kInitPopular};
  const int word = options.keyword("-ini", {"SB", "FIRST", "EQ", "POP"}, 1);
  if (word < 0) appFail("Illegal initial class.\n");
  return codes[word];
}

}  // namespace

void isoParser(Options& options, Iso& iso) {
  const char* v = options.get("-v");
  iso.verbose = v != nullptr && (v[0] == 'y' || v[0] == 'Y') && v[1] == '\0';
  FeaturePtr start;
  if (const char* f = options.get("-f")) start = readStartClasses(iso, f);
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input image file missing!\n");
  iso.input = openImage(in, "Error in open:%s\n");
  iso.source = in;
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Missing output image file!\n");
  if (std::strcmp(in, out) == 0) appFail("Illegal output file.\n");
  iso.output = openClassImage(out, iso.input.head(), "Error in open:%s\n");
  // The name comparison misses two spellings of one file; this catches them when both opened as
  // the same image.
  if (iso.output.get() == iso.input.get()) appFail("Illegal output file.\n");
  iso.outBand = options.integer("-ob", 1) - 1;
  if (iso.outBand < 0 || iso.outBand >= iso.output.head().bands) appFail("output band out of range.\n");
  if (start) {
    iso.bands.assign(featureBands(*start).begin(), featureBands(*start).end());
    checkBands(iso.bands, iso.input.head().bands);
  }
  chooseBandList(iso, options, static_cast<bool>(start));
  choosePixelTable(iso, options, static_cast<bool>(start));
  // Signed bytes read as bytes would lose their sign.
  iso.byteInput =
      !iso.paletteInput && iso.input.head().bits <= 8 && iso.input.head().pixelType != PIXEL_SBYTE;
  iso.cvLimit = static_cast<float>(options.real("-cv", 0.05));
  // Written as a negation so that NaN is rejected too.
  if (!(iso.cvLimit >= 0 && iso.cvLimit <= 1)) appFail("Illegal convergence value.\n");
  iso.ncMax = std::clamp(options.integer("-nc", start ? start->itemCount : 128), 1, kMaxIsoClasses);
  iso.maxPasses = std::max(0, options.integer("-nr", 10));
  iso.skip = std::max(1, options.integer("-sk", 2));
  chooseWindow(iso, options);
  chooseSortOrder(iso, options.get("-s"));
  if (start) {
    const auto fileBands = featureBands(*start);
    // A pixel table or palette input may have replaced the bands, and the stored means only fit
    // the file's own bands in the same order.
    if (!std::equal(fileBands.begin(), fileBands.end(), iso.bands.begin(), iso.bands.end())) {
      appFail("Inconsistant features with bands.\n");
    }
    iso.classes = isoClassesOf(*start);
  } else {
    iso.classes.nb = iso.nb();
  }
  iso.initMethod = start ? kInitFeatures : initMethodOf(options);
  // These two methods are kept only with a pixel table; otherwise the run falls back to
  // kInitFirst.
  if (!iso.tableMode && (iso.initMethod == kInitEqual || iso.initMethod == kInitPopular)) {
    iso.initMethod = kInitFirst;
  }
  if (options.has("-d")) iso.dis = static_cast<float>(options.real("-d", -1));
}

void isoUpdateColor(Iso& iso) {
  RAMImage* out = iso.output.get();
  ImageHead& head = out->imageHead;
  if (head.paletteSize <= 0) return;
  const int nb = iso.nb();
  const int c = std::min(nb, 3);
  const bool narrow = iso.paletteInput || iso.input.head().bits <= 8;
  const int classes = std::min(iso.nc(), head.paletteSize);
  for (int k = 0; k < c; ++k) {
    // One position indexes both the band list and the class mean, so colour and band stay paired.
    const int position = iso.sortVars[k];
    const ColourScale scale(iso.input.get(), iso.bands[position], narrow);
    for (int i = 0; i < classes; ++i) head.palette[i][k] = scale(iso.classes.meanOf(i)[position]);
  }
  // Missing components repeat the first, so one band gives grey. Emptiness is read from prevCount
  // because isoMinCV has already moved the counts there and zeroed count.
  for (int i = 0; i < classes; ++i) {
    for (int k = c; k < 3; ++k) head.palette[i][k] = head.palette[i][0];
    // An empty class of the final pass shows black.
    if (iso.classes.prevCount[i] == 0 && iso.keepEmpty)
      head.palette[i][0] = head.palette[i][1] = head.palette[i][2] = 0;
  }
  for (int i = classes; i < head.paletteSize; ++i)
    head.palette[i][0] = head.palette[i][1] = head.palette[i][2] = 0;
  storePalette(out);
}

}  // namespace vorn
