// The exported C interface: a decoder made, configured, stepped and deleted by another extension.
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <string>

#include "vorn/mpeg.h"

namespace {

// Tcl wants Tcl_FindExecutable called before its other functions, so this initialiser runs it
// ahead of the test bodies; the comma expression then yields true to give the constant a value.
const bool kTclReady = (Tcl_FindExecutable(nullptr), true);
const std::string kData = std::string(VORN_TEST_DATA) + "/mpeg/";

TEST(MpegExports, ConfigureStepAndDelete) {
  MpegObj* d = mpegCreate();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(isValidMpegObj(d), 0);
  const std::string stream = kData + "m2.m2v";
  const char* argv[] = {"test", "-b", stream.c_str(), "-q", "-o9", "none"};
  EXPECT_EQ(mpegConfig(d, 6, argv), 0);
  EXPECT_EQ(isValidMpegObj(d), 1);
  // Configuration already brings the decoder to frame 2, so the three steps below end at 2 + 3 =
  // 5.
  EXPECT_EQ(currentFrame(d), 2);
  EXPECT_EQ(do_video_sequence(d, 3, 0), 1);
  EXPECT_EQ(currentFrame(d), 5);
  mpegStopPlay(d);
  EXPECT_EQ(mpeg2dNextFrame(d), 0);  // the stop, once
  // The stopped step returned 0 without moving, and the loop below still runs on from 5 to 7. A
  // return of 0 therefore means a stop as well as the end of the stream.
  EXPECT_EQ(currentFrame(d), 5);
  while (mpeg2dNextFrame(d) == 1) {
  }
  EXPECT_EQ(currentFrame(d), 7);
  EXPECT_EQ(mpeg2dNextFrame(d), 0);
  EXPECT_EQ(mpegRewind(d), 0);
  // Rewinding leads to the state that configuration left, frame 2 and not 0.
  EXPECT_EQ(currentFrame(d), 2);
  EXPECT_EQ(mpegDelete(d), 0);
}

TEST(MpegExports, FailedConfigurationAndProbe) {
  MpegObj* d = mpegCreate();
  const char* argv[] = {"test", "-b", "/nonexistent.m2v", "-q", "-o0", "x"};
  // A failed configuration returns 1 and leaves an object that can still be queried, stepped
  // (which answers 0) and deleted.
  EXPECT_EQ(mpegConfig(d, 6, argv), 1);
  EXPECT_EQ(isValidMpegObj(d), 0);
  EXPECT_EQ(mpeg2dNextFrame(d), 0);
  mpegDelete(d);
  ImageHead head{};
  FILE* f = std::fopen((kData + "m2ps.vob").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The probe works on the descriptor. Nothing is read through the FILE, so the lseek below shows
  // the probe's own effect: the offset is at 0 again for whoever reads next.
  EXPECT_EQ(imgMPEG(fileno(f), &head), 1);
  EXPECT_EQ(head.columns, 64);
  EXPECT_EQ(head.rows, 48);
  EXPECT_EQ(lseek(fileno(f), 0, SEEK_CUR), 0);
  std::fclose(f);
}

}  // namespace

namespace {

TEST(MpegExports, DisplayImagesShowEveryPictureAsAVolume) {
  for (const char* type : {"-o4", "-o5"}) {
    MpegObj* d = mpegCreate();
    const std::string stream = kData + "m2il.m2v";
    const std::string name = std::string("display") + type;
    const char* argv[] = {"test", "-b", stream.c_str(), "-q", type, name.c_str()};
    ASSERT_EQ(mpegConfig(d, 6, argv), 0);
    RAMImage* image = getRAMImageByTag(name.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(getMpegRimg(d), image);
    EXPECT_EQ(image->imageHead.paletteSize, 240);
    EXPECT_EQ(image->volume, 1);
    // Indices 0 to 15 are the palette's black entries, so a dithered picture sample lies in
    // 16..239.
    const unsigned char first = getRAMImageLine(image, 10, 0, 1)[10];
    EXPECT_GE(first, 16);
    EXPECT_LT(first, 240);
    // Each step shows what is ready: the second field of frame 0, both fields of frame 1.
    EXPECT_EQ(mpeg2dNextFrame(d), 1);
    EXPECT_EQ(image->volume, 4);
    // A positive argument names a volume, -1 goes to the last one (7 frames of two fields, so 14),
    // and 0 asks for the next, which after the last is answered by -2.
    EXPECT_EQ(mpegSeek(image, 6), 6);
    EXPECT_EQ(mpegSeek(image, -1), 14);
    EXPECT_EQ(mpegSeek(image, 0), -2);
    EXPECT_EQ(mpegSeek(image, 2), 2);
    // A second configuration with -q alone keeps both fields on the display.
    const char* again[] = {"test", "-q"};
    // Without -b the stream and the image stay as they are, so the pointer taken above must remain
    // usable.
    ASSERT_EQ(mpegConfig(d, 2, again), 0);
    EXPECT_EQ(mpegSeek(image, -1), 14);
    // With -f each interlaced frame shows as its first field alone.
    const char* frames[] = {"test", "-f"};
    ASSERT_EQ(mpegConfig(d, 2, frames), 0);
    EXPECT_EQ(mpegSeek(image, -1), 7);
    mpegDelete(d);
    // Deleting the decoder takes its image out of the store, so the check goes by name and no
    // longer through the pointer.
    EXPECT_EQ(getRAMImageByTag(name.c_str()), nullptr);
  }
}

}  // namespace

namespace {

TEST(MpegExports, ASecondDecoderOfOneDisplayNameTakesTheImage) {
  const std::string a = kData + "m2.m2v", b = kData + "m1.m1v";
  const char* first[] = {"test", "-b", a.c_str(), "-q", "-o4", "sharedName"};
  const char* second[] = {"test", "-b", b.c_str(), "-q", "-o4", "sharedName"};
  MpegObj* d1 = mpegCreate();
  MpegObj* d2 = mpegCreate();
  ASSERT_EQ(mpegConfig(d1, 6, first), 0);
  RAMImage* image = getMpegRimg(d1);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(mpegConfig(d2, 6, second), 0);
  EXPECT_EQ(getMpegRimg(d1), nullptr);  // it decodes on without an image
  EXPECT_EQ(getMpegRimg(d2), getRAMImageByTag("sharedName"));
  EXPECT_EQ(getRAMImageByTag("sharedName")->openCount, 1);
  EXPECT_EQ(mpeg2dNextFrame(d1), 1);
  EXPECT_EQ(isValidMpegObj(d1), 1);
  // The holder of the image goes first: its deletion must remove the shared name, and the decoder
  // left without an image must still be deletable afterwards.
  mpegDelete(d2);
  EXPECT_EQ(getRAMImageByTag("sharedName"), nullptr);
  mpegDelete(d1);
}

}  // namespace
