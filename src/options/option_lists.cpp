// The list-valued Tk option types: palette layouts, band combinations, case lists and file names,
// parsed into their record fields and printed back.
#include <fcntl.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "options/option_types.h"

namespace vorn {

namespace {

// Case lists: the first entry is the option word used in messages.
const char* kPaletteWords[] = {"palette", nullptr};
const char* kCombWords[] = {"comb", nullptr};
const char* kFileWords[] = {"file", nullptr};

// Option text beyond this many characters is cut off before it is split, without an error.
constexpr size_t kFieldTextLimit = 255;
constexpr size_t kPathLimit = 255;  // characters of an ImageHead path, a terminator follows

const char* wordOf(ClientData words) {
  return static_cast<const char* const*>(words)[0];
}

// The first 255 characters of value split at "/", empty fields skipped.
std::vector<std::string> slashFields(const char* value) {
  const std::string text(value, strnlen(value, kFieldTextLimit));
  std::vector<std::string> fields;
  size_t start = 0;
  // Empty pieces are dropped wherever they stand: "8//8/" gives the two fields 8 and 8. The <=
  // lets the scan handle the empty rest after a final slash and then stop.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Reads each field as an integer of at least minimum (and at most maximum); false on the first
// that is not, with the integer parser's message left in the result.
bool readFields(Tcl_Interp* interp, const std::vector<std::string>& fields, int minimum, int maximum,
                int* out) {
  // out needs room for as many integers as there are fields; the callers check the field count
  // first in the same condition. Entries before a bad field have been written by then, so callers
  // read into a local array.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (Tcl_GetInt(interp, fields[i].c_str(), &out[i]) != TCL_OK) return false;
    if (out[i] < minimum || out[i] > maximum) return false;
  }
  return true;
}

// Palette and band options both occupy four consecutive ints in the record, whose meaning depends
// on the first.
void storeInts(char* record, int offset, const int (&values)[4]) {
  std::memcpy(record + offset, values, sizeof values);
}

void loadInts(const char* record, int offset, int (&values)[4]) {
  std::memcpy(values, record + offset, sizeof values);
}

}  // namespace

}  // namespace vorn

extern "C" {

// The first int selects the layout: "default" is stored as −1, 0, 0, 0, "64" as 64, 0, 0, 0 and
// "6/6/5" as 0, 6, 6, 5. Two fields are refused, and so is a level outside 1 … 256. On an error
// the record is not touched.
int ParsePalette(ClientData words, Tcl_Interp* interp, Tk_Window, const char* value, char* record,
                 int offset) {
  // Tested before the split, in any letter case, because the word would fail as an integer.
  if (strcasecmp(value, "default") == 0) {
    vorn::storeInts(record, offset, {-1, 0, 0, 0});
    return TCL_OK;
  }
  const auto fields = vorn::slashFields(value);
  int levels[3] = {0, 0, 0};
  if ((fields.size() == 1 || fields.size() == 3) && vorn::readFields(interp, fields, 1, 256, levels)) {
    if (fields.size() == 1) {
      vorn::storeInts(record, offset, {levels[0], 0, 0, 0});
    } else {
      vorn::storeInts(record, offset, {0, levels[0], levels[1], levels[2]});
    }
    return TCL_OK;
  }
  vorn::appendInvalidValue(interp, value, vorn::wordOf(words));
  return TCL_ERROR;
}

const char* ParsePalettePrint(ClientData, Tk_Window, char* record, int offset, Tcl_FreeProc** freeProc) {
  int values[4];
  vorn::loadInts(record, offset, values);
  std::string text;
  // A level count is at least 1, which leaves 0 free to mark three separate levels and a negative
  // value to mark the default. Each text printed here is accepted again by ParsePalette.
  if (values[0] < 0) {
    text = "Default";
  } else if (values[0] == 0) {
    text = std::to_string(values[1]) + "/" + std::to_string(values[2]) + "/" + std::to_string(values[3]);
  } else {
    text = std::to_string(values[0]);
  }
  return vorn::tclCopy(text.c_str(), freeProc);
}

// Stores the number of bands, then up to three band numbers with zeros behind: "5" becomes 1, 5,
// 0, 0 and "3/2/1" becomes 3, 3, 2, 1. Single zeros are allowed, but a list of zeros alone, such
// as "0/0", is refused.
int ParseComb(ClientData words, Tcl_Interp* interp, Tk_Window, const char* value, char* record, int offset) {
  const auto fields = vorn::slashFields(value);
  int bands[3] = {0, 0, 0};
  // The sum is taken in long long because three values near the int limit would overflow an int.
  if (!fields.empty() && fields.size() <= 3 && vorn::readFields(interp, fields, 0, 0x7fffffff, bands) &&
      static_cast<long long>(bands[0]) + bands[1] + bands[2] > 0) {
    vorn::storeInts(record, offset, {static_cast<int>(fields.size()), bands[0], bands[1], bands[2]});
    return TCL_OK;
  }
  vorn::appendInvalidValue(interp, value, vorn::wordOf(words));
  return TCL_ERROR;
}

const char* ParseCombPrint(ClientData, Tk_Window, char* record, int offset, Tcl_FreeProc** freeProc) {
  int values[4];
  vorn::loadInts(record, offset, values);
  std::string text = std::to_string(values[1]);
  // The limit of 3 keeps the loop inside values even if the stored count is larger.
  for (int i = 2; i <= values[0] && i <= 3; ++i) text += "/" + std::to_string(values[i]);
  return vorn::tclCopy(text.c_str(), freeProc);
}

// The stored number is the position in the list counted from 1, since entry 0 is the option word.
// Reordering a list therefore changes what stored numbers mean. The comparison is case-sensitive.
int ParseCaseID(ClientData words, Tcl_Interp* interp, Tk_Window, const char* value, char* record,
                int offset) {
  const auto* list = static_cast<const char* const*>(words);
  for (int i = 1; list[i] != nullptr; ++i) {
    if (std::strcmp(list[i], value) == 0) {
      std::memcpy(record + offset, &i, sizeof i);
      return TCL_OK;
    }
  }
  vorn::appendInvalidValue(interp, value, list[0]);
  return TCL_ERROR;
}

const char* ParseIDPrint(ClientData words, Tk_Window, char* record, int offset, Tcl_FreeProc** freeProc) {
  const auto* list = static_cast<const char* const*>(words);
  int position;
  std::memcpy(&position, record + offset, sizeof position);
  // The list is walked to its null end instead of being indexed, so a negative or too large
  // position prints as an empty text. Position 0 prints the option word.
  for (int i = 0; list[i] != nullptr; ++i) {
    if (i == position) return vorn::tclCopy(list[i], freeProc);
  }
  return vorn::tclCopy("", freeProc);
}

// Stores the translated name in the 256-character field; a longer one is refused, since cutting
// it would name another file.
int ParseFileName(ClientData words, Tcl_Interp* interp, Tk_Window, const char* value, char* record,
                  int offset) {
  Tcl_DString native;
  const char* translated = Tcl_TranslateFileName(interp, value, &native);
  // The length is checked before copying: 255 bytes plus the terminator just fill the field.
  const bool fits = translated != nullptr && std::strlen(translated) <= vorn::kPathLimit;
  // translated may point into native's buffer, so the copy has to come before native is released.
  if (fits) std::memcpy(record + offset, translated, std::strlen(translated) + 1);
  if (translated != nullptr) Tcl_DStringFree(&native);
  if (fits) return TCL_OK;
  // Clears whatever message the translation left, so that the result holds this one alone.
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, "Error in file name translation: ", value, " for ", vorn::wordOf(words), nullptr);
  return TCL_ERROR;
}

const char* ParseFileNamePrint(ClientData, Tk_Window, char* record, int offset, Tcl_FreeProc** freeProc) {
  char field[vorn::kPathLimit + 1];
  std::memcpy(field, record + offset, sizeof field);
  // The conversion below is given −1 as length and reads up to a terminator, so one is forced in
  // case the field holds none.
  field[vorn::kPathLimit] = '\0';
  Tcl_DString utf;
  Tcl_ExternalToUtfDString(nullptr, field, -1, &utf);
  // The text belongs to utf, so Tk gets its own copy before utf is freed.
  const char* copy = vorn::tclCopy(Tcl_DStringValue(&utf), freeProc);
  Tcl_DStringFree(&utf);
  return copy;
}

// Returns 0 with an open descriptor in fd that the caller must close, or 1 with fd at −1 and a
// message appended to the result. The file is opened for reading and writing, so one that can only
// be read fails, and a missing file is not created.
int openFile(Tcl_Interp* interp, const char* name, int* fd) {
  Tcl_DString native;
  const char* translated = Tcl_TranslateFileName(interp, name, &native);
  *fd = translated != nullptr ? open(translated, O_RDWR | O_CLOEXEC) : -1;
  if (translated != nullptr) Tcl_DStringFree(&native);
  if (*fd >= 0) return 0;
  Tcl_AppendResult(interp, "Couldn't open file: ", name, nullptr);
  return 1;
}

// The word list reaches the callbacks as ClientData; wordOf takes its first entry for the error
// text, so a list must never be empty.
Tk_CustomOption PALETTE = {ParsePalette, ParsePalettePrint, vorn::kPaletteWords};
Tk_CustomOption COMB = {ParseComb, ParseCombPrint, vorn::kCombWords};
Tk_CustomOption FILEPARSE = {ParseFileName, ParseFileNamePrint, vorn::kFileWords};

}  // extern "C"
