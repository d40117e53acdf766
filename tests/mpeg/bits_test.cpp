// The bit reader past the end of its stream, and the recognition of stream kinds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "mpeg/bits/bit_reader.h"
#include "mpeg/bits/stream_source.h"

namespace vorn::mpeg {
namespace {

struct MemorySource : ByteSource {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  size_t read(uint8_t* out, size_t max) override {
    const size_t n = std::min(max, bytes.size() - at);
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return n;
  }
};

TEST(BitReader, ReadsBitsAndIsSafePastTheEnd) {
  MemorySource source;
  source.bytes = {0xA5, 0x0F, 0x80};
  BitReader bits;
  bits.attach(&source);
  EXPECT_EQ(bits.get(4), 0xAu);
  EXPECT_EQ(bits.get(8), 0x50u);
  EXPECT_EQ(bits.show(4), 0xFu);
  EXPECT_EQ(bits.get(0), 0u);
  bits.skip(4);
  EXPECT_TRUE(bits.get1());
  bits.align();
  // Past the end: a zero byte to the word boundary, then sequence end codes for ever.
  EXPECT_EQ(bits.get(8), 0u);
  EXPECT_TRUE(bits.exhausted());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(bits.get(32), 0x000001B7u);
}

// Hands its bytes out a few at a time, so that the window is refilled byte by byte as well.
struct TrickleSource : MemorySource {
  size_t piece = 1;
  size_t read(uint8_t* out, size_t max) override { return MemorySource::read(out, std::min(max, piece)); }
};

// A plain reader and another one over the same pseudo-random bytes, each source handing them out
// piece bytes at a time.
struct TwoReaders {
  TrickleSource a, b;
  BitReader plain, other;
  TwoReaders(size_t size, uint32_t seed, size_t piece) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& v : bytes) v = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    a.bytes = b.bytes = bytes;
    a.piece = b.piece = piece;
    plain.attach(&a);
    other.attach(&b);
  }
};

TEST(BitReader, ABorrowedCopyReadsOnFromWhereItWasTakenAndBack) {
  for (size_t piece : {size_t{5}, size_t{1} << 20}) {
    TwoReaders r(200003, 12345, piece);
    BitReader& lent = r.other;
    // Runs of reads of every width past the 64 KiB buffer and past the end of the bytes.
    for (int run = 0, n = 1; run < 30000; ++run, n = n % 32 + 1) {
      if (run % 3 == 0) {
        BitReader borrowed = lent.borrow();
        for (int k = 0; k < 20; ++k) ASSERT_EQ(borrowed.get(n), r.plain.get(n)) << run;
        lent.resume(borrowed);
      } else {
        ASSERT_EQ(lent.get(n), r.plain.get(n)) << run;
      }
    }
    EXPECT_TRUE(lent.exhausted());
    EXPECT_EQ(lent.get(32), r.plain.get(32));
  }
}

// The window topped up after every code reads the stream as a plain reader does, with the other
// readers in between, across buffers of the source and past the end of its bytes.
TEST(BitReader, TopsUpItsWindowAfterEveryCodeAsIfItRanLow) {
  for (size_t piece : {size_t{3}, size_t{1} << 20}) {
    TwoReaders r(70001, 777, piece);
    BitReader& filled = r.other;
    for (int run = 0, n = 1; run < 60000; ++run, n = n % 24 + 1) {
      if (run % 5 == 4) {
        ASSERT_EQ(filled.get(n), r.plain.get(n)) << run;
        continue;
      }
      ASSERT_EQ(filled.show(32), r.plain.show(32)) << run;
      BitReader borrowed = filled.borrow();
      borrowed.skipAndFill(n);
      filled.resume(borrowed);
      r.plain.skip(n);
      if (run % 97 == 0) {
        filled.align();
        r.plain.align();
      }
    }
    EXPECT_TRUE(filled.exhausted());
    EXPECT_EQ(filled.get(32), r.plain.get(32));
  }
}

int fileOf(const std::vector<uint8_t>& bytes) {
  char name[] = "/tmp/vorn-kind-XXXXXX";
  const int fd = ::mkstemp(name);
  ::unlink(name);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  return fd;
}

TEST(StreamKind, FromTheFirstStartCodeWhereverItLies) {
  struct Case {
    std::vector<uint8_t> bytes;
    StreamKind kind;
    int64_t offset = 0;
    bool toSequenceHeader = false;
  };
  std::vector<uint8_t> split(65534, 0xFF);  // a prefix across the 64 KiB read blocks
  for (uint8_t b : {0, 0, 1, 0xB3}) split.push_back(b);
  std::vector<uint8_t> none(200000, 0x01);  // ones but no prefix
  // Cut at the start (its first byte no transport sync, for none follows 188 bytes on): a slice
  // first, then the sequence header; in a system stream a pack start follows too.
  std::vector<uint8_t> cut = {0x47, 0, 0, 1, 0x05, 0x3F, 0, 0, 1, 0xB3, 0x03, 0x80};
  std::vector<uint8_t> cutSystem = cut;
  for (uint8_t b : {0, 0, 1, 0xBA, 0x21}) cutSystem.push_back(b);
  cut.resize(400, 0xFF);
  cutSystem.resize(400, 0xFF);
  std::vector<uint8_t> transport(400, 0xFF);
  transport[0] = transport[188] = 0x47;
  const Case cases[] = {
      {{0x47, 0, 0, 1, 0xBA}, StreamKind::transport},
      {transport, StreamKind::transport},
      {{0, 0, 1, 0xBA, 0x44}, StreamKind::system},
      {{7, 0, 0, 1, 0xE0}, StreamKind::system},
      {{0, 0, 0, 1, 0xB3}, StreamKind::elementary},
      {{0, 0, 1, 0xB8}, StreamKind::unknown},
      {split, StreamKind::elementary},
      {none, StreamKind::unknown},
      {{}, StreamKind::unknown},
      {cut, StreamKind::elementary, 6},
      {cutSystem, StreamKind::system, 12, true},
  };
  for (const Case& c : cases) {
    const int fd = fileOf(c.bytes);
    ASSERT_GE(fd, 0);
    const StreamStart start = recogniseStream(fd);
    EXPECT_EQ(start.kind, c.kind) << c.bytes.size();
    EXPECT_EQ(start.offset, c.offset) << c.bytes.size();
    EXPECT_EQ(start.toSequenceHeader, c.toSequenceHeader) << c.bytes.size();
    ::close(fd);
  }
}

// The video of a system stream cut at its start begins at its first sequence header.
TEST(StreamKind, VideoFromTheFirstSequenceHeader) {
  struct Bytes : ByteSource {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    size_t read(uint8_t* out, size_t max) override {
      const size_t n = std::min(max, bytes.size() - at);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, out);
      at += n;
      return n;
    }
  };
  auto inner = std::make_unique<Bytes>();
  inner->bytes = {0, 0, 1, 0x01, 0xAA, 0, 0, 1, 0xB3, 1, 2, 3};
  FromSequenceHeader video(std::move(inner));
  uint8_t out[16];
  size_t n = 0;
  for (size_t got; (got = video.read(out + n, 2)) > 0;) n += got;  // small reads across the code
  EXPECT_EQ(std::vector<uint8_t>(out, out + n), (std::vector<uint8_t>{0, 0, 1, 0xB3, 1, 2, 3}));
}

}  // namespace
}  // namespace vorn::mpeg

#include "mpeg/bits/error.h"
#include "mpeg/headers/headers.h"

namespace vorn::mpeg {
namespace {

TEST(FrameNumbering, TemporalReferencesWrapWithoutAGroupHeader) {
  FrameNumbering n;
  n.base = 0;
  n.groupReset = 1;
  EXPECT_EQ(n.next(1022, kIType), 1022);
  EXPECT_EQ(n.next(1023, kPType), 1023);
  EXPECT_EQ(n.next(0, kPType), 1024);
  EXPECT_EQ(n.next(1, kPType), 1025);
  EXPECT_EQ(n.highest, 1025);
}

TEST(PacketLayer, StrayStartCodesAndBadHeadersEndTheRun) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {{0, 0, 1, 0xBA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xB3, 0, 0},
       "Unexpected startcode 000001b3 in system layer\n"},
      {{0, 0, 1, 0xE0, 0, 8, 0x11, 0, 0, 1, 0xB3, 0, 0, 0}, "Error in packet header\n"},
      {{0, 0, 1, 0xE0, 0, 8, 0x44, 0x00, 0x90, 0, 0, 1, 0xB3, 0}, "Error in packet header\n"},
  };
  for (const Case& c : cases) {
    const int fd = fileOf(c.bytes);
    ASSERT_GE(fd, 0);
    PacketSource source(fd);
    uint8_t out[64];
    try {
      source.read(out, sizeof out);
      ADD_FAILURE() << c.message;
    } catch (const DecodeError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.status(), 1);
    }
    ::close(fd);
  }
}

TEST(PacketLayer, HeadersLongerThanTheirPacketAndEmptyPayloads) {
  // A header longer than its packet (the bytes it declares are skipped, the payload is empty),
  // an empty payload, then a packet of video bytes.
  const std::vector<uint8_t> bytes = {0,    0,    1,    0xE0, 0, 3,    0x80, 0,    5,    0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0,    0,    1, 0xE0, 0,    3,    0x80, 0,    0,    0,
                                      0,    1,    0xE0, 0,    5, 0x0F, 0xAB, 0xCD, 0xEF, 0x12};
  const int fd = fileOf(bytes);
  ASSERT_GE(fd, 0);
  PacketSource source(fd);
  uint8_t out[16];
  EXPECT_EQ(source.read(out, sizeof out), 4u);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(out[3], 0x12);
  EXPECT_EQ(source.read(out, sizeof out), 0u);  // the end of the file ends the video
  ::close(fd);
}

}  // namespace
}  // namespace vorn::mpeg
