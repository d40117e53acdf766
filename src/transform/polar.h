// Polar angles around the focal point's ground position: nine angle functions, one for each
// place of the centre relative to the image, so that the angle runs without a jump over the
// image, and the ranges of radius and angle the image covers.
#pragma once
#include "vorn/transform.h"
