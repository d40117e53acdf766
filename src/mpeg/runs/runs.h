// Decoding runs of a decoder object: configuration under the unwinding point, rewind, stepping,
// seeking, release and destruction. Every entry catches the decoder's errors itself.
#pragma once

#include "mpeg/runs/mpeg_obj.h"

namespace vorn::mpeg {

// Configures from option words (argv[0] the program or object name) and starts; 0 on success or
// after a usage text, 1 after a failure.
int configure(MpegObj& o, int argc, const char* const* argv);
// Opens the streams again and decodes until the first picture is out; -1 with errorText.
int rewind(MpegObj& o);
// Decodes one picture and shows what is ready; 1 while more follow, 0 at the end or a stop.
int nextFrame(MpegObj& o);
// count pictures with output as show says; 1 when all were decoded and more follow.
int decodeSequence(MpegObj& o, int count, int show);
// Makes volume n of the bound image current (0 next, negative last).
int seek(MpegObj& o, int n);

// Releases frame stores, the display side and the streams.
void releaseSequence(MpegObj& o);
// Deletes a decoder for its owner (a command): a bound image keeps it and frees it when it goes.
void deleteDecoder(MpegObj* o);
// Called when a run that held o ends: frees a decoder deleted during the run. True when freed.
bool endRun(MpegObj* o);

// The options usage and the information lines.
void printUsage(const char* version, const char* credit, const char* prog);
void printInfo(const MpegObj& o);

// The image procedures.
int seekImage(RAMImage* image, int n);
void destroyImageDecoder(RAMImage* image);

}  // namespace vorn::mpeg
