// The conversion loops of the band-line functions.
#include "store/convert.h"

#include "store/convert_kernels.h"

namespace vorn {

namespace {

// The stride-1 case through its kernel, any other stride through the plain loop.
template <class T>
void widenSamples(const uint8_t* line, int from, int to, float* out, int stride,
                  void (*kernel)(const uint8_t*, int, float*)) {
  if (stride == 1) {
    // The offset is counted in samples and scaled to bytes: column 10 of a 16-bit line starts 20
    // bytes in.
    kernel(line + static_cast<size_t>(from) * sizeof(T), to - from, out);
    return;
  }
  // p walks the columns and q the output, which starts at out[0] whatever from is. Columns 5 to 7
  // with stride 3 land in out[0], out[3] and out[6].
  for (int p = from, q = 0; p < to; ++p, q += stride) out[q] = static_cast<float>(loadSample<T>(line, p));
}

template <class T, class Out, class F>
void readLoop(const uint8_t* line, int from, int to, Out* out, int stride, F convert) {
  if (stride == 1) {  // the common case, kept apart so that it vectorises
    for (int p = from; p < to; ++p) out[p - from] = convert(loadSample<T>(line, p));
    return;
  }
  for (int p = from, q = 0; p < to; ++p, q += stride) out[q] = convert(loadSample<T>(line, p));
}

template <class T, class In, class F>
void writeLoop(const In* in, int from, int count, uint8_t* line, F convert) {
  // The input is packed and starts at in[0]; only the target is shifted by from. storeSample
  // copies bytes, so the line needs no alignment.
  for (int j = 0; j < count; ++j) storeSample<T>(line, from + j, convert(in[j]));
}

// Rounds through a kernel into a buffer on the stack, then stores: band-lines of wider samples
// need not be aligned for their type.
template <class T, void (*Kernel)(const float*, int, T*)>
void roundWide(const float* in, int from, int count, uint8_t* line) {
  // Bounds the stack use: 1024 samples of four bytes take 4 KiB, however long the line is.
  constexpr int kChunk = 1024;
  T buffer[kChunk];
  for (int j = 0; j < count; j += kChunk) {
    // The last chunk takes what remains: 2500 samples go as 1024, 1024 and 452.
    const int n = count - j < kChunk ? count - j : kChunk;
    Kernel(in + j, n, buffer);
    std::memcpy(line + (static_cast<size_t>(from) + j) * sizeof(T), buffer,
                static_cast<size_t>(n) * sizeof(T));
  }
}

// The low byte of an integer sample, as the byte readers give it.
template <class T>
uint8_t lowByte(T v) {
  // Keeps the low eight bits of the two's complement value, without saturating: 300 gives 44 and
  // -1 gives 255.
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int64_t>(v)));
}

}  // namespace

// The swap argument matters only to the packed types. 32-bit integers above 2^24 may lose their
// lowest bits, as a float has 24 bits of precision: 16777217 cannot be represented.
void samplesToFloat(int pixelType, int swap, const uint8_t* line, int from, int to, float* out, int stride) {
  auto same = [](auto v) { return static_cast<float>(v); };
  switch (pixelType) {
    case PIXEL_1BIT:
      // Packed samples are not addressable as bytes, so each is extracted by its column. Column 3
      // is bit 4 of the first byte with swap set, and bit 3 without it.
      for (int p = from, q = 0; p < to; ++p, q += stride) out[q] = static_cast<float>(loadBit(line, p, swap));
      break;
    case PIXEL_4BITS:
      for (int p = from, q = 0; p < to; ++p, q += stride)
        out[q] = static_cast<float>(loadNibble(line, p, swap));
      break;
    case PIXEL_BYTE:
      widenSamples<uint8_t>(line, from, to, out, stride, widenU8ToFloats);
      break;
    case PIXEL_SBYTE:
      widenSamples<int8_t>(line, from, to, out, stride, widenI8ToFloats);
      break;
    case PIXEL_SHORT:
      widenSamples<int16_t>(line, from, to, out, stride, widenI16ToFloats);
      break;
    case PIXEL_USHORT:
      widenSamples<uint16_t>(line, from, to, out, stride, widenU16ToFloats);
      break;
    case PIXEL_LONG:
      widenSamples<int32_t>(line, from, to, out, stride, widenI32ToFloats);
      break;
    case PIXEL_ULONG:
      widenSamples<uint32_t>(line, from, to, out, stride, widenU32ToFloats);
      break;
    case PIXEL_FLOAT:
      if (stride == 1) {
        // The samples are floats already, so their bits are copied unchanged, NaN included.
        std::memcpy(out, line + static_cast<size_t>(from) * 4, static_cast<size_t>(to - from) * 4);
      } else {
        readLoop<float>(line, from, to, out, stride, same);
      }
      break;
    default:
      // An unknown type still fills the output, so the caller does not read uninitialised values.
      // The storing functions below leave the line untouched instead.
      for (int p = from, q = 0; p < to; ++p, q += stride) out[q] = 0.0f;
  }
}

// Integer types wrap to their low byte rather than saturate, so an SBYTE of -1 reads as 255 and a
// SHORT of 256 as 0.
void samplesToByte(int pixelType, int swap, const uint8_t* line, int from, int to, uint8_t* out, int stride) {
  auto low = [](auto v) { return lowByte(v); };
  switch (pixelType) {
    case PIXEL_1BIT:
      for (int p = from, q = 0; p < to; ++p, q += stride)
        out[q] = static_cast<uint8_t>(loadBit(line, p, swap));
      break;
    case PIXEL_4BITS:
      for (int p = from, q = 0; p < to; ++p, q += stride)
        out[q] = static_cast<uint8_t>(loadNibble(line, p, swap));
      break;
    case PIXEL_BYTE:
      readLoop<uint8_t>(line, from, to, out, stride, low);
      break;
    case PIXEL_SBYTE:
      readLoop<int8_t>(line, from, to, out, stride, low);
      break;
    case PIXEL_SHORT:
      readLoop<int16_t>(line, from, to, out, stride, low);
      break;
    case PIXEL_USHORT:
      readLoop<uint16_t>(line, from, to, out, stride, low);
      break;
    case PIXEL_LONG:
      readLoop<int32_t>(line, from, to, out, stride, low);
      break;
    case PIXEL_ULONG:
      readLoop<uint32_t>(line, from, to, out, stride, low);
      break;
    case PIXEL_FLOAT:
      // Saturates to 32 bits before the low byte is taken, because casting an out-of-range float
      // to an integer is undefined. 300.7 becomes 300 and then 44; a value beyond the int32
      // maximum gives 255, and NaN gives 0.
      readLoop<float>(line, from, to, out, stride, [](float v) { return lowByte(truncSaturate(v)); });
      break;
    default:
      for (int p = from, q = 0; p < to; ++p, q += stride) out[q] = 0;
  }
}

void floatsToSamples(int pixelType, int swap, const float* in, int from, int count, uint8_t* line) {
  switch (pixelType) {
    case PIXEL_1BIT:
      // Sets the bit for anything above zero, without rounding, so 0.2 gives 1. NaN fails the
      // comparison and gives 0.
      for (int j = 0; j < count; ++j) storeBit(line, from + j, swap, in[j] > 0 ? 1 : 0);
      break;
    case PIXEL_4BITS:
      for (int j = 0; j < count; ++j) {
        const double x = in[j];
        // The upper limit is applied here because storeNibble keeps only four bits: 16 would be
        // stored as 0. Negative values saturate to 0, 14.5 rounds up to 15, and NaN fails the
        // comparison and becomes 0 in roundSaturate.
        storeNibble(line, from + j, swap, x > 15 ? 15 : roundSaturate<uint8_t>(x));
      }
      break;
    case PIXEL_BYTE:
      // Single bytes have no alignment to respect, so the kernel writes straight into the line
      // without the buffer of roundWide.
      roundFloatsToU8(in, count, line + from);
      break;
    case PIXEL_SBYTE:
      roundFloatsToI8(in, count, reinterpret_cast<int8_t*>(line + from));
      break;
    case PIXEL_SHORT:
      roundWide<int16_t, roundFloatsToI16>(in, from, count, line);
      break;
    case PIXEL_USHORT:
      roundWide<uint16_t, roundFloatsToU16>(in, from, count, line);
      break;
    case PIXEL_LONG:
      roundWide<int32_t, roundFloatsToI32>(in, from, count, line);
      break;
    case PIXEL_ULONG:
      roundWide<uint32_t, roundFloatsToU32>(in, from, count, line);
      break;
    case PIXEL_FLOAT:
      // No rounding or clamping: the stored bits are those of the input.
      std::memcpy(line + static_cast<size_t>(from) * 4, in, static_cast<size_t>(count) * 4);
      break;
    default:
      break;
  }
}

// Every byte value fits the types wider than eight bits, so only the packed types and SBYTE can
// change a value here.
void bytesToSamples(int pixelType, int swap, const uint8_t* in, int from, int count, uint8_t* line) {
  switch (pixelType) {
    case PIXEL_1BIT:
      for (int j = 0; j < count; ++j) storeBit(line, from + j, swap, in[j] != 0 ? 1 : 0);
      break;
    case PIXEL_4BITS:
      // Takes the low nibble, where floatsToSamples would clamp: 18 is stored as 2, not 15.
      for (int j = 0; j < count; ++j) storeNibble(line, from + j, swap, in[j] & 0x0F);
      break;
    case PIXEL_BYTE:
      std::memcpy(line + from, in, static_cast<size_t>(count));
      break;
    case PIXEL_SBYTE:
      // The bit pattern is kept, so 200 is stored as -56 and samplesToByte reads it back as 200.
      writeLoop<int8_t>(in, from, count, line, [](uint8_t v) { return static_cast<int8_t>(v); });
      break;
    case PIXEL_SHORT:
      writeLoop<int16_t>(in, from, count, line, [](uint8_t v) { return static_cast<int16_t>(v); });
      break;
    case PIXEL_USHORT:
      writeLoop<uint16_t>(in, from, count, line, [](uint8_t v) { return static_cast<uint16_t>(v); });
      break;
    case PIXEL_LONG:
      writeLoop<int32_t>(in, from, count, line, [](uint8_t v) { return static_cast<int32_t>(v); });
      break;
    case PIXEL_ULONG:
      writeLoop<uint32_t>(in, from, count, line, [](uint8_t v) { return static_cast<uint32_t>(v); });
      break;
    case PIXEL_FLOAT:
      writeLoop<float>(in, from, count, line, [](uint8_t v) { return static_cast<float>(v); });
      break;
    default:
      break;
  }
}

// Values too large for the target keep their low bits instead of saturating, unlike those stored
// by floatsToSamples. Types that hold the full 16-bit range receive them unchanged.
void ushortsToSamples(int pixelType, int swap, const uint16_t* in, int from, int count, uint8_t* line) {
  switch (pixelType) {
    case PIXEL_1BIT:
      // Tests the whole value and not its low byte, so 256 sets the bit although its low byte is
      // 0.
      for (int j = 0; j < count; ++j) storeBit(line, from + j, swap, in[j] != 0 ? 1 : 0);
      break;
    case PIXEL_4BITS:
      for (int j = 0; j < count; ++j) storeNibble(line, from + j, swap, in[j] & 0x0F);
      break;
    case PIXEL_BYTE:
      // Only the low byte survives: 300 is stored as 44.
      writeLoop<uint8_t>(in, from, count, line, [](uint16_t v) { return static_cast<uint8_t>(v); });
      break;
    case PIXEL_SBYTE:
      // The low byte is reinterpreted as signed: 511 has the low byte 255 and is stored as -1.
      writeLoop<int8_t>(in, from, count, line, [](uint16_t v) { return static_cast<int8_t>(v & 0xFF); });
      break;
    case PIXEL_SHORT:
      // Values above 32767 turn negative with the same bits: 40000 is stored as -25536.
      writeLoop<int16_t>(in, from, count, line, [](uint16_t v) { return static_cast<int16_t>(v); });
      break;
    case PIXEL_USHORT:
      writeLoop<uint16_t>(in, from, count, line, [](uint16_t v) { return v; });
      break;
    case PIXEL_LONG:
      writeLoop<int32_t>(in, from, count, line, [](uint16_t v) { return static_cast<int32_t>(v); });
      break;
    case PIXEL_ULONG:
      writeLoop<uint32_t>(in, from, count, line, [](uint16_t v) { return static_cast<uint32_t>(v); });
      break;
    case PIXEL_FLOAT:
      writeLoop<float>(in, from, count, line, [](uint16_t v) { return static_cast<float>(v); });
      break;
    default:
      break;
  }
}

}  // namespace vorn
