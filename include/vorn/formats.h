/* The format registry: further probes that other extensions register, tried before or after
   the built-in formats when a file is opened without a description. */
#ifndef VORN_FORMATS_H
#define VORN_FORMATS_H

#include "vorn/export.h"
#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A probe looks at the open file and returns an image type code above 0 when it recognises it
   (having filled head and, for private state, *formatData), 0 when the file is not its format,
   below 0 on an error. */
typedef int (*ImgProbe)(int fd, const char* path, ImageHead* head, void** formatData);

typedef struct ImgType {
  ImgProbe probe;
  struct ImgType* next;
} ImgType;

/* Entries come from malloc; imgTypeDelete and imgTypeFree give them back with free. */
VORN_EXPORT ImgType* imgTypeAdd(ImgProbe probe, int back);
VORN_EXPORT void imgTypeRemove(ImgProbe probe);
VORN_EXPORT ImgType* imgTypeDelete(ImgType* list, ImgProbe probe);
VORN_EXPORT void imgTypeFree(void);
VORN_EXPORT int imgTypes(int fd, const char* path, ImageHead* head, void** formatData);
/* Prints message on stderr and ends the running probe chain, which then answers -1. A probe
   registered here may call it with the return point null: the chain's own is used. */
VORN_EXPORT void imageTypeInitAbort(void* returnPoint, const char* message);

VORN_EXPORT int initImageHead(int fd, int checkDisk, ImageHead* head);
VORN_EXPORT int initImageData(int fd, ImageHead* head);
VORN_EXPORT int createImage(ImageHead* head);
VORN_EXPORT int updateImageIndices(int fd, ImageHead* head, void* formatData);
VORN_EXPORT int imgHist(int fd, ImageHead* head, Hist* hists);
VORN_EXPORT void reverseHead(unsigned char* header);
/* The package's own files: the probe (1 with head filled, 0 when fd is no own file) and the
   header writer (the data offset, at least 860, or -1 on a short write). */
VORN_EXPORT int imgBASIC(int fd, ImageHead* head);
VORN_EXPORT int initBASIC(int fd, ImageHead* head);

/* Erdas 7.3, 7.4 and band-sequential 7.4 files and ELAS files: chain and single-kind probes, the
   Erdas header writer and the byte reversal of its fields. */
VORN_EXPORT int imgErdas(int fd, ImageHead* head);
VORN_EXPORT int imgErdas74(int fd, ImageHead* head);
VORN_EXPORT int imgErdas73(int fd, ImageHead* head);
VORN_EXPORT int initErdasHead(int fd, int checkDisk, ImageHead* head);
VORN_EXPORT void hdrv(unsigned char* header);
VORN_EXPORT int strnrv(unsigned char* buffer, int n);
VORN_EXPORT int imgElas(int fd, ImageHead* head);

/* DIB (BMP) files. */
VORN_EXPORT int imgDIB(int fd, ImageHead* head);
VORN_EXPORT int imgDIB_0(int fd, ImageHead* head);
VORN_EXPORT int initDIB_Bi(ImageHead* head, const unsigned char* info);
VORN_EXPORT void initDIB_RGB(ImageHead* head, const unsigned char* quads, int n);
VORN_EXPORT int initDIBHead(int fd, int checkDisk, ImageHead* head);
VORN_EXPORT int updateDIBIndices(int fd, ImageHead* head);

/* XBM and PPM files, and the whole-image steps of XBM: read into the cache, write back. */
VORN_EXPORT int imgXBMP(int fd, ImageHead* head);
VORN_EXPORT int initXBMP(int fd, ImageHead* head, const unsigned char* bits, int bytesPerRow);
VORN_EXPORT int imgPPM(int fd, ImageHead* head);
VORN_EXPORT int initPPMHead(int fd, ImageHead* head);
VORN_EXPORT int readXBMP(RAMImage* image);
VORN_EXPORT unsigned char* writeXBMP(RAMImage* image);

/* GIF files: the chain probe and its two wrappers, the frame decoder, the volume steps and the
   write-back stub. */
VORN_EXPORT int imgGif(int fd, ImageHead* head);
VORN_EXPORT int imgGif87a(int fd, ImageHead* head);
VORN_EXPORT int imgGif89a(int fd, ImageHead* head);
VORN_EXPORT int readGIF(RAMImage* image);
VORN_EXPORT int gifSeek(RAMImage* image, int n);
VORN_EXPORT int rewindGIF(RAMImage* image);
VORN_EXPORT int writeGIF(void);

/* The blocks of a GIF stream and its LZW decoders. The readers read from the current position of
   a descriptor and leave it after what they consumed. */
typedef struct GifImgBlk {
  int fd;
  int codeSize;
  int minCodeSize;
  int clearCode;
  int endCode;
  int codeLimit;
  int nextCode;
  int firstChar;
  int oldCode;
  int bitsAvail;
  int bitPos;
  int prefix[4096];
  int suffix[4096];
  int stack[8192];
  int* stackTop;
  unsigned char blockBytes[512];
} GifImgBlk;

typedef struct GifGraphicControl {
  int transparent;
  int transparentIndex;
  int userInput;
  int delay; /* milliseconds */
  int disposal;
} GifGraphicControl;

typedef struct GifComment {
  int length;
  char text[1]; /* length bytes and a terminating zero */
} GifComment;

typedef struct GifPlainText {
  int top, left, width, height; /* the text grid */
  int cellWidth, cellHeight;
  int foreground, background; /* colour indices */
  int length;
  char text[1]; /* length bytes, not terminated */
} GifPlainText;

typedef struct GifAppText {
  int length;
  char identifier[8];
  char authentication[3];
  char data[1]; /* length bytes and a terminating zero */
} GifAppText;

VORN_EXPORT int getGifPlainText(int fd, GifPlainText** record);
VORN_EXPORT int getGifAppText(int fd, GifAppText** record);
VORN_EXPORT int LWZReadByte(int fd, int init, int minCodeSize);
VORN_EXPORT int getGifBlock(int fd, unsigned char* buffer);
VORN_EXPORT int getGifSig(int fd);
VORN_EXPORT int getGifLSD(int fd, int* width, int* height, int* flags, unsigned char* table);
VORN_EXPORT int getGifImgDes(int fd, int* top, int* left, int* width, int* height, int* minCodeSize,
                             int* flags, unsigned char* palette, int* paletteCount);
VORN_EXPORT int getImgSeparate(int fd, int* transparentIndex);
VORN_EXPORT int getGifGraphicControl(int fd, GifGraphicControl** record);
VORN_EXPORT int getGifComment(int fd, GifComment** record);
VORN_EXPORT void initGifImgBlk(int fd, int minCodeSize, GifImgBlk* blk);
VORN_EXPORT int setGifImgBlk(GifImgBlk* blk);
VORN_EXPORT int getNextGifCode(GifImgBlk* blk);
VORN_EXPORT int getNextGifByte(GifImgBlk* blk);
VORN_EXPORT int scanGif(int fd, int* result);

/* JPEG files, read and written whole. */
VORN_EXPORT int imgJPEG(int fd, ImageHead* head);
VORN_EXPORT int initJPEG(int fd, ImageHead* head);
/* Decodes the whole file into data: every band-line, lineBytes long, in the order line × bands + band. */
VORN_EXPORT int loadJPEG(int fd, unsigned char* data, int lineBytes);
VORN_EXPORT int readJPEG(RAMImage* image);
VORN_EXPORT unsigned char* writeJPEG(RAMImage* image);
VORN_EXPORT int dumpJPEG(int fd, int width, int height, int bands, int quality, const unsigned char* data,
                         int lineBytes);

/* FFT image files in the store. */
VORN_EXPORT int imgFFT(int fd, ImageHead* head);
VORN_EXPORT void getFFTHist(int fd, Hist* hists);

/* TIFF images: the probe (page -1 is the first page), the header writer, the palette rewrite,
   the block reader of the line cache and the volume and release steps. */
VORN_EXPORT int imgTiff(int fd, ImageHead* head, int page, void** formatData);
VORN_EXPORT int initTiff(int fd, int checkDisk, const ImageHead* head, int columns, int rows, int bands,
                         int pixelType, const unsigned char* palette);
VORN_EXPORT int initTiffHead(int fd, int checkDisk, ImageHead* head);
VORN_EXPORT int updateTiffIndices(int fd, ImageHead* head, void* formatData);
VORN_EXPORT unsigned char* getTiffBlock(RAMImage* image, int* line, int* lines);
VORN_EXPORT int tiffSeek(RAMImage* image, int volume);
VORN_EXPORT void tiffDestroy(RAMImage* image);

/* DICOM images and their element tables: a table (getDicomHashTable, freed by
   deleteDicomHashTable) is an opaque record; an entry's value is its bytes as in the file. */
VORN_EXPORT int imgDicom(int fd, ImageHead* head, void** formatData);
VORN_EXPORT void* getDicomHashTable(int fd, int* dataOffset);
VORN_EXPORT void deleteDicomHashTable(void* table);
VORN_EXPORT const unsigned char* getDicomEntry(const void* table, int group, int element, unsigned* length);
VORN_EXPORT const char* dicomVR(int code);
VORN_EXPORT int dicomID(const char* name);

/* Whole-file readers: each loads the pixels of an open image, from its data offset, into one new
   block that becomes its cache; 1 on success. The package itself reads through the line cache. */
VORN_EXPORT int _RimgReadBSQ(int fd, RAMImage* image);
VORN_EXPORT int _RimgReadBIL(int fd, RAMImage* image);
VORN_EXPORT int _RimgReadBIP(int fd, RAMImage* image);
VORN_EXPORT int _RimgReadDIB(int fd, RAMImage* image);
VORN_EXPORT int _RimgReadGIF(int fd, RAMImage* image);
VORN_EXPORT int _RimgReadXBMP(int fd, RAMImage* image);

#ifdef __cplusplus
}
#endif

#endif
