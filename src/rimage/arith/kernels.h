// Row loops of the pixel operators: one templated loop per operator, chosen once per row, and
// the operator table that names them.
#pragma once

#include <span>
#include <string_view>

#include "rimage/arith/operators.h"

namespace vorn {

// What stays the same along a row. constants holds everything but v (and a, x with an image
// operand); pixel j sits at column index x0 + j unless xs lists the indices.
struct RowContext {
  OpArgs constants{};
  int x0 = 0;
  const float* xs = nullptr;
};

// Replaces values[0 … n) by the operator's results; operand is the image operand's row or null.
using RowKernel = void (*)(float* values, const float* operand, int n, const RowContext& context);

// The operator applied to the 12-element operand vector of one pixel.
using PixelFunction = float (*)(const float* vector);

// Positions in the operand vector.
enum OperandSlot {
  kSlotType = 0,
  kSlotColumn = 1,
  kSlotRow = 2,
  kSlotRows = 3,
  kSlotColumns = 4,
  kSlotCount = 6,
  kSlotValue = 7,
  kSlotFirst = 8,
  kOperandSlots = 12,
};

struct RimgOpRow {
  const char* name;
  int operands;
  PixelFunction function;
  RowKernel numberKernel;  // every operand is a number
  RowKernel imageKernel;   // an image row supplies the first operand
  bool pure;               // reads only v and the numbers: may be tabulated for byte images
};

template <class Op>
float pixelFunction(const float* e) {
  return Op::apply(OpArgs{e[7], e[8], e[9], e[10], e[11], e[1], e[2], e[0], e[3], e[4]});
}

// The release build's -O2 does not vectorise loops whose length is unknown; these are
// elementwise, so vector and scalar code give the same bits.
template <class Op, bool kImageOperand>
[[gnu::optimize("tree-loop-vectorize")]] void rowKernel(float* __restrict values,
                                                        const float* __restrict operand, int n,
                                                        const RowContext& context) {
  const OpArgs base = context.constants;
  if constexpr (Op::kPosition) {
    for (int j = 0; j < n; ++j) {
      OpArgs p = base;
      p.v = values[j];
      if constexpr (kImageOperand) p.a = operand[j];
      p.x = context.xs != nullptr ? context.xs[j] : static_cast<float>(context.x0 + j);
      values[j] = Op::apply(p);
    }
  } else {
    for (int j = 0; j < n; ++j) {
      OpArgs p = base;
      p.v = values[j];
      if constexpr (kImageOperand) p.a = operand[j];
      values[j] = Op::apply(p);
    }
  }
}

template <class Op>
constexpr RimgOpRow opRow(const char* name, int operands) {
  return {name,
          operands,
          pixelFunction<Op>,
          rowKernel<Op, false>,
          rowKernel<Op, true>,
          !Op::kPosition && !Op::kRandom};
}

// The operators in their fixed order; the name and operand count together select a row.
std::span<const RimgOpRow> rimgOpTable();

// The first row of that name and operand count, or null.
const RimgOpRow* rimgObjParseOP(std::string_view name, int count);

// Fills the row context from a 12-element operand vector.
RowContext rowContextFromVector(const float* vector);

}  // namespace vorn
