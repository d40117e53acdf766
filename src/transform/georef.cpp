// rimage georef: resamples an input image into a window of an existing output through a pair of
// 2-D polynomials, from a parameter file or a rotation given as "@angle,scale,s1,s2". The input
// is read in rectangles of at most 4 MiB, traced from the border of each output tile.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <type_traits>
#include <vector>

#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "core/meter.h"
#include "numeric/area.h"
#include "numeric/geoparams.h"
#include "numeric/poly2d.h"
#include "transform/entries.h"
#include "transform/georef_kernels.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Parses the options into one GeorefRun, then resamples its output window tile by tile. The tile
// code halves the window until the input rectangle behind each tile fits the buffer. It then loads
// that rectangle one band at a time, computes input positions for each output row and writes the
// row back. The run's polynomials, frame and areas must be complete before the first tile, since
// they decide both how tiles split and where samples come from.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -p PAR -sc SC -sr SR -r R -c C -b B -ov OV -o O -rs RSP\n"
    "where IN    input image\n"
    "      OUT   output image\n"
    "      PAR   geo-reference parameter file\n"
    "      SC    start column of the output\n"
    "      SR    start row of the output\n"
    "      R     rows to copy\n"
    "      C     columns to copy\n"
    "      B     band selection: i1[[:o1];i2[:o2];...]\n"
    "      OV    flag of overlay: Y or N\n"
    "      O     flag of overwritten with zero: Y or N\n"
    "      RSP   resampling method: NN (Nearest NB); BI (Bilinear).\n";

// Counted at four bytes a sample for float buffers and one for byte buffers. A tile of a single
// output pixel is resampled even when its rectangle is larger.
constexpr int64_t kTileBytes = 4 << 20;
constexpr int kStretch = 1024;  // output pixels whose positions are evaluated together

// The source pointer borrows from the input hold or from the snapshot hold, so it is valid only
// while that hold is.
struct GeorefRun {
  ImageHold input, output, snapshot;
  RAMImage* source = nullptr;
  int firstRow = 0, firstColumn = 0, rows = 0, columns = 0;  // output scene coordinates
  bool overwrite = false;
  std::vector<BandPair> pairs;
  Resampling method = Resampling::nearest;
  ImageArea inArea{}, outArea{};
  MapArea frame{};
  GeoParams params{};
};

// The rotation form, always on the pixel frame: output centre to input centre, turned by angle
// degrees, shrunk by scale and shifted by s1 columns and s2 rows.
void initRotation(GeorefRun& run, float angle, float scale, float s1, float s2) {
  const ImageHead& ih = run.input.head();
  const ImageHead& oh = run.output.head();
  // Integer halves, so an even size takes the pixel just past the middle: 4 columns with left 10
  // give centre 12.
  const int cxi = ih.columns / 2 + ih.left, cyi = ih.rows / 2 + ih.top;
  const int cxo = oh.columns / 2 + oh.left, cyo = oh.rows / 2 + oh.top;
  const double theta = angle * std::numbers::pi / 180;
  // Dividing by scale sets how far one output pixel moves in the input: with angle 0 and scale 2,
  // c is 0.5 and s is 0, so ten output columns span five input columns.
  const double c = std::cos(theta) / scale, s = std::sin(theta) / scale;
  const double rowCoef[] = {cyi + static_cast<double>(s2), -s, c};
  const double colCoef[] = {cxi - static_cast<double>(s1), c, s};
  run.params = makeGeoParamsRecord(cxo, cyo, 0, 0, 1, rowCoef, colCoef);
  run.params.meanColumn = cxi - static_cast<double>(s1);
  run.params.meanRow = cyi + static_cast<double>(s2);
}

GeorefRun parseGeoref(const Options& options) {
  GeorefRun run;
  const char* in = options.get("-in");
  if (in == nullptr) appFail("input image is missing!\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Output file is missing!\n");
  const char* o = options.get("-o");
  // Only a leading capital Y turns this on; without the option it stays off.
  run.overwrite = o != nullptr && o[0] == 'Y';
  const char* p = options.get("-p");
  if (p == nullptr) appFail("rectification parameter missing!\n");
  const bool rotation = p[0] == '@';
  float angle = 0, scale = 1, s1 = 0, s2 = 0;
  if (rotation) {
    // Numbers are read from the left and the rest keep their defaults, so "@30" means angle 30,
    // scale 1 and no shift.
    std::sscanf(p + 1, "%f,%f,%f,%f", &angle, &scale, &s1, &s2);
  } else {
    run.params = readGeoParams(p);
  }
  const int rs = options.keyword("-rs", {"NN", "BI"}, 0);
  if (rs < 0) appFail("Illegal parameter for rs.\n");
  run.method = rs == 0 ? Resampling::nearest : Resampling::bilinear;
  run.input = openImage(in, "Error in open %s.\n");
  run.output = openImage(out, "Error in open %s.\n");
  const ImageHead& ih = run.input.head();
  const ImageHead& oh = run.output.head();
  run.inArea = imageArea(ih);
  run.outArea = imageArea(oh);
  // The default depends on the form: Y for a rotation, N for a parameter file. A rotation takes
  // the pixel frame below even when N is given.
  const int ov = options.keyword("-ov", {"N", "Y"}, rotation ? 1 : 0);
  if (ov < 0) appFail("Illegal params for 'ov'.\n");
  run.frame = ov == 1 || rotation ? pixelFrame(oh) : mapFrame(oh);
  // Has to wait until both images are open, because the centres come from their heads.
  if (rotation) initRotation(run, angle, scale, s1, s2);

  // The window is kept in 64 bits so that start plus size cannot overflow, then cut to the
  // output's area. For output rows 0 to 99, a start of 90 with 20 rows ends at 109 and leaves 10
  // rows; a start of -5 leaves 15. No overlap gives a size of 0, for which process returns at
  // once.
  const long long first = options.integer("-sr", oh.top), left = options.integer("-sc", oh.left);
  const long long last = first + options.integer("-r", oh.rows) - 1;
  const long long right = left + options.integer("-c", oh.columns) - 1;
  const long long r0 = std::max<long long>(first, run.outArea.firstRow);
  const long long r1 = std::min<long long>(last, run.outArea.lastRow);
  const long long c0 = std::max<long long>(left, run.outArea.firstColumn);
  const long long c1 = std::min<long long>(right, run.outArea.lastColumn);
  run.firstRow = static_cast<int>(r0);
  run.firstColumn = static_cast<int>(c0);
  run.rows = static_cast<int>(std::max(r1 - r0 + 1, 0LL));
  run.columns = static_cast<int>(std::max(c1 - c0 + 1, 0LL));

  run.pairs = bandPairs(ih.bands, oh.bands, options.get("-b"));
  run.source = run.input.get();
  // With one image as both input and output, rows already written would be read again as input by
  // later tiles or band pairs, so reading goes to a copy.
  if (run.input.get() == run.output.get()) {
    run.snapshot = snapshotImage(run.input.get());
    run.source = run.snapshot.get();
  }
  return run;
}

bool floatInput(const GeorefRun& run) {
  return pixelBits(run.input.head().pixelType) > 8;
}

// The buffer rectangle of a tile: its traced input area widened by one pixel, kept within one
// pixel of the input.
ImageArea bufferArea(const GeorefRun& run, int firstRow, int firstColumn, int rows, int columns) {
  const MapArea tile = tileFrame(run.frame, run.outArea, firstRow, firstColumn, rows, columns);
  const ImageArea traced = traceInputArea(run.params, tile);
  // Tested before widening, which would turn an empty span such as 5 to 4 into the two pixels 4 to
  // 5.
  if (traced.lastColumn < traced.firstColumn || traced.lastRow < traced.firstRow) return {0, 0, -1, -1};
  const auto widen = [](const ImageArea& a) {
    // The limits of int32_t stay put, since a step past them would overflow.
    const auto down = [](int32_t v) { return v == INT32_MIN ? v : v - 1; };
    const auto up = [](int32_t v) { return v == INT32_MAX ? v : v + 1; };
    return ImageArea{down(a.firstColumn), down(a.firstRow), up(a.lastColumn), up(a.lastRow)};
  };
  // The extra pixel around the input lets edge positions blend with zeros. For input columns 0 to
  // 99 and a trace of 95 to 120, widening gives 94 to 121 and clipping to -1 to 100 leaves 94 to
  // 100.
  return clipArea(widen(traced), widen(run.inArea));
}

class TileResampler {
 public:
  TileResampler(GeorefRun& run, Meter& meter) : run_(run), meter_(meter) {}

  // Direction 0 halves the rows and 1 the columns, and each level switches to the other, so tiles
  // shrink both ways. An empty input area counts 0 bytes and is still resampled, because its
  // output rows must be written too.
  void process(int firstRow, int firstColumn, int rows, int columns, int direction) {
    if (rows <= 0 || columns <= 0) return;
    const ImageArea area = bufferArea(run_, firstRow, firstColumn, rows, columns);
    const int64_t bytes = areaPixels(area) * (floatInput(run_) ? 4 : 1);
    // With one row and direction 0, the upper half has 0 rows and returns at once, while the lower
    // half is the same tile with direction 1, which then halves the columns. The recursion
    // therefore ends at one pixel at the latest.
    if (bytes > kTileBytes && (rows > 1 || columns > 1)) {
      if (direction == 0) {
        process(firstRow, firstColumn, rows / 2, columns, 1);
        process(firstRow + rows / 2, firstColumn, rows - rows / 2, columns, 1);
      } else {
        process(firstRow, firstColumn, rows, columns / 2, 0);
        process(firstRow, firstColumn + columns / 2, rows, columns - columns / 2, 0);
      }
      return;
    }
    // Byte samples bound for a wider output are blended into float, so a value such as 10.5 is
    // kept; a byte row would store 11.
    if (floatInput(run_)) {
      resampleTile<float, float>(area, firstRow, firstColumn, rows, columns);
    } else if (pixelBits(run_.output.head().pixelType) <= 8) {
      resampleTile<uint8_t, uint8_t>(area, firstRow, firstColumn, rows, columns);
    } else {
      resampleTile<uint8_t, float>(area, firstRow, firstColumn, rows, columns);
    }
  }

 private:
  template <class T>
  void fill(TileBuffer<T>& tile, const ImageArea& area, int band) {
    // The input's bounds go with the buffer so that the kernels can tell a position outside the
    // input, which takes 0, from one whose sample the buffer lacks, which keeps its old value.
    tile.ix0 = run_.inArea.firstColumn;
    tile.ix1 = run_.inArea.lastColumn;
    tile.iy0 = run_.inArea.firstRow;
    tile.iy1 = run_.inArea.lastRow;
    tile.x0 = area.firstColumn;
    tile.y0 = area.firstRow;
    const int64_t n = areaPixels(area);
    tile.width = n > 0 ? area.lastColumn - area.firstColumn + 1 : 0;
    tile.height = n > 0 ? area.lastRow - area.firstRow + 1 : 0;
    // Every sample is written below: the readers give zeros outside the input's columns.
    tile.data.resize(tileBufferSize(tile.width, tile.height));
    const size_t pixels = static_cast<size_t>(tile.width) * static_cast<size_t>(tile.height);
    // Positions outside the input read their zeros from this tail. The buffer is reused, so the
    // tail may still hold samples of an earlier tile and has to be cleared on each fill.
    std::fill(tile.data.begin() + static_cast<std::ptrdiff_t>(pixels), tile.data.end(), T{0});
    const ImageHead& ih = run_.input.head();
    for (int y = 0; y < tile.height; ++y) {
      const int64_t line = tile.y0 + y - ih.top;
      T* row = tile.data.data() + static_cast<size_t>(y) * tile.width;
      if (line < 0 || line >= ih.rows) {
        std::fill(row, row + tile.width, T{0});
        continue;
      }
      // May be -1 when the rectangle includes the extra column left of the input.
      const int start = static_cast<int>(tile.x0 - ih.left);
      if constexpr (std::is_same_v<T, float>) {
        getFloatBILData(run_.source, static_cast<int>(line), start, tile.width, band, row);
      } else {
        getByteBILData(run_.source, static_cast<int>(line), start, tile.width, band, row);
      }
    }
  }

  template <class T, class Out>
  void resampleTile(const ImageArea& area, int firstRow, int firstColumn, int rows, int columns) {
    TileBuffer<T>& tile = buffer<T>();
    std::vector<Out> line(static_cast<size_t>(columns));
    // The positions of a stretch of the row at a time, so that they stay in the nearest cache.
    const int stretch = std::min(columns, kStretch);
    std::vector<double> col(static_cast<size_t>(stretch)), row(static_cast<size_t>(stretch));
    const GeoParams& p = run_.params;
    const int count = pairCount(p.degree);
    std::vector<CoefficientPair> pairs(static_cast<size_t>(count));
    const ImageHead& oh = run_.output.head();
    const MapArea& f = run_.frame;
    const double t0 = f.firstColumnX + (firstColumn - run_.outArea.firstColumn) * f.cellWidth - p.xOrigin;
    for (const BandPair& pair : run_.pairs) {
      // The buffer holds a single band, so each pair refills it and goes through all rows of the
      // tile again.
      fill(tile, area, pair.in);
      for (int r = 0; r < rows; ++r) {
        const int sceneRow = firstRow + r;
        const double y = f.firstRowY - (sceneRow - run_.outArea.firstRow) * f.cellHeight - p.yOrigin;
        // With y fixed for the row, the 2-D polynomials reduce to polynomials in x alone, which
        // rowPositions evaluates by Horner's rule.
        derivePairsInX(geoCoefficients(p), p.degree, y, pairs);
        const int outLine = sceneRow - oh.top, outColumn = firstColumn - oh.left;
        // The starting values survive only where the input has a sample that the buffer lacks;
        // positions outside the input are stored as 0 with either setting.
        if (run_.overwrite) {
          std::fill(line.begin(), line.end(), Out{0});
        } else if constexpr (std::is_same_v<Out, float>) {
          getFloatBILData(run_.output.get(), outLine, outColumn, columns, pair.out, line.data());
        } else {
          getByteBILData(run_.output.get(), outLine, outColumn, columns, pair.out, line.data());
        }
        // 2500 columns run as 1024, 1024 and 452. Each position is computed from t0 and its index
        // in the whole row, not from the previous one, so the cuts between stretches do not alter
        // the results.
        for (int first = 0; first < columns; first += stretch) {
          const int n = std::min(stretch, columns - first);
          rowPositions(pairs.data(), count, t0, f.cellWidth, first, n, col.data(), row.data());
          resampleRow(tile, run_.method, col.data(), row.data(), n, line.data() + first);
        }
        if constexpr (std::is_same_v<Out, float>) {
          putFloatBILData(run_.output.get(), outLine, outColumn, columns, pair.out, line.data());
        } else {
          putByteBILData(run_.output.get(), outLine, outColumn, columns, pair.out, line.data());
        }
        meter_.advance(static_cast<double>(++done_));
      }
    }
  }

  // The tile buffer, kept from tile to tile.
  template <class T>
  TileBuffer<T>& buffer() {
    if constexpr (std::is_same_v<T, float>) {
      return floats_;
    } else {
      return bytes_;
    }
  }

  GeorefRun& run_;
  Meter& meter_;
  long long done_ = 0;
  TileBuffer<uint8_t> bytes_;
  TileBuffer<float> floats_;
};

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int georefRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(
      prog, argc, argv, kUsage, {"-in", "-out", "-sr", "-sc", "-r", "-c", "-b", "-p", "-o", "-ov", "-rs"},
      [](Options& options) {
        GeorefRun run = parseGeoref(options);
        Meter meter("georef", static_cast<double>(run.rows) * static_cast<double>(run.pairs.size()));
        TileResampler resampler(run, meter);
        // A window of 100 columns by 400 rows starts with direction 1, so its first split halves
        // the columns.
        resampler.process(run.firstRow, run.firstColumn, run.rows, run.columns,
                          run.columns < run.rows ? 1 : 0);
        meter.finish();
        // All reading is done here, and run.source must not be used once these holds are released.
        run.snapshot.release();
        run.input.release();
        finishOutput(run.output.get(), 2);
      });
}
