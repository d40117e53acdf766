// The directory and element-table functions of the programming interface. TIFF directories and
// DICOM element tables are handed out as opaque records that only these functions look into.
#include "core/bytes.h"
#include "core/file.h"
#include "formats/dicom.h"
#include "formats/tiff_dir.h"

using namespace vorn;

extern "C" {

// The first IFD's offset of the 8-byte header (stored at header in host order), 0 for no TIFF.
[[gnu::visibility("default")]] unsigned getTiffHead(int fd, unsigned char* header) {
  uint8_t bytes[8];
  if (!readExactly(fd, bytes, 8, 0)) return 0;
  const uint16_t word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  if (word != kTiffBigEndian && word != kTiffLittleEndian) return 0;
  const ByteReader in(bytes, word == kTiffBigEndian ? Endian::big : Endian::little);
  putField<uint16_t>(header, word, hostEndian());
  putField<uint16_t>(header + 2, in.u16(2), hostEndian());
  putField<uint32_t>(header + 4, in.u32(4), hostEndian());
  return in.u32(4);
}

[[gnu::visibility("default")]] void* getTiffDir(int fd) {
  auto dir = readTiffDir(fd);
  return dir ? new TiffDir(std::move(*dir)) : nullptr;
}

[[gnu::visibility("default")]] void delTiffDir(void* dir) {
  delete static_cast<TiffDir*>(dir);
}

[[gnu::visibility("default")]] int getTiffIFDCount(const void* dir) {
  return dir ? static_cast<int>(static_cast<const TiffDir*>(dir)->ifds.size()) : 0;
}

[[gnu::visibility("default")]] long convertTiffOffsetLong(int type, unsigned value) {
  return static_cast<long>(convertTiffValue(static_cast<uint16_t>(type), value));
}

// Adds or replaces one entry of the last IFD; 1 on success, 0 when a write failed.
[[gnu::visibility("default")]] int putTiffIFDEntry(int fd, void* dir, int tag, int type, unsigned count,
                                                   const void* data) {
  if (dir == nullptr) return 0;
  return putTiffEntry(fd, *static_cast<TiffDir*>(dir), static_cast<uint16_t>(tag),
                      static_cast<uint16_t>(type), count, data)
             ? 1
             : 0;
}

[[gnu::visibility("default")]] void* getDicomHashTable(int fd, int* dataOffset) {
  auto table = walkDicom(fd);
  if (!table) return nullptr;
  if (dataOffset != nullptr)
    *dataOffset = table->dataOffset <= INT32_MAX ? static_cast<int>(table->dataOffset) : -1;
  return new DicomTable(std::move(*table));
}

[[gnu::visibility("default")]] void deleteDicomHashTable(void* table) {
  delete static_cast<DicomTable*>(table);
}

// The value bytes of an element and their count; null when the table does not hold it.
[[gnu::visibility("default")]] const unsigned char* getDicomEntry(const void* table, int group, int element,
                                                                  unsigned* length) {
  const DicomTable* t = dicomTableOf(table);
  const DicomElement* e = t ? t->find(static_cast<uint16_t>(group), static_cast<uint16_t>(element)) : nullptr;
  if (e == nullptr) return nullptr;
  if (length != nullptr) *length = static_cast<unsigned>(e->value.size());
  return e->value.data();
}

[[gnu::visibility("default")]] const char* dicomVR(int code) {
  return dicomVRName(code);
}
[[gnu::visibility("default")]] int dicomID(const char* name) {
  return dicomVRCode(name);
}

}  // extern "C"
