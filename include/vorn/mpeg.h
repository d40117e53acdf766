/* The MPEG video decoder for other extensions: decoder objects configured by option words,
   stepped picture by picture, and the image procedures of MPEG images in the store. */
#ifndef VORN_MPEG_H
#define VORN_MPEG_H

#include <tcl.h>
#include "vorn/export.h"
#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MpegObj MpegObj;

/* Construction and access. */
VORN_EXPORT MpegObj* mpegCreate(void);
VORN_EXPORT int mpegDelete(MpegObj* decoder);
VORN_EXPORT int isValidMpegObj(MpegObj* decoder);
VORN_EXPORT int currentFrame(MpegObj* decoder);
VORN_EXPORT void mpegStopPlay(MpegObj* decoder);
VORN_EXPORT RAMImage* getMpegRimg(MpegObj* decoder);
VORN_EXPORT void setDefMpegRimgName(const char* name);
VORN_EXPORT const char* getDefMpegRimgName(void);
VORN_EXPORT const char* getMpegPictureName(MpegObj* decoder);

/* Configuration from option words (argv[0] the program name): 0 on success or after the usage,
   1 after a failure. mpegConfig0 configures without "info"; mpegAp also closes the streams
   after the first pictures. */
VORN_EXPORT int mpegConfig(MpegObj* decoder, int argc, const char** argv);
VORN_EXPORT int mpegConfig0(MpegObj* decoder, int argc, const char** argv);
VORN_EXPORT int mpegAp(MpegObj* decoder, int argc, const char** argv);

/* Running: rewind (-1 on failure), one picture (1 while more follow), count pictures. */
VORN_EXPORT int mpegRewind(MpegObj* decoder);
VORN_EXPORT int mpeg2dNextFrame(MpegObj* decoder);
VORN_EXPORT int do_video_sequence(MpegObj* decoder, int count, int show);

/* The MPEG image type: probe, binding, seek and destroy procedures. */
VORN_EXPORT int imgMPEG(int fd, ImageHead* head);
VORN_EXPORT int mpegObjCreate(RAMImage* image);
VORN_EXPORT int mpegSeek(RAMImage* image, int n);
VORN_EXPORT void mpegDestroy(RAMImage* image);
VORN_EXPORT void mpegDummyDestroy(void);

/* Debugging services: count bits of code, most significant first, as digits on the console;
   the next n bits (1 to 32) of the decoder's main stream without consuming them. */
VORN_EXPORT void Print_Bits(int code, int bits, int count);
VORN_EXPORT unsigned int Show_Bits_debug(MpegObj* decoder, int n);

/* The module init: the mpeg2run and mpeg2d commands. */
VORN_EXPORT int Mpeg_Init(Tcl_Interp* interp);

#ifdef __cplusplus
}
#endif

#endif
