// The library's file-name conversions need Tcl's encodings, as in any interpreter that loads it.
#include <gtest/gtest.h>
#include <tcl.h>

namespace {

class TclLibrary : public ::testing::Environment {
 public:
  void SetUp() override { Tcl_FindExecutable(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const kTclLibrary =
    ::testing::AddGlobalTestEnvironment(new TclLibrary);

}  // namespace
