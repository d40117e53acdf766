/* An outside extension built on the installed Vorn: the command "negative ID ?band?" turns the
   byte samples of a band of an image of the store (a tag or a file) into 255 - value, and
   answers the mean of the new samples. Build and load it with examples/extension.tcl. */
#include <stdio.h>
#include <stdlib.h>
#include <tcl.h>

#include "vorn/image.h"

static int negativeCmd(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int band = 1, err = 0, line, column, opened = 0;
  double sum = 0.0;
  RAMImage* image;
  unsigned char* samples;
  char answer[64];
  (void)data;
  if (objc < 2 || objc > 3 || (objc == 3 && Tcl_GetIntFromObj(interp, objv[2], &band) != TCL_OK)) {
    Tcl_WrongNumArgs(interp, 1, objv, "ID ?band?");
    return TCL_ERROR;
  }
  /* A tag of the store, else a file the store opens for the time of the command. */
  image = getRAMImageByTag(Tcl_GetString(objv[1]));
  if (image == NULL) {
    image = openRAMImage(NULL, Tcl_GetString(objv[1]), NULL, NULL, &err);
    opened = image != NULL;
  }
  if (image == NULL) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("cannot open %s: %s", Tcl_GetString(objv[1]), ramimgError(err)));
    return TCL_ERROR;
  }
  if (band < 1 || band > image->imageHead.bands) {
    if (opened) closeRAMImage(image, NULL);
    Tcl_SetObjResult(interp, Tcl_NewStringObj("no such band", -1));
    return TCL_ERROR;
  }
  samples = malloc((size_t)image->imageHead.columns);
  for (line = 0; samples != NULL && line < image->imageHead.rows; ++line) {
    getByteBILData(image, line, 0, image->imageHead.columns, band - 1, samples);
    for (column = 0; column < image->imageHead.columns; ++column) {
      samples[column] = (unsigned char)(255 - samples[column]);
      sum += samples[column];
    }
    putByteBILData(image, line, 0, image->imageHead.columns, band - 1, samples);
  }
  free(samples);
  snprintf(answer, sizeof answer, "%.3f", sum / ((double)image->imageHead.rows * image->imageHead.columns));
  /* Views of the image draw it again (2: the pixels changed). */
  updateClient(image, NULL, 2);
  if (opened) closeRAMImage(image, NULL);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(answer, -1));
  return TCL_OK;
}

int Negative_Init(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "negative", negativeCmd, NULL, NULL);
  return Tcl_PkgProvide(interp, "Negative", "1.0");
}
