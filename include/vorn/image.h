/* The raster image store: image descriptions, RAMImage records with their line caches,
   holds, clients and band-line access. Every image the package touches is a RAMImage. */
#ifndef VORN_IMAGE_H
#define VORN_IMAGE_H

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VORN_PATH_MAX 256

/* Pixel type codes (ImageHead.pixelType). */
enum {
  PIXEL_UNKNOWN = 0,
  PIXEL_1BIT = 1,
  PIXEL_4BITS = 2,
  PIXEL_BYTE = 3,
  PIXEL_SHORT = 4,
  PIXEL_LONG = 5,
  PIXEL_FLOAT = 6,
  PIXEL_USHORT = 7,
  PIXEL_ULONG = 8,
  PIXEL_SBYTE = 9
};

/* Image type codes (ImageHead.imageType): the format and layout of a file, or a memory kind. */
enum {
  IMG_UNKNOWN = 0,
  IMG_BSQ = 1,
  IMG_BIL = 2,
  IMG_BIP = 3,
  IMG_E73 = 4,
  IMG_E74 = 5,
  IMG_ELAS = 6,
  IMG_DIB = 7,
  IMG_XBMP = 8,
  IMG_TIFF = 9,
  IMG_GIF87A = 10,
  IMG_GIF89A = 11,
  IMG_FFT = 12,
  IMG_PPM = 13,
  IMG_JPEG = 14,
  IMG_E74BSQ = 15,
  IMG_MBSQ = 16,
  IMG_MBIL = 17,
  IMG_MBIP = 18,
  IMG_MPEG = 19,
  IMG_MRGB32 = 20,
  IMG_MRGB24 = 21,
  IMG_MRGB565 = 22,
  IMG_MRGB555 = 23,
  IMG_MRGB8 = 24,
  IMG_MRGB4 = 25,
  IMG_MRGB1 = 26
};

/* Map type codes (ImageHead.mapType); UTM zone n is MAP_UTM + n. */
enum { MAP_UNKNOWN = 0, MAP_GRID = 1, MAP_UTM = 2, MAP_POLAR = 62, MAP_DICOM = 63 };

/* Error codes of the open and create functions; texts in ramErrorStr. */
enum {
  RAMERR_NONE = 0,
  RAMERR_MEMORY = 1,
  RAMERR_TYPE = 2,
  RAMERR_OPEN = 3,
  RAMERR_SYSTEM = 4,
  RAMERR_EXISTS = 5,
  RAMERR_CREATE = 6,
  RAMERR_HANDLE = 8
};

/* The attribute bit of a system image, which its last close does not destroy. */
#define RAMIMG_SYSTEM 1

/* The description of a raster image and of its file. A plain value: copied and compared whole. */
typedef struct ImageHead {
  char path[VORN_PATH_MAX]; /* file path, or a memory image's name */
  int pixelType;
  int imageType;
  int mapType;
  int dataOffset;  /* byte offset of the first pixel data (of the first volume) */
  int recordBytes; /* bytes of one record; for JPEG the quality 0 to 100 */
  int top;         /* first line within a larger scene */
  int left;        /* first pixel of each line within a larger scene */
  int rows;
  int columns;
  int bits; /* bits per sample */
  int bands;
  int swap;        /* byte order differs from the host's; bit or nibble order of 1- and 4-bit data */
  int paletteSize; /* palette entries in use, 0 to 256 */
  int background;  /* transparent palette index, -1 none */
  unsigned char palette[256][3];
  double x0, y0; /* map position of the upper-left corner */
  double dx, dy; /* pixel size in map units */
  int dataFd;    /* second descriptor holding the pixel data, -1 none */
  int volumes;   /* volumes the file holds, 0 when it does not say */
} ImageHead;

/* Per-band statistics with a histogram for 1-bit, 4-bit and byte samples. */
typedef struct Hist {
  double sum;
  double sumSquares;
  double count;
  double mean;
  double std;
  double min;
  double max;
  int valid;
  int binCount;
  long long* bins; /* binCount sample counts, 64-bit so that bands beyond 2^31 pixels count right */
} Hist;

struct RAMImage;

/* A display client of an image: embedded in its owner, linked and unlinked by the store. */
typedef struct RAMImageClient {
  void (*configureProc)(void* clientData); /* the description changed */
  void (*updateProc)(void* clientData);    /* pixels changed */
  void* owner;                             /* notifications sent by this owner skip the client */
  void* clientData;
  struct RAMImageClient* next;
} RAMImageClient;

typedef struct RAMImage {
  char tag[VORN_PATH_MAX];
  ImageHead imageHead;
  int fd; /* backing file, -1 for a memory-resident image */
  int lineBytes;
  int openCount; /* holds of calling code */
  int lockCount; /* holds of Tcl scripts */
  int linesPerBand;
  int slots;
  int attributes;
  int volume;      /* current volume, 1-based; 0 before any was selected */
  int volumeCount; /* -1 until known */
  int frameDelay;  /* milliseconds between frames, 0 none */
  long long volumeOffset;
  void* formatData;
  int (*seekVolume)(struct RAMImage* image, int n);
  void (*destroyFormatData)(struct RAMImage* image);
  unsigned char* (*getLine)(struct RAMImage* image, int line, int band, int read);
  void (*flushLine)(struct RAMImage* image, int slot);
  int* slotTags;
  unsigned char* dirtyBits;
  unsigned char* cache;
  Hist* hists;
  RAMImageClient* clients;
  struct RAMImage* next;
} RAMImage;

/* Exported data. */
VORN_EXPORT extern RAMImage* head;
VORN_EXPORT extern int rimgID;
VORN_EXPORT extern const char* ramErrorStr[];
VORN_EXPORT extern const char* STRINGPIXELID[];

/* Type names and error texts. */
VORN_EXPORT int parsePixelID(const char* name);
VORN_EXPORT const char* strPixelID(int code);
VORN_EXPORT int parseImgID(const char* name);
VORN_EXPORT const char* strImgID(int code);
VORN_EXPORT int parseMapID(const char* name);
VORN_EXPORT const char* strMapID(int code);
VORN_EXPORT int pixelBits(int pixelType);
VORN_EXPORT int isMemoryImageType(int imageType);
VORN_EXPORT const char* ramimgError(int code);
VORN_EXPORT void ramimgErrorReport(int code);

/* The list, tags, holds and clients. */
VORN_EXPORT RAMImage* getRAMImage(void);
VORN_EXPORT RAMImage* getRAMImageByTag(const char* tag);
VORN_EXPORT RAMImage* getRAMImageByName(const char* path);
VORN_EXPORT RAMImage* linkRAMImage(const char* tag, RAMImage* image);
VORN_EXPORT void unlinkRAMImage(RAMImage* image);
VORN_EXPORT int linkRAMImageClient(RAMImageClient* client, RAMImage* image);
VORN_EXPORT int unlinkRAMImageClient(RAMImageClient* client, RAMImage* image);
VORN_EXPORT RAMImage* unlinkClient(RAMImageClient* client);
VORN_EXPORT void updateClient(RAMImage* image, void* owner, int flags);
VORN_EXPORT RAMImage* openRAMImage(const char* tag, const char* path, ImageHead* head, RAMImageClient* client,
                                   int* err);
VORN_EXPORT RAMImage* openRAMImageNew(ImageHead* head, RAMImageClient* client, int overwrite, int* err);
VORN_EXPORT int closeRAMImage(RAMImage* image, RAMImageClient* client);
VORN_EXPORT int attrRAMImage(RAMImage* image, int attributes);
VORN_EXPORT RAMImage* createRAMImage(const char* path, ImageHead* head, RAMImage* image, int* err);
VORN_EXPORT RAMImage* residentRAMImage(ImageHead* head, RAMImage* image, int* err);
VORN_EXPORT RAMImage* updateRAMImage(const char* path, ImageHead* head, RAMImage* image, int* err);
VORN_EXPORT void destroyRAMImage(RAMImage* image);
VORN_EXPORT void flushRAMImage(RAMImage* image);
VORN_EXPORT int setRAMImageMemResident(RAMImage* image, int on);
VORN_EXPORT int getRAMImageVolume(RAMImage* image, int n);

/* The line cache. */
VORN_EXPORT int setRAMImageBuf(RAMImage* image, int linesPerBand);
VORN_EXPORT void inValidateRAMImage(RAMImage* image);
VORN_EXPORT void updateRAMImageLine(RAMImage* image, int line, int start, int count, int band);
VORN_EXPORT unsigned char* getRAMImageLine(RAMImage* image, int line, int band, int read);
VORN_EXPORT void flushRAMImageLine(RAMImage* image, int slot);
VORN_EXPORT unsigned char* getRGBRimgLine(RAMImage* image, int line, int band, int read);
VORN_EXPORT void flushRGBRimgLine(RAMImage* image, int slot);
VORN_EXPORT int putBIPBlockIntoBuf(RAMImage* image, int firstLine, int lineCount, unsigned char* block);
VORN_EXPORT void pixelByteSwap(int pixelType, int columns, unsigned char* line);

/* Band-line access with sample conversion; everything outside the image reads 0 and is not written. */
VORN_EXPORT float* getFloatBILData(RAMImage* image, int line, int start, int count, int band, float* out);
VORN_EXPORT float* getFloatBILDataEx(RAMImage* image, int line, int start, int count, int band, float* out,
                                     int stride);
VORN_EXPORT unsigned char* getByteBILData(RAMImage* image, int line, int start, int count, int band,
                                          unsigned char* out);
VORN_EXPORT unsigned char* getByteBILDataEx(RAMImage* image, int line, int start, int count, int band,
                                            unsigned char* out, int stride);
VORN_EXPORT float* readFloatBILData(RAMImage* image, int line, int start, int count, int index, float* out);
VORN_EXPORT unsigned char* readByteBILData(RAMImage* image, int line, int start, int count, int index,
                                           unsigned char* out);
VORN_EXPORT float* getFloatBIPData(RAMImage* image, int line, int column, float* out);
VORN_EXPORT float getFloatPixelValue(RAMImage* image, int column, int line, int band);
VORN_EXPORT float* readFloatBIPData(RAMImage* image, int line, int start, int size, int step, int count,
                                    int* bandList, float* out);
VORN_EXPORT unsigned char* readByteBIPData(RAMImage* image, int line, int start, int size, int step,
                                           int count, int* bandList, unsigned char* out);
VORN_EXPORT int putFloatBILData(RAMImage* image, int line, int start, int count, int band,
                                const float* values);
VORN_EXPORT int putByteBILData(RAMImage* image, int line, int start, int count, int band,
                               const unsigned char* bytes);
VORN_EXPORT int putUSHORTBILData(RAMImage* image, int line, int start, int count, int band,
                                 const unsigned short* values);
VORN_EXPORT int putFloatBIPData(RAMImage* image, int firstBand, int nb, int line, int start, int count,
                                const float* data);
VORN_EXPORT int putByteBIPData(RAMImage* image, int firstBand, int nb, int line, int start, int count,
                               const unsigned char* data);
VORN_EXPORT int writeFloatBIPData(RAMImage* image, int line, int start, int count, int nb, int* bandList,
                                  const float* data);
VORN_EXPORT int writeByteBIPData(RAMImage* image, int line, int start, int count, int nb, int* bandList,
                                 const unsigned char* data);
VORN_EXPORT unsigned char* putRAMImageLine(RAMImage* image, int line, int band);
VORN_EXPORT float* getRAMImageProfile(RAMImage* image, float x, float y, int band, float angle, float step,
                                      float startDist, float* out, int n, int mode);
VORN_EXPORT float* readFloatBIPSect(RAMImage* image, float x0, float y0, float x1, float y1, int nb,
                                    int* bandList, float* out, int n, int mode);
VORN_EXPORT int writeFloatBIPSect(RAMImage* image, float x0, float y0, float x1, float y1, int nb,
                                  int* bandList, const float* data, int n, int mode);

/* Pixel values as text: a layout word BSQ, BIL or BIP, the start band (1-based), the band count,
   x, y, width and height, then the values (missing ones repeat the last, cut to an integer);
   1 when written, 0 after a message. */
VORN_EXPORT int parseASCIIData(RAMImage* image, const char* text);

/* Drawing one byte value into one band; points outside the image are skipped. */
struct Polyg;
VORN_EXPORT int rimgDrawLine(RAMImage* image, int band, int value, int x0, int y0, int x1, int y1);
VORN_EXPORT int rimgDrawPolyLine(RAMImage* image, int band, int value, const struct Polyg* points);
VORN_EXPORT int rimgDrawPolygon(RAMImage* image, int band, int value, const struct Polyg* points);

/* The pixel operators of the rimage object commands, in their fixed order: the word, the number
   of numeric operands, and the function of one pixel. The function takes 12 floats: the pixel
   type of the reference image, the column and row index, the reference image's rows and
   columns, 0, the operand count, the pixel's value, then up to four operands; it answers the new
   value. The table ends with a row whose name is NULL. */
typedef float (*RimgOpFunction)(const float* vector);
typedef struct RimgOp {
  const char* name;
  int operands;
  RimgOpFunction function;
} RimgOp;
VORN_EXPORT extern const RimgOp rimgOp[];

/* Histograms and statistics. */
VORN_EXPORT Hist* createHist(int n, int binCount);
VORN_EXPORT void deleteHist(Hist* hists, int n);
VORN_EXPORT void initHist(Hist* hist);
VORN_EXPORT void invalidateHist(Hist* hist);
VORN_EXPORT void calcHist(Hist* hist, int pixelType, int n, int step, const unsigned char* samples);
VORN_EXPORT void calc1BitHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void calc4BitsHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void calcByteHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void calc16IntHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void calc32IntHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void calc32FloatHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void calc16UintHist(Hist* hist, int n, int step, const unsigned char* samples);
VORN_EXPORT void completeHist(Hist* hist);
VORN_EXPORT double getHistMean(Hist* hist);
VORN_EXPORT double getHistStd(Hist* hist);
VORN_EXPORT Hist* ramImageHist(RAMImage* image, int mode, int pixelStep, int lineStep);
VORN_EXPORT int ramImageStats(RAMImage* image, int band, double* std, double* mean, double* min, double* max);
VORN_EXPORT Hist* ramImageHistWithMask(RAMImage* image, RAMImage* mask, int pixelStep, int lineStep,
                                       int keep);
VORN_EXPORT Hist* ramImageHistWithROI(RAMImage* image, struct Polyg* segments, int keep);

#ifdef __cplusplus
}
#endif

#endif
