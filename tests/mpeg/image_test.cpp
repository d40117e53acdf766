// The MPEG image type of the store: probing, binding, seeking volumes and two decoders at once.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "vorn/image.h"

namespace {

// Runs before main, since Tcl has to be initialised by this call before the image store uses it.
const bool kTclReady = (Tcl_FindExecutable(nullptr), true);
const std::string kData = std::string(VORN_TEST_DATA) + "/mpeg/";

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
// null image therefore comes back to the caller, which has to check it before use.
RAMImage* openVideo(const std::string& name, const char* tag) {
  int err = 0;
  RAMImage* image = openRAMImage(tag, (kData + name).c_str(), nullptr, nullptr, &err);
  EXPECT_NE(image, nullptr) << name << " error " << err;
  return image;
}

// Copies the line, so that it can be compared after a later seek has changed the image. The
// explicit length keeps zero bytes from ending the string early.
std::string lineOf(RAMImage* image, int line) {
  const unsigned char* p = getRAMImageLine(image, line, 0, 1);
  return std::string(reinterpret_cast<const char*>(p), image->imageHead.columns);
}

TEST(MpegImage, OpensWithCodedSizeAndPalette) {
  RAMImage* image = openVideo("m2.m2v", "video1");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageHead.imageType, IMG_MPEG);
  EXPECT_EQ(image->imageHead.columns, 64);  // 56 rounded up to macroblocks
  EXPECT_EQ(image->imageHead.rows, 48);
  EXPECT_EQ(image->imageHead.bands, 1);
  EXPECT_EQ(image->imageHead.paletteSize, 240);
  EXPECT_EQ(image->volume, 1);
  // A video image has no descriptor in its fd field, even while it is open.
  EXPECT_EQ(image->fd, -1);
  closeRAMImage(image, nullptr);
}

TEST(MpegImage, SeeksExactlyAndAnswersMinusTwoOnlyAtTheEnd) {
  RAMImage* image = openVideo("m1.m1v", "video2");
  ASSERT_NE(image, nullptr);
  const std::string first = lineOf(image, 20);
  EXPECT_EQ(getRAMImageVolume(image, 3), 3);
  EXPECT_EQ(image->volume, 3);
  const std::string third = lineOf(image, 20);
  // The two pictures must differ, or the comparisons after the backward seeks would pass on the
  // wrong volume.
  EXPECT_NE(first, third);
  // 0 steps to the next volume, here from 3 to 4, and -1 runs to the last, after which volumeCount
  // is known. One more step answers -2 and leaves the image on volume 7.
  EXPECT_EQ(getRAMImageVolume(image, 0), 4);
  EXPECT_EQ(getRAMImageVolume(image, -1), 7);
  EXPECT_EQ(image->volumeCount, 7);
  EXPECT_EQ(getRAMImageVolume(image, 0), -2);
  EXPECT_EQ(image->volume, 7);
  // Backwards: rewinds and decodes forward; reading a line after the seek keeps the volume.
  EXPECT_EQ(getRAMImageVolume(image, 3), 3);
  EXPECT_EQ(lineOf(image, 20), third);
  EXPECT_EQ(image->volume, 3);
  EXPECT_EQ(getRAMImageVolume(image, 1), 1);
  EXPECT_EQ(lineOf(image, 20), first);
  closeRAMImage(image, nullptr);
}

TEST(MpegImage, InterlacedVideoHasTwoVolumesPerFrame) {
  RAMImage* image = openVideo("m2il.m2v", "video3");
  ASSERT_NE(image, nullptr);
  // Seven frames give 14 volumes, the same count that the display outputs show for this stream.
  EXPECT_EQ(getRAMImageVolume(image, -1), 14);
  closeRAMImage(image, nullptr);
}

TEST(MpegImage, FieldPicturesShowBothFields) {
  RAMImage* image = openVideo("fields.m2v", "video7");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->volume, 1);
  // The step from volume 1 to 2 reaches the second field; at two volumes a frame, the 8 below
  // stand for four frames.
  EXPECT_EQ(getRAMImageVolume(image, 0), 2);
  EXPECT_EQ(getRAMImageVolume(image, -1), 8);
  EXPECT_EQ(image->volumeCount, 8);
  closeRAMImage(image, nullptr);
}

TEST(MpegImage, SystemStreamsAndTwoDecodersAtOnce) {
  RAMImage* a = openVideo("m2ps.vob", "video4");
  RAMImage* b = openVideo("m1sys.mpg", "video5");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The seeks alternate between the decoders and stop at different volumes, so any state shared
  // between them would disturb a position or a final count.
  EXPECT_EQ(getRAMImageVolume(a, 5), 5);
  EXPECT_EQ(getRAMImageVolume(b, 2), 2);
  EXPECT_EQ(getRAMImageVolume(a, -1), 7);
  EXPECT_EQ(getRAMImageVolume(b, -1), 7);
  closeRAMImage(a, nullptr);
  closeRAMImage(b, nullptr);
}

// The frame stores are sized by the sequence header: a short stream claiming 16383 × 16383 is
// declined at the probe instead of being allocated and dithered.
TEST(MpegImage, DeclinesAFrameSizeTheFileCannotHold) {
  std::ifstream in(kData + "m2.m2v", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The length is given because the literal begins with zero bytes, which would otherwise end it
  // at once. The offsets below count from this sequence header code.
  ASSERT_EQ(bytes.compare(0, 4, std::string("\0\0\1\xb3", 4)), 0);
  // These three bytes hold the low 12 bits of the width and of the height; all ones make each
  // 4095.
  bytes[4] = bytes[5] = bytes[6] = '\xff';
  const size_t extension = bytes.find(std::string("\0\0\1\xb5", 4));
  ASSERT_NE(extension, std::string::npos);
  // The two extension bits of the width straddle this byte and the next, and those of the height
  // follow them. With both at 3 each size becomes 3 · 4096 + 4095 = 16383.
  bytes[extension + 5] = static_cast<char>(bytes[extension + 5] | 0x01);  // size extensions 3, 3
  bytes[extension + 6] = static_cast<char>(bytes[extension + 6] | 0xe0);
  const std::string path = testing::TempDir() + "vast.m2v";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is opened as an image.
  std::ofstream(path, std::ios::binary) << bytes;
  int err = 0;
  EXPECT_EQ(openRAMImage("video7", path.c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_TYPE);
  std::remove(path.c_str());
}

// A recording that begins inside a picture opens and plays from its first sequence header.
TEST(MpegImage, AStreamCutAtItsStartOpens) {
  std::ifstream in(kData + "gops.m1v", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::string path = testing::TempDir() + "cut.m1v";
  // Dropping the first 1000 bytes takes the opening sequence header away, so the size checked
  // below has to come from a later one.
  std::ofstream(path, std::ios::binary) << bytes.substr(1000);
  int err = 0;
  RAMImage* image = openRAMImage("video8", path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr) << err;
  EXPECT_EQ(image->imageHead.columns, 64);
  EXPECT_EQ(getRAMImageVolume(image, -1), 5);  // the pictures of the groups after the cut
  closeRAMImage(image, nullptr);
  std::remove(path.c_str());
}

TEST(MpegImage, DeclinesFilesWithoutVideo) {
  int err = 0;
  // A shell script serves as a file that holds no video; the answer is a type error and no image.
  EXPECT_EQ(openRAMImage("video6", (kData + "make_fixtures.sh").c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_TYPE);
}

}  // namespace
