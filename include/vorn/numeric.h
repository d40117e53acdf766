/* The shared numerics offered to other extensions: rotation kernels, 2-D polynomials with the
   georectification parameter file, and the least-squares normal equations. */
#ifndef VORN_NUMERIC_H
#define VORN_NUMERIC_H

#ifdef __cplusplus
extern "C" {
#endif

#define VORN_EXPORT __attribute__((visibility("default")))

/* Rotation kernels: nine doubles, row-major; angles in radians. Kind 0 resets to the identity,
   1 transposes, 2, 3 and 4 put a turn about z, y or x in front (m <- R·m), others give zeros. */
VORN_EXPORT double* rotateKernel(double* m, int kind, double angle);
/* out = a·b; out must not be b. */
VORN_EXPORT double* rotateMatrix(double* out, const double* a, const double* b);
/* out = m·v for a 3-vector; out must not overlap v. */
VORN_EXPORT void calcRotate(const double* m, const double* v, double* out);

#ifdef __cplusplus
}
#endif

#endif
