/* The feature container: one memory block whose bytes are those of its file ("STATFTUR" training
   statistics, "EIGENID" eigen pairs, "ISOFEATU" cluster centres): the head below, nBands band
   numbers, a private area and itemCount items of itemSize bytes. Host byte order throughout. */
#ifndef VORN_FEATURE_H
#define VORN_FEATURE_H

#include <stdint.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Feature {
  char kind[8];       /* "STATFTUR", "EIGENID" and a zero byte, or "ISOFEATU" */
  int32_t totalSize;  /* bytes of the block and of the file */
  int32_t itemOffset; /* 28 + 4·nBands + the private area's size */
  int32_t itemSize;
  int32_t itemCount;
  int32_t nBands; /* followed by the 0-based band numbers */
} Feature;

/* Blocks come from malloc and are released with freeFeature. The functions that change the item
   count return the block's new address (the old one is gone), or null with the old one kept. */
VORN_EXPORT Feature* newFeature(const char* kind, const int* bands, int nb, int itemSize, int itemCount,
                                const void* privateData, int privateSize);
VORN_EXPORT void freeFeature(Feature* f);
/* Reads a file of the kind given (any of the three known ones when kind is null); null when the
   file cannot be read, is of another kind, or its head does not describe the file. */
VORN_EXPORT Feature* getFeatures(const char* path, const char* kind);
/* Writes the block to path (created or truncated, mode 0600); 1 only when every byte was written. */
VORN_EXPORT int putFeatures(const char* path, const Feature* f);
/* Selector 0 totalSize, 1 itemCount, 2 itemSize, 3 itemOffset, 4 nBands, 5 the kind code
   (1 "STATFTUR", 2 "EIGENID", 3 "ISOFEATU"). */
VORN_EXPORT int getFeatureInfo(const Feature* f, int what);
VORN_EXPORT int getFeatureBand(const Feature* f, int i);
VORN_EXPORT void* getFeaturePrivate(Feature* f);
VORN_EXPORT void setFeaturePrivate(Feature* f, const void* data, int length);
VORN_EXPORT void* getFeatureItem(Feature* f, int i);
VORN_EXPORT Feature* addFeature(Feature* f, const void* item);
VORN_EXPORT Feature* cutFeature(Feature* f, int n);
VORN_EXPORT Feature* delFeatureItem(Feature* f, int i);
VORN_EXPORT void printFeatureBands(const Feature* f);

/* Training statistics ("STATFTUR" items: name[32], note[32], int32 count, int32 id, nb float
   means, then the packed lower triangle of the covariance, nb·(nb + 1)/2 floats) gathered in
   raw-moment form: the item holds mean samples and mean products until calcCov finishes it.
   sums holds nb sums of samples of n pixels, products the packed sums of their products.
   mergeMeanCov pools them into means and cov, which stand for N pixels, with weight N/(N + n);
   mergeAccu does so for item i with its count as N and adds n to the count; calcCov names item
   i, notes the time and i as its id, and subtracts mean_j·mean_k from every element (j, k).
   Both answer the item, or null when i is not an item of statistics (items too small for the
   bands) or, for mergeAccu, when the count would pass the largest int32. */
VORN_EXPORT void mergeMeanCov(float* means, float* cov, int n, const double* sums, const double* products,
                              int N, int nb);
VORN_EXPORT void* mergeAccu(Feature* f, int i, const double* products, const double* sums, int n);
VORN_EXPORT void* calcCov(Feature* f, const char* name, int i);

/* Whole transfers in pieces of 32768 bytes at offset (the current position when negative); the
   bytes of the complete pieces are returned. exitOnError is accepted and ignored: a failure is
   reported and returned, never ends the process. */
VORN_EXPORT long getFileData(int fd, void* buffer, long size, long offset, int exitOnError);
VORN_EXPORT long putFileData(int fd, const void* data, long size, long offset, int quiet);

#ifdef __cplusplus
}
#endif

#endif
