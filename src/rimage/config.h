// The rimage option table and the rules that keep an image description consistent when option
// words change it; shared by rimage configure, create, open and the object commands.
#pragma once

#include <tcl.h>
#include <tk.h>

#include <array>

#include "vorn/image.h"

namespace vorn {

constexpr int kRimgOptionCount = 17;

// A fresh copy of the table (Tk marks the rows it applies, so each call needs its own).
std::array<Tk_ConfigSpec, kRimgOptionCount + 1> rimgConfigSpecs();

// What a configure applies to: the defaults record gets the grey ramp on every configure, an
// open image keeps its palette (and the three-band form of MRGB565 and MRGB555).
enum class ConfigTarget { defaults, openImage };

// With no word: configuration information of every option; with one: of that option; with more:
// applies the option words to a copy of head and, when every rule holds, writes it back.
int rimgConfigParams(ImageHead* head, Tcl_Interp* interp, int argc, const char** argv,
                     ConfigTarget target = ConfigTarget::defaults);

// The value of one option of head, as Tk answers a configuration value.
int rimgConfigValue(const ImageHead& head, Tcl_Interp* interp, const char* option);

// The initial defaults record with every default of the table applied.
ImageHead rimgDefaultHead();

// The main window through which Tk applies option tables, or null with an error result.
Tk_Window optionWindow(Tcl_Interp* interp);

}  // namespace vorn
