// The geometry of central perspective over a ground grid: interpolation, segment clipping, the
// viewing rotation from a view vector, projection of ground points into the image plane and
// back, the centres of projected areas, and writers that fill segments between two edges.
#pragma once

#include "vorn/image.h"
#include "vorn/transform.h"
