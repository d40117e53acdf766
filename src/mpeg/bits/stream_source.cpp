// The byte sources of video: an elementary stream read from its file, and the packet layer of
// system and PES streams stripped away; recognising which one a file holds.
#include "mpeg/bits/stream_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "mpeg/bits/error.h"

namespace vorn::mpeg {

namespace {

constexpr uint32_t kPackStart = 0x1BA;
constexpr uint32_t kEndCode = 0x1B9;
constexpr uint32_t kVideoStream0 = 0x1E0;
constexpr uint32_t kSystemHeader = 0x1BB;
constexpr uint32_t kSequenceHeader = 0x1B3;
constexpr int kPackHeaderSkip = 8;  // the MPEG-1 pack header; a start-code search follows

StreamKind kindOf(uint32_t code) {
  if (code == kPackStart || code == kVideoStream0) return StreamKind::system;
  if (code == kSequenceHeader) return StreamKind::elementary;
  return StreamKind::unknown;
}

}  // namespace

bool FileReader::fill() {
  pos_ = length_ = 0;
  const ssize_t got = readAt(fd_, buffer_.data(), buffer_.size(), offset_);
  if (got <= 0) return false;  // read errors count as the end of the file
  length_ = static_cast<size_t>(got);
  offset_ += got;
  return true;
}

int FileReader::slowByte() {
  if (!fill()) return -1;
  return buffer_[pos_++];
}

size_t FileReader::read(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (pos_ == length_ && !fill()) break;
    const size_t take = std::min(n - done, length_ - pos_);
    std::memcpy(out + done, buffer_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

void FileReader::skip(uint64_t n) {
  const uint64_t inBuffer = length_ - pos_;
  if (n <= inBuffer) {
    pos_ += n;
    return;
  }
  offset_ += static_cast<int64_t>(n - inBuffer);
  pos_ = length_ = 0;
}

void FileReader::rewind() {
  offset_ = 0;
  pos_ = length_ = 0;
}

StreamKind recogniseStream(int fd) {
  std::vector<uint8_t> block(1 << 16);
  uint32_t code = 0xFFFFFFFF;  // the last bytes read, for prefixes across blocks
  for (int64_t offset = 0;; offset += static_cast<int64_t>(block.size())) {
    const ssize_t got = readAt(fd, block.data(), block.size(), offset);
    if (got <= 0) return StreamKind::unknown;
    if (offset == 0 && block[0] == 0x47) return StreamKind::transport;
    const uint8_t* p = block.data();
    const uint8_t* end = p + got;
    while (p < end) {
      // The search for the 0x01 of a prefix runs at memory speed; files without video end here.
      const uint8_t* one = static_cast<const uint8_t*>(std::memchr(p, 1, static_cast<size_t>(end - p)));
      if (one == nullptr) {
        for (const uint8_t* q = std::max(p, end - 3); q < end; ++q) code = (code << 8) | *q;
        break;
      }
      for (const uint8_t* q = std::max(p, one - 2); q <= one; ++q) code = (code << 8) | *q;
      p = one + 1;
      if ((code & 0xFFFFFF) != 1 || p == end) {
        if ((code & 0xFFFFFF) == 1 && p == end) {
          const int next = readAt(fd, block.data(), 1, offset + got) == 1 ? block[0] : -1;
          if (next < 0) return StreamKind::unknown;
          return kindOf(0x100 | static_cast<uint32_t>(next));
        }
        continue;
      }
      return kindOf(0x100 | *p);
    }
  }
}

std::unique_ptr<ByteSource> makeSource(int fd, bool system) {
  if (system) return std::make_unique<PacketSource>(fd);
  return std::make_unique<ElementarySource>(fd);
}

size_t PacketSource::read(uint8_t* out, size_t max) {
  while (remaining_ == 0) {
    if (ended_ || !nextPacket()) {
      ended_ = true;
      return 0;
    }
  }
  const size_t got = file_.read(out, static_cast<size_t>(std::min<uint64_t>(max, remaining_)));
  if (got == 0) {
    ended_ = true;
    return 0;
  }
  remaining_ -= got;
  return got;
}

// Skips n bytes of a packet header, counting them against the packet; false at the end.
bool PacketSource::skipHeaderBytes(uint64_t n, uint64_t& consumed) {
  for (uint64_t i = 0; i < n; ++i) {
    if (file_.byte() < 0) return false;
    ++consumed;
  }
  return true;
}

// Reads the header of a video packet after its start code and sets the payload length.
bool PacketSource::readVideoHeader() {
  const int hi = file_.byte();
  const int lo = file_.byte();
  if (lo < 0) return false;
  const uint64_t length = (static_cast<uint64_t>(hi) << 8) | static_cast<uint64_t>(lo);
  uint64_t used = 1;
  int c = file_.byte();
  if (c < 0) return false;
  if ((c >> 6) == 2) {  // MPEG-2 PES header: flags byte, header length, header
    if (!skipHeaderBytes(1, used)) return false;
    const int headerLength = file_.byte();
    if (headerLength < 0) return false;
    ++used;
    if (!skipHeaderBytes(static_cast<uint64_t>(headerLength), used)) return false;
    say("MPEG-2 PES packet\n");
  } else {
    while (c == 0xFF) {  // stuffing
      c = file_.byte();
      if (c < 0) return false;
      ++used;
    }
    if (c >= 0x40 && c <= 0x7F) {  // buffer scale and size
      if (!skipHeaderBytes(1, used)) return false;
      c = file_.byte();
      if (c < 0) return false;
      ++used;
      if (c >= 0x80) raise("Error in packet header\n");
    }
    if (c >= 0x30 && c <= 0x3F) {
      if (!skipHeaderBytes(9, used)) return false;
    } else if (c >= 0x20 && c <= 0x2F) {
      if (!skipHeaderBytes(4, used)) return false;
    } else if (c != 0x0F) {
      raise("Error in packet header\n");
    }
  }
  // A header may claim more than its packet holds: the payload is then empty.
  remaining_ = used >= length ? 0 : length - used;
  return true;
}

bool PacketSource::nextPacket() {
  for (;;) {
    uint32_t code = 0xFFFFFFFF;
    do {
      const int c = file_.byte();
      if (c < 0) return false;  // the end of the file acts as the end code
      code = (code << 8) | static_cast<uint32_t>(c);
    } while ((code & 0xFFFFFF00) != 0x100);
    if (code == kEndCode) return false;
    if (code == kPackStart) {
      file_.skip(kPackHeaderSkip);
    } else if (code == kVideoStream0) {
      return readVideoHeader();
    } else if (code < kSystemHeader) {
      char text[64];
      std::snprintf(text, sizeof text, "Unexpected startcode %08x in system layer\n", code);
      raise(text);
    } else {
      const int hi = file_.byte();
      const int lo = file_.byte();
      if (lo < 0) return false;
      file_.skip((static_cast<uint64_t>(hi) << 8) | static_cast<uint64_t>(lo));
    }
  }
}

}  // namespace vorn::mpeg
