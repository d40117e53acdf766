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
constexpr uint8_t kTransportSync = 0x47;
constexpr int kTransportPacket = 188;
// A system stream has a pack header every few KiB; an elementary one has none at all.
constexpr int64_t kSystemLayerWindow = int64_t{1} << 18;
// Recordings repeat their sequence header at least every second or so: a file that shows none
// this far after its first start code is no video cut at its start.
constexpr int64_t kCutSearch = int64_t{1} << 24;
constexpr size_t kScanBlock = size_t{1} << 16;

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
  offset_ = start_;
  pos_ = length_ = 0;
}

namespace {

// Finds start codes in a file block by block; the search for the 0x01 of a prefix runs at memory
// speed, so a file without video is passed over quickly.
class StartCodeScanner {
 public:
  explicit StartCodeScanner(int fd) : fd_(fd), block_(kScanBlock) {}
  // The offset of the first start code prefix at or after from, with its code; -1 when none.
  int64_t next(int64_t from, uint32_t& code) {
    for (int64_t at = from;;) {
      const ssize_t got = readAt(fd_, block_.data(), block_.size(), at);
      if (got < 4) return -1;
      const uint8_t* p = block_.data();
      const uint8_t* last = p + got - 1;  // the code byte of a prefix must lie in the block
      for (const uint8_t* q = p + 2; q < last;) {
        const auto* one = static_cast<const uint8_t*>(std::memchr(q, 1, static_cast<size_t>(last - q)));
        if (one == nullptr) break;
        if (one[-1] == 0 && one[-2] == 0) {
          code = 0x100 | one[1];
          return at + (one - 2 - p);
        }
        q = one + 1;
      }
      at += got - 3;  // a prefix that starts in the last three bytes is found in the next block
    }
  }

 private:
  int fd_;
  std::vector<uint8_t> block_;
};

bool isTransportStream(int fd) {
  uint8_t bytes[kTransportPacket + 1];
  const ssize_t got = readAt(fd, bytes, sizeof bytes, 0);
  return got > 0 && bytes[0] == kTransportSync &&
         (got <= kTransportPacket || bytes[kTransportPacket] == kTransportSync);
}

// A stream that begins inside a picture: its first sequence header, unless packs or video
// packets follow soon after, which make it a system stream read from the first of them.
StreamStart recogniseCutStream(StartCodeScanner& scan, int64_t at, uint32_t code) {
  int64_t sequence = -1;
  for (const int64_t first = at; at >= 0; at = scan.next(at + 3, code)) {
    if (code == kPackStart || code == kVideoStream0) return {StreamKind::system, at, true};
    if (code == kSequenceHeader && sequence < 0) sequence = at;
    if (sequence >= 0 ? at - sequence > kSystemLayerWindow : at - first > kCutSearch) break;
  }
  if (sequence < 0) return {};
  return {StreamKind::elementary, sequence, false};
}

}  // namespace

StreamStart recogniseStream(int fd) {
  if (isTransportStream(fd)) return {StreamKind::transport};
  StartCodeScanner scan(fd);
  uint32_t code = 0;
  const int64_t at = scan.next(0, code);
  if (at < 0) return {};
  const StreamKind kind = kindOf(code);
  if (kind != StreamKind::unknown) return {kind};
  return recogniseCutStream(scan, at, code);
}

size_t FromSequenceHeader::read(uint8_t* out, size_t max) {
  static constexpr uint8_t kHeaderCode[4] = {0x00, 0x00, 0x01, 0xB3};
  while (!found_) {
    const size_t got = source_->read(block_.data(), block_.size());
    if (got == 0) return 0;
    for (size_t i = 0; i < got && !found_; ++i) {
      code_ = (code_ << 8) | block_[i];
      found_ = code_ == kSequenceHeader;
      if (found_) {
        pending_ = 4;
        held_ = i + 1;
        heldEnd_ = got;
      }
    }
  }
  size_t n = 0;
  for (; pending_ > 0 && n < max; --pending_) out[n++] = kHeaderCode[4 - pending_];
  const size_t fromBlock = std::min(max - n, heldEnd_ - held_);
  std::memcpy(out + n, block_.data() + held_, fromBlock);
  held_ += fromBlock;
  n += fromBlock;
  if (n < max) n += source_->read(out + n, max - n);
  return n;
}

std::unique_ptr<ByteSource> makeSource(int fd, bool system, int64_t start, bool toSequenceHeader) {
  std::unique_ptr<ByteSource> source;
  if (system) {
    source = std::make_unique<PacketSource>(fd, start);
  } else {
    source = std::make_unique<ElementarySource>(fd, start);
  }
  if (toSequenceHeader) return std::make_unique<FromSequenceHeader>(std::move(source));
  return source;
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
