/*
 * Calls the readers that load a whole file into an image's cache at once and checks the bytes they
 * leave there. Opened opens a file for the length of a scope, a reader is then run on its
 * descriptor, and Opened::line finds a row in the cache. The cache holds the bands of a line one
 * after another, whatever the order in the file.
 */
#include <cstring>

#include "fixture.h"
#include "support/app_fixture.h"
#include "vorn/formats.h"

extern "C" {
// With C linkage the symbol carries no parameter types, so the linker won't notice if these
// declarations stop matching the definitions.
int _RimgReadBSQ(int fd, RAMImage* image);
int _RimgReadDIB(int fd, RAMImage* image);
int _RimgReadGIF(int fd, RAMImage* image);
}

namespace vorn {
namespace {

// Owns one open of the image and gives it back at the end of the scope. Pass it by reference, as a
// copy would close the same image twice.
struct Opened {
  RAMImage* image = nullptr;
  explicit Opened(const std::string& path) {
    int err = 0;
    image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  }
  ~Opened() {
    if (image != nullptr) closeRAMImage(image, nullptr);
  }
  const uint8_t* line(int line, int band) const {
    return image->cache + (static_cast<size_t>(line) * image->imageHead.bands + band) * image->lineBytes;
  }
};

TEST(WholeReaders, BandSequentialFileLandsLineByLine) {
  test::ScratchFile file({}, "bsq");
  ImageHead head = test::blankHead();
  std::snprintf(head.path, sizeof head.path, "%s", file.path().c_str());
  head.imageType = IMG_BSQ;
  head.pixelType = PIXEL_BYTE;
  head.bands = 2;
  head.rows = 3;
  head.columns = 4;
  head.dataOffset = 860;
  head.dx = head.dy = 1;
  ASSERT_GE(createImage(&head), 0);
  {
    // This open ends with the block, so the reader below works on a new image and must get the
    // values from the file.
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr);
    for (int line = 0; line < 3; ++line) {
      for (int band = 0; band < 2; ++band) {
        const uint8_t v[4] = {uint8_t(10 * line + band), 0, 0, 0};
        putByteBILData(o.image, line, 0, 4, band, v);
      }
    }
  }
  Opened o(file.path());
  ASSERT_EQ(_RimgReadBSQ(o.image->fd, o.image), 1);
  for (int line = 0; line < 3; ++line) {
    for (int band = 0; band < 2; ++band) EXPECT_EQ(o.line(line, band)[0], 10 * line + band);
  }
  // The line cache reads the file again rather than taking the block for its content.
  EXPECT_EQ(getRAMImageLine(o.image, 2, 1, 1)[0], 21);
}

TEST(WholeReaders, DibRowsAreBottomUpAndGifBlocksDrawnInTurn) {
  Opened dib(test::fixturePath("rgb24.bmp"));
  ASSERT_EQ(_RimgReadDIB(dib.image->fd, dib.image), 1);
  const auto want = test::expected("rgb24");
  // The cache has blue as band 0, while the stored decode is in red, green, blue order.
  EXPECT_EQ(dib.line(0, 0)[0], want[2]);  // blue of the top-left pixel
  EXPECT_EQ(dib.line(4, 2)[6], want[(4 * 7 + 6) * 3]);
  Opened gif(test::fixturePath("still.gif"));
  ASSERT_EQ(_RimgReadGIF(gif.image->fd, gif.image), 1);
  const auto still = test::expected("still");
  const ImageHead& h = gif.image->imageHead;
  for (int y = 0; y < h.rows; ++y) {
    for (int x = 0; x < h.columns; ++x)
      EXPECT_EQ(std::memcmp(h.palette[gif.line(y, 0)[x]], &still[(y * 14 + x) * 3], 3), 0);
  }
}

// The whole-file GIF reader names each block it meets; a byte of no known kind ends the file as
// its trailer would, keeping what was drawn.
TEST(WholeReaders, GifBlocksAreNamedAndAnUnknownIntroducerEndsTheFile) {
  auto bytes = test::fileBytes(test::fixturePath("anim.gif"));
  testing::ConsoleCapture console;
  {
    test::ScratchFile file(bytes);
    Opened gif(file.path());
    ASSERT_NE(gif.image, nullptr);
    // Drops what opening the file may have printed.
    console.clear();
    ASSERT_EQ(_RimgReadGIF(gif.image->fd, gif.image), 1);
  }
  const std::string text = console.text();
  for (const char* line : {"Get GIF Extension block...\n", "    Get Graphic Control label...\n",
                           "    Get Image Separator...\n", "End of image block...\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_NE(text.find("End of GIF at: " + std::to_string(bytes.size()) + ".\n"), std::string::npos) << text;
  // 0x3b is the GIF trailer. The check makes sure that the next line replaces the trailer and not
  // image data.
  ASSERT_EQ(bytes.back(), 0x3b);
  bytes.back() = 0x07;
  test::ScratchFile damaged(bytes);
  Opened gif(damaged.path());
  ASSERT_NE(gif.image, nullptr);
  console.clear();
  EXPECT_EQ(_RimgReadGIF(gif.image->fd, gif.image), 1);
  EXPECT_NE(console.text().find("Unknown GIF Introducer: 0x7.\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn
