// The byte sources of a video stream: an elementary stream read straight from its file, and
// the video payload of an MPEG-1 system or MPEG-2 PES stream with the packet layer stripped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mpeg/bits/bit_reader.h"

namespace vorn::mpeg {

// Buffered reading of an open file by its own position (pread): it never moves the descriptor's
// offset, so a probe leaves the file where the store had it.
class FileReader {
 public:
  explicit FileReader(int fd) : fd_(fd), buffer_(1 << 16) {}
  int byte() { return pos_ < length_ ? buffer_[pos_++] : slowByte(); }  // -1 at the end
  size_t read(uint8_t* out, size_t n);
  void skip(uint64_t n);
  void rewind();

 private:
  int slowByte();
  bool fill();

  int fd_;
  std::vector<uint8_t> buffer_;
  int64_t offset_ = 0;  // file offset of buffer_[length_]
  size_t pos_ = 0;
  size_t length_ = 0;
};

enum class StreamKind { elementary, system, transport, unknown };

// Recognises the kind of stream from its first bytes: 0x47 first is a transport stream; the
// first start code 0x1BA or 0x1E0 is a system or PES stream, 0x1B3 an elementary stream.
StreamKind recogniseStream(int fd);

// The bytes of an elementary stream file from its start.
class ElementarySource : public ByteSource {
 public:
  explicit ElementarySource(int fd) : file_(fd) {}
  size_t read(uint8_t* out, size_t max) override { return file_.read(out, max); }

 private:
  FileReader file_;
};

// The payload of video stream 0 (0xE0) of a system or PES stream; the end of the file and the
// end code 0x1B9 both end the video.
class PacketSource : public ByteSource {
 public:
  explicit PacketSource(int fd) : file_(fd) {}
  size_t read(uint8_t* out, size_t max) override;

 private:
  bool nextPacket();
  bool skipHeaderBytes(uint64_t n, uint64_t& consumed);
  bool readVideoHeader();

  FileReader file_;
  uint64_t remaining_ = 0;  // payload bytes left in the current packet
  bool ended_ = false;
};

std::unique_ptr<ByteSource> makeSource(int fd, bool system);

}  // namespace vorn::mpeg
