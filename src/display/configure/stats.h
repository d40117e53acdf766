// Display statistics: one band's values, or one colour component of an image's palette weighted by
// how many pixels use each entry, in the fixed shape the lookup tables and queries read.
#pragma once

#include "display/master.h"
