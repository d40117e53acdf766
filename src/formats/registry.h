// The file-format modules' entries for the package floor: each format's chain probe and the
// function that installs its store records. The package lists them in probe order.
#pragma once

#include "store/format.h"

namespace vorn {

int probeDicom(int fd, const char* path, ImageHead* head, FormatData* data);
int probeDib(int fd, const char* path, ImageHead* head, FormatData* data);
int probeXbm(int fd, const char* path, ImageHead* head, FormatData* data);
int probeErdas(int fd, const char* path, ImageHead* head, FormatData* data);
int probeGif(int fd, const char* path, ImageHead* head, FormatData* data);
int probeFft(int fd, const char* path, ImageHead* head, FormatData* data);
int probeElas(int fd, const char* path, ImageHead* head, FormatData* data);
int probeTiff(int fd, const char* path, ImageHead* head, FormatData* data);
int probeJpeg(int fd, const char* path, ImageHead* head, FormatData* data);
int probePpm(int fd, const char* path, ImageHead* head, FormatData* data);

void registerErdasFormats();  // E73, E74, E74BSQ, ELAS
void registerDibFormat();
void registerXbmFormat();
void registerPpmFormat();
void registerGifFormats();  // GIF87a, GIF89a
void registerJpegFormat();
void registerFftFormat();
void registerTiffFormat();

// DICOM images are pixel-interleaved own-layout images (BIP) and use that record; ELAS records
// come with the Erdas ones.
inline void registerNothing() {}

}  // namespace vorn
