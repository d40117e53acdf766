/* Filters a centred spectrum of its own through the exported filter table, as another extension
   would: a bell along every row of a 256 × 256 spectrum and a notch around a pair of points. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "vorn/filters.h"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

enum { size = 256 };

/* Both floats of sample (row, column) hold 1 before filtering, so each reads back as H. */
static float* ones(void) {
  float* data = malloc(sizeof(float) * 2 * size * size);
  for (int i = 0; i < 2 * size * size; ++i) data[i] = 1.0f;
  return data;
}

static float at(const float* data, int row, int column) {
  return data[2 * (row * size + column)];
}

int main(void) {
  FilterParams p = {size, size, 0.0f, size / 2, size / 2, 20.0f, 1.0f, 20.0f, 20.0f, 0.0f};
  float* data = ones();
  fltrSuite[0](&p, data, 0, size, 0, size);
  check(fabsf(at(data, 128, 128) - 1.0f) < 1e-6f, "bell centre");
  check(fabsf(at(data, 128, 148) - expf(-1.0f)) < 1e-6f, "bell at the radius");
  check(at(data, 0, 0) < 1e-6f, "bell far out");
  free(data);

  /* A notch of radius 4 at (100, 60) acts there and at the mirrored point (155, 195). */
  FilterParams q = {size, size, 0.0f, 100.0f, 60.0f, 4.0f, 1.0f, 4.0f, 4.0f, 1.0f};
  data = ones();
  notch0(&q, data, 0, size, 0, size);
  check(fabsf(at(data, 60, 100)) < 1e-6f && fabsf(at(data, 195, 155)) < 1e-6f, "notch points");
  check(fabsf(at(data, 60, 104) - (1.0f - expf(-1.0f))) < 1e-6f, "notch edge");
  check(at(data, 60, 105) == 1.0f && at(data, 128, 128) == 1.0f, "outside the notch");
  data[0] = 1.0f;
  fltrSuite[6](&q, data, 0, size, 0, size);
  check(fabsf(at(data, 60, 100)) < 1e-6f, "notch through the table");
  free(data);
  return failures == 0 ? 0 : 1;
}
