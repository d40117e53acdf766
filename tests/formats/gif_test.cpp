#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

#include "fixture.h"
#include "formats/gif.h"
#include "formats/gif_api.h"
#include "formats/gif_compose.h"
#include "formats/gif_stream.h"
#include "formats/registry.h"

namespace vorn {
namespace {

struct OpenGif {
  UniqueFd fd;
  ImageHead head = test::blankHead();
  FormatData data;
  int type = 0;
  std::unique_ptr<test::CachedImage> cached;
  explicit OpenGif(const std::string& name) : fd(test::openFixture(name)) {
    type = probeGif(fd.get(), nullptr, &head, &data);
    if (type > 0) cached = std::make_unique<test::CachedImage>(fd.get(), head, data.data);
  }
  ~OpenGif() {
    if (data.destroy) data.destroy(data.data);
  }
  RAMImage* image() { return &cached->image; }
  // The canvas through the palette, as the tools give it: red, green, blue by pixel.
  std::vector<uint8_t> rgb() const {
    const ImageHead& h = cached->image.imageHead;
    std::vector<uint8_t> out;
    for (int y = 0; y < h.rows; ++y) {
      for (int x = 0; x < h.columns; ++x)
        out.insert(out.end(), h.palette[cached->line(y)[x]], h.palette[cached->line(y)[x]] + 3);
    }
    return out;
  }
};

TEST(Gif, StillAndInterlacedImagesMatchTheTools) {
  for (const char* name : {"still", "interlaced", "still87"}) {
    OpenGif gif(std::string(name) + ".gif");
    ASSERT_GT(gif.type, 0) << name;
    EXPECT_EQ(gif.head.rows, 9);
    EXPECT_EQ(gif.head.columns, 14);
    EXPECT_EQ(gif.head.dataOffset, 13 + 3 * gif.head.paletteSize);
    EXPECT_EQ(readGifFrame(gif.image()), 1);
    EXPECT_EQ(gif.rgb(), test::expected("still")) << name;
  }
  EXPECT_EQ(OpenGif("still87.gif").type, IMG_GIF87A);
  EXPECT_EQ(OpenGif("still.gif").type, IMG_GIF89A);
}

TEST(Gif, FramesAreVolumesDrawnOverEachOther) {
  OpenGif gif("anim.gif");
  ASSERT_EQ(gif.type, IMG_GIF89A);
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_EQ(gifSeekVolume(gif.image(), 0), frame);
    EXPECT_EQ(gif.rgb(), test::expected("anim" + std::to_string(frame))) << frame;
    EXPECT_EQ(gif.image()->frameDelay, 50);
  }
  EXPECT_EQ(gif.image()->volumeCount, 3);
  EXPECT_EQ(gifSeekVolume(gif.image(), 0), -2);
  EXPECT_EQ(gifSeekVolume(gif.image(), 2), 2);
  EXPECT_EQ(gif.rgb(), test::expected("anim2"));
  EXPECT_EQ(gifSeekVolume(gif.image(), -1), 3);
}

// ImageMagick's optimised animations: after a full first frame, rectangles redrawn with a local
// colour table (optimised), or with transparency over the global table (optimised-clear).
TEST(Gif, OptimisedFramesShowWhatPillowComposes) {
  for (const std::string name : {"optimised", "optimised-clear", "optimised-many"}) {
    OpenGif gif(name + ".gif");
    ASSERT_EQ(gif.type, IMG_GIF89A);
    const ImageHead global = gif.head;
    for (int frame : {1, 2, 3, 4, 2, 4, 1}) {  // forward, then back (a rewind) and on
      ASSERT_EQ(gifSeekVolume(gif.image(), frame), frame) << name;
      const auto want = test::expected(name + std::to_string(frame));
      if (name != "optimised-many" || frame <= 2) {
        EXPECT_EQ(gif.rgb(), want) << name << " frame " << frame;
      } else {
        // More than 256 colours on screen: those one palette cannot hold show the nearest it has.
        const auto got = gif.rgb();
        ASSERT_EQ(got.size(), want.size());
        int peak = 0, off = 0;
        double total = 0;
        for (size_t i = 0; i < got.size(); ++i) {
          const int d = std::abs(got[i] - want[i]);
          peak = std::max(peak, d);
          off += d > 0;
          total += d;
        }
        EXPECT_LE(peak, 64) << name << " frame " << frame;
        EXPECT_LE(total / static_cast<double>(got.size()), 3.0) << name << " frame " << frame;
        EXPECT_LE(off * 6, static_cast<int>(got.size())) << name << " frame " << frame;
      }
      const ImageHead& h = gif.image()->imageHead;
      ASSERT_LE(h.paletteSize, 256);
      for (int y = 0; y < h.rows; ++y) {
        for (int x = 0; x < h.columns; ++x) ASSERT_LT(gif.cached->line(y)[x], h.paletteSize) << name << frame;
      }
      if (name == "optimised-clear") {
        // Without local tables every frame keeps the file's own table.
        EXPECT_EQ(h.paletteSize, global.paletteSize);
        EXPECT_EQ(std::memcmp(h.palette, global.palette, 3 * static_cast<size_t>(global.paletteSize)), 0);
      }
    }
  }
}

// Each frame is disposed of after it was shown: a rectangle given back to the background leaves
// what lay beside it, one restored to what it covered brings the frame before it back, also when
// reached again after a rewind.
TEST(Gif, DisposedFramesShowWhatImageMagickComposes) {
  OpenGif gif("disposal.gif");
  ASSERT_EQ(gif.type, IMG_GIF89A);
  for (int frame : {1, 2, 3, 4, 3, 1, 4}) {
    ASSERT_EQ(gifSeekVolume(gif.image(), frame), frame);
    const auto want = test::expected("disposal" + std::to_string(frame));
    const auto got = gif.rgb();
    ASSERT_EQ(got.size() / 3, want.size() / 4);
    int wrong = 0;
    for (size_t i = 0; i < got.size() / 3; ++i) {
      // A transparent pixel keeps, under its alpha, the colour that was disposed of.
      const bool same = std::memcmp(&got[3 * i], &want[4 * i], 3) == 0;
      wrong += want[4 * i + 3] == 0 ? same : !same;
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  }
}

ColourTable tableOf(std::initializer_list<std::array<uint8_t, 3>> colours) {
  ColourTable t;
  for (const auto& c : colours) std::memcpy(t.colours[t.size++], c.data(), 3);
  return t;
}

// A frame with its own table over kept pixels: every pixel shows its colour, the frame's indices
// stay, and the transparent index hides only what showed nothing before.
TEST(GifCompose, KeptColoursMoveIntoEntriesTheFrameLeavesFree) {
  struct Case {
    const char* what;
    int oldKey, newKey;
  };
  for (const Case c :
       {Case{"opaque", -1, -1}, Case{"transparent", 3, 0}, Case{"key over a kept colour", 0, 1},
        Case{"key drawn while transparency is off", -1, 2}}) {
    // Canvas 4 x 2 in the old table; the frame draws columns 2 and 3 of row 0 only.
    ColourTable shown = tableOf({{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}});
    const ColourTable before = shown;
    std::vector<uint8_t> bytes = {0, 1, 9, 9, 2, 3, 1, 0};
    const GifCanvas canvas{bytes.data(), 2, 4, 4};
    // The frame's table holds the old colour of index 1 at index 0; its index 1 is unused.
    const ColourTable table = tableOf({{20, 20, 20}, {99, 0, 0}, {0, 99, 0}, {0, 0, 99}});
    FramePixels frame(2, 0, 2, 1);
    frame.at(2, 0) = 2;
    frame.at(3, 0) = 3;
    const std::vector<uint8_t> old = bytes;
    composeFrame(canvas, frame, table, shown, c.oldKey, c.newKey);
    for (int i = 0; i < 8; ++i) {
      const int x = i % 4, y = i / 4;
      const int v = bytes[static_cast<size_t>(i)];
      ASSERT_LT(v, shown.size) << c.what;
      if (y == 0 && x >= 2) {
        EXPECT_EQ(std::memcmp(shown.colours[v], table.colours[x], 3), 0) << c.what << " " << x;
        EXPECT_EQ(v == x, x != c.newKey) << c.what << ": the frame's own indices, but for the key";
      } else if (old[static_cast<size_t>(i)] == c.oldKey) {
        EXPECT_EQ(v, c.newKey) << c.what << ": showed nothing, shows nothing";
      } else {
        EXPECT_NE(v, c.newKey) << c.what << " " << x << "," << y;
        EXPECT_EQ(std::memcmp(shown.colours[v], before.colours[old[static_cast<size_t>(i)]], 3), 0)
            << c.what << " " << x << "," << y;
      }
    }
  }
}

TEST(GifCompose, MoreThan256ColoursTakeTheNearestShown) {
  ColourTable shown;
  shown.size = 256;
  for (int i = 0; i < 256; ++i) shown.colours[i][0] = static_cast<uint8_t>(i);
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  const GifCanvas canvas{bytes.data(), 1, 256, 256};
  ColourTable table;
  table.size = 256;
  for (int i = 0; i < 256; ++i) table.colours[i][1] = static_cast<uint8_t>(i);  // greens
  FramePixels frame(0, 0, 128, 1);
  for (int x = 0; x < 128; ++x) frame.at(x, 0) = static_cast<int16_t>(x);
  composeFrame(canvas, frame, table, shown, -1, -1);
  EXPECT_EQ(shown.size, 256);
  for (int x = 0; x < 128; ++x) EXPECT_EQ(bytes[static_cast<size_t>(x)], x);
  // 128 reds fit the entries the frame leaves; the rest show the nearest red there is.
  int exact = 0;
  for (int x = 128; x < 256; ++x) {
    const uint8_t* c = shown.colours[bytes[static_cast<size_t>(x)]];
    EXPECT_EQ(c[1], 0) << x;
    EXPECT_LE(std::abs(c[0] - x), 128) << x;
    exact += c[0] == x;
  }
  EXPECT_EQ(exact, 128);
}

// The LZW stream of min code size 2 built from codes of 3 bits, least significant bit first.
std::vector<uint8_t> packCodes(const std::vector<int>& codes, int bits = 3) {
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int n = 0;
  for (int c : codes) {
    acc |= static_cast<uint32_t>(c) << n;
    n += bits;
    while (n >= 8) data.push_back(acc & 0xff), acc >>= 8, n -= 8;
  }
  if (n > 0) data.push_back(acc & 0xff);
  return data;
}

std::vector<uint8_t> decodeCodes(const std::vector<uint8_t>& data, size_t want, int blockSize = 255) {
  std::vector<uint8_t> file;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    const size_t n = std::min<size_t>(blockSize, data.size() - at);
    file.push_back(static_cast<uint8_t>(n));
    file.insert(file.end(), data.begin() + at, data.begin() + at + n);
  }
  file.push_back(0);
  test::ScratchFile scratch(file);
  GifStream stream(scratch.fd(), 0);
  GifLzw lzw(stream, 2);
  std::vector<uint8_t> out(want, 0xee);
  out.resize(lzw.decode(out));
  return out;
}

TEST(GifLzw, DecodesAcrossOneByteSubBlocksAndRepeatedClears) {
  // clear, clear, 1, 1, code 6 (= "1 1", the code equal to the next free entry), end.
  const auto data = packCodes({4, 4, 1, 6, 6, 5});
  EXPECT_EQ(decodeCodes(data, 16), (std::vector<uint8_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ(decodeCodes(data, 16, 1), (std::vector<uint8_t>{1, 1, 1, 1, 1}));
}

// Encodes bytes below 4 with min code size 2, as an encoder would (a clear first, then the
// longest known string each time), at the widths the decoder reads them.
std::vector<uint8_t> encodeLzw(const std::vector<uint8_t>& bytes) {
  std::map<std::pair<int, uint8_t>, int> table;
  std::vector<int> codes{4};
  int w = bytes[0];
  for (size_t i = 1; i < bytes.size(); ++i) {
    const auto found = table.find({w, bytes[i]});
    if (found != table.end()) {
      w = found->second;
      continue;
    }
    codes.push_back(w);
    table[{w, bytes[i]}] = 6 + static_cast<int>(table.size());
    w = bytes[i];
  }
  codes.push_back(w);
  codes.push_back(5);
  std::vector<uint8_t> data;
  uint64_t acc = 0;
  int n = 0, size = 3, limit = 8, next = 6;
  for (size_t j = 0; j < codes.size(); ++j) {
    acc |= static_cast<uint64_t>(codes[j]) << n;
    n += size;
    while (n >= 8) data.push_back(acc & 0xff), acc >>= 8, n -= 8;
    if (j >= 2 && ++next == limit) limit <<= 1, ++size;  // the entry the decoder adds for code j
  }
  if (n > 0) data.push_back(acc & 0xff);
  return data;
}

// Strings of every length from 1 to past 16 bytes come out whole, however the output is cut.
TEST(GifLzw, StringsOfEveryLengthSurviveAnyOutputSize) {
  std::vector<uint8_t> bytes(600, 1);  // one long run: strings of 1, 2, 3, ... bytes
  for (size_t i = 0; i < 1400; ++i) bytes.push_back(static_cast<uint8_t>((i * i / 7 + i / 50) % 4));
  const auto data = encodeLzw(bytes);
  for (size_t piece : {size_t{1}, size_t{7}, size_t{8}, size_t{13}, bytes.size() + 100}) {
    test::ScratchFile scratch([&] {
      std::vector<uint8_t> file;
      for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        file.push_back(static_cast<uint8_t>(n));
        file.insert(file.end(), data.begin() + at, data.begin() + at + n);
      }
      file.push_back(0);
      return file;
    }());
    GifStream stream(scratch.fd(), 0);
    GifLzw lzw(stream, 2);
    std::vector<uint8_t> out, chunk(piece);
    for (size_t got; (got = lzw.decode(chunk)) > 0;)
      out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    EXPECT_EQ(out, bytes) << piece;
  }
}

TEST(GifLzw, CorruptCodesEndTheImage) {
  EXPECT_TRUE(decodeCodes(packCodes({4, 7, 1, 1}), 8).empty());                 // first code no literal
  EXPECT_EQ(decodeCodes(packCodes({4, 1, 7, 1}), 8), std::vector<uint8_t>{1});  // above the next entry
}

TEST(Gif, DamagedFilesNeverCrashOrHang) {
  for (const char* name : {"anim.gif", "interlaced.gif", "still87.gif"}) {
    test::forEachDamage(test::fileBytes(test::fixturePath(name)), [](const std::vector<uint8_t>& bytes) {
      test::ScratchFile file(bytes);
      ImageHead head = test::blankHead();
      FormatData data;
      if (probeGif(file.fd(), nullptr, &head, &data) <= 0) return;
      if (head.rows * static_cast<int64_t>(head.columns) <= 1 << 20) {
        test::CachedImage image(file.fd(), head, data.data);
        for (int i = 0; i < 8 && readGifFrame(&image.image) == 1; ++i) {
        }
      }
      data.destroy(data.data);
    });
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(GifApi, ScanAndByteDecoderAgreeWithTheFrameDecoder) {
  for (const char* name : {"still.gif", "interlaced.gif", "anim.gif"}) {
    auto fd = test::openFixture(name);
    int result = 0;
    EXPECT_EQ(scanGif(fd.get(), &result), 1) << name;
    EXPECT_EQ(result, -1);
  }
  auto fd = test::openFixture("still.gif");
  ::lseek(fd.get(), 0, SEEK_SET);
  ASSERT_EQ(getGifSig(fd.get()), 11);
  int width, height, flags[3];
  std::vector<unsigned char> table(768);
  ASSERT_EQ(getGifLSD(fd.get(), &width, &height, flags, table.data()), 1);
  int transparent = -1;
  ASSERT_GT(getImgSeparate(fd.get(), &transparent), 0);
  int top, left, w, h, code, packed, count = 0;
  ASSERT_GT(getGifImgDes(fd.get(), &top, &left, &w, &h, &code, &packed, table.data() + 0, &count), 0);
  auto blk = std::make_unique<GifImgBlk>();
  initGifImgBlk(fd.get(), code, blk.get());
  const auto want = test::expected("still");
  // The still image has a global table only, read above into the same buffer.
  ::lseek(fd.get(), 13, SEEK_SET);
  std::vector<unsigned char> palette(768);
  ASSERT_TRUE(readExactly(fd.get(), palette.data(), 3 * (2 << (flags[0] & 7)), 13));
  for (int i = 0; i < w * h; ++i) {
    const int v = getNextGifByte(blk.get());
    ASSERT_GE(v, 0) << i;
    ASSERT_EQ(std::memcmp(&palette[3 * v], &want[3 * i], 3), 0) << i;
  }
}

TEST(GifApi, SingleStreamDecoderEndsAtTheEndCode) {
  auto fd = test::openFixture("still.gif");
  ::lseek(fd.get(), 0, SEEK_SET);
  ASSERT_EQ(getGifSig(fd.get()), 11);
  int width, height, flags[3];
  std::vector<unsigned char> table(768);
  ASSERT_EQ(getGifLSD(fd.get(), &width, &height, flags, table.data()), 1);
  int transparent = -1;
  ASSERT_GT(getImgSeparate(fd.get(), &transparent), 0);
  int top, left, w, h, code, packed, count = 0;
  std::vector<unsigned char> local(768);
  ASSERT_GT(getGifImgDes(fd.get(), &top, &left, &w, &h, &code, &packed, local.data(), &count), 0);
  EXPECT_EQ(LWZReadByte(fd.get(), 1, code), 0);
  const auto want = test::expected("still");
  for (int i = 0; i < w * h; ++i) {
    const int v = LWZReadByte(fd.get(), 0, code);
    ASSERT_GE(v, 0) << i;
    ASSERT_EQ(std::memcmp(&table[3 * v], &want[3 * i], 3), 0) << i;
  }
  EXPECT_EQ(LWZReadByte(fd.get(), 0, code), -2);
  EXPECT_EQ(getGifSig(fd.get()), 0);  // the trailer follows
}

TEST(GifApi, DamagedFilesEndTheScan) {
  test::forEachDamage(test::fileBytes(test::fixturePath("anim.gif")), [](const std::vector<uint8_t>& bytes) {
    test::ScratchFile file(bytes);
    int result = 0;
    EXPECT_LE(scanGif(file.fd(), &result), 1);
  });
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(Gif, AnImageBeyondTheScreenIsClipped) {
  auto bytes = test::fileBytes(test::fixturePath("still.gif"));
  test::ScratchFile original(bytes);
  ::lseek(original.fd(), 0, SEEK_SET);
  ASSERT_EQ(getGifSig(original.fd()), 11);
  int width, height, flags[3];
  std::vector<unsigned char> table(768);
  ASSERT_EQ(getGifLSD(original.fd(), &width, &height, flags, table.data()), 1);
  int transparent = -1;
  const int descriptor = getImgSeparate(original.fd(), &transparent);
  ASSERT_GT(descriptor, 0);
  bytes[descriptor] = 10;     // left: the image's 14 columns now start at column 10 of 14
  bytes[descriptor + 2] = 5;  // top: and its 9 rows at row 5 of 9
  test::ScratchFile moved(bytes);
  ImageHead head = test::blankHead();
  FormatData data;
  ASSERT_GT(probeGif(moved.fd(), nullptr, &head, &data), 0);
  test::CachedImage image(moved.fd(), head, data.data);
  ASSERT_EQ(readGifFrame(&image.image), 1);
  const auto want = test::expected("still");
  for (int y = 5; y < 9; ++y) {
    for (int x = 10; x < 14; ++x) {
      EXPECT_EQ(std::memcmp(head.palette[image.line(y)[x]], &want[((y - 5) * 14 + x - 10) * 3], 3), 0)
          << x << "," << y;
    }
  }
  EXPECT_EQ(image.line(0)[0], 0);  // outside the image: the canvas as it was
  data.destroy(data.data);
}

}  // namespace
}  // namespace vorn
