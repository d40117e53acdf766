// The store's whole knowledge of a file format: one FormatOps record per image type, filled by
// that format's module on the formats floor, and the chain of probes that recognise files.
//
// The store holds no switch over formats. It looks up the record of an image's type and runs the
// generic layout the record names (band-sequential, band-interleaved, pixel rows, bottom-up rows,
// blocks of rows, whole image, volumes), calling the record's own procedures only where a layout
// needs them. A new format therefore writes a probe, fills a record, and names its layout; the
// own-format module (formats/own/) is the model to copy.
//
// Registration: each format module offers a function that calls setFormatOps() for every image
// type it serves, and a probe. The package floor lists the built-in formats in probe order
// (package/formats.cpp) and registers them at load time; other extensions add probes through the
// exported imgTypeAdd(), which run before or after the built-in ones.
//
// Conventions every procedure of a record keeps:
// - Positions are absolute byte offsets from byte 0 of the file, 64-bit; read and write with
//   readAt/readExactly/writeAll (core/file.h), never with the file position.
// - The cache is in host byte order. Where `swapSamples` is set the store reverses multi-byte
//   samples after reading and before writing; a format with its own byte handling leaves it clear.
// - A failed or short write is reported with reportWriteFailure() (errno set), never silently; a
//   short read leaves the rest of the slot zero, and a real read error is reported with
//   reportReadFailure(). The store prints each once and records it in the image.
// - A procedure may throw (Failure, bad_alloc): the store catches it at its C boundary. A throwing
//   writer counts as a failed write, a throwing reader leaves the requested band-line zero.
#pragma once

#include <cstdint>
#include <vector>

#include "store/image_types.h"
#include "vorn/image.h"

namespace vorn {

// Private state a probe hands to the image it describes, with the procedure that releases it.
// The store calls destroy(data) when the image lets go of its format data (re-description,
// destruction), whatever the image's map type says. A null destroy means nothing to release.
struct FormatData {
  void* data = nullptr;
  void (*destroy)(void* data) = nullptr;
};

// How the pixel data of an image lie; the store fills slots and writes them back by this.
// b = bands, R = recordBytes, V = volumeOffset (the current volume's data offset).
enum class Layout {
  none,             // nothing read or written: slots keep their bytes (memory images)
  bandSequential,   // band-line (line, band) at (band × rows + line) × R + V
  bandInterleaved,  // band-line (line, band) at (line × b + band) × R + V
  pixelRows,        // row `line` (R bytes, every band interleaved by pixel) at rowOffset(line)
  bottomUpRows,     // as pixelRows, but row `line` at (rows − 1 − line) × R + V
  rowBlocks,        // readBlock brings whole rows at once (strips, tiles); rows written as pixelRows
  wholeImage,       // readImage fills every line at once; writeImage writes the whole image back
  volumes,          // the first access selects volume 1 through seekVolume, which fills the cache
};

// A probe looks at the open file `fd` and answers the image type it recognised (above 0) after
// filling `head` (and `data` when it keeps private state), 0 when the file is not its format, or
// below 0 when the file is its format but damaged. It may also throw Failure(message): the chain
// prints the message on the console's standard error and answers -1. A probe reads with readAt
// and leaves the file position alone. The store checks the filled sizes and offsets afterwards
// (checkHead), so a probe need not repeat that check.
using Probe = int (*)(int fd, const char* path, ImageHead* head, FormatData* data);

// What a probed file's pixel data claim, in bytes, for the shared check after the probe.
struct DataClaim {
  int64_t least = 0;    // without these not one line of each band can be read
  int64_t claimed = 0;  // all the pixel data the description claims
  int64_t held = 0;     // of those, what the file holds
};

struct FormatOps {
  const char* name = "UNKNOWN";  // for messages
  Layout layout = Layout::none;
  bool swapSamples = false;  // reverse multi-byte samples when `swap` is set (raw layouts)
  bool needsProbe = false;   // refuse a caller's description: the probe makes state the image needs

  // New files (createImage). writeHeader writes the header at byte 0 and answers a non-negative
  // value (normally the data offset) or -1; it may adjust head (offset, record length). Null: no
  // header. writeBlank writes a blank image itself (whole-image formats) and answers dataOffset
  // or -1; null: the store writes zeroed pixel data of the size the layout gives.
  int (*writeHeader)(int fd, int checkDisk, ImageHead* head) = nullptr;
  int (*writeBlank)(int fd, ImageHead* head) = nullptr;

  // An open image. All are optional unless its layout needs them.
  // opened: after the cache exists (install state, decode a first image); false fails the open
  //   with error 3. The store has already installed seekVolume from this record.
  bool (*opened)(RAMImage* image) = nullptr;
  // linesPerBand: adjusts the lines per band the store asks for (strip or tile multiples).
  int (*linesPerBand)(const RAMImage* image, int k) = nullptr;
  // seekVolume: selects volume n (1-based; 0 next, negative last); answers the current volume,
  //   -2 when there is no other, -1 on an error. Null: volumes lie one after another in the file.
  int (*seekVolume)(RAMImage* image, int n) = nullptr;
  // readImage / writeImage (wholeImage): read every line into the cache with the put functions or
  //   the slots; write the whole image from the cache. writeImage answers false on a failed write
  //   (errno set); the store then clears every changed bit, so the file is written once per flush.
  void (*readImage)(RAMImage* image) = nullptr;
  bool (*writeImage)(RAMImage* image) = nullptr;
  // readBlock (rowBlocks): the rows of the block holding `line`, recordBytes apart, into `rows`
  //   (resized to the block, emptied when it cannot be read), with the block's first line and
  //   line count. The store keeps `rows` from call to call, so a pass allocates it once.
  void (*readBlock)(RAMImage* image, int line, int* firstLine, int* lineCount,
                    std::vector<uint8_t>& rows) = nullptr;
  // rowOffset (pixelRows, rowBlocks): where row `line` lies in the file, or -1 when it cannot be
  //   written in place (then writing it is a failed write). Null: line × recordBytes + V.
  int64_t (*rowOffset)(const RAMImage* image, int line) = nullptr;
  // writeRows (rowBlocks): writes count rows from `line` (every band, file order, recordBytes
  //   apart) where rows have no single offset (tiles); false on a failed write (errno set).
  //   Null: rows are written at rowOffset.
  bool (*writeRows)(RAMImage* image, int line, int count, const uint8_t* rows) = nullptr;
  // updateIndices: rewrites the palette stored in the file from head; non-negative on success.
  int (*updateIndices)(int fd, ImageHead* head, void* formatData) = nullptr;
  // claim: what the probed head and format data claim, for data that do not lie in one run from
  //   dataOffset (strips, tiles, compressed rows). Null: the run of records the layout gives;
  //   whole-image and volume layouts without it check their claims in their probes.
  DataClaim (*claim)(int fd, const ImageHead& head, const void* formatData) = nullptr;
  // fillHist: fills the band records from the file's own statistics; false when it has none.
  bool (*fillHist)(int fd, const ImageHead* head, Hist* hists) = nullptr;

  // Own line procedures that replace the cache's generic ones (packed memory types).
  unsigned char* (*getLine)(RAMImage* image, int line, int band, int read) = nullptr;
  void (*flushLine)(RAMImage* image, int slot) = nullptr;
};

// The record of an image type; types without one get a record with Layout::none.
const FormatOps& formatOps(int imageType);
// Installs the record of an image type (the record must outlive the process: use a static).
void setFormatOps(int imageType, const FormatOps* ops);

// The built-in probe chain, in the order of registration (the package floor's list).
void addBuiltinProbe(const char* name, Probe probe);
// The probe tried after the registered back list, last of all (video).
void setLastProbe(Probe probe);

// The shared check of a description after a probe and before any constructor uses it: rows,
// columns and bands at least 1, pixel type 1 to 9, a non-negative offset, sizes that fit 64-bit
// positions, whole-byte samples where several bands interleave by pixel; paletteSize held to
// 0..256 and bits set from the pixel type. False when refused (the open fails with error 8).
bool checkHead(ImageHead& head);

// The shared check of a probed file's pixel data against its size, after checkHead: false (after
// a message) when the file cannot hold one line of each band; true, with a warning that gives the
// shortfall, when it holds less than the description claims (a file cut short still opens).
bool checkClaimedData(int fd, const char* path, const ImageHead& head, const void* formatData);
// The same judgement of a claim a format computed itself (a page described after the open).
bool claimHeld(const char* path, const DataClaim& claim);

// Reports a failed write of an image (errno tells why): printed once with the path on the
// console's standard error and recorded in the image, so the running command gives TCL_ERROR.
void reportWriteFailure(RAMImage* image, int errnum);
// Reports a failed read once, the same way (errnum 0: the file ends early, as readExactly
// leaves it); the image still opens.
void reportReadFailure(RAMImage* image, int errnum);

}  // namespace vorn
