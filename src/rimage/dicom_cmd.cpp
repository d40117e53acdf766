// The dicom command: a process-wide dictionary of DICOM tag names that scripts fill, and dumps of
// the elements of a DICOM file or of an open DICOM image.
#include <fcntl.h>
#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/command.h"
#include "core/file.h"
#include "formats/dicom.h"
#include "formats/tiff_dir.h"
#include "rimage/dicom_tiff_tags.h"
#include "vorn/package.h"

namespace vorn {

namespace {

struct DicomTagInfo {
  int vr = 0;
  int vm1 = 0, vm2 = 0;  // value multiplicities, kept in 8 bits
  std::string name;
};

// The dictionary belongs to the process; deleting the command in any interpreter empties it.
std::map<uint32_t, DicomTagInfo>& dictionary() {
  // The map is ordered by key, so index positions run by group and then by element, and they shift
  // when a lower tag is added.
  static std::map<uint32_t, DicomTagInfo> tags;
  return tags;
}

std::string describeTag(uint32_t key, const DicomTagInfo& info) {
  char head[64];
  // The name is appended outside the fixed buffer, so a long one is not cut. Key 0x00100020 with
  // VR LO, multiplicities 1 and 1 and the name Patient ID gives 0010 0020 LO 1 1 "Patient ID".
  std::snprintf(head, sizeof head, "%04x %04x %s %d %d ", key >> 16, key & 0xffff, dicomVRName(info.vr),
                info.vm1, info.vm2);
  return head + quotedName(info.name);
}

// True when the whole word is a hexadecimal number. The value is written either way: "12zz" gives
// false and 0x12, and a word without digits gives 0.
bool parseHex(const char* word, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(word, &end, 16);
  return end != word && *end == '\0';
}

// Each word is a list of six: group, element, VR name, two multiplicities and tag name. A
// malformed word ends the command, but the entries stored before it stay.
int dicomAdd(Tcl_Interp* interp, int argc, const char** argv) {
  for (int i = 2; i < argc; ++i) {
    TclList fields(interp, argv[i]);
    if (!fields || fields.size() != 6) return TCL_ERROR;
    unsigned long group = 0, element = 0;
    parseHex(fields[0], group);
    parseHex(fields[1], element);
    DicomTagInfo info{dicomVRCode(fields[2]), std::atoi(fields[3]) & 0xff, std::atoi(fields[4]) & 0xff,
                      fields[5]};
    // A tag that is already present is replaced, so the total reported below doesn't grow for it.
    dictionary()[dicomKey(static_cast<uint16_t>(group), static_cast<uint16_t>(element))] = std::move(info);
  }
  setResult(interp, std::to_string(dictionary().size()));
  return TCL_OK;
}

int dicomGet(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 4) return TCL_ERROR;
  unsigned long group = 0, element = 0;
  parseHex(argv[2], group);
  parseHex(argv[3], element);
  const uint32_t key = dicomKey(static_cast<uint16_t>(group), static_cast<uint16_t>(element));
  const auto it = dictionary().find(key);
  // An unknown tag is no error; the result just gains nothing.
  if (it != dictionary().end()) appendResultElement(interp, describeTag(key, it->second));
  return TCL_OK;
}

// Positions count from 0, so "index 2 4" lists the third to fifth entries, and no words at all
// list the first entry.
int dicomIndex(Tcl_Interp* interp, int argc, const char** argv) {
  forIndexRange(dictionary(), argc, argv, [&](uint32_t key, const DicomTagInfo& info) {
    appendResultElement(interp, describeTag(key, info));
  });
  return TCL_OK;
}

// The text of one value as dicomPrint shows it, by VR code.
std::string valueText(int vr, const std::vector<uint8_t>& value, uint32_t n) {
  // Numbers are read with the low byte first: bytes 01 02 give 513.
  const ByteReader in(value, Endian::little);
  std::string name = dicomVRName(vr);
  // Takes at most n bytes and no more than the value holds, then strips blanks from both ends.
  auto text = [&] {
    std::string out =
        tiffLatin1(std::vector<uint8_t>(value.begin(), value.begin() + std::min<size_t>(n, value.size())));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    const size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
  };
  // Two bytes are read unsigned and four signed, so all bits set gives 65535 or -1.
  auto number = [&]() -> std::string {
    if (n == 2) return std::to_string(in.u16(0));
    if (n == 4) return std::to_string(in.i32(0));
    return {};
  };
  // Without a VR code the length alone decides, so the two characters "12" are shown as the number
  // 12849.
  if (vr == 0) return n == 2 || n == 4 ? number() : text();
  if (vr > 26) {
    if (n == 2 || n == 4) return number();
    std::string out;
    // Control bytes become dots, so bytes 41 00 42 appear as A.B.
    for (uint32_t i = 0; i < n && i < value.size(); ++i)
      out += value[i] < 32 ? '.' : static_cast<char>(value[i]);
    return tiffLatin1(std::vector<uint8_t>(out.begin(), out.end()));
  }
  static const std::string kTexts[] = {"AS", "CS", "DA", "DS", "IS", "LT", "PN", "SH", "TM", "UI", "LO"};
  for (const std::string& t : kTexts) {
    if (t == name) return text();
  }
  // Shows the first number only, even when the element holds several.
  if (name == "US") return value.size() >= 2 ? std::to_string(in.u16(0)) : std::string();
  // For the remaining codes the VR name stands in place of the value.
  return name;
}

// One element of a dump: group, element, VR name, tag name and value text.
std::string dumpElement(const DicomElement& e) {
  const uint32_t key = dicomKey(e.group, e.element);
  const auto it = dictionary().find(key);
  int vr = 0;
  if (it != dictionary().end()) vr = it->second.vr;
  // All ones is DICOM's mark for an undefined length, which gives no byte count, so it is treated
  // as 0.
  const uint32_t n = e.length == 0xffffffff ? 0 : e.length;
  char head[16];
  std::snprintf(head, sizeof head, "%04x %04x", e.group, e.element);
  // Building a Tcl list, rather than joining words, keeps a tag name with blanks or an empty value
  // as one element.
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(list);
  for (const std::string& word :
       {std::string(head, 4), std::string(head + 5, 4), std::string(dicomVRName(vr)),
        it != dictionary().end() ? it->second.name : std::string("??"), valueText(vr, e.value, n)}) {
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
  }
  // Copied before the reference is dropped, because that frees the list and its string.
  std::string out = Tcl_GetString(list);
  Tcl_DecrRefCount(list);
  return out;
}

int dicomData(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " imgid ?option?");
    return TCL_ERROR;
  }
  const char* id = argv[2];
  // Owns the table of a file read for this call. It is declared outside the branch so that the
  // table pointer stays valid to the end; for an open image the pointer borrows the image's own
  // table.
  std::optional<DicomTable> read;
  const DicomTable* table = nullptr;
  if (RAMImage* image = findImage(id)) {
    table = image->imageHead.mapType == MAP_DICOM ? dicomTableOf(image->formatData) : nullptr;
    if (table == nullptr) fail(std::string("Not a DICOM image") + id);
  } else {
    const UniqueFd fd = openReadOnly(id);
    read = walkDicom(fd.get());
    if (!read) fail(std::string("Not a DICOM image") + id);
    table = &*read;
  }
  // Comes after the lookup, so a bad ID is reported before surplus words.
  if (argc > 5) fail("Syntax error");
  unsigned long group = 0, element = 0;
  if (argc >= 4) parseHex(argv[3], group);
  if (argc == 5) parseHex(argv[4], element);
  if (argc == 5) {
    const auto it =
        table->elements.find(dicomKey(static_cast<uint16_t>(group), static_cast<uint16_t>(element)));
    if (it == table->elements.end()) return TCL_OK;
    std::string out;
    // A tag may occur more than once in a file; each occurrence gets its own line.
    for (const DicomElement& e : it->second) out += (out.empty() ? "" : "\n") + dumpElement(e);
    setResult(interp, out);
    return TCL_OK;
  }
  for (const auto& [key, chain] : table->elements) {
    char word[16];
    // With a group word, only that group's tags are listed, and by element alone: for group 0010,
    // tag 0010 0020 appears as 0020.
    if (argc == 4 && (key >> 16) != group) continue;
    if (argc == 4) {
      std::snprintf(word, sizeof word, "%04x", key & 0xffff);
    } else {
      std::snprintf(word, sizeof word, "%04x %04x", key >> 16, key & 0xffff);
    }
    appendResultElement(interp, word);
  }
  return TCL_OK;
}

int dicomCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    setResult(interp, std::string("Usage: ") + argv[0] + " option");
    return TCL_ERROR;
  }
  const std::string word = argv[1];
  if (word == "add") return dicomAdd(interp, argc, argv);
  if (word == "get") return dicomGet(interp, argc, argv);
  if (word == "index") return dicomIndex(interp, argc, argv);
  if (word == "count") {
    setResult(interp, std::to_string(dictionary().size()));
    return TCL_OK;
  }
  if (word == "data") return dicomData(interp, argc, argv);
  return TCL_ERROR;
}

void dicomDeleteProc(ClientData) {
  clearDicomTags();
}

}  // namespace

void clearDicomTags() {
  dictionary().clear();
}

}  // namespace vorn

// Tcl's load command finds this function by name, so it needs C linkage and this exact spelling.
extern "C" VORN_EXPORT int Dicom_Init(Tcl_Interp* interp) {
  using namespace vorn;
  return Tcl_CreateCommand(interp, "dicom", guardedProc<dicomCmd>, nullptr, dicomDeleteProc) ? 0 : 1;
}
