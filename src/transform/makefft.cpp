// calc makefft: the forward Fourier transform of one band of an Erdas 7.3 or 7.4 file, along
// rows, columns or both, into a new FFT image file. The band is repeated periodically up to the
// padded size; rows go through 4 MiB blocks, columns through strips of the output file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apps/application.h"
#include "core/bytes.h"
#include "core/console.h"
#include "core/failure.h"
#include "core/file.h"
#include "numeric/fft.h"
#include "store/convert.h"
#include "transform/entries.h"
#include "transform/fftfile.h"
#include "transform/key_words.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Transforms one image band by writing every padded row to the new output file and then, unless
// only rows were asked for, reading that file back in column strips to transform them in place.
// gmakefft hands a MakefftRun to makeFft, which parses the words, opens the input, creates the
// output and runs the passes. The header is written after the passes, once the statistics are
// finished, and the commit comes last. Errors travel as exceptions up to gmakefft, which prints
// them and returns 0.
constexpr const char* kUsage =
    "Usage: makefft in=IN out=OUT b=BAND op=OPT\n"
    "    IN:   the input image file (Erdas 7.3 or 7.4)\n"
    "    OUT:  the output FFT format image file\n"
    "    BAND: the band of the input image (def: 1)\n"
    "    OPT:  X, or Y or XY (def: XY)\n";

// Size of the one buffer that both passes share. At 8 bytes per complex sample it holds 524288
// samples, which is also the largest padded side parseMakefft accepts.
constexpr long long kWorkBytes = 4 << 20;
constexpr int kErdasBytes = 128;
enum MakeOp { kOpX = 4, kOpY = 5, kOpXY = 6 };

// The order must match the table of key words in parseMakefft, which is indexed by these values.
enum Key { kKeyIn, kKeyOut, kKeyBand, kKeyOp, kKeyCount };

struct ErdasInput {
  UniqueFd fd;
  int bands = 0, rows = 0, columns = 0, bits = 0;
  int pixelType = PIXEL_BYTE;
  int swap = 0;
  long long lineBytes = 0;
};

struct MakefftRun {
  ErdasInput input;
  std::unique_ptr<ReplacingFile> output;  // the new file, in place of the earlier once committed
  std::string inName, outName;
  int op = kOpXY;
  int band = 1;
  FFTHead head;
  std::vector<float> work;
  std::vector<uint8_t> line;
  std::vector<float> values;  // one input line as floats
};

ErdasInput openErdas(const std::string& path) {
  ErdasInput in;
  in.fd = UniqueFd(::open(nativePath(path.c_str()).c_str(), O_RDONLY | O_CLOEXEC));
  uint8_t bytes[kErdasBytes];
  if (!in.fd || !readExactly(in.fd.get(), bytes, sizeof bytes, 0))
    appFail(format("%s: %s\n", path.c_str(), ioReason(errno)));
  const ByteReader header(bytes, Endian::little);
  const std::string_view magic(reinterpret_cast<const char*>(bytes), 6);
  // Both variants keep columns at offset 16 and rows at 20, but as floats under one magic word and
  // as integers under the other.
  if (magic == "HEADER") {
    const float c = header.f32(16), r = header.f32(20);
    // Sizes that no int holds (or NaN) describe no file this tool reads.
    if (!(c > -1 && c < 2147483647.0f && r > -1 && r < 2147483647.0f)) appFail("Not an ERDAS file.\n");
    in.columns = static_cast<int>(c);
    in.rows = static_cast<int>(r);
  } else if (magic == "HEAD74") {
    in.columns = header.i32(16);
    in.rows = header.i32(20);
  } else {
    appFail("Not an ERDAS file.\n");
  }
  const int packing = header.i16(6);
  // Parallel tables indexed by the packing code; an entry added to one needs its partner in the
  // other and a wider range check.
  static constexpr int kTypes[] = {PIXEL_BYTE, PIXEL_4BITS, PIXEL_USHORT, PIXEL_LONG, PIXEL_FLOAT};
  static constexpr int kBits[] = {8, 4, 16, 32, 32};
  if (packing < 0 || packing > 4) appFail(format("Unsupported NPACK %ld\n", static_cast<long>(packing)));
  in.pixelType = kTypes[packing];
  in.bits = kBits[packing];
  in.swap = packing == 1 ? 1 : 0;
  in.bands = header.i16(8);
  // Also protects readBlock, which takes remainders by the row and column counts.
  if (in.rows < 1 || in.columns < 1 || in.bands < 1) appFail("Not an ERDAS file.\n");
  // Rounds a half-filled last byte up: 5 samples of 4 bits give (20 + 4) / 8 = 3 bytes, and 5
  // samples of 8 bits still give 5.
  in.lineBytes = (static_cast<long long>(in.bits) * in.columns + 4) / 8;
  return in;
}

// Band line `row` of the input as floats in run.values.
void readErdasLine(MakefftRun& run, int row) {
  ErdasInput& in = run.input;
  // The bands of one row lie one after another. With 3 bands of 100-byte lines, row 2 of band 2
  // starts at 128 + (2 · 3 + 1) · 100 = 828.
  const long long offset =
      kErdasBytes + (static_cast<long long>(row) * in.bands + (run.band - 1)) * in.lineBytes;
  if (!readExactly(in.fd.get(), run.line.data(), static_cast<size_t>(in.lineBytes), offset)) {
    const int error = errno;  // before the console, which may run scripts
    print("headsize %d ", kErdasBytes);
    print("blocksize %ld headUnionSize %d ",
          static_cast<long>(static_cast<long long>(row) * in.bands * in.lineBytes), kErdasBytes);
    print("position %ld request bytes %d\n", static_cast<long>(offset), static_cast<int>(in.lineBytes));
    appFail(format("read in GetErdasLine: %s\n", ioReason(error)));
  }
  samplesToFloat(in.pixelType, in.swap, run.line.data(), 0, in.columns, run.values.data(), 1);
}

// Padded rows firstRow … firstRow + n − 1: the band repeated in both directions, as (value, 0)
// samples, or with reals as the values alone at the start of each row's place.
void readBlock(MakefftRun& run, float* data, int firstRow, int n, bool reals) {
  const int columns = run.head.columns;
  for (int i = 0; i < n; ++i) {
    // The remainder repeats the image: 5 input rows padded to 8 fill rows 5, 6 and 7 from input
    // rows 0, 1 and 2.
    readErdasLine(run, (firstRow + i) % run.input.rows);
    // Rows are spaced for complex samples even when only reals are stored, which leaves room for
    // the transform's result in place.
    float* row = data + static_cast<size_t>(i) * columns * 2;
    const int step = reals ? 1 : 2;
    for (int c = 0; c < columns; ++c) row[step * c] = run.values[c % run.input.columns];
    if (!reals) {
      // The buffer still holds the previous block, so the imaginary parts must be cleared
      // explicitly.
      for (int c = 0; c < columns; ++c) row[2 * c + 1] = 0;
    }
  }
}

// Runs for Y as well, then without a transform, because columnPass takes its data from the output
// file and not from the input.
void rowPass(MakefftRun& run) {
  const int rows = run.head.rows, columns = run.head.columns;
  print("FFT in Element Direction: total lines = %-ld\n", static_cast<long>(rows));
  const FftTables tables = makeFftTables(columns, 1);
  // As many whole rows as the buffer holds, at least one: 1024 columns take 8192 bytes a row,
  // giving blocks of 512.
  const int step = static_cast<int>(std::clamp<long long>(kWorkBytes / (8LL * columns), 1, rows));
  for (int r0 = 0; r0 < rows; r0 += step) {
    const int n = std::min(step, rows - r0);
    print("Line # %-ld - %ld\n", static_cast<long>(r0), static_cast<long>(r0 + n - 1));
    std::span<float> data(run.work.data(), static_cast<size_t>(n) * columns * 2);
    const bool transform = run.op != kOpY;
    readBlock(run, data.data(), r0, n, transform);
    if (transform) fftRealRows(data, n, columns, 1, tables);
    // The last argument is true only where the values written are final: here for X alone,
    // otherwise in columnPass.
    writeFftBlock(run.output->fd(), run.head, data.data(), r0, n, run.op == kOpX);
  }
  run.input.fd.reset();
}

void columnPass(MakefftRun& run) {
  const int rows = run.head.rows, columns = run.head.columns;
  print("FFT in Line Direction: total columns = %-ld\n", static_cast<long>(columns));
  const FftTables tables = makeFftTables(rows, 1);
  // Doubles the strip width while it still fits the buffer: 1024 rows give 512 columns. Padded
  // width and strip width are both powers of two, so the strips divide the image evenly and the
  // last one needs no clipping.
  int w = 1;
  while (w < columns && 2LL * w * rows * 8 <= kWorkBytes) w *= 2;
  for (int c0 = 0; c0 < columns; c0 += w) {
    print("Column # %-ld - %ld\n", static_cast<long>(c0), static_cast<long>(c0 + w - 1));
    std::span<float> data(run.work.data(), static_cast<size_t>(rows) * w * 2);
    readFftSegment(run.output->fd(), run.head, data.data(), c0, w);
    fftColumns(data, rows, w, 1, tables);
    writeFftSegment(run.output->fd(), run.head, data.data(), c0, w, true);
  }
}

// The smallest power of two not below n: 5 gives 8 and 8 stays 8. Doubling stops at 2^30, before
// int overflows; the caller refuses such sizes.
int padded(int n) {
  int p = 1;
  while (p < n && p <= (1 << 29)) p *= 2;
  return p;
}

void parseMakefft(MakefftRun& run, int argc, const char** argv) {
  // The first key a word begins with takes the rest of the word; a later word replaces it.
  OptionEntry keys[kKeyCount] = {{"in=", nullptr}, {"out=", nullptr}, {"b=", nullptr}, {"op=", nullptr}};
  for (int i = 1; i < argc; ++i) paramParser(keys, kKeyCount, argv[i]);
  // A value that is no number reads as 0 and fails the band check, which has to wait until the
  // input's band count is known.
  run.band = keys[kKeyBand].value != nullptr ? std::atoi(keys[kKeyBand].value) : 1;
  print("band %ld\n", static_cast<long>(run.band));
  if (keys[kKeyIn].value == nullptr) appFail("Input File Missing!\n");
  if (keys[kKeyOut].value == nullptr) appFail("Output File Missing!\n");
  run.inName = keys[kKeyIn].value;
  run.outName = keys[kKeyOut].value;
  run.input = openErdas(run.inName);
  if (keys[kKeyOp].value != nullptr) {
    const std::string_view op(keys[kKeyOp].value);
    if (strcasecmp(keys[kKeyOp].value, "XY") == 0) {
      run.op = kOpXY;
    } else if (op == "X" || op == "x") {
      run.op = kOpX;
    } else if (op == "Y" || op == "y") {
      run.op = kOpY;
    } else {
      appFail("Undefined operation.\n");
    }
  }
  if (run.band < 1 || run.band > run.input.bands) appFail("Illegal Band Number!\n");
  const int rows = padded(run.input.rows), columns = padded(run.input.columns);
  // One full row or column must fit the work buffer, since neither pass can split one.
  if (rows > (1 << 19) || columns > (1 << 19)) appFail("Image is too large for the FFT buffer.\n");
  FFTHead& h = run.head;
  std::memcpy(h.source, run.inName.data(), std::min(sizeof h.source, run.inName.size()));
  h.band = run.band;
  h.sourceRows = run.input.rows;
  h.sourceColumns = run.input.columns;
  h.rows = rows;
  h.columns = columns;
  h.type = run.op == kOpX ? kFFTSFRIX : run.op == kOpY ? kFFTSFRIY : kFFTSFRI;
  resetFftStats(h);
}

void makeFft(MakefftRun& run, int argc, const char** argv) {
  parseMakefft(run, argc, argv);
  // Created only after all words and the input header have been accepted, so a wrong argument
  // never gets as far as the output.
  run.output = createFftFile(run.outName, run.head);
  try {
    run.line.resize(static_cast<size_t>(run.input.lineBytes));
    run.values.resize(static_cast<size_t>(run.input.columns));
    run.work.resize(kWorkBytes / 4);
  } catch (const std::bad_alloc&) {
    appFail("Error in AllocateMemmory!\n");
  }
  rowPass(run);
  if (run.op != kOpX) columnPass(run);
  run.work = {};
  // The order matters: the header carries the finished statistics, and the commit must find the
  // file complete, as it then takes the place of the earlier one.
  finishFftStats(run.head);
  writeFftHead(run.output->fd(), run.head);
  commitFftFile(*run.output, run.outName);
}

}  // namespace

}  // namespace vorn

using namespace vorn;

// Returns 1 on success, 0 on failure and 2 when only the usage text was printed.
extern "C" VORN_EXPORT int gmakefft(int argc, const char** argv) {
  if (argc <= 1) {
    print("%s", kUsage);
    return 2;
  }
  print("MAKEFFT: Fast Fourier Transfermation of an image file.\n\n");
  MakefftRun run;
  try {
    makeFft(run, argc, argv);
    return 1;
  } catch (const Failure& failure) {
    consoleWrite(TCL_STDERR, failure.what());
  } catch (const std::bad_alloc&) {
    consoleWrite(TCL_STDERR, "Error in AllocateMemmory!\n");
  }
  // A failed run leaves the earlier output file as it was, and no new file behind.
  return 0;
}
