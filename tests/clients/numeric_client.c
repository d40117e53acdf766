/* Uses the exported numerics and feature container from C, as another extension would: fits a
   surface through the normal equations, writes and reads a parameter file, turns a kernel, and
   keeps a statistic in a feature file. argv[1] is a folder for the files. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "vorn/feature.h"
#include "vorn/numeric.h"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

/* column = 3 + 2x - y, row = 1 + x + 4y through the calculator's sequence, degree 1. */
static void surfaceFit(const char* folder) {
  enum { terms = 3, n = terms + 1 };
  double M[n * n] = {0}, sums[n + 1] = {0}, t[n + 1], column[terms], row[terms];
  /* The points form a 3 x 3 grid. For i = 5, x is 2 and y is 1, which gives column 3 + 4 - 1 = 6
     and row 1 + 2 + 4 = 7. */
  for (int i = 0; i < 9; ++i) {
    const double x = i % 3, y = i / 3;
    /* x and y must be in place before polynormial derives the terms from them. The next call then
       adds this point to M and sums, which is why both start at zero. */
    t[1] = x;
    t[2] = y;
    polynormial(t, 1);
    partial_normal_matrix_1(3 + 2 * x - y, 1 + x + 4 * y, n, M, sums, t);
  }
  check(solve_equation(column, row, M, sums, n) == 1, "solve_equation");
  /* The points lie exactly on the two planes, so the fit returns the coefficients themselves, in
     the order constant, x, y. */
  check(fabs(column[0] - 3) < 1e-9 && fabs(column[1] - 2) < 1e-9 && fabs(column[2] + 1) < 1e-9, "column fit");
  check(fabs(row[0] - 1) < 1e-9 && fabs(row[1] - 1) < 1e-9 && fabs(row[2] - 4) < 1e-9, "row fit");

  char path[1024];
  snprintf(path, sizeof path, "%s/numeric_client.geo", folder);
  /* The row coefficients come before the column ones here, the reverse of solve_equation. */
  check(putGeoParams(path, 0, 0, 0, 0, terms, 1, row, column) == 1, "putGeoParams");
  GeoParams params;
  check(getGeoParams(path, &params) == 1 && params.nTerms == terms, "getGeoParams");
  CoefficientPair pairs[2];
  double position[2];
  /* First y = 2 is put in, which leaves polynomials in x alone, then x = 1 is evaluated: column 3
     + 2 - 2 = 3 and row 1 + 1 + 8 = 10. */
  deriveXPolynormial2(params.coef, pairs, 2.0, 1);
  calcPolynormial2(pairs, 1.0, 4, position);
  check(fabs(position[0] - 3) < 1e-9 && fabs(position[1] - 10) < 1e-9, "evaluation at (1, 2)");
  unlink(path);
}

static void rotation(void) {
  double m[9], out[3];
  const double v[3] = {1, 0, 0};
  /* m is still uninitialised, so this call must come first to give the next one a matrix to turn. */
  rotateKernel(m, 0, 0);
  rotateKernel(m, 2, 3.141592653589793 / 2);
  calcRotate(m, v, out);
  /* The turn takes (1, 0, 0) to y = -1, which pins down the direction of rotation. */
  check(fabs(out[1] + 1) < 1e-12, "quarter turn");
}

static void features(const char* folder) {
  const int bands[2] = {0, 2};
  /* An item has 72 bytes of head, then 4-byte floats: b means and b(b + 1)/2 covariances, together
     2b(b + 3) bytes. For two bands that is 20 bytes, or 92 in all. */
  Feature* f = newFeature("STATFTUR", bands, 2, 72 + 2 * 2 * 5, 0, NULL, 192);
  check(f != NULL, "newFeature");
  /* A feature is one block of totalSize bytes that may move when it grows, so the returned pointer
     replaces the old one. */
  f = addFeature(f, NULL);
  check(f != NULL && getFeatureInfo(f, 1) == 1 && getFeatureInfo(f, 5) == 1, "addFeature");
  memcpy(getFeatureItem(f, 0), "Water", 6);
  char path[1024];
  snprintf(path, sizeof path, "%s/numeric_client.ftr", folder);
  check(putFeatures(path, f) == 1, "putFeatures");
  Feature* back = getFeatures(path, "STATFTUR");
  check(back != NULL && back->totalSize == f->totalSize && memcmp(back, f, (size_t)f->totalSize) == 0,
        "getFeatures");
  check(back != NULL && getFeatureBand(back, 1) == 2, "getFeatureBand");
  freeFeature(back);
  freeFeature(f);
  unlink(path);
}

/* The pixels (1, 2) and (3, 6), gathered one at a time in raw-moment form, then finished. */
static void rawMoments(void) {
  const int bands[2] = {0, 1};
  Feature* f = newFeature("STATFTUR", bands, 2, 72 + 2 * 2 * 5, 1, NULL, 192);
  const double pixels[2][2] = {{1, 2}, {3, 6}};
  for (int p = 0; p < 2; ++p) {
    const double* x = pixels[p];
    /* The lower triangle of the products, row by row; the pixel (3, 6) gives 9, 18, 36. */
    const double products[3] = {x[0] * x[0], x[1] * x[0], x[1] * x[1]};
    check(mergeAccu(f, 0, products, x, 1) == getFeatureItem(f, 0), "mergeAccu");
  }
  /* The feature holds one item, so index 1 is refused and the null pointers are not read. */
  check(mergeAccu(f, 1, NULL, NULL, 1) == NULL, "mergeAccu outside the items");
  Feature* eigen = newFeature("EIGENID", bands, 2, 4 * 2 + 12, 1, NULL, 8 * 2 + 516);
  check(calcCov(eigen, "Water", 0) == NULL, "calcCov on items of another kind");
  freeFeature(eigen);
  unsigned char* item = calcCov(f, "Water", 0);
  int count;
  /* Copied out because the item is plain bytes: the count is at offset 64 and the floats start at
     72. */
  memcpy(&count, item + 64, sizeof count);
  float values[5];
  memcpy(values, item + 72, sizeof values);
  check(count == 2 && strcmp((const char*)item, "Water") == 0, "calcCov name and count");
  check(fabsf(values[0] - 2) < 1e-6f && fabsf(values[1] - 4) < 1e-6f, "raw-moment means");
  /* The mean products are 5, 10, 20 and the products of the means 4, 8, 16, which leaves 1, 2, 4.
     The division is by the count 2, not by 1. */
  check(fabsf(values[2] - 1) < 1e-5f && fabsf(values[3] - 2) < 1e-5f && fabsf(values[4] - 4) < 1e-5f,
        "population covariance");
  /* 25 is the length of the text that ctime gives, newline included. */
  check(strlen((const char*)item + 32) == 25, "the time of the change");
  freeFeature(f);
}

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : ".";
  surfaceFit(folder);
  rotation();
  features(folder);
  rawMoments();
  return failures == 0 ? 0 : 1;
}
