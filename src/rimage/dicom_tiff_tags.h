// What the dicom and tiff commands share: their tag-name quoting, index ranges, list words,
// and finding an image or opening a file by its ID.
#pragma once

#include <tcl.h>

#include <cstdlib>
#include <string>

#include "core/file.h"
#include "rimage/handlers.h"  // findImage: an ID as a tag, then as a path
#include "vorn/image.h"

namespace vorn {

// Empty the process-wide tag dictionaries: the commands' delete procedures and the exit handler.
void clearDicomTags();
void clearTiffTags();

// A tag name as the get and index subcommands show it: in double quotes when it holds a blank.
inline std::string quotedName(const std::string& name) {
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// Calls fn(key, value) for the dictionary positions from..to of the index subcommand's words:
// from the first word (0 when absent), to the second (from when absent); positions past the end
// add nothing.
template <class Map, class Fn>
void forIndexRange(const Map& map, int argc, const char** argv, Fn&& fn) {
  const long from = argc > 2 ? std::atol(argv[2]) : 0;
  const long to = argc > 3 ? std::atol(argv[3]) : from;
  long position = 0;
  for (const auto& [key, value] : map) {
    if (position >= from && position <= to) fn(key, value);
    ++position;
  }
}

// The elements of a Tcl list word; false when the word is no list.
class TclList {
 public:
  TclList(Tcl_Interp* interp, const char* word) {
    ok_ = Tcl_SplitList(interp, word, &count_, &items_) == TCL_OK;
  }
  ~TclList() {
    if (ok_) Tcl_Free(reinterpret_cast<char*>(items_));
  }
  TclList(const TclList&) = delete;
  TclList& operator=(const TclList&) = delete;
  explicit operator bool() const { return ok_; }
  int size() const { return count_; }
  const char* operator[](int i) const { return items_[i]; }

 private:
  bool ok_ = false;
  int count_ = 0;
  const char** items_ = nullptr;
};

// The file of an ID opened read-only; throws "Error in open:" and the ID on failure.
UniqueFd openReadOnly(const char* id);

}  // namespace vorn
