// Tk photo images as memory images of the store: the fallbacks through which a gimg image shows
// what only Tk's photo formats read.
#pragma once

#include <tcl.h>

#include "vorn/display.h"
#include "vorn/image.h"
