/* TIFF directories for other extensions: an image file directory (IFD) read from a file into one
   block of the package's memory. */
#ifndef VORN_TIFF_H
#define VORN_TIFF_H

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
TiffIFD* getTiffNextIFDEntry(int fd, int byteOrder, long offset);

#ifdef __cplusplus
}
#endif

#endif
