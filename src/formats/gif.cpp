// GIF87a and GIF89a files: read-only one-band palette images whose logical screen is the line
// cache; the image blocks of a GIF89a file are its volumes, drawn in turn onto the same canvas.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/boundary.h"
#include "core/console.h"
#include "core/file.h"
#include "formats/gif.h"
#include "formats/gif_compose.h"
#include "formats/gif_stream.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "store/record.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

constexpr int kExtension = 0x21, kImage = 0x2c, kTrailer = 0x3b;
constexpr int kGraphicControl = 0xf9;
constexpr int kDefaultDelay = 33;  // milliseconds, for a delay of 0
// One LZW code of at least 2 bits gives at most 4096 pixels.
constexpr int64_t kMaxPixelsPerByte = int64_t{4} * 4096;

// What a frame's disposal method asks once it has been shown, before the next frame is drawn:
// its rectangle back to the transparent index (2), or to what it covered (3).
struct Disposal {
  int method = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // the rectangle, within the canvas
  std::vector<uint8_t> under;                    // method 3: the indices the frame covered
  ColourTable underTable;                        // and the palette they showed in
};

// The global colour table, restored for frames without a local one, whether the canvas holds
// indices of no table yet (cleared or filled by a disposal): the next frame's table then applies,
// and the disposal the last frame drawn left pending.
struct GifState {
  int paletteSize = 0;
  uint8_t palette[256][3] = {};
  bool canvasInFrameTable = true;
  Disposal pending;
};

struct Screen {
  int signature = 0;  // 10 or 11
  int width = 0, height = 0;
  int paletteSize = 0;
  uint8_t palette[256][3] = {};
  int64_t dataOffset = 0;
  int transparent = -1;        // of the graphic controls before the first image
  bool firstHasLocal = false;  // the first image brings its own colour table
};

bool readTable(GifStream& s, int entries, uint8_t palette[256][3]) {
  uint8_t bytes[768];
  if (!s.read(bytes, 3 * static_cast<size_t>(entries))) return false;
  std::memcpy(palette, bytes, 3 * static_cast<size_t>(entries));
  return true;
}

// Scans from the first block to the first image descriptor for its transparent index.
void scanToFirstImage(GifStream& s, Screen& screen) {
  uint8_t block[255];
  for (;;) {
    const int b = s.byte();
    if (b == kImage) {
      uint8_t descriptor[9];
      if (s.read(descriptor, 9)) screen.firstHasLocal = (descriptor[8] & 0x80) != 0;
      return;
    }
    if (b != kExtension) return;
    const int label = s.byte();
    if (label == kGraphicControl) {
      const int n = s.subBlock(block);
      if (n >= 4 && (block[0] & 1)) screen.transparent = block[3];
      if (n < 0) return;
      if (n == 0) continue;
    } else if (label < 0) {
      return;
    }
    if (!s.skipSubBlocks()) return;
  }
}

bool readScreen(int fd, Screen& screen) {
  uint8_t signature[6];
  // Most files the chain shows this probe are no GIF files: six bytes tell.
  if (!readExactly(fd, signature, 6, 0)) return false;
  GifStream s(fd, 6);
  if (std::memcmp(signature, "GIF87a", 6) == 0) screen.signature = IMG_GIF87A;
  if (std::memcmp(signature, "GIF89a", 6) == 0) screen.signature = IMG_GIF89A;
  if (screen.signature == 0) return false;
  screen.width = s.u16();
  screen.height = s.u16();
  const int packed = s.byte();
  if (s.byte() < 0 || s.byte() < 0 || packed < 0 || screen.height < 0) return false;
  if (packed & 0x80) {
    screen.paletteSize = 2 << (packed & 7);
    if (!readTable(s, screen.paletteSize, screen.palette)) return false;
  }
  screen.dataOffset = s.position();
  scanToFirstImage(s, screen);
  return true;
}

void fillHead(const Screen& screen, ImageHead& head) {
  setPlainHead(head, screen.signature, PIXEL_BYTE, 1);
  head.columns = screen.width;
  head.rows = screen.height;
  head.paletteSize = screen.paletteSize;
  std::memcpy(head.palette, screen.palette, sizeof screen.palette);
  head.dataOffset = static_cast<int>(screen.dataOffset);
  head.background = screen.transparent;
  head.recordBytes = 0;
  head.swap = hostMsbFirst();
}

GifState& stateOf(RAMImage* image) {
  return *static_cast<GifState*>(image->formatData);
}

uint8_t* canvasRow(RAMImage* image, int row) {
  return image->cache + static_cast<int64_t>(row) * image->lineBytes;
}

void fillCanvas(RAMImage* image, int value) {
  std::memset(image->cache, value & 0xff, static_cast<size_t>(image->lineBytes) * image->imageHead.rows);
}

void tagCanvas(RAMImage* image) {
  for (int line = 0; line < image->imageHead.rows && line < image->slots; ++line)
    image->slotTags[line] = line;
}

// The rows of an image rectangle in the order they are stored (four passes when interlaced).
template <class Fn>
void forEachRow(int top, int height, bool interlaced, Fn&& fn) {
  if (!interlaced) {
    for (int r = 0; r < height; ++r) fn(top + r);
    return;
  }
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int r = kStart[pass]; r < height; r += kStep[pass]) fn(top + r);
  }
}

// Decodes the image's rows, handing the run of each row within the canvas to put(x, y, indices, n).
template <class Put>
void decodeRows(GifLzw& lzw, int left, int top, int width, int height, bool interlaced, const ImageHead& head,
                Put&& put) {
  std::vector<uint8_t> row(static_cast<size_t>(width));
  // Rows and columns outside the logical screen are decoded and dropped.
  const int x0 = std::min(left, head.columns), x1 = std::min(left + width, head.columns);
  forEachRow(top, height, interlaced, [&](int y) {
    if (lzw.ended()) return;  // missing pixels stay undrawn
    const size_t got = lzw.decode(row);
    if (y >= head.rows) return;
    const int end = std::min(x1, left + static_cast<int>(got));
    if (end > x0) put(x0, y, row.data() + (x0 - left), end - x0);
  });
}

// Carries out the disposal the frame shown before left pending (oldKey: its transparent index).
void disposeShownFrame(RAMImage* image, GifState& state, int oldKey) {
  Disposal& d = state.pending;
  ImageHead& head = image->imageHead;
  const int width = d.right - d.left;
  if (d.method == 2 && width > 0) {
    const auto fill = static_cast<uint8_t>(oldKey < 0 ? 255 : oldKey);
    for (int y = d.top; y < d.bottom; ++y)
      std::memset(canvasRow(image, y) + d.left, fill, static_cast<size_t>(width));
    const bool whole = d.left == 0 && d.top == 0 && d.right == head.columns && d.bottom == head.rows;
    if (whole) state.canvasInFrameTable = true;
  } else if (d.method == 3 && !d.under.empty()) {
    FramePixels under(d.left, d.top, width, d.bottom - d.top);
    for (int y = d.top; y < d.bottom; ++y) {
      for (int x = d.left; x < d.right; ++x)
        under.at(x, y) = d.under[static_cast<size_t>(y - d.top) * width + (x - d.left)];
    }
    if (sameColours(d.underTable, head.paletteSize, head.palette)) {
      for (int y = d.top; y < d.bottom; ++y) {
        for (int x = d.left; x < d.right; ++x) canvasRow(image, y)[x] = static_cast<uint8_t>(under.at(x, y));
      }
    } else {
      // The palette changed since: the covered pixels come back as a frame in their own colours.
      ColourTable shown;
      shown.size = head.paletteSize;
      std::memcpy(shown.colours, head.palette, sizeof shown.colours);
      const GifCanvas canvas{image->cache, head.rows, head.columns, image->lineBytes};
      composeFrame(canvas, under, d.underTable, shown, oldKey, oldKey);
      head.paletteSize = shown.size;
      std::memcpy(head.palette, shown.colours, sizeof head.palette);
    }
  }
  d = Disposal{};
}

// Notes what the frame about to be drawn leaves for the next: its rectangle within the canvas and,
// to restore it afterwards, the indices it covers.
void keepForDisposal(RAMImage* image, GifState& state, int method, int left, int top, int width, int height) {
  const ImageHead& head = image->imageHead;
  Disposal& d = state.pending;
  d.method = method;
  d.left = std::min(left, head.columns);
  d.top = std::min(top, head.rows);
  d.right = std::min(left + width, head.columns);
  d.bottom = std::min(top + height, head.rows);
  const int w = d.right - d.left;
  if (method != 3 || w <= 0 || d.bottom <= d.top) return;
  d.under.resize(static_cast<size_t>(w) * (d.bottom - d.top));
  for (int y = d.top; y < d.bottom; ++y)
    std::memcpy(d.under.data() + static_cast<size_t>(y - d.top) * w, canvasRow(image, y) + d.left,
                static_cast<size_t>(w));
  d.underTable.size = head.paletteSize;
  std::memcpy(d.underTable.colours, head.palette, sizeof d.underTable.colours);
}

// Decodes one image block (after its separator) onto the canvas; false on a damaged descriptor.
// A frame drawn with the colour table the canvas shows (every frame of a file without local
// tables) is stored as its indices; a frame with another table over a canvas it does not cover
// is composed into a volume palette that shows both (oldKey: the transparent index before it).
bool drawImage(RAMImage* image, GifStream& s, bool transparent, bool raw, int oldKey, int disposal) {
  ImageHead& head = image->imageHead;
  const int left = s.u16(), top = s.u16(), width = s.u16(), height = s.u16(), packed = s.byte();
  if (left < 0 || top < 0 || width < 0 || height < 0 || packed < 0) return false;
  GifState* state = image->formatData != nullptr ? &stateOf(image) : nullptr;
  if (state != nullptr && !raw) {
    disposeShownFrame(image, *state, oldKey);
    keepForDisposal(image, *state, disposal, left, top, width, height);
  }
  ColourTable table;
  if (packed & 0x80) {
    table.size = 2 << (packed & 7);
    if (!readTable(s, table.size, table.colours)) return false;
  } else if (state != nullptr) {
    table.size = state->paletteSize;
    std::memcpy(table.colours, state->palette, sizeof table.colours);
  } else {
    table.size = head.paletteSize;
    std::memcpy(table.colours, head.palette, sizeof table.colours);
  }
  const int minCodeSize = s.byte();
  if (minCodeSize < 0) return false;
  auto lzw = std::make_unique<GifLzw>(s, minCodeSize);
  const int key = head.background;
  const bool interlaced = (packed & 0x40) != 0;
  const bool direct = raw || state == nullptr || state->canvasInFrameTable ||
                      sameColours(table, head.paletteSize, head.palette);
  if (direct) {
    decodeRows(*lzw, left, top, width, height, interlaced, head,
               [&](int x, int y, const uint8_t* run, int n) {
                 uint8_t* out = canvasRow(image, y) + x;
                 if (!transparent) {
                   std::memcpy(out, run, static_cast<size_t>(n));
                   return;
                 }
                 for (int i = 0; i < n; ++i) {
                   if (run[i] != key) out[i] = run[i];
                 }
               });
    head.paletteSize = table.size;
    std::memcpy(head.palette, table.colours, sizeof head.palette);
  } else {
    const int x0 = std::min(left, head.columns), y0 = std::min(top, head.rows);
    FramePixels frame(x0, y0, std::min(left + width, head.columns) - x0,
                      std::min(top + height, head.rows) - y0);
    decodeRows(*lzw, left, top, width, height, interlaced, head,
               [&](int x, int y, const uint8_t* run, int n) {
                 int16_t* out = &frame.at(x, y);
                 for (int i = 0; i < n; ++i) {
                   if (!transparent || run[i] != key) out[i] = run[i];
                 }
               });
    ColourTable shown;
    shown.size = head.paletteSize;
    std::memcpy(shown.colours, head.palette, sizeof shown.colours);
    const GifCanvas canvas{image->cache, head.rows, head.columns, image->lineBytes};
    composeFrame(canvas, frame, table, shown, oldKey, key);
    head.paletteSize = shown.size;
    std::memcpy(head.palette, shown.colours, sizeof head.palette);
  }
  if (state != nullptr) state->canvasInFrameTable = false;
  lzw->finish();
  return true;
}

void graphicControl(RAMImage* image, GifStream& s, bool& transparent, int& previous, int& disposal) {
  uint8_t block[255];
  const int n = s.subBlock(block);
  if (n > 0) {
    ImageHead& head = image->imageHead;
    disposal = (block[0] >> 2) & 7;
    const int delay = n >= 3 ? (block[1] | block[2] << 8) * 10 : 0;
    image->frameDelay = delay > 0 ? delay : kDefaultDelay;
    transparent = (block[0] & 1) != 0;
    if (transparent && n >= 4) head.background = block[3];
    // An image of the store disposes of each frame after it was shown (drawImage); a bare
    // image without that state clears the whole canvas at once.
    if (image->formatData == nullptr) {
      if (disposal == 2) fillCanvas(image, head.background < 0 ? 255 : head.background);
      if (disposal == 3 && previous >= 0) fillCanvas(image, previous);
    }
    previous = head.background;
  }
  if (n != 0) s.skipSubBlocks();
}

// The whole-file reader (raw) tells everything on standard output, the frame decoder its
// faults on standard error.
void say(bool raw, const char* text) {
  raw ? print("%s", text) : printError("%s", text);
}

// One extension block after its introducer: graphic controls are applied (unless raw), the
// other known kinds skipped; false, after the message, for a missing or unknown label.
bool readExtension(RAMImage* image, GifStream& s, bool raw, bool& transparent, int& previous, int& disposal) {
  if (raw) print("Get GIF Extension block...\n");
  const int label = s.byte();
  if (label < 0) {
    say(raw, "Error in read GIF label\n");
    return false;
  }
  if (raw) {
    static constexpr struct {
      int label;
      const char* name;
    } kNames[] = {{0x01, "    Get Plain text label...\n"},
                  {kGraphicControl, "    Get Graphic Control label...\n"},
                  {0xfe, "    Get Comment label...\n"},
                  {0xff, "    Get Application label...\n"}};
    for (const auto& n : kNames) {
      if (n.label == label) print("%s", n.name);
    }
  }
  if (label == kGraphicControl && !raw) {
    graphicControl(image, s, transparent, previous, disposal);
  } else if (label == kGraphicControl || label == 0x01 || label == 0xfe || label == 0xff) {
    s.skipSubBlocks();
  } else {
    say(raw, "    Unknown label in extension block\n");
    return false;
  }
  return true;
}

}  // namespace

int readGifFrame(RAMImage* image, bool raw) {
  GifStream s(image->fd, image->volumeOffset);
  bool transparent = false;
  int previous = image->imageHead.background;
  const int oldKey = previous;
  int disposal = 0;
  for (;;) {
    const int b = s.byte();
    if (b < 0) {
      say(raw, "Unexpected GIF EOF\n");
      image->volumeCount = image->volume;
      return 2;
    }
    if (b == kTrailer) {
      if (raw) print("End of GIF at: %d.\n", static_cast<int>(s.position()));
      image->volumeOffset = s.position() - 1;
      image->volumeCount = image->volume;
      return 2;
    }
    if (b == kImage) {
      if (raw) print("    Get Image Separator...\n");
      if (!drawImage(image, s, transparent && !raw, raw, oldKey, disposal)) {
        say(raw, "    Error in getGIFImgDes\n");
        return 0;
      }
      if (raw) print("End of image block...\n");
      image->volumeOffset = s.position();
      ++image->volume;
      tagCanvas(image);
      const int ahead = s.byte();
      if (ahead < 0) {
        say(raw, "Unexpected GIF EOF\n");
        image->volumeCount = image->volume;
        return 2;
      }
      if (ahead == kTrailer) image->volumeCount = image->volume;
      return 1;
    }
    if (b != kExtension) {
      if (raw) {
        print("Unknown GIF Introducer: 0x%x.\n", b);
        return 2;  // the whole-file reader keeps what it drew
      }
      printError("Unknown GIF Introducer: 0x%x.\n", b);
      return 0;
    }
    if (!readExtension(image, s, raw, transparent, previous, disposal)) return 0;
  }
}

int rewindGif(RAMImage* image) {
  if (image->fd < 0) {
    printError("Can't rewind %s\n", image->imageHead.path);
    return 0;
  }
  Screen screen;
  if (!readScreen(image->fd, screen)) return 0;
  ImageHead& head = image->imageHead;
  head.paletteSize = screen.paletteSize;
  std::memcpy(head.palette, screen.palette, sizeof head.palette);
  head.background = screen.transparent;
  image->volumeOffset = screen.dataOffset;
  image->volume = 0;
  fillCanvas(image, head.background < 0 ? 0 : head.background);
  if (image->formatData != nullptr) {
    stateOf(image).canvasInFrameTable = true;
    stateOf(image).pending = Disposal{};
  }
  return readGifFrame(image);
}

int seekFrame(RAMImage* image, int n);

int gifSeekVolume(RAMImage* image, int n) {
  return cBoundary(-1, [&] { return seekFrame(image, n); });
}

int seekFrame(RAMImage* image, int n) {
  if (image->fd < 0) return 0;
  const int before = image->volume;
  // A fill after the cache was emptied (or resized) draws again up to the frame it showed.
  const bool refill = recordOf(image).filling;
  if (refill && image->volume > 0) n = image->volume;
  int result = 1;
  if (n == 0) {
    result = readGifFrame(image);
    if (result == 2) return -2;
  } else if (n < 0) {
    while (result == 1) result = readGifFrame(image);
  } else if (refill || n != image->volume) {
    if (refill || n < image->volume) result = rewindGif(image);
    while (result == 1 && image->volume < n) result = readGifFrame(image);
  }
  if (result == 0) return -1;
  if (image->volume != before) resetImageHists(image);
  return image->volume;
}

int probeGif(int fd, const char*, ImageHead* head, FormatData* data) {
  Screen screen;
  if (!readScreen(fd, screen) ||
      !claimBackedByFile(fd, int64_t{screen.width} * screen.height, kBelievedWholePixels, screen.dataOffset,
                         kMaxPixelsPerByte))
    return 0;
  ImageHead probed = *head;
  fillHead(screen, probed);
  if (!plausibleHead(probed)) return 0;
  *head = probed;
  if (data != nullptr) {
    auto* state = new GifState;
    state->paletteSize = screen.paletteSize;
    std::memcpy(state->palette, screen.palette, sizeof state->palette);
    data->data = state;
    data->destroy = [](void* p) { delete static_cast<GifState*>(p); };
  }
  return screen.signature;
}

void registerGifFormats() {
  static constexpr auto kOpened = [](RAMImage* image) {
    // The first image's own colour table is the palette from the start.
    Screen screen;
    if (readScreen(image->fd, screen) && (screen.paletteSize == 0 || screen.firstHasLocal)) {
      return cBoundary(0, [&] { return rewindGif(image); }) != 0;
    }
    return true;
  };
  // GIF files are never written: a changed line is a failed write that reaches the caller.
  static constexpr auto kWrite = [](RAMImage*) {
    print("writeGIF has not been implemented!!!\n");
    errno = ENOTSUP;
    return false;
  };
  static const FormatOps kStill{
      .name = "GIF87a",
      .layout = Layout::wholeImage,
      .opened = kOpened,
      .readImage = [](RAMImage* image) { cBoundary(0, [&] { return rewindGif(image); }); },
      .writeImage = kWrite};
  static const FormatOps kFrames{.name = "GIF89a",
                                 .layout = Layout::volumes,
                                 .opened = kOpened,
                                 .seekVolume = gifSeekVolume,
                                 .writeImage = kWrite};
  setFormatOps(IMG_GIF87A, &kStill);
  setFormatOps(IMG_GIF89A, &kFrames);
}

}  // namespace vorn

using namespace vorn;

extern "C" {
VORN_EXPORT int imgGif(int fd, ImageHead* head) {
  return probeGif(fd, nullptr, head, nullptr);
}
VORN_EXPORT int imgGif87a(int fd, ImageHead* head) {
  return imgGif(fd, head);
}
VORN_EXPORT int imgGif89a(int fd, ImageHead* head) {
  return imgGif(fd, head);
}
VORN_EXPORT int readGIF(RAMImage* image) {
  return readGifFrame(image);
}
VORN_EXPORT int gifSeek(RAMImage* image, int n) {
  return gifSeekVolume(image, n);
}
VORN_EXPORT int rewindGIF(RAMImage* image) {
  return rewindGif(image);
}
VORN_EXPORT int writeGIF(void) {
  print("writeGIF has not been implemented!!!\n");
  return 0;
}
}
