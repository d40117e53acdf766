// The bit reader past the end of its stream, and the recognition of stream kinds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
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
  };
  std::vector<uint8_t> split(65534, 0xFF);  // a prefix across the 64 KiB read blocks
  for (uint8_t b : {0, 0, 1, 0xB3}) split.push_back(b);
  std::vector<uint8_t> none(200000, 0x01);  // ones but no prefix
  const Case cases[] = {
      {{0x47, 0, 0, 1, 0xBA}, StreamKind::transport},
      {{0, 0, 1, 0xBA, 0x44}, StreamKind::system},
      {{7, 0, 0, 1, 0xE0}, StreamKind::system},
      {{0, 0, 0, 1, 0xB3}, StreamKind::elementary},
      {{0, 0, 1, 0xB8}, StreamKind::unknown},
      {split, StreamKind::elementary},
      {none, StreamKind::unknown},
      {{}, StreamKind::unknown},
  };
  for (const Case& c : cases) {
    const int fd = fileOf(c.bytes);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(recogniseStream(fd), c.kind) << c.bytes.size();
    ::close(fd);
  }
}

}  // namespace
}  // namespace vorn::mpeg
