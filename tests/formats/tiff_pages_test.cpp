// A later page of a TIFF file is held to the rule the store applies to the first when it opens.
#include <cstdint>
#include <vector>

#include "fixture.h"

namespace vorn {
namespace {

// A little-endian, uncompressed one-band byte page: its directory entries and its one strip.
struct Page {
  uint32_t width, height;
};

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}

// The pages one after another, each directory followed by its strip of width × height bytes
// (cut to 16 bytes: a page may claim more than the file holds).
std::vector<uint8_t> tiffOf(const std::vector<Page>& pages) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0};
  put32(b, 8);
  for (size_t k = 0; k < pages.size(); ++k) {
    const Page& p = pages[k];
    constexpr uint16_t kEntries = 9;
    const uint32_t strip = static_cast<uint32_t>(b.size()) + 2 + 12 * kEntries + 4;
    const uint32_t bytes = p.width * p.height;
    const uint32_t stored = std::min<uint32_t>(bytes, 16);
    put16(b, kEntries);
    const uint32_t entries[kEntries][3] = {{256, 4, p.width}, {257, 4, p.height}, {258, 3, 8},
                                           {259, 3, 1},       {262, 3, 1},        {273, 4, strip},
                                           {277, 3, 1},       {278, 4, p.height}, {279, 4, bytes}};
    for (const auto& e : entries) {
      put16(b, static_cast<uint16_t>(e[0]));
      put16(b, static_cast<uint16_t>(e[1]));
      put32(b, 1);
      if (e[1] == 3) {
        put16(b, static_cast<uint16_t>(e[2]));
        put16(b, 0);
      } else {
        put32(b, e[2]);
      }
    }
    put32(b, k + 1 < pages.size() ? strip + stored : 0);
    for (uint32_t i = 0; i < stored; ++i) b.push_back(static_cast<uint8_t>(k * 16 + i));
  }
  return b;
}

TEST(TiffPages, ALaterPageClaimingMoreThanTheFileHoldsIsNotShown) {
  // Page 2 claims rows of 30 million bytes: a first cache of 120 MB for a file of 200 bytes.
  test::ScratchFile file(tiffOf({{4, 4}, {30000000, 2}, {2, 2}}), "pages.tif");
  int err = 0;
  RAMImage* image = openRAMImage(nullptr, file.path().c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr) << err;
  EXPECT_LT(getRAMImageVolume(image, 2), 1);
  EXPECT_EQ(image->imageHead.columns, 4);
  EXPECT_EQ(getRAMImageLine(image, 3, 0, 1)[3], 15);
  // The page after it is still shown.
  EXPECT_EQ(getRAMImageVolume(image, 3), 3);
  EXPECT_EQ(image->imageHead.columns, 2);
  EXPECT_EQ(getRAMImageLine(image, 1, 0, 1)[1], 35);
  closeRAMImage(image, nullptr);
}

}  // namespace
}  // namespace vorn
