// One row of the distance image: from the vertical distances of each column to the nearest
// selected pixel, the rounded Euclidean distance to the nearest one, capped at 255.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// Vertical distances saturate here: anything farther is stored as 255 anyway.
constexpr int32_t kFarDistance = 255;

// d[i] = min over j of sqrt((j − i)² + v[j]²), bounded by d[i] and v[i] as they stand, rounded,
// plus a random share of blur; scans stop once the horizontal offset alone is too far, and at the
// ends of the row.
void rowDistances(std::span<const int32_t> v, std::span<uint8_t> d, float blur);

}  // namespace vorn

namespace vorn {

// The column loops of the two passes, compiled for AVX2 as well (the baseline has no minimum of
// 32-bit integers) and chosen at run time. descendColumns: the vertical distances of the next row,
// 0 where hit is non-zero, else one more, saturated at kFarDistance. narrowColumns: distances of
// at most kFarDistance as bytes. riseColumns: the same going up on the downward distances of a
// row, whose zeros are its selected pixels, and in near the nearer of both directions; written
// with vectors beside its plain loop.
void descendColumns(const uint8_t* hit, int32_t* v, int n);
void narrowColumns(const int32_t* v, uint8_t* out, int n);
void riseColumns(const uint8_t* above, int32_t* v, int32_t* near, int n);
void riseColumnsPlain(const uint8_t* above, int32_t* v, int32_t* near, int n);

// What the envelope scan keeps between rows, so that rows allocate nothing.
struct EnvelopeWork {
  std::vector<uint16_t> squares;  // v² of the row, with kNearReach far columns on either side
  std::vector<uint16_t> near;     // the squared distance over the columns within reach
  int nearPause = 0;              // rows left before the near scan is tried again
  std::vector<int32_t> sites;
  std::vector<int64_t> numerators, denominators;  // where two parabolas meet, exactly
  std::vector<int64_t> lifts;                     // v² + j² of each parabola of the envelope
  std::vector<double> bounds;                     // the same in double, for very long rows
};

// The same result without blur (v[j] from 0 to kFarDistance): from a vector scan of the columns
// within kNearReach where the row's targets are near, else from the lower envelope of the
// parabolas (j − i)² + v[j]² in linear time; its cost per column is bounded whatever the distances.
void rowDistancesFast(std::span<const int32_t> v, std::span<uint8_t> d, EnvelopeWork& work);

// Columns the near scan reaches to either side.
constexpr int kNearReach = 32;

// near[q] = the smallest j² + squares[q + j] for j from −kNearReach to kNearReach, saturated at
// 65535, for q below w; squares holds w + 2 kNearReach entries, column 0 at kNearReach: vectors
// where the processor has AVX2, and the plain loop.
void nearSquares(const uint16_t* squares, int w, uint16_t* near);
void nearSquaresPlain(const uint16_t* squares, int w, uint16_t* near);

// d[q] = the smaller of d[q] and the square root of f[q] rounded as every row pass rounds it,
// capped at 255, for q below w: vectors where the processor has AVX2, and the plain loop.
void roundDistances(const uint16_t* f, int w, uint8_t* d);
void roundDistancesPlain(const uint16_t* f, int w, uint8_t* d);

}  // namespace vorn
