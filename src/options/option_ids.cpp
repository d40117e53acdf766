// The id-valued Tk option types: names of image, pixel, map, function and range types parsed into
// their codes and printed back, with the message Tk shows for a bad name.
#include <cstring>
#include <string_view>

#include "options/option_types.h"
#include "vorn/image.h"

namespace vorn {

namespace {

// A name's position is its code, stored in option records, so inserting a name in the middle
// renumbers those behind it: HISTS is 3.
constexpr const char* kFunctionNames[] = {"UNKNOWN", "NONE", "LINEAR", "HISTS", "HISTEQ"};
constexpr const char* kRangeNames[] = {"UNKNOWN", "MEAN", "DETAIL"};

// The match is exact, including case. "UNKNOWN" is a valid name with code 0; a null or unlisted
// name gives −1.
template <size_t N>
int positionIn(const char* const (&names)[N], const char* name) {
  for (size_t i = 0; i < N; ++i) {
    if (name != nullptr && std::strcmp(names[i], name) == 0) return static_cast<int>(i);
  }
  return -1;
}

// A code outside the table prints as its first name, so the result is never null.
template <size_t N>
const char* nameAt(const char* const (&names)[N], int id) {
  return id >= 0 && static_cast<size_t>(id) < N ? names[id] : names[0];
}

}  // namespace

// TCL_DYNAMIC makes Tcl release the string with its own deallocator, so the copy must come from
// Tcl_Alloc, not from malloc or new.
char* tclCopy(const char* text, Tcl_FreeProc** freeProc) {
  const size_t length = std::strlen(text);
  char* copy = Tcl_Alloc(static_cast<unsigned>(length + 1));
  std::memcpy(copy, text, length + 1);
  *freeProc = TCL_DYNAMIC;
  return copy;
}

void appendInvalidValue(Tcl_Interp* interp, const char* value, const char* word) {
  Tcl_AppendResult(interp, "Invalid value: ", value, " for ", word, nullptr);
}

}  // namespace vorn

extern "C" {

int parseFuncID(const char* name) {
  return vorn::positionIn(vorn::kFunctionNames, name);
}
const char* strFuncID(int id) {
  return vorn::nameAt(vorn::kFunctionNames, id);
}
int parseRangeID(const char* name) {
  return vorn::positionIn(vorn::kRangeNames, name);
}
const char* strRangeID(int id) {
  return vorn::nameAt(vorn::kRangeNames, id);
}

// Each entry joins the word shown in error messages to its two converters. ParseID and GetIDStr
// work from these entries alone, so a new id type needs an entry and a Tk_CustomOption, no new
// callbacks.
IdOption mapID = {"mapid", parseMapID, strMapID};
IdOption imgID = {"imgid", parseImgID, strImgID};
IdOption pixelID = {"pixel", parsePixelID, strPixelID};
IdOption funcID = {"func", parseFuncID, strFuncID};
IdOption rangeID = {"range", parseRangeID, strRangeID};

int ParseID(ClientData data, Tcl_Interp* interp, Tk_Window, const char* value, char* record, int offset) {
  const auto* option = static_cast<const IdOption*>(data);
  const int id = option->nameToId(value);
  // A negative code is the converters' sign for a bad name; returning before the copy keeps the
  // record's previous value.
  if (id < 0) {
    vorn::appendInvalidValue(interp, value, option->word);
    return TCL_ERROR;
  }
  std::memcpy(record + offset, &id, sizeof id);
  return TCL_OK;
}

const char* GetIDStr(ClientData data, Tk_Window, char* record, int offset, Tcl_FreeProc** freeProc) {
  const auto* option = static_cast<const IdOption*>(data);
  int id;
  std::memcpy(&id, record + offset, sizeof id);
  const char* name = option->idToName(id);
  // The fallback covers converters that return null for a code they don't know.
  return vorn::tclCopy(name != nullptr ? name : "UNKNOWN", freeProc);
}

// The third member comes back to both callbacks as their ClientData and is cast to IdOption there,
// so it must point to an entry of that type that outlives the option table.
Tk_CustomOption MAPID = {ParseID, GetIDStr, &mapID};
Tk_CustomOption IMGID = {ParseID, GetIDStr, &imgID};
Tk_CustomOption PIXELID = {ParseID, GetIDStr, &pixelID};
Tk_CustomOption FUNCID = {ParseID, GetIDStr, &funcID};
Tk_CustomOption RANGEID = {ParseID, GetIDStr, &rangeID};

}  // extern "C"
