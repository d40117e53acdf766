// Shared by the application tests: memory images made by tag, and the console's text captured
// through a Tcl interpreter that is the console-output interpreter.
#pragma once

#include <tcl.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vorn/console.h"
#include "vorn/image.h"

namespace vorn::testing {

class ConsoleCapture {
 public:
  ConsoleCapture() : interp_(Tcl_CreateInterp()) {
    Tcl_Eval(interp_,
             "proc puts args { append ::console [lindex $args end];"
             " append ::channel([lindex $args end-1]) [lindex $args end] }; set ::console {}");
    previous_ = setStdIO(interp_);
  }
  ~ConsoleCapture() {
    setStdIO(previous_);
    Tcl_DeleteInterp(interp_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything printed, in order, and what went to each of the two channels.
  std::string text() const { return Tcl_GetVar(interp_, "console", TCL_GLOBAL_ONLY); }
  std::string out() const { return channel("stdout"); }
  std::string err() const { return channel("stderr"); }
  void clear() { Tcl_Eval(interp_, "set ::console {}; array unset ::channel"); }

 private:
  std::string channel(const char* name) const {
    const char* value = Tcl_GetVar2(interp_, "channel", name, TCL_GLOBAL_ONLY);
    return value == nullptr ? "" : value;
  }
  Tcl_Interp* interp_;
  Tcl_Interp* previous_;
};

// Closes every image listed under each tag, as often as calling code opened it; what a script
// still holds stays listed.
inline void closeImages(std::initializer_list<const char*> tags) {
  for (const char* tag : tags) {
    while (RAMImage* image = getRAMImageByTag(tag)) {
      if (image->openCount <= 0) break;
      closeRAMImage(image, nullptr);
    }
  }
}

// The description of a memory image of the given size and type under tag.
inline ImageHead memoryHead(const char* tag, int rows, int columns, int bands, int pixelType) {
  ImageHead head{};
  std::strncpy(head.path, tag, sizeof head.path - 1);
  head.pixelType = pixelType;
  head.imageType = IMG_MBSQ;
  head.mapType = MAP_GRID;
  head.rows = rows;
  head.columns = columns;
  head.bands = bands;
  head.bits = pixelBits(pixelType);
  head.recordBytes = (columns * head.bits + 7) / 8;
  head.background = -1;
  head.dx = head.dy = 1.0;
  head.dataFd = -1;
  return head;
}

// A memory image of the given size and type under tag, filled from values (band-sequential,
// row-major), or zero when values is empty.
inline RAMImage* memoryImage(const char* tag, int rows, int columns, int bands, int pixelType,
                             const std::vector<float>& values = {}) {
  ImageHead head = memoryHead(tag, rows, columns, bands, pixelType);
  int err = 0;
  RAMImage* image = openRAMImage(tag, nullptr, &head, nullptr, &err);
  if (image == nullptr) return nullptr;
  if (!values.empty()) {
    for (int band = 0; band < bands; ++band) {
      for (int line = 0; line < rows; ++line) {
        putFloatBILData(image, line, 0, columns, band, values.data() + (band * rows + line) * columns);
      }
    }
  }
  return image;
}

inline std::vector<float> band(RAMImage* image, int b) {
  const int rows = image->imageHead.rows, columns = image->imageHead.columns;
  std::vector<float> out(static_cast<size_t>(rows) * columns);
  for (int line = 0; line < rows; ++line)
    getFloatBILData(image, line, 0, columns, b, out.data() + line * columns);
  return out;
}

// Runs an application entry with words given as one list of C strings.
template <class Entry>
int run(Entry entry, const char* prog, std::vector<const char*> words) {
  return entry(prog, static_cast<int>(words.size()), words.data());
}

}  // namespace vorn::testing
