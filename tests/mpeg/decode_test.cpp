// The decoding core against frames that ffmpeg decoded from the same streams.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "mpeg/decoder/stream_run.h"

namespace vorn::mpeg {
namespace {

// File names pass through Tcl's encodings, which need the library set up.
const bool kTclReady = (Tcl_FindExecutable(nullptr), true);
const std::string kData = std::string(VORN_TEST_DATA) + "/mpeg/";

// Collects every output frame cropped to the display size, planes in order.
struct CollectingSink : FrameSink {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int> numbers;
  void writeFrame(const FrameView& f, int number, const FrameInfo& info) override {
    const Geometry& g = info.geometry;
    std::vector<uint8_t> out;
    const int cw = g.chromaFormat == 3 ? info.horizontalSize : (info.horizontalSize + 1) / 2;
    const int ch = g.chromaFormat == 1 ? (info.verticalSize + 1) / 2 : info.verticalSize;
    for (int c = 0; c < 3; ++c) {
      const int w = c == 0 ? info.horizontalSize : cw, h = c == 0 ? info.verticalSize : ch;
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = f.plane[c] + static_cast<size_t>(y) * g.planeWidth(c);
        out.insert(out.end(), row, row + w);
      }
    }
    frames.push_back(std::move(out));
    numbers.push_back(number);
  }
};

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

CollectingSink decodePath(const std::string& path, DecoderSettings settings = {},
                          const std::string& enhancementPath = "") {
  VideoDecoder d;
  CollectingSink sink;
  settings.twoStreams = !enhancementPath.empty();
  EXPECT_EQ(rewindStreams(d, settings, path, enhancementPath), "") << path;
  EXPECT_EQ(d.initSequence(settings), "") << path;
  while (stepPicture(d, settings, sink, true) == 1) {
  }
  return sink;
}

CollectingSink decodeAll(const std::string& name, DecoderSettings settings = {},
                         const std::string& enhancement = "") {
  return decodePath(kData + name, std::move(settings), enhancement.empty() ? "" : kData + enhancement);
}

// The bytes of a stream from cut on, decoded from a file of their own.
CollectingSink decodeCut(const std::string& text, size_t cut, const std::string& name) {
  const std::string path = ::testing::TempDir() + "cut-" + std::to_string(cut) + "-" + name;
  std::ofstream(path, std::ios::binary)
      .write(text.data() + cut, static_cast<std::streamsize>(text.size() - cut));
  DecoderSettings settings;
  settings.quiet = true;
  CollectingSink sink = decodePath(path, settings);
  std::remove(path.c_str());
  return sink;
}

struct Case {
  const char* stream;
  const char* expected;
};

class FfmpegStreams : public ::testing::TestWithParam<Case> {};

TEST_P(FfmpegStreams, DecodeWithinTolerance) {
  for (bool reference : {false, true}) {
    DecoderSettings settings;
    settings.quiet = true;
    settings.referenceIdct = reference;
    const CollectingSink sink = decodeAll(GetParam().stream, settings);
    const std::vector<uint8_t> expected = readFile(kData + GetParam().expected);
    ASSERT_FALSE(sink.frames.empty());
    const size_t frameSize = sink.frames[0].size();
    ASSERT_EQ(sink.frames.size() * frameSize, expected.size()) << GetParam().stream;
    int peak = 0;
    double total = 0;
    for (size_t k = 0; k < sink.frames.size(); ++k) {
      for (size_t i = 0; i < frameSize; ++i) {
        const int diff = std::abs(sink.frames[k][i] - expected[k * frameSize + i]);
        peak = std::max(peak, diff);
        total += diff;
      }
    }
    const double mean = total / static_cast<double>(expected.size());
    // The reference transform is all but identical to ffmpeg's float one; the fast one drifts.
    EXPECT_LE(peak, reference ? 1 : 5) << GetParam().stream << (reference ? " -r" : "");
    EXPECT_LE(mean, reference ? 0.01 : 0.3) << GetParam().stream << (reference ? " -r" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(All, FfmpegStreams,
                         ::testing::Values(Case{"m1.m1v", "m1.yuv"}, Case{"m1esc.m1v", "m1esc.yuv"},
                                           Case{"m2.m2v", "m2.yuv"}, Case{"m2rare.m2v", "m2rare.yuv"},
                                           Case{"m2nl.m2v", "m2nl.yuv"}, Case{"m2mat.m2v", "m2mat.yuv"},
                                           Case{"m2il.m2v", "m2il.yuv"}, Case{"m2422.m2v", "m2422.yuv"},
                                           Case{"m1sys.mpg", "m1sys.yuv"}, Case{"m2ps.vob", "m2ps.yuv"},
                                           // Hand-built: field pictures, 16x8, dual prime, concealment,
                                           // loaded matrices, stuffing; 4:4:4 with field DCT.
                                           Case{"fields.m2v", "fields.yuv"}, Case{"codes.m2v", "codes.yuv"},
                                           Case{"fullpel.m1v", "fullpel.yuv"}, Case{"c444.m2v", "c444.yuv"},
                                           Case{"dp_whole.m2v", "dp_whole.yuv"},
                                           Case{"snr_single.m2v", "snr_single.yuv"},
                                           // Closed groups, each after a sequence header.
                                           Case{"gops.m1v", "gops.yuv"}, Case{"gops2.m2v", "gops2.yuv"}));

// A recording interrupted at its start begins inside a picture: it decodes from its first
// sequence header, as the whole stream does from there.
TEST(CutStreams, DecodeFromTheFirstSequenceHeader) {
  for (const char* name : {"gops.m1v", "gops2.m2v"}) {
    const CollectingSink whole = decodeAll(name);
    const std::vector<uint8_t> bytes = readFile(kData + name);
    const std::string header("\0\0\1\xb3", 4);
    const std::string text(bytes.begin(), bytes.end());
    const size_t second = text.find(header, 4);
    ASSERT_NE(second, std::string::npos);
    for (const size_t cut : {size_t{1000}, second - 1, second + 1}) {
      const CollectingSink sink = decodeCut(text, cut, name);
      // The pictures after the first whole sequence header, as the whole stream decodes them.
      size_t pictures = 0;
      for (size_t at = text.find(header, cut);
           (at = text.find(std::string("\0\0\1\0", 4), at + 1)) != std::string::npos;)
        ++pictures;
      ASSERT_GT(pictures, 0u);
      ASSERT_LT(pictures, whole.frames.size());
      const std::vector<std::vector<uint8_t>> tail(whole.frames.end() - static_cast<std::ptrdiff_t>(pictures),
                                                   whole.frames.end());
      EXPECT_EQ(sink.frames, tail) << name << " cut at " << cut;
    }
  }
}

// A program stream cut inside a pack is read from the next pack on, its video from the first
// sequence header in it, with the bytes of its packet after the header handed on whole.
TEST(CutStreams, AProgramStreamCutInsideAPackDecodesFromItsNextSequenceHeader) {
  const CollectingSink whole = decodeAll("m2ps.vob");
  const std::vector<uint8_t> bytes = readFile(kData + "m2ps.vob");
  const std::string text(bytes.begin(), bytes.end());
  const std::string header("\0\0\1\xb3", 4);
  const size_t second = text.find(header, text.find(header) + 1);
  ASSERT_NE(second, std::string::npos);
  ASSERT_GT(second, 3000u);
  const size_t cut = second - 1000;  // inside the pack before the one that holds the header
  const CollectingSink sink = decodeCut(text, cut, "m2ps.vob");
  // The two pictures after the header; the group is open, so only the last, which predicts from
  // nothing before the header, is the whole stream's.
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames.back(), whole.frames.back());
}

TEST(DecodeOrder, FramesLeaveNumberedInStreamOrder) {
  const CollectingSink sink = decodeAll("m2.m2v");
  ASSERT_EQ(sink.numbers.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sink.numbers[i], i);
}

TEST(HandBuilt, DPicturesAreTheirDcValues) {
  const CollectingSink sink = decodeAll("dpic.m1v");
  const std::vector<uint8_t> expected = readFile(kData + "dpic.yuv");
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[0], std::vector<uint8_t>(expected.begin(), expected.begin() + 768));
  EXPECT_EQ(sink.frames[1], std::vector<uint8_t>(expected.begin() + 768, expected.end()));
}

TEST(HandBuilt, PartitionedPairsEqualTheUnsplitStream) {
  const CollectingSink whole = decodeAll("dp_whole.m2v");
  for (const char* breakpoint : {"2", "65"}) {
    const std::string base = std::string("dp") + breakpoint + "_base.m2v";
    const std::string enh = std::string("dp") + breakpoint + "_enh.m2v";
    EXPECT_EQ(decodeAll(base, {}, enh).frames, whole.frames) << breakpoint;
  }
}

TEST(HandBuilt, PartitionedStreamWithoutItsPartnerIsRefused) {
  VideoDecoder d;
  DecoderSettings settings;
  EXPECT_EQ(rewindStreams(d, settings, kData + "dp2_base.m2v", ""), "");
  EXPECT_EQ(d.initSequence(settings), "unsupported scalability mode\n");
}

TEST(HandBuilt, SnrPairEqualsTheSummedCoefficients) {
  const CollectingSink single = decodeAll("snr_single.m2v");
  const CollectingSink pair = decodeAll("snr_base.m2v", {}, "snr_enh.m2v");
  ASSERT_EQ(single.frames.size(), 1u);
  EXPECT_EQ(pair.frames, single.frames);
  EXPECT_NE(decodeAll("snr_base.m2v").frames, single.frames);
}

TEST(HandBuilt, SpatialPredictionAtOneToOneEqualsTheLowerFrame) {
  DecoderSettings settings;
  settings.spatialFiles = true;
  settings.lowerPattern = kData + "lower%d";
  const CollectingSink sink = decodeAll("spatial.m2v", settings);
  ASSERT_EQ(sink.frames.size(), 1u);
  std::vector<uint8_t> lower = readFile(kData + "lower0.Y");
  for (const char* plane : {"lower0.U", "lower0.V"}) {
    const std::vector<uint8_t> c = readFile(kData + plane);
    lower.insert(lower.end(), c.begin(), c.end());
  }
  EXPECT_EQ(sink.frames[0], lower);
}

TEST(HandBuilt, SpatialStreamWithoutLowerFilesIsRefused) {
  VideoDecoder d;
  DecoderSettings settings;
  EXPECT_EQ(rewindStreams(d, settings, kData + "spatial.m2v", ""), "");
  EXPECT_EQ(d.initSequence(settings), "unsupported scalability mode\n");
}

}  // namespace
}  // namespace vorn::mpeg
