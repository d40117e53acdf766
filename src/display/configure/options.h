// The option table of every gimg image, applied with Tk's option machinery straight into the master.
#pragma once

#include <tk.h>

namespace vorn {

// The table; the custom option types come from the package's option-type module.
Tk_ConfigSpec* gimgConfigSpecs();

}  // namespace vorn
