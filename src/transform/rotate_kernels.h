// The transposition of rimage rotate: columns of a strip of input rows become output rows.
#pragma once

#include <cstddef>

namespace vorn {

// For i < count and r < rows: out[i·rows + at(r)] = the sample of column first + i of strip row
// r, where at(r) = r, or rows − 1 − r when reversed. Strip rows lie stride samples apart; a
// sample is size bytes.
void turnColumns(const void* strip, size_t stride, int rows, int first, int count, size_t size, bool reversed,
                 void* out);

// The byte case of turnColumns: the vector kernel where the processor has AVX2, and its plain
// twin.
void turnBytesAvx2(const unsigned char* strip, size_t stride, int rows, int first, int count, bool reversed,
                   unsigned char* out);
void turnBytesPlain(const unsigned char* strip, size_t stride, int rows, int first, int count, bool reversed,
                    unsigned char* out);

}  // namespace vorn
