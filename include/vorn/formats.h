/* The format registry: further probes that other extensions register, tried before or after
   the built-in formats when a file is opened without a description. */
#ifndef VORN_FORMATS_H
#define VORN_FORMATS_H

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
ImgType* imgTypeAdd(ImgProbe probe, int back);
void imgTypeRemove(ImgProbe probe);
ImgType* imgTypeDelete(ImgType* list, ImgProbe probe);
void imgTypeFree(void);
int imgTypes(int fd, const char* path, ImageHead* head, void** formatData);
/* Prints message on stderr and ends the running probe chain, which then answers -1. A probe
   registered here may call it with the return point null: the chain's own is used. */
void imageTypeInitAbort(void* returnPoint, const char* message);

int initImageHead(int fd, int checkDisk, ImageHead* head);
int initImageData(int fd, ImageHead* head);
int createImage(ImageHead* head);
int updateImageIndices(int fd, ImageHead* head, void* formatData);
int imgHist(int fd, ImageHead* head, Hist* hists);
void reverseHead(unsigned char* header);
/* The package's own files: the probe (1 with head filled, 0 when fd is no own file) and the
   header writer (the data offset, at least 860, or -1 on a short write). */
int imgBASIC(int fd, ImageHead* head);
int initBASIC(int fd, ImageHead* head);

#ifdef __cplusplus
}
#endif

#endif
