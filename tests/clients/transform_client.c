/* The transform interface from C, as another extension would use it: key=value parameters, and a
   perspective run record filled by hand and resampled with rOrient0. Exits 0 when every check
   holds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vorn/image.h"
#include "vorn/transform.h"

enum { ROWS = 15, COLUMNS = 20 };

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "transform_client: %s\n", what);
    ++failures;
  }
}

static void keyWords(void) {
  const char* argv[] = {"makefft", "in=scene.lan", "out=scene.fft", "x=1", "op=XY", "in=other.lan"};
  OptionEntry keys[] = {{"in=", NULL}, {"out=", NULL}, {"b=", NULL}, {"op=", NULL}};
  check(nParams == 4, "nParams");
  check(parseParams(6, argv, keys, nParams) == 5, "1 + the words that found a key");
  check(strcmp(keys[0].value, "other.lan") == 0, "a later word replaces the value");
  check(strcmp(keys[1].value, "scene.fft") == 0 && keys[2].value == NULL && strcmp(keys[3].value, "XY") == 0,
        "the values are the rest of each word");
  OptionEntry only[] = {{"in=", NULL}};
  check(parseParams(1, argv, only, 1) == 1 && only[0].value == argv[0], "the first key takes argv[0]");
}

static RAMImage* memoryImage(const char* tag) {
  ImageHead head;
  int err = 0;
  memset(&head, 0, sizeof head);
  head.imageType = IMG_MBSQ;
  head.pixelType = PIXEL_FLOAT;
  head.mapType = MAP_GRID;
  head.rows = ROWS;
  head.columns = COLUMNS;
  head.bands = 1;
  head.bits = 32;
  head.recordBytes = COLUMNS * 4;
  head.background = -1;
  head.dataFd = -1;
  head.dx = head.dy = 1.0;
  return openRAMImage(tag, NULL, &head, NULL, &err);
}

/* Looking straight down from 100 above the target (10.5, 7.5), with the identity as rotation:
   the frame of the ground grid is centred half a column left of the target, so output (x, y)
   shows input (x - 10, y - 7), and 0 where that lies outside the input. */
static void straightDown(void) {
  RAMImage* in = memoryImage("client.in");
  RAMImage* out = memoryImage("client.out");
  check(in != NULL && out != NULL, "memory images");
  if (in == NULL || out == NULL) return;
  float row[COLUMNS];
  for (int y = 0; y < ROWS; ++y) {
    for (int x = 0; x < COLUMNS; ++x) row[x] = (float)(x + 100 * y + 1);
    putFloatBILData(in, y, 0, COLUMNS, 0, row);
  }
  GtopRun* run = calloc(1, sizeof *run);
  run->input = in;
  run->output = out;
  run->zc = 100;
  run->zs = 1;
  run->tx = 10.5;
  run->ty = 7.5;
  run->R = 100;
  run->vx = 10.5 - run->xc;
  run->groundRows = run->outRows = ROWS;
  run->groundColumns = run->outColumns = COLUMNS;
  run->resampling = run->demResampling = 1;
  run->pairCount = 1;
  run->M[0] = run->M[4] = run->M[8] = 1;
  check(rOrient0(run) == 1, "rOrient0 answers 1");
  int wrong = 0;
  for (int y = 0; y < ROWS; ++y) {
    getFloatBILData(out, y, 0, COLUMNS, 0, row);
    for (int x = 0; x < COLUMNS; ++x) {
      const float expected = x >= 10 && y >= 7 ? (float)(x - 10 + 100 * (y - 7) + 1) : 0.0f;
      wrong += row[x] != expected;
    }
  }
  check(wrong == 0, "the shifted input, 0 outside");
  run->inBands[0] = 1;
  check(rOrient0(run) == 0, "a band the input does not have is refused");
  run->inBands[0] = 0;
  run->pairCount = 0;
  check(rOrient0(run) == 0, "a record without pairs is refused");
  free(run);
  closeRAMImage(in, NULL);
  closeRAMImage(out, NULL);
}

int main(void) {
  keyWords();
  straightDown();
  return failures == 0 ? 0 : 1;
}
