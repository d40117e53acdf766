#include "formats/dicom.h"
#include "fixture.h"
#include "formats/registry.h"

namespace vorn {
namespace {

TEST(Dicom, WalksWithAndWithoutPreambleAndFollowsNestedSequences) {
  for (const char* name : {"frames.dcm", "plain.dcm"}) {
    auto fd = test::openFixture(name);
    const auto table = walkDicom(fd.get());
    ASSERT_TRUE(table) << name;
    EXPECT_EQ(table->first16(0x0028, 0x0010), 4);
    // The pixel data of an item inside the sequence did not end the walk.
    const auto& sequence = table->elements.at(dicomKey(0x0040, 0x0275));
    EXPECT_EQ(sequence.size(), 9u);
    EXPECT_EQ(sequence[3].group, 0x7fe0);
    EXPECT_TRUE(table->find(0x0028, 0x0103));
    const auto size = test::fileBytes(test::fixturePath(name)).size();
    EXPECT_EQ(table->dataOffset, static_cast<int64_t>(size) - 2 * 4 * 5 * 2);
  }
}

// Files with file meta information first are DICOM files that this reader does not walk (-1);
// compressed images and other files are not DICOM images it takes (0).
TEST(Dicom, MetaInformationFirstAndCompressionAreNotTaken) {
  for (const auto& [name, result] : {std::pair{"meta.dcm", -1}, {"compressed.dcm", 0}, {"strips.tif", 0}}) {
    auto fd = test::openFixture(name);
    ImageHead head = test::blankHead();
    FormatData data;
    EXPECT_EQ(probeDicom(fd.get(), nullptr, &head, &data), result) << name;
    EXPECT_EQ(data.data, nullptr);
  }
}

TEST(Dicom, ValueRepresentationNames) {
  EXPECT_STREQ(dicomVRName(27), "??");
  EXPECT_STREQ(dicomVRName(25), "US");
  EXPECT_EQ(dicomVRCode("US"), 25);
  EXPECT_EQ(dicomVRCode("XX"), 0);
}

TEST(Dicom, DamagedFilesAreRefusedOrDescribedSanely) {
  test::forEachDamage(test::fileBytes(test::fixturePath("frames.dcm")),
                      [](const std::vector<uint8_t>& bytes) {
                        test::ScratchFile file(bytes);
                        ImageHead head = test::blankHead();
                        FormatData data;
                        if (probeDicom(file.fd(), nullptr, &head, &data) > 0) {
                          EXPECT_GE(head.rows, 1);
                          EXPECT_GE(head.columns, 1);
                          EXPECT_GE(head.dataOffset, 0);
                          data.destroy(data.data);
                        }
                      });
}

}  // namespace
}  // namespace vorn
