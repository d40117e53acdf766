// rimage gfftrans: forward and inverse Fourier transforms along rows, columns or both, the
// conversions between real/imaginary and power/phase, and frequency-domain filtering, from a
// band of an image or from an FFT image file into an FFT image file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "apps/application.h"
#include "core/file.h"
#include "numeric/fft.h"
#include "transform/entries.h"
#include "transform/fftfile.h"
#include "transform/gfftrans.h"
#include "vorn/transform.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -op OP -b BAND -fp FP -fa FA\n"
    "    IN:   image ID of the input image (an image or an FFT image file)\n"
    "    OUT:  image ID of the output FFT image\n"
    "    OP:   operation: XRI, YRI, XYRI, XPP, YPP, XYPP, XY, XX, YY, FLTR, RI or PP\n"
    "    BAND: band number of an image input (def: 1; 0 for the palette indices)\n"
    "    FP:   filter parameters: bell,r,n; high,r,n,amp; notch,r,n,amp,x,y\n"
    "    FA:   rotation angle of the filter in degrees (def: 0)\n";

// A name's position is its row in kTable and must also match the operation constants. parseGfft
// lists the entries one by one, so a new name has to be added there too.
constexpr const char* kOps[] = {"XRI", "YRI", "XYRI", "XPP",  "YPP", "XYPP",
                                "XY",  "XX",  "YY",   "FLTR", "RI",  "PP"};

struct Cell {
  int type;  // output FFT type, or −1 − message index
  // 1 for a forward run, −1 for an inverse one. Filtering and conversions also carry 1, and error
  // cells 0.
  int dir;
};

// A cell of −3 selects entry −1 − (−3) = 2, the SFRIX/SFPPX message, so the order here is tied to
// the negative numbers in kTable.
constexpr const char* kTableErrors[] = {
    "Invalid op for a raw image.\n", "Invalid op for a SFRI or SFPP image.\n",
    "Invalid op for a SFRIX or SFPPX image.\n", "Invalid op for a SFRIY or a SFPPY image.\n",
    "Input image must be a frequency domain image.\n"};

enum Column { kRaw, kSF, kSFX, kSFY, kFS };
// Must stay non-negative, since negative cells mean errors, and outside the FFT types 0 … 8.
constexpr int kSame = 100;  // FLTR: the input's type

// Rows: operations XRI … PP; columns: raw, SFRI/SFPP, SFRIX/SFPPX, SFRIY/SFPPY, INIT/FSRI/FSPP.
constexpr Cell kTable[12][5] = {
    {{kFFTSFRIX, 1}, {kFFTSFRIY, -1}, {kFFTFSRI, -1}, {kFFTSFRI, 1}, {kFFTSFRIX, 1}},
    {{kFFTSFRIY, 1}, {kFFTSFRIX, -1}, {kFFTSFRI, 1}, {kFFTFSRI, -1}, {kFFTSFRIY, 1}},
    {{kFFTSFRI, 1}, {kFFTFSRI, -1}, {-3, 0}, {-4, 0}, {kFFTSFRI, 1}},
    {{kFFTSFPPX, 1}, {kFFTSFPPY, -1}, {kFFTFSPP, -1}, {kFFTSFPP, 1}, {kFFTSFPPX, 1}},
    {{kFFTSFPPY, 1}, {kFFTSFPPX, -1}, {kFFTSFPP, 1}, {kFFTFSPP, -1}, {kFFTSFPPY, 1}},
    {{kFFTSFPP, 1}, {kFFTFSPP, -1}, {-3, 0}, {-4, 0}, {kFFTSFPP, 1}},
    {{kFFTFSRI, 1}, {-2, 0}, {-3, 0}, {-4, 0}, {kFFTFSRI, 1}},
    {{kFFTFSRI, 1}, {-2, 0}, {-3, 0}, {-4, 0}, {kFFTFSRI, 1}},
    {{kFFTFSRI, 1}, {-2, 0}, {-3, 0}, {-4, 0}, {kFFTFSRI, 1}},
    {{-1, 0}, {kSame, 1}, {kSame, 1}, {kSame, 1}, {-5, 0}},
    {{kFFTFSRI, 1}, {kFFTSFRI, 1}, {kFFTSFRIX, 1}, {kFFTSFRIY, 1}, {kFFTFSRI, 1}},
    {{kFFTFSPP, 1}, {kFFTSFPP, 1}, {kFFTSFPPX, 1}, {kFFTSFPPY, 1}, {kFFTFSPP, 1}},
};

// Unknown types fall into the last column, so describeFftInput rejects types outside 0 … 8 before
// this is reached. For a raw image the type is ignored.
Column columnOf(bool raw, int type) {
  if (raw) return kRaw;
  switch (type) {
    case kFFTSFRI:
    case kFFTSFPP:
      return kSF;
    case kFFTSFRIX:
    case kFFTSFPPX:
      return kSFX;
    case kFFTSFRIY:
    case kFFTSFPPY:
      return kSFY;
    default:
      return kFS;
  }
}

// No operation: rows and columns, or the one direction an X or Y spectrum lacks.
int defaultOp(Column column) {
  // XYRI is an error cell for the X and Y columns, so these need a one-direction default: SFRIX
  // with XRI gives FSRI by an inverse run.
  return column == kSFX ? kXRI : column == kSFY ? kYRI : kXYRI;
}

// Needs raw, inputType and op, and a head that is already filled, because only its type is
// replaced here. A raw image without an operation becomes XYRI, which gives SFRI with dir 1.
void chooseOutput(GfftRun& run) {
  const Column column = columnOf(run.raw, run.inputType);
  if (run.op == kNoOp) run.op = defaultOp(column);
  const Cell cell = kTable[run.op][column];
  if (cell.type < 0) appFail(kTableErrors[-1 - cell.type]);
  run.head.type = cell.type == kSame ? run.inputType : cell.type;
  run.dir = cell.dir;
}

// The smallest power of two not below n, or 0 if that exceeds kFftMaxSize: 600 gives 1024, and 512
// stays 512. The long long keeps the doubling from overflowing for an n near the int limit.
int paddedSize(int n) {
  long long p = 1;
  while (p < n) p *= 2;
  return p > kFftMaxSize ? 0 : static_cast<int>(p);
}

void describeFftInput(GfftRun& run, const char* id) {
  RAMImage* in = run.input.get();
  const std::string message = format("Error in open %s\n", id);
  if (in->fd < 0) appFail(message);
  // Flushed first because the header is then read through the descriptor, not from the image in
  // memory.
  flushRAMImage(in);
  run.inputHead = readFftHead(in->fd, message);
  const FFTHead& h = run.inputHead;
  if (!isPowerOfTwo(h.rows) || !isPowerOfTwo(h.columns) || h.rows > kFftMaxSize || h.columns > kFftMaxSize)
    appFail(message);
  run.raw = false;
  run.inputType = h.type;
  const bool ri = h.type == kFFTSFRI || h.type == kFFTFSRI || h.type == kFFTSFRIX || h.type == kFFTSFRIY;
  // Here op is still what the user asked for; chooseOutput fills in the default only afterwards.
  if (run.op == kRI && ri) appFail("Input FFT is already in {real,image} format.\n");
  if (run.op == kPP && isPowerPhase(h.type)) appFail("Input FFT is already in {power,phase} format.\n");
  if (h.type < 0 || h.type > 8) appFail("Must be SFRI[X|Y], SFPP[X|Y], FSRI, FSPP or INIT file!\n");
  // The output inherits the whole input header, and chooseOutput then overwrites the type. Copying
  // it after that call would undo the choice.
  run.head = h;
  run.rows = h.rows;
  run.columns = h.columns;
  chooseOutput(run);
}

void describeRawInput(GfftRun& run, const Options& options) {
  const ImageHead& ih = run.input.head();
  const bool palette = ih.paletteSize > 0;
  const int bands = palette ? 3 : ih.bands;
  const int band = options.has("-b") ? options.integer("-b", 1) : 1;
  // Band 0 is accepted only for a palette image, which otherwise counts as having three bands.
  if ((band < 1 || band > bands) && !(band == 0 && palette))
    appFail(format("Wrong band number: %d (max bands: %d).\n", band, bands));
  // Zero-based, so band 0, the palette indices, becomes −1.
  run.readBand = band - 1;
  run.sourceRows = ih.rows;
  run.sourceColumns = ih.columns;
  // The spectrum has the padded size while the source size is kept beside it: 600 × 800 pixels
  // give a 1024 × 1024 spectrum.
  run.rows = paddedSize(ih.rows);
  run.columns = paddedSize(ih.columns);
  if (run.rows == 0 || run.columns == 0) appFail("Image is too large for the FFT buffer.\n");
  run.head = FFTHead{};
  std::memcpy(run.head.source, ih.path, std::min(sizeof run.head.source, std::strlen(ih.path)));
  run.head.band = band;
  run.head.rows = run.rows;
  run.head.columns = run.columns;
  run.head.sourceRows = ih.rows;
  run.head.sourceColumns = ih.columns;
  chooseOutput(run);
}

// Runs after chooseOutput, as it relies on the final op, dir, output type and padded size. Plain
// transforms may go without a filter; XY, XX, YY and FLTR may not.
void chooseFilter(GfftRun& run, const Options& options) {
  const char* text = options.get("-fp");
  if (text != nullptr && (run.op == kRI || run.op == kPP))
    appFail("Filter is not allowed for the specified op.\n");
  if (text == nullptr) {
    if (run.op == kXY || run.op == kXX || run.op == kYY || run.op == kFLTR)
      appFail("Missing filter specification!\n");
    return;
  }
  const float angle = static_cast<float>(options.real("-fa", 0));
  const auto choice = parseFilter(text, run.rows, run.columns, angle);
  if (!choice) appFail("Invalid filter specification.\n");
  // A forward run is matched by its output type, an inverse one by its input type, so that a
  // transform's filter form follows the spectrum side: SFRI with XYRI yields FSRI at dir −1, and
  // SFRI is used.
  const int type = run.dir > 0 ? run.head.type : run.inputType;
  const bool rowsOnly = run.op == kXRI || run.op == kXPP || run.op == kXX;
  const bool columnsOnly = run.op == kYRI || run.op == kYPP || run.op == kYY;
  const auto form = filterForm(type, rowsOnly, columnsOnly);
  if (!form) appFail("wrong type of FFT image for filtering.\n");
  // The suite holds three consecutive forms for each filter kind, so kind 1 with form 2 is entry
  // 5.
  run.filter = fltrSuite[3 * choice->kind + *form];
  run.filterParams = choice->params;
}

// The output is written as a new file beside the earlier one; an image of the earlier file must
// be an FFT image of the spectrum's size, and it reads the new file once the run is done.
void openOutput(GfftRun& run, const char* id) {
  int err = 0;
  run.output = tryOpenImage(id, &err);
  run.outPath = id;
  // Failing to open the output is no error: the file is then created under the given name. If it
  // does open, the path comes from the image itself.
  if (run.output) {
    const ImageHead& oh = run.output.head();
    if (oh.imageType != IMG_FFT || oh.rows != run.rows || oh.columns != run.columns || run.output->fd < 0)
      appFail("Wrong type of output file.\n");
    flushRAMImage(run.output.get());
    run.outPath = oh.path;
  }
  try {
    run.file = createFftFile(run.outPath, run.head);
  } catch (const AppFailure& failure) {
    appFail(failure.what() + format("Error in creating %s.\n", id));
  }
}

// The order matters: the input fixes type and size, the filter depends on both, and the output is
// created only after these checks, so a bad option leaves no new file behind.
void parseGfft(GfftRun& run, const Options& options) {
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input image missing!\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Output image missing!\n");
  run.input = openImage(in, "Error in open %s\n");
  if (const char* op = options.get("-op")) {
    run.op = options.keyword("-op",
                             {kOps[0], kOps[1], kOps[2], kOps[3], kOps[4], kOps[5], kOps[6], kOps[7], kOps[8],
                              kOps[9], kOps[10], kOps[11]},
                             kNoOp);
    if (run.op < 0) appFail(format("Undefined operation: -op %s\n", op));
  }
  if (run.input.head().imageType == IMG_FFT) {
    describeFftInput(run, in);
  } else {
    describeRawInput(run, options);
  }
  chooseFilter(run, options);
  resetFftStats(run.head);
  openOutput(run, out);
  // Eight bytes for each point of the spectrum, capped at kFftBufferBytes. The 8LL makes the
  // product 64-bit, as rows × columns × 8 could overflow an int. The resize below counts in units
  // of four bytes.
  run.bufferBytes = std::min<long long>(8LL * run.rows * run.columns, kFftBufferBytes);
  try {
    run.work.resize(static_cast<size_t>(run.bufferBytes / 4));
  } catch (const std::bad_alloc&) {
    appFail("Error in allocGFFT!\n");
  }
}

// Puts the new file in place; an image of the earlier file then reads the new one through
// the descriptor it holds.
void closeGfft(GfftRun& run) {
  run.work = {};
  finishFftStats(run.head);
  // The header is written after the passes because its statistics are complete only then, and
  // before the commit so that the file put in place already has them.
  writeFftHead(run.file->fd(), run.head);
  commitFftFile(*run.file, run.outPath);
  run.input.release();
  if (!run.output) return;
  RAMImage* image = run.output.get();
  // The new file is opened with the access mode of the old descriptor, so a read-only image stays
  // read-only.
  const int mode = ::fcntl(image->fd, F_GETFL) & O_ACCMODE;
  UniqueFd fresh(::open(nativePath(run.outPath.c_str()).c_str(), mode | O_CLOEXEC));
  // dup3 makes the image's existing descriptor number refer to the new file, so the number held in
  // the image stays valid. Close-on-exec is passed again because a duplicate does not inherit it.
  // A failure here comes after the commit, so the new file stays in place.
  if (!fresh || ::dup3(fresh.get(), image->fd, O_CLOEXEC) < 0)
    appFail(format("%s: %s\n", run.outPath.c_str(), std::strerror(errno)));
  // What the image holds in memory, histograms included, came from the earlier file and must not
  // outlive the switch.
  inValidateRAMImage(image);
  resetHistograms(image);
  updateClient(image, nullptr, 2);
  run.output.release();
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gFFTransAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage, {"-in", "-out", "-op", "-b", "-fp", "-fa"},
                        [](Options& options) {
                          // A failed run removes the new file; the earlier one stays as it was.
                          GfftRun run;
                          // Each step works on what the previous one left in run, and a failure
                          // skips the rest, so closeGfft commits only after all passes have
                          // succeeded.
                          parseGfft(run, options);
                          runGfftPasses(run);
                          closeGfft(run);
                        });
}

// The Tcl command form: runs gfftrans with the words after the subcommand; always TCL_OK.
extern "C" VORN_EXPORT int rimgFFT(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc < 2) return 0;
  // The result is dropped, so a script cannot tell a failed run from the return code. With only
  // the subcommand given, the option list is empty and the run ends at the missing input.
  gFFTransAp("rimage gfftrans", argc - 2, argv + 2);
  return 0;
}
