// The byte sources of a video stream: an elementary stream read straight from its file, and
// the video payload of an MPEG-1 system or MPEG-2 PES stream with the packet layer stripped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mpeg/bits/bit_reader.h"

namespace vorn::mpeg {

// Buffered reading of an open file by its own position (pread): it never moves the descriptor's
// offset, so a probe leaves the file where the store had it.
class FileReader {
 public:
  // Reads from byte start of the file on.
  explicit FileReader(int fd, int64_t start = 0) : fd_(fd), buffer_(1 << 16), start_(start), offset_(start) {}
  int byte() { return pos_ < length_ ? buffer_[pos_++] : slowByte(); }  // -1 at the end
  size_t read(uint8_t* out, size_t n);
  void skip(uint64_t n);
  void rewind();

 private:
  int slowByte();
  bool fill();

  int fd_;
  std::vector<uint8_t> buffer_;
  int64_t start_;
  int64_t offset_;  // file offset of buffer_[length_]
  size_t pos_ = 0;
  size_t length_ = 0;
};

enum class StreamKind { elementary, system, transport, unknown };

// Where and how the video of a stream file is read.
struct StreamStart {
  StreamKind kind = StreamKind::unknown;
  int64_t offset = 0;             // of the first byte read: 0 unless the stream was cut at its start
  bool toSequenceHeader = false;  // video before the first sequence header is dropped
};

// Recognises the kind of stream from its first bytes: 0x47 first (and again 188 bytes on, when
// the file is that long) is a transport stream; the first start code 0x1BA or 0x1E0 is a system
// or PES stream, 0x1B3 an elementary stream. Any other first start code belongs to a stream cut
// at its start (an interrupted recording begins inside a picture): it is read from its first
// sequence header, or, when packs or video packets show it to be a system stream, from the
// first of those, its video from the first sequence header of the payload.
StreamStart recogniseStream(int fd);

// The bytes of an elementary stream file from an offset on.
class ElementarySource : public ByteSource {
 public:
  explicit ElementarySource(int fd, int64_t start = 0) : file_(fd, start) {}
  size_t read(uint8_t* out, size_t max) override { return file_.read(out, max); }

 private:
  FileReader file_;
};

// The payload of video stream 0 (0xE0) of a system or PES stream; the end of the file and the
// end code 0x1B9 both end the video.
class PacketSource : public ByteSource {
 public:
  explicit PacketSource(int fd, int64_t start = 0) : file_(fd, start) {}
  size_t read(uint8_t* out, size_t max) override;

 private:
  bool nextPacket();
  bool skipHeaderBytes(uint64_t n, uint64_t& consumed);
  bool readVideoHeader();

  FileReader file_;
  uint64_t remaining_ = 0;  // payload bytes left in the current packet
  bool ended_ = false;
};

// The video bytes of source from its first sequence header on.
class FromSequenceHeader : public ByteSource {
 public:
  explicit FromSequenceHeader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}
  size_t read(uint8_t* out, size_t max) override;

 private:
  std::unique_ptr<ByteSource> source_;
  uint32_t code_ = 0xFFFFFFFF;  // the last four bytes passed over
  bool found_ = false;
  int pending_ = 0;  // bytes of the header's start code still to hand out
  // The block searched last; the bytes after the header's code, from held_ to heldEnd_, are
  // handed out before the source is read again.
  std::array<uint8_t, 4096> block_{};
  size_t held_ = 0, heldEnd_ = 0;
};

std::unique_ptr<ByteSource> makeSource(int fd, bool system, int64_t start = 0, bool toSequenceHeader = false);

}  // namespace vorn::mpeg
