/* The MPEG video decoder for other extensions: decoder objects configured by option words,
   stepped picture by picture, and the image procedures of MPEG images in the store. */
#ifndef VORN_MPEG_H
#define VORN_MPEG_H

#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MpegObj MpegObj;

/* Construction and access. */
MpegObj* mpegCreate(void);
int mpegDelete(MpegObj* decoder);
int isValidMpegObj(MpegObj* decoder);
int currentFrame(MpegObj* decoder);
void mpegStopPlay(MpegObj* decoder);
RAMImage* getMpegRimg(MpegObj* decoder);
void setDefMpegRimgName(const char* name);
const char* getDefMpegRimgName(void);
const char* getMpegPictureName(MpegObj* decoder);

/* Configuration from option words (argv[0] the program name): 0 on success or after the usage,
   1 after a failure. mpegConfig0 configures without "info"; mpegAp also closes the streams
   after the first pictures. */
int mpegConfig(MpegObj* decoder, int argc, const char** argv);
int mpegConfig0(MpegObj* decoder, int argc, const char** argv);
int mpegAp(MpegObj* decoder, int argc, const char** argv);

/* Running: rewind (-1 on failure), one picture (1 while more follow), count pictures. */
int mpegRewind(MpegObj* decoder);
int mpeg2dNextFrame(MpegObj* decoder);
int do_video_sequence(MpegObj* decoder, int count, int show);

/* The MPEG image type: probe, binding, seek and destroy procedures. */
int imgMPEG(int fd, ImageHead* head);
int mpegObjCreate(RAMImage* image);
int mpegSeek(RAMImage* image, int n);
void mpegDestroy(RAMImage* image);
void mpegDummyDestroy(void);

/* Debugging services: count bits of code, most significant first, as digits on the console;
   the next n bits (1 to 32) of the decoder's main stream without consuming them. */
void Print_Bits(int code, int bits, int count);
unsigned int Show_Bits_debug(MpegObj* decoder, int n);

#ifdef __cplusplus
}
#endif

#endif
