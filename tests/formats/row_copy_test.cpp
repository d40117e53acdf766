// The image object's `=` of a whole image into a file whose rows hold the same bytes: the rows
// move from file to file, and every file, cut short or not, ends as copying band-lines leaves it.
#include <algorithm>
#include <cstring>
#include <functional>

#include "fixture.h"
#include "rimage/arith/loops.h"
#include "store/convert.h"
#include "vorn/formats.h"

namespace vorn {
namespace {

RAMImage* open(const std::string& path) {
  int err = -1;
  RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  EXPECT_NE(image, nullptr) << path << " error " << err;
  return image;
}

// A new file of the source's size, pixel type and bands.
RAMImage* create(const std::string& path, int imageType, const ImageHead& like) {
  ImageHead head = test::blankHead();
  std::snprintf(head.path, sizeof head.path, "%s", path.c_str());
  head.imageType = imageType;
  head.pixelType = like.pixelType;
  head.bands = like.bands;
  head.rows = like.rows;
  head.columns = like.columns;
  head.dataOffset = imageType == IMG_PPM ? 8 : 0;
  head.mapType = MAP_GRID;
  head.dx = head.dy = 1;
  int err = -1;
  RAMImage* image = openRAMImageNew(&head, nullptr, 1, &err);
  EXPECT_NE(image, nullptr) << imageType << " error " << err;
  return image;
}

// The offset field of a tag of the first directory of a little-endian TIFF file.
uint32_t tagValue(const std::vector<uint8_t>& bytes, int tag) {
  const uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t{bytes[7]} << 24;
  const int entries = bytes[ifd] | bytes[ifd + 1] << 8;
  for (int e = 0; e < entries; ++e) {
    const uint8_t* entry = &bytes[ifd + 2 + 12 * e];
    if ((entry[0] | entry[1] << 8) == tag)
      return entry[8] | entry[9] << 8 | entry[10] << 16 | uint32_t{entry[11]} << 24;
  }
  return 0;
}

// strips.tif with the places of its first two strips exchanged: rows 2 and 3 and rows 5 and 6
// lie apart in the file.
std::vector<uint8_t> stripsApart() {
  auto bytes = test::fileBytes(test::fixturePath("strips.tif"));
  const uint32_t offsets = tagValue(bytes, 273);
  std::swap_ranges(bytes.begin() + offsets, bytes.begin() + offsets + 4, bytes.begin() + offsets + 4);
  return bytes;
}

void copyBandLines(RAMImage* to, RAMImage* from) {
  const ImageHead& h = from->imageHead;
  std::vector<uint32_t> buffer(static_cast<size_t>(h.columns));
  for (int y = 0; y < h.rows; ++y) {
    for (int b = 0; b < h.bands; ++b) copySampleBILData(to, y, 0, b, from, y, 0, b, h.columns, buffer.data());
  }
}

void assignWhole(RAMImage* to, RAMImage* from) {
  const ImageHead& h = to->imageHead;
  BandPairs pairs;
  for (int b = 1; b <= h.bands; ++b) {
    pairs.targetBands.push_back(b);
    pairs.operandBands.push_back(b);
  }
  rimgExpr(to, Region{0, 0, 0, 0, h.columns, h.rows}, pairs, from, rimgOpTable()[0], {});
}

bool cacheEmpty(const RAMImage* image) {
  return std::all_of(image->slotTags, image->slotTags + image->slots, [](int t) { return t < 0; });
}

enum class Target { fresh, apart };

struct Case {
  const char* name;
  const char* source;
  size_t cut;     // the source's first bytes only; 0: all of it
  int imageType;  // of a fresh target
  Target target;
  int volume;                                    // of the source; 0: as opened
  std::function<void(RAMImage* source)> before;  // what the source's cache holds first
  bool moved;                                    // rows go from file to file
};

void putLine(RAMImage* image, int line, uint8_t value) {
  std::vector<uint8_t> bytes(static_cast<size_t>(image->imageHead.columns), value);
  putByteBILData(image, line, 0, image->imageHead.columns, 0, bytes.data());
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class RowCopy : public ::testing::TestWithParam<Case> {};

TEST_P(RowCopy, EndsAsCopyingBandLines) {
  const Case& c = GetParam();
  auto bytes = test::fileBytes(test::fixturePath(c.source));
  if (c.cut > 0) bytes.resize(c.cut);
  test::ScratchFile sourceFile(bytes, "source");
  RAMImage* source = open(sourceFile.path());
  ASSERT_NE(source, nullptr);
  if (c.volume > 0) getRAMImageVolume(source, c.volume);
  if (c.before) c.before(source);
  test::ScratchFile moved(c.target == Target::apart ? stripsApart() : std::vector<uint8_t>{}, "moved");
  test::ScratchFile copied(c.target == Target::apart ? stripsApart() : std::vector<uint8_t>{}, "copied");
  std::vector<RAMImage*> targets;
  for (const auto* file : {&moved, &copied}) {
    RAMImage* target =
        c.target == Target::apart ? open(file->path()) : create(file->path(), c.imageType, source->imageHead);
    ASSERT_NE(target, nullptr);
    setRAMImageBuf(target, 2);  // a cache smaller than the image, as for any large one
    putLine(target, 1, 0xEE);   // a changed line that the copy overwrites
    targets.push_back(target);
  }
  assignWhole(targets[0], source);
  EXPECT_EQ(cacheEmpty(targets[0]), c.moved);
  copyBandLines(targets[1], source);
  closeRAMImage(targets[0], nullptr);
  closeRAMImage(targets[1], nullptr);
  closeRAMImage(source, nullptr);
  EXPECT_EQ(moved.bytes(), copied.bytes());
  EXPECT_EQ(sourceFile.bytes(), c.before ? sourceFile.bytes() : bytes) << "the source is only read";
}

// Lines 2 to 4 cached, and then the file's pixels changed behind the image's back: the image
// still shows the lines it holds.
void cacheLinesThenChangeFile(RAMImage* image) {
  for (int y = 2; y < 5; ++y) getRAMImageLine(image, y, 1, 1);
  auto bytes = test::fileBytes(image->imageHead.path);
  std::fill(bytes.begin() + 8, bytes.begin() + 288, 0x07);  // packbits.tif's strips
  UniqueFd fd(::open(image->imageHead.path, O_WRONLY));
  ASSERT_TRUE(writeAll(fd.get(), bytes.data(), bytes.size(), 0));
}

// A source whose line 3 was changed and not yet written: its band-lines are copied.
void changeLine(RAMImage* image) {
  putLine(image, 3, 0x55);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RowCopy,
    ::testing::Values(
        Case{"packbits_to_tiff", "packbits.tif", 0, IMG_TIFF, Target::fresh, 0, {}, true},
        Case{"one_strip_to_ppm", "packbits1.tif", 0, IMG_PPM, Target::fresh, 0, {}, true},
        Case{"packbits_cut_short", "packbits_ifd_first.tif", 350, IMG_TIFF, Target::fresh, 0, {}, true},
        Case{"strips_cut_short_to_bip", "strips.tif", 380, IMG_BIP, Target::fresh, 0, {}, true},
        Case{"big_endian_bytes", "strips_be.tif", 0, IMG_TIFF, Target::fresh, 0, {}, true},
        Case{"into_strips_apart", "packbits.tif", 0, 0, Target::apart, 0, {}, true},
        Case{"cached_source_lines", "packbits.tif", 0, IMG_TIFF, Target::fresh, 0, cacheLinesThenChangeFile,
             true},
        Case{"third_page", "pages.tif", 0, IMG_TIFF, Target::fresh, 3, {}, true},
        Case{"changed_source", "packbits.tif", 0, IMG_TIFF, Target::fresh, 0, changeLine, false},
        Case{"other_byte_order", "short_be.tif", 0, IMG_TIFF, Target::fresh, 0, {}, false},
        Case{"bottom_up_target", "strips.tif", 0, IMG_DIB, Target::fresh, 0, {}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A region short of the whole image, or bands out of their order, copies band-lines.
TEST(RowCopy, OnlyWholeImagesInBandOrderMoveRows) {
  test::ScratchFile sourceFile(test::fileBytes(test::fixturePath("packbits.tif")), "source");
  RAMImage* source = open(sourceFile.path());
  ASSERT_NE(source, nullptr);
  const ImageHead& h = source->imageHead;
  for (int variant = 0; variant < 2; ++variant) {
    test::ScratchFile file({}, "target");
    RAMImage* target = create(file.path(), IMG_TIFF, h);
    ASSERT_NE(target, nullptr);
    setRAMImageBuf(target, 2);
    BandPairs pairs;
    pairs.targetBands = {1, 2, 3};
    pairs.operandBands = variant == 0 ? std::vector<int>{1, 2, 3} : std::vector<int>{3, 2, 1};
    const Region region{0, 0, 0, 0, h.columns, variant == 0 ? h.rows - 1 : h.rows};
    rimgExpr(target, region, pairs, source, rimgOpTable()[0], {});
    EXPECT_FALSE(cacheEmpty(target)) << variant;
    closeRAMImage(target, nullptr);
  }
  closeRAMImage(source, nullptr);
}

}  // namespace
}  // namespace vorn
