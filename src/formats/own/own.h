// The package's own raster files: an 860-byte "IMAGEDEF" header in the writing host's byte
// order, then raw samples band-sequential, band-interleaved by line or by pixel. The model
// format module: a probe, a header writer and three records that only name their layout.
#pragma once

#include "store/format.h"

namespace vorn {

// The probe: 1 (the layout stands in head->imageType) for an own file, 0 otherwise.
int probeOwnFile(int fd, const char* path, ImageHead* head, FormatData* data);
// Writes the header of head at byte 0; the data offset (at least 860) or -1 on a short write.
int writeOwnHeader(int fd, int checkDisk, ImageHead* head);
// Installs the records of image types BSQ, BIL and BIP.
void registerOwnFormat();

}  // namespace vorn
