// The operator table of the pixel arithmetic and its row loops, one template per operator picked
// once per row.
#include "rimage/arith/kernels.h"

namespace vorn {

namespace {

using namespace ops;

constexpr RimgOpRow rimgOp[] = {
    opRow<Assign>("=", 1),
    opRow<Add>("+", 1),
    opRow<Subtract>("-", 1),
    opRow<Multiply>("*", 1),
    opRow<MultiplyAdd>("*", 2),
    opRow<Divide>("/", 1),
    opRow<Complement>("!", 0),
    opRow<And>("&", 1),
    opRow<Or>("|", 1),
    opRow<Power>("^", 1),
    opRow<Linear>("lini", 4),
    opRow<IntegerDivide>("idiv", 1),
    opRow<Minimum>("min", 1),
    opRow<Maximum>("max", 1),
    opRow<Xor>("xor", 1),
    opRow<Modulo>("%", 1),
    opRow<Choose3<Equal>>("==", 3),
    opRow<Choose3<LessEqual>>("<=", 3),
    opRow<Choose3<Less>>("<", 3),
    opRow<Choose3<GreaterEqual>>(">=", 3),
    opRow<Choose3<Greater>>(">", 3),
    opRow<Choose2<Equal>>("==", 2),
    opRow<Choose2<LessEqual>>("<=", 2),
    opRow<Choose2<Less>>("<", 2),
    opRow<Choose2<GreaterEqual>>(">=", 2),
    opRow<Choose2<Greater>>(">", 2),
    opRow<Choose1<Equal>>("==", 1),
    opRow<Choose1<LessEqual>>("<=", 1),
    opRow<Choose1<Less>>("<", 1),
    opRow<Choose1<GreaterEqual>>(">=", 1),
    opRow<Choose1<Greater>>(">", 1),
    opRow<Negate>("neg", 0),
    opRow<Assign>("init", 1),
    opRow<InitX>("initx", 0),
    opRow<InitY>("inity", 0),
    opRow<InitXY>("initxy", 0),
    opRow<Random>("rand", 1),
    opRow<Ring>("ring", 0),
};

}  // namespace

std::span<const RimgOpRow> rimgOpTable() {
  return rimgOp;
}

const RimgOpRow* rimgObjParseOP(std::string_view name, int count) {
  for (const RimgOpRow& row : rimgOp) {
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
