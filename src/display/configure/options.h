// The option table of every gimg image, gimgConfigSpecs of the C interface, applied with Tk's
// option machinery straight into the master; the custom option types come from the package's
// option-type module.
#pragma once

#include "vorn/display.h"
