// ELAS files: a 1024-byte header in the host's byte order, then byte samples by line.
#include <cstring>
#include <string_view>

#include "core/bytes.h"
#include "formats/erdas.h"
#include "formats/head.h"

namespace vorn {

namespace {

constexpr int kElasHeadBytes = 1024;
constexpr int32_t kElasMark = 4321;

// Signatures of formats probed after ELAS whose files could hold 4321 at byte 28.
bool hasOtherSignature(std::span<const uint8_t> b) {
  const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
  // The length 4 is needed for the second signature because it contains a zero byte, where a plain
  // string literal would end after "MM".
  return text.starts_with("II*") || text.starts_with(std::string_view("MM\0*", 4)) ||
         text.starts_with("\xff\xd8\xff") || text.starts_with("IMAGEDEF") || text.starts_with("P5") ||
         text.starts_with("P6");
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" int imgElas(int fd, ImageHead* head) {
  const auto bytes = readFirstBytes(fd, kElasHeadBytes);
  // The length test comes first, so the fixed field offsets below lie inside the bytes read.
  if (bytes.size() < static_cast<size_t>(kElasHeadBytes) || hasOtherSignature(bytes)) return 0;
  const ByteReader in(bytes, hostEndian());
  if (in.i32(28) != kElasMark) return 0;
  ImageHead probed = *head;
  setPlainHead(probed, IMG_ELAS, PIXEL_BYTE, in.i32(24));
  probed.swap = hostMsbFirst();
  probed.dataOffset = in.i32(0);
  probed.recordBytes = in.i32(4);
  const int64_t rows = static_cast<int64_t>(in.i32(12)) - in.i32(8) + 1;
  const int64_t columns = static_cast<int64_t>(in.i32(20)) - in.i32(16) + 1;
  if (rows < 1 || rows > INT32_MAX || columns < 1 || columns > INT32_MAX) return 0;
  probed.top = in.i32(8);
  probed.left = in.i32(16);
  probed.rows = static_cast<int>(rows);
  probed.columns = static_cast<int>(columns);
  probed.y0 = in.i32(36);
  probed.x0 = in.i32(44);
  probed.dy = in.f32(48);
  probed.dx = in.f32(52);
  if (!plausibleHead(probed)) return 0;
  *head = probed;
  return 1;
}
