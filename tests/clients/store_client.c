/* Another extension's view of the store: only the exported C interface of libvorn.so. Makes an
   own file, writes and reads lines, registers a probe for a format of its own and opens a file
   of that format. Exits 0 when every step gave what it should. Argument: a scratch directory. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tcl.h>
#include <unistd.h>

#include "vorn/console.h"
#include "vorn/formats.h"
#include "vorn/image.h"

enum { ROWS = 40, COLUMNS = 30, BANDS = 2, TINY_HEADER = 8 };

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "store_client: %s\n", what);
    ++failures;
  }
}

/* "TINY" then rows and columns as two bytes each: one band of bytes behind an 8-byte header. */
static int probeTiny(int fd, const char* path, ImageHead* head, void** formatData) {
  unsigned char magic[TINY_HEADER];
  (void)path;
  (void)formatData;
  /* pread leaves the file position alone. A file shorter than the header or without the magic
     answers 0, meaning that it is not this format. */
  if (pread(fd, magic, sizeof magic, 0) != (ssize_t)sizeof magic || memcmp(magic, "TINY", 4) != 0) return 0;
  head->imageType = IMG_BIL;
  head->pixelType = PIXEL_BYTE;
  /* The high byte comes first: 0, 3 gives 3 rows and 0, 5 gives 5 columns. */
  head->rows = magic[4] * 256 + magic[5];
  head->columns = magic[6] * 256 + magic[7];
  head->bands = 1;
  head->bits = 8;
  head->dataOffset = TINY_HEADER;
  /* One band of one-byte pixels makes a record as long as the row. */
  head->recordBytes = head->columns;
  head->background = -1;
  head->dx = head->dy = 1.0;
  return IMG_BIL;
}

static void ownFile(const char* path) {
  ImageHead head;
  int err = -1, line, band, column;
  float values[COLUMNS];
  RAMImage* image;
  /* Fields not set below must read as 0 rather than as stack contents. */
  memset(&head, 0, sizeof head);
  snprintf(head.path, sizeof head.path, "%s", path);
  head.imageType = IMG_BIL;
  head.pixelType = PIXEL_SHORT;
  head.dataOffset = 860;
  head.rows = ROWS;
  head.columns = COLUMNS;
  head.bands = BANDS;
  head.background = -1;
  image = openRAMImageNew(&head, NULL, 1, &err);
  check(image != NULL, "openRAMImageNew failed");
  if (image == NULL) return;
  for (line = 0; line < ROWS; ++line) {
    for (band = 0; band < BANDS; ++band) {
      /* The values are whole numbers from -36 to 3900, so they fit a short without loss, and the
         negative ones test the sign as well. */
      for (column = 0; column < COLUMNS; ++column) values[column] = (float)(line * 100 - column - band * 7);
      check(putFloatBILData(image, line, 0, COLUMNS, band, values) == COLUMNS, "putFloatBILData");
    }
  }
  /* Closing must really release the image, so that the reopening below reads the file and not the
     object still in memory. */
  check(closeRAMImage(image, NULL) == 0, "closeRAMImage kept the image");

  image = openRAMImage("client", path, NULL, NULL, &err);
  check(image != NULL && err == 0, "openRAMImage of the own file");
  if (image == NULL) return;
  check(strcmp(strImgID(image->imageHead.imageType), "BIL") == 0, "image type name");
  check(strcmp(STRINGPIXELID[image->imageHead.pixelType], "SHORT") == 0, "pixel type name");
  getFloatBILData(image, ROWS - 1, 0, COLUMNS, 1, values);
  /* On the last line, 39, band 1 runs from 3900 - 7 = 3893 down to 3893 - 29 = 3864. */
  check(values[0] == (ROWS - 1) * 100 - 7 && values[COLUMNS - 1] == (ROWS - 1) * 100 - (COLUMNS - 1) - 7,
        "line read back");
  /* The tag given at opening leads to the same object; this has to be asked before the image is
     closed. */
  check(getRAMImageByTag("client") == image, "lookup by tag");
  closeRAMImage(image, NULL);
}

static void tinyFile(const char* path) {
  /* The header says 3 rows of 5 columns, and the 15 pixels behind it get the values 0, 3, 6 up to
     42. */
  unsigned char bytes[TINY_HEADER + 3 * 5] = {'T', 'I', 'N', 'Y', 0, 3, 0, 5};
  unsigned char line[5];
  int err = -1, i;
  RAMImage* image;
  FILE* out = fopen(path, "wb");
  for (i = 0; i < 15; ++i) bytes[TINY_HEADER + i] = (unsigned char)(i * 3);
  fwrite(bytes, 1, sizeof bytes, out);
  fclose(out);

  /* Tried before the probe is registered, so that the success further down can only be due to
     imgTypeAdd. */
  image = openRAMImage(NULL, path, NULL, NULL, &err);
  check(image == NULL && err == RAMERR_TYPE, "an unregistered format is unknown");
  check(imgTypeAdd(probeTiny, 1) != NULL, "imgTypeAdd");
  image = openRAMImage(NULL, path, NULL, NULL, &err);
  check(image != NULL, "the registered probe opens its format");
  if (image == NULL) return;
  getByteBILData(image, 2, 0, 5, 0, line);
  check(line[0] == 30 && line[4] == 42, "pixels of the registered format");
  closeRAMImage(image, NULL);
  /* Taken out again after its image is closed, so the probe list does not keep this function. */
  imgTypeRemove(probeTiny);
}

int main(int argc, char** argv) {
  char own[200], tiny[200];
  const char* dir = argc > 1 ? argv[1] : ".";
  Tcl_Interp* interp;
  Tcl_FindExecutable(argv[0]);
  interp = Tcl_CreateInterp(); /* the console output of the store goes here */
  setStdIO(interp);
  snprintf(own, sizeof own, "%s/store_client.img", dir);
  snprintf(tiny, sizeof tiny, "%s/store_client.tiny", dir);
  ownFile(own);
  tinyFile(tiny);
  check(strcmp(ramimgError(RAMERR_EXISTS), "File already exists") == 0, "error text");
  /* Detaches the store's console from the interpreter before that is deleted; otherwise later
     output would go to a dead one. */
  setStdIO(NULL);
  Tcl_DeleteInterp(interp);
  remove(own);
  remove(tiny);
  if (failures == 0) printf("store_client: ok\n");
  return failures == 0 ? 0 : 1;
}
