/* TIFF directories for other extensions: an image file directory (IFD) read from a file into one
   block of the package's memory. */
#ifndef VORN_TIFF_H
#define VORN_TIFF_H

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One entry, in host order: the value field holds the value itself when it fits in four bytes
   (1- and 2-byte values as TIFF lays them out), else the file offset of the values. */
typedef struct TiffIFDEntry {
  unsigned short tag;
  unsigned short type;
  unsigned int count;
  unsigned int value;
} TiffIFDEntry;

/* The head of an IFD block; its entryCount entries follow it in the same block, in file order. */
typedef struct TiffIFD {
  unsigned int offset;     /* where the IFD stands in the file */
  unsigned int next;       /* offset of the next IFD, 0 for the last */
  unsigned int entryCount; /* entries that follow */
} TiffIFD;

/* The entries of an IFD block (in C++ named from the global namespace, where a namespace of the
   caller's may hold another TiffIFD). */
#ifdef __cplusplus
#define TIFF_IFD_ENTRIES(ifd) (reinterpret_cast<TiffIFDEntry*>(const_cast< ::TiffIFD*>(ifd) + 1))
#else
#define TIFF_IFD_ENTRIES(ifd) ((TiffIFDEntry*)((TiffIFD*)(ifd) + 1))
#endif

/* Reads the IFD at offset of a file of the given byte-order word ("MM" 0x4D4D is big-endian,
   anything else little-endian) into a block to free with gmemFree; a missing next offset reads as
   0. Null, after "Error: lseek in getNextIFDEntry", "Error: read in getNextIFDEntry" or
   "Error: gmemAlloc in getNextIFDEntry" with the reason on the console's error stream, when the
   IFD cannot be read. The tag accessors that take an IFD also take such a block. */
VORN_EXPORT TiffIFD* getTiffNextIFDEntry(int fd, int byteOrder, long offset);

/* The TIFF directory of a file: a directory (getTiffDir, freed by delTiffDir) and its image file
   directories are opaque records that only these functions look into. Values of big-endian files
   are converted to host order. */
VORN_EXPORT unsigned getTiffHead(int fd, unsigned char* header);
VORN_EXPORT long getTiffInfo(int fd, int* ifdCount, unsigned char* header);
VORN_EXPORT void* getTiffDir(int fd);
VORN_EXPORT void delTiffDir(void* dir);
VORN_EXPORT int getTiffIFDCount(const void* dir);
VORN_EXPORT const void* getTiffIFD(const void* dir, int n);
VORN_EXPORT int getTiffByteOrder(const void* dir);
VORN_EXPORT int getTiffEntryIndex(const void* ifd, int tag);
VORN_EXPORT long convertTiffOffsetLong(int type, unsigned value);
VORN_EXPORT long getTiffOffsetLong(int fd, int byteOrder, long base, int index);
VORN_EXPORT int getTiffOffsetUshort(int fd, int byteOrder, long base, int index);
VORN_EXPORT double getTiffOffsetDouble(int fd, int byteOrder, long base, int index);
VORN_EXPORT long getTiffArrayElement(int fd, const void* ifd, int tag, int index, int byteOrder);
VORN_EXPORT long getTiffImageWidth(const void* ifd);
VORN_EXPORT long getTiffImageLength(const void* ifd);
VORN_EXPORT long getTiffCompression(const void* ifd);
VORN_EXPORT long getTiffTileWidth(const void* ifd);
VORN_EXPORT long getTiffTileLength(const void* ifd);
VORN_EXPORT long getTiffSamplePerPixel(const void* ifd);
VORN_EXPORT long getTiffPhotometricInterpretation(const void* ifd);
VORN_EXPORT long getTiffRowsPerStrip(const void* ifd);
VORN_EXPORT long getTiffBytesPerStrip(const void* ifd);
VORN_EXPORT long getTiffStripOffsets(int fd, const void* ifd, int byteOrder, long* count);
VORN_EXPORT long getTiffBits(const void* ifd);
VORN_EXPORT long getTiffBitsPerSample(int fd, const void* ifd, int index, int byteOrder);
VORN_EXPORT long getTiffSampleFormat(int fd, const void* ifd, int index, int byteOrder);
VORN_EXPORT int getGeoTiffPixelScales(int fd, const void* ifd, int byteOrder, double* scales);
VORN_EXPORT int getGeoTiffTiePoints(int fd, const void* ifd, int byteOrder, double* points);
VORN_EXPORT int getTiffColormap(int fd, const void* ifd, unsigned char* palette, int byteOrder);
VORN_EXPORT int putTiffColormap(int fd, const void* ifd, const unsigned char* palette, int byteOrder);
/* Writing entries and value arrays into an existing file. */
VORN_EXPORT int writeTiffEntry(int fd, int byteOrder, const void* entry);
VORN_EXPORT long writeTiffData(int fd, long offset, int byteOrder, long count, int width, const void* data);
VORN_EXPORT int putTiffNextIFDEntry(int fd, int byteOrder, long offset, const void* ifd);
VORN_EXPORT int putTiffIFDEntry(int fd, void* dir, int tag, int type, unsigned count, const void* data);

#ifdef __cplusplus
}
#endif

#endif
