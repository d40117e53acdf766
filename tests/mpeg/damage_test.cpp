// Damaged and hostile streams: decoding them ends or resynchronises, never crashes, hangs or
// reads outside a frame store (the sanitizer build checks the last).
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "mpeg/bits/error.h"
#include "mpeg/decoder/stream_run.h"

namespace vorn::mpeg {
namespace {

// Feeds altered MPEG streams to the decoder and checks that each run comes to an end, not what the
// pictures look like. Most tests go through decodeBytes, which writes the bytes to a temporary
// file and steps a VideoDecoder over it until it stops, refuses the stream or throws DecodeError.
// The last test takes the same kind of damage through the public object calls instead. Random
// edits come from generators with fixed seeds, so a failing round can be repeated. Tcl is set up
// here, during static initialisation, before any test opens a file.
const bool kTclReady = (Tcl_FindExecutable(nullptr), true);
const std::string kData = std::string(VORN_TEST_DATA) + "/mpeg/";
// Counts completed calls of stepPicture, so it catches a decoder that keeps producing steps for
// ever; a loop inside one step would hang the test itself.
constexpr int kMaxSteps = 100000;

// Reads every byte of all three planes, so a plane shorter than its geometry claims is touched and
// the sanitizer can report it. The sum itself is not compared with anything.
struct SumSink : FrameSink {
  uint64_t sum = 0;
  int frames = 0;
  void writeFrame(const FrameView& f, int, const FrameInfo& info) override {
    for (int c = 0; c < 3; ++c) {
      const size_t n = info.geometry.planeSize(c);
      for (size_t i = 0; i < n; ++i) sum += f.plane[c][i];
    }
    ++frames;
  }
};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Decodes a stream held in memory to its end; false when it did not end within the step limit.
bool decodeBytes(const std::vector<uint8_t>& bytes, const std::string& enhancement = "") {
  // mkstemp writes the final name into this array, so it must be a writable copy and not a pointer
  // to a literal.
  char name[] = "/tmp/vorn-damage-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return false;
  if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return false;
  ::close(fd);
  VideoDecoder d;
  DecoderSettings settings;
  settings.quiet = true;
  settings.twoStreams = !enhancement.empty();
  SumSink sink;
  // Starts out true because a refused stream and a thrown DecodeError both count as an end; only
  // the step limit clears it.
  bool ended = true;
  try {
    // Both calls return an error text, empty on success, and the second runs only if the first
    // succeeded.
    if (rewindStreams(d, settings, name, enhancement).empty() && d.initSequence(settings).empty()) {
      int steps = 0;
      while (stepPicture(d, settings, sink, true) == 1) {
        if (++steps > kMaxSteps) {
          ended = false;
          break;
        }
      }
    }
  } catch (const DecodeError&) {
    // A damaged system layer or header ends the run with an error: allowed.
  }
  ::unlink(name);
  return ended;
}

class Damage : public ::testing::TestWithParam<const char*> {};

TEST_P(Damage, FlippedBytesTruncationsAndStartCodes) {
  const std::vector<uint8_t> original = readFile(kData + GetParam());
  ASSERT_FALSE(original.empty());
  // One generator serves all rounds of a stream, so the damage in a round depends on every draw
  // before it; changing the edits or the round count changes the later rounds too.
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> bytes = original;
    // Cycles through 1 to 8 edits: round 7 makes 8, round 8 makes 1 again.
    const int edits = 1 + round % 8;
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0:
          bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          bytes[at] = static_cast<uint8_t>(rng());
          break;
        case 2:  // a stray start code
          // A code needs four bytes; nearer the end this edit does nothing but still counts as
          // one.
          if (at + 4 <= bytes.size()) {
            bytes[at] = 0;
            bytes[at + 1] = 0;
            bytes[at + 2] = 1;
            bytes[at + 3] = static_cast<uint8_t>(rng());
          }
          break;
        default:
          // Cuts the stream at the chosen byte; at 0 nothing is left.
          bytes.resize(at);
          break;
      }
      // Without this the next edit would take a remainder by a size of zero.
      if (bytes.empty()) break;
    }
    EXPECT_TRUE(decodeBytes(bytes)) << GetParam() << " round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, Damage,
                         ::testing::Values("m1.m1v", "m2.m2v", "m2il.m2v", "m2422.m2v", "m1sys.mpg",
                                           "m2ps.vob", "fields.m2v", "c444.m2v", "codes.m2v", "dpic.m1v"));

TEST(Hostile, VectorsFarOutsideTheFrameAreClampedToItsEdge) {
  // A P picture whose macroblocks carry the largest vectors of f_code 9 toward every side.
  std::vector<uint8_t> bytes = readFile(kData + "m2.m2v");
  // Adding to i, rather than subtracting from the size, keeps the unsigned comparison right for
  // files under 8 bytes.
  for (size_t i = 0; i + 8 < bytes.size(); ++i) {
    // Raise every forward f_code of the picture coding extensions to 9.
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB5 &&
        (bytes[i + 4] >> 4) == 8) {
      // The high 4 bits stay 8, the identifier of the extension, and the low 4 become the
      // horizontal forward f_code. The next byte holds the vertical forward one and the horizontal
      // backward one. The slices are left as they were, so their vector bits are now read with
      // 8-bit residuals.
      bytes[i + 4] = 0x89;
      bytes[i + 5] = 0x99;
    }
  }
  EXPECT_TRUE(decodeBytes(bytes));
}

TEST(Hostile, EmptyAndGarbageFiles) {
  EXPECT_TRUE(decodeBytes({}));
  std::vector<uint8_t> zeros(5000, 0);
  EXPECT_TRUE(decodeBytes(zeros));
  std::vector<uint8_t> codes;
  // The cast wraps at 256, so every possible code value appears at least 11 times, each followed
  // at once by the next prefix with no payload.
  for (int i = 0; i < 3000; ++i) codes.insert(codes.end(), {0, 0, 1, static_cast<uint8_t>(i)});
  EXPECT_TRUE(decodeBytes(codes));
}

TEST(Hostile, ASecondSequenceOfAnotherSizeEndsTheStream) {
  std::vector<uint8_t> bytes = readFile(kData + "m2.m2v");
  const std::vector<uint8_t> other = readFile(kData + "codes.m2v");
  bytes.insert(bytes.end(), other.begin(), other.end());
  char name[] = "/tmp/vorn-cat-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  VideoDecoder d;
  DecoderSettings settings;
  settings.quiet = true;
  SumSink sink;
  ASSERT_EQ(rewindStreams(d, settings, name, ""), "");
  ASSERT_EQ(d.initSequence(settings), "");
  // The end of the sequence is tested as well as the return value, so the loop stops there and
  // does not step into whatever follows.
  while (stepPicture(d, settings, sink, true) == 1 && !d.sequenceEnded) {
  }
  ::unlink(name);
  // The first stream alone gives 7 frames, so none from the second reached the sink.
  EXPECT_EQ(sink.frames, 7);
  EXPECT_EQ(d.geometry.codedWidth, 64);
  EXPECT_EQ(d.sequence.horizontalSize, 56);
}

TEST(Hostile, HeaderValuesThatCannotBeDecoded) {
  std::vector<uint8_t> bytes = readFile(kData + "m2.m2v");
  // A width of 0 in the sequence header: refused before anything is allocated.
  std::vector<uint8_t> zeroWidth = bytes;
  // The 12-bit width follows the 4-byte start code: all of byte 4 and the high half of byte 5. The
  // mask keeps the low half, which belongs to the height.
  zeroWidth[4] = 0;
  zeroWidth[5] &= 0x0F;
  char name[] = "/tmp/vorn-head-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, zeroWidth.data(), zeroWidth.size()), static_cast<ssize_t>(zeroWidth.size()));
  ::close(fd);
  VideoDecoder d;
  DecoderSettings settings;
  settings.quiet = true;
  // Opening succeeds; the bad width is reported only when initSequence reads the header.
  ASSERT_EQ(rewindStreams(d, settings, name, ""), "");
  EXPECT_EQ(d.initSequence(settings), "Error in read header");
  ::unlink(name);
}

}  // namespace
}  // namespace vorn::mpeg

#include "vorn/mpeg.h"

namespace vorn::mpeg {
namespace {

// Damaged copies through whole decoder objects: configuration, steps, rewinds and image seeks.
TEST(DamagedObjects, ConfigureStepRewindAndSeek) {
  std::mt19937 rng(99);
  for (const char* stream : {"m2ps.vob", "m2il.m2v", "m1sys.mpg"}) {
    const std::vector<uint8_t> original = readFile(kData + stream);
    for (int round = 0; round < 12; ++round) {
      std::vector<uint8_t> bytes = original;
      // Only single bits are flipped, 1 to 5 per round, so the length stays the same and the bytes
      // never run empty.
      for (int e = 0; e < 1 + round % 5; ++e)
        bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      char name[] = "/tmp/vorn-object-XXXXXX";
      const int fd = ::mkstemp(name);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(fd);
      ::MpegObj* d = mpegCreate();
      const std::string display = std::string("damaged") + std::to_string(round);
      const char* argv[] = {"test", "-b", name, "-q", "-o4", display.c_str()};
      // A damaged stream may be refused here, which is accepted; the object is still deleted
      // below.
      if (mpegConfig(d, 6, argv) == 0) {
        int steps = 0;
        // Stops after at most 1000 calls, and reaching that limit is not a failure.
        while (mpeg2dNextFrame(d) == 1 && ++steps < 1000) {
        }
        mpegRewind(d);
        if (RAMImage* image = getMpegRimg(d)) {
          // Seeks to a negative position, then forward, then back to the start; the results are
          // ignored, since only surviving the calls matters.
          mpegSeek(image, -1);
          mpegSeek(image, 2);
          mpegSeek(image, 0);
        }
      }
      // The object goes before its file is unlinked, so the path stays valid through the rewind
      // and the seeks.
      mpegDelete(d);
      ::unlink(name);
    }
  }
}

}  // namespace
}  // namespace vorn::mpeg
