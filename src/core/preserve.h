// Holds a record through Tcl_Preserve for one scope: anything that evaluates a script or
// processes events may delete the record (an interpreter, a master, an object), and
// Tcl_EventuallyFree frees it only once the last hold is released.
#pragma once

#include <tcl.h>

namespace vorn {

class Preserved {
 public:
  explicit Preserved(void* record) : record_(record) { Tcl_Preserve(record_); }
  ~Preserved() { Tcl_Release(record_); }
  Preserved(const Preserved&) = delete;
  Preserved& operator=(const Preserved&) = delete;

 private:
  void* record_;
};

}  // namespace vorn
