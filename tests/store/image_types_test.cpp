// The table of image types against the format records and the exported names, so they cannot drift.
#include <gtest/gtest.h>

#include "store/format.h"
#include "store/image_types.h"
#include "vorn/image.h"

namespace vorn::test {
namespace {

// The last check ties isPackedType to the order of the codes: it must hold exactly from IMG_MRGB32
// to IMG_MRGB1, so a code moved into or out of that run fails here.
TEST(ImageTypes, NamesAndMemoryKindsComeFromTheTable) {
  for (int code = 0; code < kImageTypeCount; ++code) {
    const ImageTypeRule& rule = imageTypeRule(code);
    EXPECT_EQ(parseImgID(rule.name), code) << rule.name;
    EXPECT_STREQ(strImgID(code), rule.name);
    EXPECT_EQ(isMemoryImageType(code) != 0, rule.memory) << rule.name;
    EXPECT_EQ(isPackedType(code), code >= IMG_MRGB32 && code <= IMG_MRGB1) << rule.name;
  }
  // A code outside the table still yields a rule, one named UNKNOWN, so callers need no range
  // check to get a name.
  EXPECT_STREQ(imageTypeRule(-1).name, "UNKNOWN");
}

TEST(ImageTypes, ATypeWithAWriterIsWrittenBackAndNoMemoryTypeIs) {
  // Without registered formats no type would have a writer, and the first check in the loop would
  // pass without testing anything.
  ASSERT_NE(formatOps(IMG_BSQ).writeHeader, nullptr);  // the built-in formats are registered
  for (int code = 0; code < kImageTypeCount; ++code) {
    const ImageTypeRule& rule = imageTypeRule(code);
    const FormatOps& ops = formatOps(code);
    const bool hasWriter = ops.writeHeader != nullptr || ops.writeBlank != nullptr;
    // The rule runs one way: a writer requires writtenBack, but a type may be written back without
    // either of these two writers.
    EXPECT_TRUE(!hasWriter || rule.writtenBack) << rule.name;
    EXPECT_FALSE(rule.memory && rule.writtenBack) << rule.name;
  }
}

TEST(ImageTypes, Packed16BitTypesHaveTheirTwoForms) {
  for (int code : {IMG_MRGB565, IMG_MRGB555}) {
    const ImageTypeRule& rule = imageTypeRule(code);
    EXPECT_EQ(rule.bands, 1);       // a description names the packed word
    EXPECT_EQ(heldBands(rule), 3);  // an open image holds three byte bands
    EXPECT_EQ(heldPixelType(rule), PIXEL_BYTE);
    // Rows are padded to four bytes: 10 pixels of 2 bytes make 20, which fits, while 11 make 22
    // and grow to 24.
    EXPECT_EQ(paddedPackedRow(rule, 10), 20);
    EXPECT_EQ(paddedPackedRow(rule, 11), 24);
  }
  EXPECT_EQ(imageTypeRule(IMG_MRGB565).pixelType, PIXEL_USHORT);
  EXPECT_EQ(imageTypeRule(IMG_MRGB555).pixelType, PIXEL_SHORT);
  EXPECT_EQ(heldBands(imageTypeRule(IMG_MRGB24)), 3);
}

TEST(ImageTypes, RecordRules) {
  ImageHead head{};
  head.columns = 10;
  head.bands = 3;
  head.pixelType = PIXEL_4BITS;
  head.recordBytes = 7;
  // Ten 4-bit samples fill 40 bits, or 5 bytes; three bands take 15, padded to 16. The 7 set above
  // counts only for asGiven.
  EXPECT_EQ(recordBytesFor(head, Record::bandLine), 5);
  EXPECT_EQ(recordBytesFor(head, Record::allBands), 15);
  EXPECT_EQ(recordBytesFor(head, Record::allBandsPadded), 16);
  EXPECT_EQ(recordBytesFor(head, Record::asGiven), 7);
  head.imageType = IMG_MRGB24;
  // Ten pixels of 3 bytes, with no padding; pixelType still says 4 bits, so the size follows from
  // the image type.
  EXPECT_EQ(recordBytesFor(head, Record::packedRow), 30);
}

}  // namespace
}  // namespace vorn::test
