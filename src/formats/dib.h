// Uncompressed bottom-up DIB (BMP) files of 1, 4, 8 and 24 bits per pixel.
#pragma once

#include "vorn/formats.h"
#include "vorn/image.h"
