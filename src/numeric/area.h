// The pixel area, map frame and pixel frame of an image, and the border tracing that finds the
// rectangle of input pixels an output tile of a georectification needs.
#pragma once

#include <cstdint>

#include "vorn/image.h"
#include "vorn/numeric.h"

namespace vorn {

ImageArea imageArea(const ImageHead& head);
// Map positions of the first and last column and row; cellHeight is the y decrease per row.
MapArea mapFrame(const ImageHead& head);
// Scene columns and rows as x and y, y growing downwards (cellHeight −1).
MapArea pixelFrame(const ImageHead& head);

// The frame of the output tile of rows × columns whose first row and column (scene
// coordinates) are given, within the output frame whose first pixel is outputArea's.
MapArea tileFrame(const MapArea& outputFrame, const ImageArea& outputArea, int startRow, int startColumn,
                  int rows, int columns);

// The input rectangle of a tile, traced along its four edges (one position per cell, whatever
// the cell size, so a cell of 0 ends too). Positions that are not finite are left out and
// the rest held to the int32 range. Empty (first > last) when no position was finite.
ImageArea traceInputArea(const GeoParams& params, const MapArea& tile);

// Pixels of an area in 64 bits; 0 when it is empty.
int64_t areaPixels(const ImageArea& area);
ImageArea clipArea(const ImageArea& area, const ImageArea& bounds);

}  // namespace vorn
