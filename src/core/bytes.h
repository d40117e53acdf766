// The one bounds-checked reader of fixed-width fields that every file parser uses. Reads past
// the end give zero and set a flag that the parser checks once, afterwards.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace vorn {

enum class Endian { little, big };

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> bytes, Endian order) : bytes_(bytes), order_(order) {}

  size_t size() const { return bytes_.size(); }
  bool overrun() const { return overrun_; }
  Endian order() const { return order_; }
  void setOrder(Endian order) { order_ = order; }

  // True when n bytes from offset lie inside the buffer; offsets and counts are 64-bit.
  bool has(uint64_t offset, uint64_t n) const {
    return offset <= bytes_.size() && n <= bytes_.size() - offset;
  }

  uint8_t u8(uint64_t offset) const { return static_cast<uint8_t>(field(offset, 1)); }
  uint16_t u16(uint64_t offset) const { return static_cast<uint16_t>(field(offset, 2)); }
  uint32_t u32(uint64_t offset) const { return static_cast<uint32_t>(field(offset, 4)); }
  uint64_t u64(uint64_t offset) const { return field(offset, 8); }
  int8_t i8(uint64_t offset) const { return static_cast<int8_t>(u8(offset)); }
  int16_t i16(uint64_t offset) const { return static_cast<int16_t>(u16(offset)); }
  int32_t i32(uint64_t offset) const { return static_cast<int32_t>(u32(offset)); }
  float f32(uint64_t offset) const { return std::bit_cast<float>(u32(offset)); }
  double f64(uint64_t offset) const { return std::bit_cast<double>(u64(offset)); }

  // n bytes from offset, or an empty span (and the flag) when they do not all lie inside.
  std::span<const uint8_t> bytes(uint64_t offset, uint64_t n) const {
    if (!has(offset, n)) {
      overrun_ = true;
      return {};
    }
    return bytes_.subspan(offset, n);
  }

  // Text of at most n bytes from offset, up to its first zero byte.
  std::string text(uint64_t offset, uint64_t n) const {
    const auto span = bytes(offset, n);
    std::string out(span.begin(), span.end());
    if (const auto zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
    return out;
  }

 private:
  uint64_t field(uint64_t offset, int width) const {
    if (!has(offset, width)) {
      overrun_ = true;
      return 0;
    }
    uint64_t value = 0;
    const uint8_t* p = bytes_.data() + offset;
    if (order_ == Endian::little) {
      for (int i = width - 1; i >= 0; --i) value = (value << 8) | p[i];
    } else {
      for (int i = 0; i < width; ++i) value = (value << 8) | p[i];
    }
    return value;
  }

  std::span<const uint8_t> bytes_;
  Endian order_;
  mutable bool overrun_ = false;
};

// Stores value at p in the given byte order; the writers' twin of ByteReader.
template <class T>
void putField(uint8_t* p, T value, Endian order) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
  U bits = std::bit_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) {
    const size_t at = order == Endian::little ? i : sizeof(T) - 1 - i;
    p[at] = static_cast<uint8_t>(bits >> (8 * i));
  }
}

// A field of a record kept in the host's own byte order (the feature files) at p, and its twin.
template <class T>
T loadHost(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
template <class T>
void storeHost(uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

constexpr Endian hostEndian() {
  return std::endian::native == std::endian::little ? Endian::little : Endian::big;
}

}  // namespace vorn
