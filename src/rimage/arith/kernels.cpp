// The operator table of the pixel arithmetic and its row loops, one template per operator picked
// once per row.
#include "rimage/arith/kernels.h"

#include <iterator>
#include <type_traits>

#include "vorn/image.h"

namespace vorn {

namespace {

using namespace ops;

// The operators in their fixed order: type, word and operand count; the name and operand count
// together select a row.
#define VORN_RIMG_OPERATORS(ROW)      \
  ROW(Assign, "=", 1)                 \
  ROW(Add, "+", 1)                    \
  ROW(Subtract, "-", 1)               \
  ROW(Multiply, "*", 1)               \
  ROW(MultiplyAdd, "*", 2)            \
  ROW(Divide, "/", 1)                 \
  ROW(Complement, "!", 0)             \
  ROW(And, "&", 1)                    \
  ROW(Or, "|", 1)                     \
  ROW(Power, "^", 1)                  \
  ROW(Linear, "lini", 4)              \
  ROW(IntegerDivide, "idiv", 1)       \
  ROW(Minimum, "min", 1)              \
  ROW(Maximum, "max", 1)              \
  ROW(Xor, "xor", 1)                  \
  ROW(Modulo, "%", 1)                 \
  ROW(Choose3<Equal>, "==", 3)        \
  ROW(Choose3<LessEqual>, "<=", 3)    \
  ROW(Choose3<Less>, "<", 3)          \
  ROW(Choose3<GreaterEqual>, ">=", 3) \
  ROW(Choose3<Greater>, ">", 3)       \
  ROW(Choose2<Equal>, "==", 2)        \
  ROW(Choose2<LessEqual>, "<=", 2)    \
  ROW(Choose2<Less>, "<", 2)          \
  ROW(Choose2<GreaterEqual>, ">=", 2) \
  ROW(Choose2<Greater>, ">", 2)       \
  ROW(Choose1<Equal>, "==", 1)        \
  ROW(Choose1<LessEqual>, "<=", 1)    \
  ROW(Choose1<Less>, "<", 1)          \
  ROW(Choose1<GreaterEqual>, ">=", 1) \
  ROW(Choose1<Greater>, ">", 1)       \
  ROW(Negate, "neg", 0)               \
  ROW(Assign, "init", 1)              \
  ROW(InitX, "initx", 0)              \
  ROW(InitY, "inity", 0)              \
  ROW(InitXY, "initxy", 0)            \
  ROW(Random, "rand", 1)              \
  ROW(Ring, "ring", 0)

// Rows of two images added, subtracted or multiplied, compiled for AVX2 as well and chosen at run
// time (a function template cannot be cloned). Each lane does the one-pixel rule's single
// operation, so the bits are the same.
enum class Combine { add, subtract, multiply };

[[gnu::target_clones("avx2", "default")]] void combineRows(float* __restrict values,
                                                           const float* __restrict operand, int n,
                                                           Combine how) {
  switch (how) {
    case Combine::add:
      for (int j = 0; j < n; ++j) values[j] = values[j] + operand[j];
      return;
    case Combine::subtract:
      for (int j = 0; j < n; ++j) values[j] = values[j] - operand[j];
      return;
    case Combine::multiply:
      for (int j = 0; j < n; ++j) values[j] = values[j] * operand[j];
      return;
  }
}

template <Combine kHow>
void combineImageRow(float* values, const float* operand, int n, const RowContext&) {
  combineRows(values, operand, n, kHow);
}

template <class Op>
constexpr RowKernel imageRowKernel() {
  if constexpr (std::is_same_v<Op, Add>) return combineImageRow<Combine::add>;
  if constexpr (std::is_same_v<Op, Subtract>) return combineImageRow<Combine::subtract>;
  if constexpr (std::is_same_v<Op, Multiply>) return combineImageRow<Combine::multiply>;
  return rowKernel<Op, true>;
}

template <class Op>
constexpr RimgOpRow kernelRow(const char* name, int operands) {
  RimgOpRow row = opRow<Op>(name, operands);
  row.imageKernel = imageRowKernel<Op>();
  return row;
}

#define VORN_KERNEL_ROW(Op, name, operands) kernelRow<Op>(name, operands),
constexpr RimgOpRow kOperators[] = {VORN_RIMG_OPERATORS(VORN_KERNEL_ROW)};
#undef VORN_KERNEL_ROW

}  // namespace

std::span<const RimgOpRow> rimgOpTable() {
  return kOperators;
}

const RimgOpRow* rimgObjParseOP(std::string_view name, int count) {
  for (const RimgOpRow& row : kOperators) {
    if (row.operands == count && name == row.name) return &row;
  }
  return nullptr;
}

RowContext rowContextFromVector(const float* e) {
  RowContext context;
  context.constants = OpArgs{e[7], e[8], e[9], e[10], e[11], e[1], e[2], e[0], e[3], e[4]};
  return context;
}

}  // namespace vorn

using namespace vorn::ops;

// The table as other extensions see it: word, operand count and the function of one pixel,
// ending with a row without name.
#define VORN_EXPORTED_ROW(Op, name, operands) {name, operands, vorn::pixelFunction<Op>},
extern "C" VORN_EXPORT const RimgOp rimgOp[] = {VORN_RIMG_OPERATORS(VORN_EXPORTED_ROW){nullptr, 0, nullptr}};
#undef VORN_EXPORTED_ROW
static_assert(std::size(rimgOp) == std::size(vorn::kOperators) + 1);
