// Uncompressed bottom-up DIB (BMP) files of 1, 4, 8 and 24 bits per pixel.
#pragma once

#include "vorn/image.h"

extern "C" {
[[gnu::visibility("default")]] int imgDIB(int fd, ImageHead* head);
[[gnu::visibility("default")]] int imgDIB_0(int fd, ImageHead* head);
[[gnu::visibility("default")]] int initDIB_Bi(ImageHead* head, const unsigned char* info);
[[gnu::visibility("default")]] void initDIB_RGB(ImageHead* head, const unsigned char* quads, int n);
[[gnu::visibility("default")]] int initDIBHead(int fd, int checkDisk, ImageHead* head);
[[gnu::visibility("default")]] int updateDIBIndices(int fd, ImageHead* head);
}
