/* The shared numerics offered to other extensions: rotation kernels, 2-D polynomials with the
   georectification parameter file, and the least-squares normal equations. */
#ifndef VORN_NUMERIC_H
#define VORN_NUMERIC_H

#include <stdint.h>

#include "vorn/export.h"
#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Rotation kernels: nine doubles, row-major; angles in radians. Kind 0 resets to the identity,
   1 transposes, 2, 3 and 4 put a turn about z, y or x in front (m <- R·m), others give zeros. */
VORN_EXPORT double* rotateKernel(double* m, int kind, double angle);
/* out = a·b; out must not be b. */
VORN_EXPORT double* rotateMatrix(double* out, const double* a, const double* b);
/* out = m·v for a 3-vector; out must not overlap v. */
VORN_EXPORT void calcRotate(const double* m, const double* v, double* out);

/* 2-D polynomials: terms x^i·y^j (i + j <= degree) ordered by total degree, then by falling
   power of x; degree 0 is the bilinear set 1, x, y, xy. */
VORN_EXPORT int xyPos(int i, int j);

/* A georectification parameter record; its first 48 + 16·nTerms bytes are the file "GOERECHD".
   Input row = Σ rowCoef[k]·term_k(x − xOrigin, y − yOrigin), input column likewise with the
   column coefficients, which follow the nTerms row coefficients in coef. Room: 125 terms. */
#define GEO_PARAMS_MAX_TERMS 125
typedef struct GeoParams {
  char magic[8];
  double xOrigin;
  double yOrigin;
  double meanColumn; /* already added into the column constant */
  double meanRow;    /* already added into the row constant */
  int32_t nTerms;
  int32_t degree;
  double coef[2 * GEO_PARAMS_MAX_TERMS];
} GeoParams;

/* The two 1-D polynomials left when one variable is fixed: pair k holds the coefficients of t^k. */
typedef struct CoefficientPair {
  double row;
  double column;
} CoefficientPair;

/* Pixel positions in scene coordinates (the head's first pixel and line included). */
typedef struct ImageArea {
  int32_t firstColumn;
  int32_t firstRow;
  int32_t lastColumn;
  int32_t lastRow;
} ImageArea;

/* A frame of map or pixel positions; cellHeight is the y decrease per row. */
typedef struct MapArea {
  double lastColumnX;
  double firstColumnX;
  double firstRowY;
  double lastRowY;
  double cellWidth;
  double cellHeight;
} MapArea;

/* The parameter file: 1 written or read, 0 after a message on the console's standard error. A
   record from makeGeoParams is the caller's to free(). */
VORN_EXPORT int putGeoParams(const char* path, double xOrigin, double yOrigin, double meanColumn,
                             double meanRow, int nTerms, int degree, const double* rowCoef,
                             const double* colCoef);
VORN_EXPORT GeoParams* makeGeoParams(double xOrigin, double yOrigin, double meanColumn, double meanRow,
                                     int nTerms, int degree, const double* rowCoef, const double* colCoef);
VORN_EXPORT int getGeoParams(const char* path, GeoParams* out);

/* Evaluation row by row: coef points at the row coefficients, the column ones following. */
VORN_EXPORT void deriveXPolynormial2(const double* coef, CoefficientPair* pairs, double y, int degree);
VORN_EXPORT void deriveYPolynormial2(const double* coef, CoefficientPair* pairs, double x, int degree);
/* out[0] = the input column, out[1] = the input row; n = 2·degree + 2. */
VORN_EXPORT void calcPolynormial2(const CoefficientPair* pairs, double t, int n, double* out);
VORN_EXPORT void deriveXPolynormial(const double* coef, double* out, double y, int degree);
VORN_EXPORT void deriveYPolynormial(const double* coef, double* out, double x, int degree);
VORN_EXPORT double calcPolynormial(const double* v, double x, int n);

/* Areas of an image, and the input rectangle an output tile needs (traced along its border;
   positions that are not finite are left out). GetInputArea returns the input pixel count, held to the range
   of int. */
VORN_EXPORT void GetImageIA(const ImageHead* head, ImageArea* out);
VORN_EXPORT void GetImageMA(const ImageHead* head, MapArea* out);
VORN_EXPORT void GetImageOVA(const ImageHead* head, MapArea* out);
VORN_EXPORT int GetInputArea(const GeoParams* params, MapArea* tile, ImageArea* input,
                             const MapArea* outputFrame, const ImageArea* outputArea,
                             const ImageArea* inputImage, int startRow, int startColumn, int rows,
                             int columns, int clip);
VORN_EXPORT void findImgArea(const GeoParams* params, const MapArea* tile, ImageArea* out);
VORN_EXPORT void findInputImgArea(const GeoParams* params, const MapArea* tile, ImageArea* out);

/* Least-squares normal equations. An observation vector t holds 1, the regressors and the
   dependent values; the normal matrix M (n × n, row-major) covers t[1 … n]; sums has n + 1
   entries, sums[0] counting the observations. No function checks its sizes. */
VORN_EXPORT int polynorm_extension_1(int n, double x, double* t);
VORN_EXPORT double* polynormial(double* t, int degree);
VORN_EXPORT void accumulate_vector(const double* v, double* sums, int n);
VORN_EXPORT void calculate_partial_cov(int n, double* M, const double* v);
VORN_EXPORT void partial_normal_matrix(double x, double y, int order, double* M, double* sums, double* t);
VORN_EXPORT void partial_normal_matrix_1(double u, double v, int n, double* M, double* sums, double* t);
VORN_EXPORT void normal_matrix(int n, int count, double* M, double* means);
/* Sweeps of the leading k × k block: 1 solved, 0 singular (results unusable) or, for resolve
   without a work area (k + n doubles), out of memory. dgauss leaves the block's inverse. */
VORN_EXPORT int resolve(double* M, int k, int n, double* work);
VORN_EXPORT int dgauss(double* M, int k, int extra);
VORN_EXPORT double* get_reg_coef(double* coef, const double* M, double* sums, int n);
VORN_EXPORT double* get_coeficient(double* first, double* second, const double* M, double* sums, int n);
VORN_EXPORT int solve_equation(double* first, double* second, double* M, double* sums, int n);
VORN_EXPORT int get_residual(const double* M, int k, int n, double* out);
VORN_EXPORT double vector_product(const double* a, const double* b, int n);

/* Byte statistics, squared correlation and template search, per-band lookup tables. */
typedef struct Deviation {
  float variance;
  float mean;
} Deviation;
typedef struct CorrelationMatch {
  float score;
  int row;
  int column;
} CorrelationMatch;
VORN_EXPORT void accumulate(const unsigned char* values, int n, float* sum, float* sumSq);
VORN_EXPORT void de_accumulate(const unsigned char* values, int n, float* sum, float* sumSq);
VORN_EXPORT Deviation deviation(const unsigned char* values, int n);
VORN_EXPORT float correlation(const unsigned char* a, const unsigned char* b, int n);
VORN_EXPORT float sigmaxy(const unsigned char* a, const unsigned char* b, int n);
VORN_EXPORT void subimage(const unsigned char* image, int rows, int columns, unsigned char* out, int firstRow,
                          int firstColumn, int lastRow, int lastColumn);
VORN_EXPORT CorrelationMatch maxcorrelation(const unsigned char* image, int rows, int columns,
                                            const unsigned char* pattern, int tRows, int tColumns);
VORN_EXPORT CorrelationMatch maxcorrelation1(const unsigned char* image, int rows, int columns,
                                             const unsigned char* pattern, int tRows, int tColumns);
VORN_EXPORT void build_table(const double* coef, int degree, unsigned char* lut);
VORN_EXPORT void multi_partial_normal_matrix(const unsigned char* xBytes, const unsigned char* yBytes,
                                             int pixels, int bands, int order, double* t, double* M,
                                             double* sums);
VORN_EXPORT void multi_normal_matrix(double* sums, double* M, int n, int bands);
VORN_EXPORT int multi_resolve(double* M, int k, int n, int bands);
VORN_EXPORT void multi_get_coef(double* coef, const double* M, double* sums, int n, int bands);
VORN_EXPORT int multi_get_residual(const double* M, int k, int n, double* out, int bands);
VORN_EXPORT void multi_build_table(const double* coef, int degree, unsigned char* luts, int bands);
VORN_EXPORT int initial_vector(unsigned char* bytes, int n);
VORN_EXPORT void polynorm_extension_0(double x, double y, double* out);
VORN_EXPORT int polynorm_extension_2(int d, double* out, const double* xPowers, const double* yPowers);
VORN_EXPORT void form_partial_normal_matrix(double x, double y, double u, double v, int d, double* M,
                                            double* sums, double* t, double* xPowers, double* yPowers);

#ifdef __cplusplus
}
#endif

#endif
