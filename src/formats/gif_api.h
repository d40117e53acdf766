// The GIF block readers and the byte-wise LZW decoder of the programming interface. They read
// from the current position of a descriptor and leave it after what they consumed.
#pragma once
#include "vorn/formats.h"
