// The feature tests share the applications' console capture.
#pragma once

#include "support/app_fixture.h"

namespace vorn {
using testing::ConsoleCapture;
}  // namespace vorn
