// The DICOM probe: describes the image of a walked element table and keeps the table as the
// image's format data, where the dicom command finds it.
#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "core/console.h"
#include "formats/dicom.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

// The result 0 marks a depth that describe refuses, such as 12 or 24 bits allocated. For 4 bits
// the sign flag is ignored.
int pixelTypeOf(int bitsAllocated, bool isSigned) {
  switch (bitsAllocated) {
    case 4:
      return PIXEL_4BITS;
    case 8:
      return isSigned ? PIXEL_SBYTE : PIXEL_BYTE;
    case 16:
      return isSigned ? PIXEL_SHORT : PIXEL_USHORT;
    case 32:
      return isSigned ? PIXEL_LONG : PIXEL_ULONG;
    default:
      return 0;
  }
}

// Fields are stored in head before the last checks have passed, so a result of 0 can leave it half
// filled; probeDicom therefore hands in a copy.
int describe(const DicomTable& table, ImageHead& head) {
  if (const auto compression = table.text(0x0028, 0x0060);
      compression && strcasecmp(compression->c_str(), "NONE") != 0) {
    printError("Unable to read compressed DICOM image.\n");
    return 0;
  }
  const auto rows = table.first16(0x0028, 0x0010), columns = table.first16(0x0028, 0x0011);
  const auto bits = table.first16(0x0028, 0x0100);
  if (!rows || !columns || !bits) return 0;
  const int bands = table.first16(0x0028, 0x0002).value_or(1);
  // Colour planes one after another are not the pixel-interleaved layout read here.
  if (bands > 1 && table.first16(0x0028, 0x0006).value_or(0) == 1) return 0;
  const int pixelType = pixelTypeOf(*bits, table.first16(0x0028, 0x0103).value_or(0) != 0);
  if (pixelType == 0) return 0;
  setPlainHead(head, IMG_BIP, pixelType, bands);
  head.mapType = MAP_DICOM;
  head.dataFd = -1;
  head.rows = *rows;
  head.columns = *columns;
  head.bits = *bits;
  head.volumes = 0;
  if (const auto frames = table.text(0x0028, 0x0008)) head.volumes = std::atoi(frames->c_str());
  const auto highBit = table.first16(0x0028, 0x0102);
  head.swap = highBit && *highBit != 0 ? 0 : hostMsbFirst();
  if (const auto spacing = table.text(0x0028, 0x0030)) {
    double a = 0, b = 0;
    const int n = std::sscanf(spacing->c_str(), "%lf\\%lf", &a, &b);
    if (n >= 1) head.dx = a;
    if (n >= 2) head.dy = b;
  }
  // The table holds a 64-bit offset but the head an int, so pixel data that begins beyond
  // INT32_MAX is refused, not cut.
  if (table.dataOffset > INT32_MAX) return 0;
  head.dataOffset = static_cast<int>(table.dataOffset);
  // For example, 512 columns of 3 bands at 16 bits give 512 * 3 * 16 / 8 = 3072 bytes. The
  // widening comes first because the product of these 16-bit fields can exceed an int.
  const int64_t record = static_cast<int64_t>(head.columns) * bands * *bits / 8;
  if (record < 1 || record > INT32_MAX) return 0;
  head.recordBytes = static_cast<int>(record);
  return plausibleHead(head) ? IMG_BIP : 0;
}

}  // namespace

// A known but unsupported variant prints its reason and gives -1, while 0 means no usable image.
// The variant test comes first because walkDicom would refuse such a file without saying why.
int probeDicom(int fd, const char*, ImageHead* head, FormatData* data) {
  if (const char* variant = dicomUnsupportedVariant(fd)) {
    printError("Can't read DICOM with %s\n", variant);
    return -1;
  }
  auto table = walkDicom(fd);
  if (!table) return 0;
  ImageHead probed = *head;
  if (describe(*table, probed) == 0) return 0;
  *head = probed;
  if (data != nullptr) {
    // The table moves to the heap and belongs to data from here on; destroy restores the type that
    // the void pointer has lost.
    data->data = new DicomTable(std::move(*table));
    data->destroy = [](void* p) { delete static_cast<DicomTable*>(p); };
  }
  return IMG_BIP;
}

}  // namespace vorn

// Callers see 0 for both kinds of failure. Without formatData no table is kept; one that is handed
// out is of the type deleteDicomHashTable deletes.
extern "C" VORN_EXPORT int imgDicom(int fd, ImageHead* head, void** formatData) {
  vorn::FormatData data;
  const int type = vorn::probeDicom(fd, nullptr, head, formatData ? &data : nullptr);
  if (formatData != nullptr) *formatData = data.data;
  return type > 0 ? type : 0;
}
