// JPEG files through libjpeg: the header for the probe, whole-image decoding into the line cache,
// and encoding into memory whose bytes then replace the file's contents.
//
// libjpeg's error exit jumps back with longjmp. The functions that set the jump point hold no
// object with a destructor; buffers they need are owned by their callers or by libjpeg's pools.
#include <unistd.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// The message codes (the end-of-file warning).
#include <jerror.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/boundary.h"
#include "core/console.h"
#include "core/file.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "store/record.h"
#include "store/swap.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

constexpr int kDefaultQuality = 90;
constexpr const char* kNotJpeg = "not a jpeg file...\n";
constexpr size_t kSourceBuffer = 64 << 10;
constexpr int kRowsPerRead = 16;
// Huffman coding spends at least two bits on an 8 × 8 block of a plain greyscale picture (256
// pixels a byte); this leaves room for arithmetic coding of very even pictures.
constexpr int64_t kMaxPixelsPerByte = 4096;

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  char warning[JMSG_LENGTH_MAX];  // the first warning, printed once libjpeg is done
};

void errorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  longjmp(error->jump, 1);
}

void quietOutput(j_common_ptr) {}

// Keeps the decoder's warning (libjpeg passes on the first of an image) for the console: printing
// may run scripts, which must not happen inside libjpeg.
void keepWarning(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  if (error->warning[0] == '\0') (*info->err->format_message)(info, error->warning);
}

// The probe and the encoder drop warnings; decoding keeps them.
void initError(JpegError& error, bool keepWarnings = false) {
  jpeg_std_error(&error.manager);
  error.manager.error_exit = errorExit;
  error.manager.output_message = keepWarnings ? keepWarning : quietOutput;
  error.message[0] = '\0';
  error.warning[0] = '\0';
}

// Reads the file by position, so the image's own descriptor and position are never touched.
struct FdSource {
  jpeg_source_mgr manager;
  int fd;
  int64_t offset;
  bool hitEnd;  // the file ended before the image did (warned once)
  JOCTET buffer[kSourceBuffer];
};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<FdSource*>(info->src);
  const ssize_t got = readAt(source->fd, source->buffer, kSourceBuffer, source->offset);
  if (got <= 0) {
    // A truncated file ends with an inserted end marker and a warning, as libjpeg's own sources
    // do: the rows that arrived are decoded, the rest as libjpeg fills them.
    if (!source->hitEnd) {
      info->err->msg_code = JWRN_JPEG_EOF;
      (*info->err->emit_message)(reinterpret_cast<j_common_ptr>(info), -1);
    }
    source->hitEnd = true;
    source->buffer[0] = 0xff;
    source->buffer[1] = JPEG_EOI;
    source->manager.bytes_in_buffer = 2;
  } else {
    source->offset += got;
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
  }
  source->manager.next_input_byte = source->buffer;
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<FdSource*>(info->src);
  if (count <= 0) return;
  const auto held = static_cast<long>(source->manager.bytes_in_buffer);
  if (count <= held) {
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<size_t>(count);
    return;
  }
  source->offset += count - held;  // the next fill reads after the skipped bytes
  source->manager.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

void attachSource(j_decompress_ptr info, FdSource& source, int fd) {
  source.fd = fd;
  source.offset = 0;
  source.hitEnd = false;
  source.manager = {};
  source.manager.init_source = initSource;
  source.manager.fill_input_buffer = fillInput;
  source.manager.skip_input_data = skipInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = termSource;
  info->src = &source.manager;
}

bool hasSignature(int fd) {
  uint8_t start[3];
  return readExactly(fd, start, 3, 0) && start[0] == 0xff && start[1] == 0xd8 && start[2] == 0xff;
}

struct JpegSize {
  int width = 0, height = 0, components = 0;
};

bool readSize(int fd, JpegSize& size, JpegError& error, FdSource& source) {
  jpeg_decompress_struct info;
  info.err = &error.manager;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  attachSource(&info, source, fd);
  jpeg_read_header(&info, TRUE);
  size.width = static_cast<int>(info.image_width);
  size.height = static_cast<int>(info.image_height);
  size.components = info.num_components;
  jpeg_destroy_decompress(&info);
  return true;
}

// Decodes into band-lines (line × bands + band, lineBytes apart); false on a library error or a
// file whose size or components differ from the description.
bool decode(int fd, const ImageHead& head, uint8_t* data, int64_t lineBytes, JpegError& error,
            FdSource& source) {
  jpeg_decompress_struct info;
  info.err = &error.manager;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  attachSource(&info, source, fd);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const int c = info.output_components;
  if (static_cast<int>(info.output_width) != head.columns ||
      static_cast<int>(info.output_height) != head.rows || c != head.bands) {
    std::snprintf(error.message, sizeof error.message, "JPEG size or components differ from the description");
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Several rows a call: the library then converts its colours in longer runs.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * c, kRowsPerRead);
  uint8_t* outs[MAX_COMPONENTS];  // no destructor may lie between here and the jump point
  while (info.output_scanline < info.output_height) {
    const int64_t line = info.output_scanline;
    const JDIMENSION got = jpeg_read_scanlines(&info, rows, kRowsPerRead);
    for (JDIMENSION r = 0; r < got; ++r) {
      for (int j = 0; j < c; ++j) outs[j] = data + lineBytes * ((line + r) * c + j);
      deinterleaveRow(rows[r], c, head.columns, 1, outs);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Encodes width × height pixels of bands band-lines (null: zeros) into a buffer from malloc.
bool encode(int width, int height, int bands, int components, int quality, const uint8_t* data,
            int64_t lineBytes, uint8_t* row, unsigned char** out, unsigned long* size, JpegError& error) {
  jpeg_compress_struct info;
  info.err = &error.manager;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  JSAMPROW rows[1] = {row};
  while (info.next_scanline < info.image_height) {
    const int64_t line = info.next_scanline;
    for (int b = 0; data != nullptr && b < bands; ++b) {
      const uint8_t* in = data + lineBytes * (line * bands + b);
      for (int x = 0; x < width; ++x) row[x * bands + b] = in[x];
    }
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

struct JpegState {
  bool decoded = false;  // the cache holds the file's pixels; never write back before
};

// Replaces the file's contents with an encoded image; false (errno set) on any failure.
bool writeEncoded(int fd, const ImageHead& head, int components, int quality, const uint8_t* data,
                  int64_t lineBytes) {
  if (components != 1 && components != 3) {
    errno = EINVAL;
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(head.columns) * components, 0);
  auto* error = new JpegError;
  initError(*error);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  const bool ok = encode(head.columns, head.rows, data ? head.bands : 0, components, quality, data, lineBytes,
                         row.data(), &bytes, &size, *error);
  if (!ok) printError("%s\n", error->message);
  delete error;
  bool written = ok && writeAll(fd, bytes, size, 0) && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  if (ok && !written && errno == 0) errno = EIO;
  std::free(bytes);
  if (!ok) errno = EIO;
  return written;
}

// Decodes the file into band-lines; 1 on success (also for a file cut short: libjpeg's warning
// is then the message), 0 with the error. Nothing is printed.
int decodeJpeg(int fd, const ImageHead& head, uint8_t* data, int64_t lineBytes, std::string& message) {
  if (!hasSignature(fd)) {
    message = kNotJpeg;
    return 0;
  }
  auto error = std::make_unique<JpegError>();
  auto source = std::make_unique<FdSource>();
  initError(*error, true);
  const bool ok = decode(fd, head, data, lineBytes, *error, *source);
  const char* text = ok ? error->warning : error->message;
  message = text[0] != '\0' ? std::string(text) + "\n" : std::string();
  return ok ? 1 : 0;
}

// The decoder's message: the foreign file on standard output (as ever), libjpeg's on standard error.
void tell(const std::string& message) {
  if (message == kNotJpeg) {
    print("%s", message.c_str());
  } else if (!message.empty()) {
    printError("%s", message.c_str());
  }
}

}  // namespace

int loadJpegInto(int fd, const ImageHead& head, uint8_t* data, int64_t lineBytes) {
  std::string message;
  const int ok = decodeJpeg(fd, head, data, lineBytes, message);
  tell(message);
  return ok;
}

int probeJpeg(int fd, const char*, ImageHead* head, FormatData* data) {
  if (!hasSignature(fd)) return 0;
  auto error = std::make_unique<JpegError>();
  auto source = std::make_unique<FdSource>();
  initError(*error);
  JpegSize size;
  if (!readSize(fd, size, *error, *source)) return 0;
  ImageHead probed = *head;
  setPlainHead(probed, IMG_JPEG, PIXEL_BYTE, size.components);
  probed.rows = size.height;
  probed.columns = size.width;
  probed.dataOffset = 0;
  probed.recordBytes = kDefaultQuality;
  probed.swap = hostMsbFirst();
  if (!plausibleHead(probed) ||
      !claimBackedByFile(fd, int64_t{size.width} * size.height, kBelievedWholePixels, 0, kMaxPixelsPerByte)) {
    return 0;
  }
  *head = probed;
  if (data != nullptr) {
    data->data = new JpegState;
    data->destroy = [](void* p) { delete static_cast<JpegState*>(p); };
  }
  return IMG_JPEG;
}

void registerJpegFormat() {
  static const FormatOps kJpeg{
      .name = "JPEG",
      .layout = Layout::wholeImage,
      .writeBlank =
          [](int fd, ImageHead* head) {
            const int components = head->paletteSize > 0 || head->bands == 3 ? 3 : 1;
            if (head->bands != 1 && head->bands != 3) return -1;
            return writeEncoded(fd, *head, components, kDefaultQuality, nullptr, 0) ? 0 : -1;
          },
      .opened =
          [](RAMImage* image) {
            // A new file opened with its creator's description has no state from a probe yet.
            if (image->formatData == nullptr) {
              image->formatData = new JpegState;
              recordOf(image).releaseData = [](void* p) { delete static_cast<JpegState*>(p); };
            }
            return true;
          },
      .readImage =
          [](RAMImage* image) {
            const ImageHead& head = image->imageHead;
            const int64_t n = static_cast<int64_t>(head.rows) * head.bands;
            // Decoding writes every band-line; a failure clears them below.
            for (int64_t t = 0; t < n && t < image->slots; ++t) image->slotTags[t] = static_cast<int>(t);
            std::string message;
            const bool ok = cBoundary(0, [&] {
                              return decodeJpeg(image->fd, head, image->cache, image->lineBytes, message);
                            }) != 0;
            // A failed decoding leaves no partial pixels behind.
            if (!ok) std::memset(image->cache, 0, static_cast<size_t>(n * image->lineBytes));
            if (image->formatData != nullptr) static_cast<JpegState*>(image->formatData)->decoded = ok;
            tell(message);  // last: printing may run scripts that close the image
          },
      .writeImage =
          [](RAMImage* image) {
            auto* state = static_cast<JpegState*>(image->formatData);
            // An image whose decoding failed holds no pixels of the file: writing it would lose them.
            if (state == nullptr || !state->decoded) {
              errno = EIO;
              return false;
            }
            const ImageHead& head = image->imageHead;
            const int quality = head.recordBytes < 0 ? kDefaultQuality : std::min(head.recordBytes, 100);
            if (!writeEncoded(image->fd, head, head.bands, quality, image->cache, image->lineBytes))
              return false;
            // The cache is decoded again from the file just written, so it holds the stored pixels.
            for (int s = 0; s < image->slots; ++s) image->slotTags[s] = -1;
            state->decoded = false;
            return true;
          },
  };
  setFormatOps(IMG_JPEG, &kJpeg);
}

}  // namespace vorn

using namespace vorn;

extern "C" {
VORN_EXPORT int imgJPEG(int fd, ImageHead* head) {
  return probeJpeg(fd, nullptr, head, nullptr) ? 1 : 0;
}
// The file's own description gives the cache layout: band-lines of every band, lineBytes apart.
VORN_EXPORT int loadJPEG(int fd, unsigned char* data, int lineBytes) {
  ImageHead head{};
  if (probeJpeg(fd, nullptr, &head, nullptr) <= 0) {
    print("%s", kNotJpeg);
    return 0;
  }
  return loadJpegInto(fd, head, data, lineBytes);
}
}

extern "C" {

// Decodes the whole file into a cache of every line of every band; 0 when the cache cannot be
// had or decoding failed (the image then holds no pixels of the file and is not written back).
VORN_EXPORT int readJPEG(RAMImage* image) {
  const ImageHead& head = image->imageHead;
  if (image->slots < head.rows * head.bands && setRAMImageBuf(image, head.rows) == 0) {
    print("Error of malloc in readJPEG.\n");
    return 0;
  }
  formatOps(IMG_JPEG).readImage(image);
  const auto* state = static_cast<const JpegState*>(image->formatData);
  return state != nullptr && state->decoded ? 1 : 0;
}

VORN_EXPORT unsigned char* writeJPEG(RAMImage* image) {
  if (!formatOps(IMG_JPEG).writeImage(image)) printError("Error in writing %s\n", image->imageHead.path);
  return image->cache;
}

VORN_EXPORT int dumpJPEG(int fd, int width, int height, int bands, int quality, const unsigned char* data,
                         int lineBytes) {
  ImageHead head{};
  head.columns = width;
  head.rows = height;
  head.bands = bands;
  return cBoundary(false, [&] { return writeEncoded(fd, head, bands, quality, data, lineBytes); }) ? 1 : 0;
}

VORN_EXPORT int initJPEG(int fd, ImageHead* head) {
  return formatOps(IMG_JPEG).writeBlank(fd, head);
}

}  // extern "C"
