// The tiff command: a process-wide dictionary of TIFF tag names that scripts fill, and dumps of
// the directory entries of a TIFF file or of an open TIFF image.
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/command.h"
#include "formats/tiff_image.h"
#include "rimage/dicom_tiff_tags.h"
#include "vorn/package.h"

namespace vorn {

namespace {

// Built on first use and shared by every interpreter in the process; the map keeps the tags in
// ascending order.
std::map<uint32_t, std::string>& dictionary() {
  static std::map<uint32_t, std::string> tags;
  return tags;
}

std::string tagName(uint16_t tag) {
  const auto it = dictionary().find(tag);
  return it == dictionary().end() ? "??" : it->second;
}

std::string describeTag(uint32_t tag, const std::string& name) {
  return std::to_string(tag) + " " + quotedName(name);
}

// Each argument is a two-element list of tag and name. Pairs before a malformed one stay stored,
// and a repeated tag replaces its name without raising the count in the result.
int tiffAdd(Tcl_Interp* interp, int argc, const char** argv) {
  for (int i = 2; i < argc; ++i) {
    TclList fields(interp, argv[i]);
    if (!fields || fields.size() != 2) return TCL_ERROR;
    dictionary()[static_cast<uint32_t>(std::atol(fields[0]))] = fields[1];
  }
  setResult(interp, std::to_string(dictionary().size()));
  return TCL_OK;
}

// An unknown tag adds nothing to the result and is still a success.
int tiffGet(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return TCL_ERROR;
  const auto tag = static_cast<uint32_t>(std::atol(argv[2]));
  const auto it = dictionary().find(tag);
  if (it != dictionary().end()) appendResultElement(interp, describeTag(tag, it->second));
  return TCL_OK;
}

// The entry as the entry list shows it: tag, type, count, value and name.
std::string entryLine(const TiffEntry& e) {
  const int size = tiffTypeSize(e.type);
  // Three shorts need six bytes and do not fit the entry's four-byte value field, so the stored
  // number is shown as it stands; one or two shorts are converted.
  const bool offset = size == 2 ? e.count > 2 : e.count > 4;
  const int64_t value = offset ? e.value : convertTiffValue(e.type, e.value);
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %u %lld ", e.tag, e.type, e.count, static_cast<long long>(value));
  // The name is joined outside the fixed buffer, so its length cannot cut the line short.
  return text + tagName(e.tag);
}

std::string formatDouble(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

// The values of one entry as list elements.
void appendValues(Tcl_Interp* interp, int fd, const TiffDir& dir, const TiffEntry& e) {
  // Rationals and doubles take eight bytes each, so even a single one is read from the file rather
  // than from the entry.
  const bool pairs = e.type == kTiffRational || e.type == kTiffSRational;
  if (e.count == 1 && !pairs && e.type != kTiffDouble) {
    // A single float is decoded from the entry's raw bytes in the file's byte order, bypassing the
    // integer conversion.
    if (e.type == kTiffFloat) {
      appendResultElement(
          interp, formatDouble(ByteReader(std::span<const uint8_t>(e.raw, 4), tiffEndian(dir)).f32(0)));
    } else {
      appendResultElement(interp, std::to_string(convertTiffValue(e.type, e.value)));
    }
    return;
  }
  const auto bytes = readTiffBytes(fd, dir, e);
  // Values that cannot be read add no elements, and the command still succeeds.
  if (!bytes) return;
  // The whole text becomes one element. An ASCII entry of count 1 has already been answered above,
  // as a number.
  if (e.type == kTiffAscii) {
    appendResultElement(interp, tiffLatin1(*bytes));
    return;
  }
  const ByteReader in(*bytes, tiffEndian(dir));
  const int size = tiffTypeSize(e.type);
  // A tail shorter than one value is dropped: 10 bytes of longs give two elements.
  for (uint64_t at = 0; at + size <= bytes->size(); at += size) {
    switch (e.type) {
      case kTiffByte:
        appendResultElement(interp, std::to_string(in.u8(at)));
        break;
      case kTiffSByte:
      // Undefined bytes are shown signed, so 0xFF appears as -1.
      case kTiffUndefined:
        appendResultElement(interp, std::to_string(in.i8(at)));
        break;
      case kTiffShort:
        appendResultElement(interp, std::to_string(in.u16(at)));
        break;
      case kTiffSShort:
        appendResultElement(interp, std::to_string(in.i16(at)));
        break;
      case kTiffLong:
        appendResultElement(interp, std::to_string(in.u32(at)));
        break;
      case kTiffSLong:
        appendResultElement(interp, std::to_string(in.i32(at)));
        break;
      // Numerator and denominator stay undivided in one element, such as "72 1".
      case kTiffRational:
        appendResultElement(interp, std::to_string(in.u32(at)) + " " + std::to_string(in.u32(at + 4)));
        break;
      case kTiffSRational:
        appendResultElement(interp, std::to_string(in.i32(at)) + " " + std::to_string(in.i32(at + 4)));
        break;
      case kTiffFloat:
        appendResultElement(interp, formatDouble(in.f32(at)));
        break;
      default:
        appendResultElement(interp, formatDouble(in.f64(at)));
        break;
    }
  }
}

void appendEntries(Tcl_Interp* interp, const TiffIFD& ifd) {
  for (const TiffEntry& e : ifd.entries) appendResultElement(interp, entryLine(e));
}

// A tag that is present gives its name followed by its values as further elements; an absent one
// leaves the result untouched.
void appendTag(Tcl_Interp* interp, int fd, const TiffDir& dir, const TiffIFD& ifd, const char* word) {
  const auto tag = static_cast<uint16_t>(std::atol(word));
  const TiffEntry* e = findTiffEntry(ifd, tag);
  if (e == nullptr) return;
  appendResultElement(interp, tagName(tag));
  appendValues(interp, fd, dir, *e);
}

// Takes the directories from an open image or else reads them from the file named by id, then lets
// the number of remaining words choose the answer.
int tiffData(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " imgid ?option?");
    return TCL_ERROR;
  }
  const char* id = argv[2];
  // These two own what dir and fd refer to in the file case, so they must live until the function
  // returns.
  UniqueFd own;
  std::optional<TiffDir> read;
  const TiffDir* dir = nullptr;
  int fd = -1;
  RAMImage* image = findImage(id);
  // An image without an open descriptor is not used; its id is then tried as a file path.
  if (image != nullptr && image->fd >= 0) {
    // The type is checked before the cast below, which would otherwise reinterpret another
    // format's data. The code after each fail counts on it not returning.
    if (image->imageHead.imageType != IMG_TIFF || image->formatData == nullptr) fail("Not a TIFF image");
    dir = &static_cast<const TiffImage*>(image->formatData)->dir;
    fd = image->fd;
  } else {
    own = openReadOnly(id);
    read = readTiffDir(own.get());
    if (!read) fail("Error in open TIFF image");
    dir = &*read;
    fd = own.get();
  }
  const int words = argc - 3;
  const bool volume = words >= 1 && std::string(argv[3]) == "-volume";
  if (words == 0) {
    appendEntries(interp, dir->ifds[0]);
  } else if (!volume && words == 1) {
    appendTag(interp, fd, *dir, dir->ifds[0], argv[3]);
  } else if (volume && words == 1) {
    // A bare -volume asks for the number of directories.
    setResult(interp, std::to_string(dir->ifds.size()));
  } else if (volume && words <= 3) {
    // Volumes count from 1, so "-volume 2" shows ifds[1]. A word that is not a number becomes 0
    // and is refused by the range check.
    const long n = std::atol(argv[4]);
    if (n < 1 || n > static_cast<long>(dir->ifds.size())) fail("Invalid TIFF volume");
    if (words == 2) {
      appendEntries(interp, dir->ifds[n - 1]);
    } else {
      appendTag(interp, fd, *dir, dir->ifds[n - 1], argv[5]);
    }
  } else if (volume) {
    return TCL_ERROR;
  } else {
    fail("Syntax error");
  }
  return TCL_OK;
}

int tiffCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    setResult(interp, std::string("Usage: ") + argv[0] + " option");
    return TCL_ERROR;
  }
  const std::string word = argv[1];
  if (word == "add") return tiffAdd(interp, argc, argv);
  if (word == "get") return tiffGet(interp, argc, argv);
  if (word == "index") {
    forIndexRange(dictionary(), argc, argv, [&](uint32_t tag, const std::string& name) {
      appendResultElement(interp, describeTag(tag, name));
    });
    return TCL_OK;
  }
  if (word == "count") {
    setResult(interp, std::to_string(dictionary().size()));
    return TCL_OK;
  }
  if (word == "data") return tiffData(interp, argc, argv);
  return TCL_ERROR;
}

// Tcl calls this when the command is deleted, also along with its interpreter. The dictionary is
// process-wide, so the names vanish for other interpreters too.
void tiffDeleteProc(ClientData) {
  clearTiffTags();
}

}  // namespace

void clearTiffTags() {
  dictionary().clear();
}

}  // namespace vorn

// Tcl's load command finds this function by its unmangled name, so the name and the C linkage must
// stay. The answers 0 and 1 are TCL_OK and TCL_ERROR.
extern "C" VORN_EXPORT int Tiff_Init(Tcl_Interp* interp) {
  using namespace vorn;
  return Tcl_CreateCommand(interp, "tiff", guardedProc<tiffCmd>, nullptr, tiffDeleteProc) ? 0 : 1;
}
