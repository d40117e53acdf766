/*
 * Checks the row kernels of the operator table against the table's own per-pixel functions, and
 * checks those functions against values worked out by hand. Both forms take their input from one
 * operand vector: pixel value, column, row, image size, pixel type and the operator's numbers sit
 * in fixed slots. The agreement test runs a row through both forms and compares the floats bit by
 * bit, so the hand-made values vouch for the kernels indirectly. Operators that draw random
 * numbers need the same seed before both runs.
 */
#include "rimage/arith/kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace vorn {
namespace {

// The slow twin: one call of the table's pixel function per pixel, through the operand vector.
std::vector<float> plainRow(const RimgOpRow& row, std::vector<float> values,
                            const std::vector<float>* operand, const std::array<float, kOperandSlots>& start,
                            int x0) {
  // A working copy, because the column, value and operand slots are rewritten for each pixel while
  // the type, row, sizes and numbers stay as given.
  std::array<float, kOperandSlots> vector = start;
  for (size_t j = 0; j < values.size(); ++j) {
    vector[kSlotColumn] = static_cast<float>(x0 + static_cast<int>(j));
    vector[kSlotValue] = values[j];
    // The second image's sample takes the first number slot, so the caller must have moved its
    // numbers up by one.
    if (operand != nullptr) vector[kSlotFirst] = (*operand)[j];
    values[j] = row.function(vector.data());
  }
  return values;
}

// Comparing bits tells 0.0 from -0.0, which == would not; two NaNs count as equal whatever their
// payload.
bool sameFloat(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// With an image operand, slot kSlotFirst stays zero here and the numbers begin one slot later. The
// loop ends with the vector and not with the numbers, so at most four slots may follow from
// `first`.
std::array<float, kOperandSlots> vectorFor(float type, const std::array<float, 4>& numbers, bool image) {
  std::array<float, kOperandSlots> v{};
  v[kSlotType] = type;
  v[kSlotRow] = 7;
  v[kSlotRows] = 40;
  v[kSlotColumns] = 300;
  const int first = image ? kSlotFirst + 1 : kSlotFirst;
  for (int i = 0; first + i < kOperandSlots; ++i) v[first + i] = numbers[i];
  return v;
}

TEST(RimgOpKernels, EveryRowAgreesWithItsPixelFunction) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> wide(-70000.0f, 70000.0f);
  std::vector<float> values(300);
  std::vector<float> operand(300);
  for (size_t j = 0; j < values.size(); ++j) {
    values[j] = (j % 3 == 0) ? std::floor(wide(random)) : wide(random);
    // Every fifth operand is zero to reach the division-by-zero branches; the others are whole
    // numbers within about ±700.
    operand[j] = (j % 5 == 0) ? 0.0f : std::floor(wide(random) / 100.0f);
  }
  // Special inputs: a NaN, the pair -2^31 and -1 whose quotient does not fit a 32-bit int, and a
  // value far beyond any integer type.
  values[1] = std::nanf("");
  values[2] = -2147483648.0f;
  operand[2] = -1.0f;
  values[4] = 3e30f;
  const std::array<float, 4> numbers{3.0f, 100.0f, -5.0f, 255.0f};
  for (float type : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}) {
    for (const RimgOpRow& row : rimgOpTable()) {
      for (bool image : {false, true}) {
        const auto start = vectorFor(type, numbers, image);
        // Reseeded before both runs, so that a row using std::rand sees the same sequence twice. A
        // kernel must therefore draw in pixel order, too.
        std::srand(7);
        const auto expected = plainRow(row, values, image ? &operand : nullptr, start, 11);
        std::vector<float> fast = values;
        // The vector from vectorFor has column 0, so the start column is set by hand to the 11
        // that plainRow received.
        RowContext context = rowContextFromVector(start.data());
        context.x0 = 11;
        std::srand(7);
        (image ? row.imageKernel : row.numberKernel)(fast.data(), operand.data(), 300, context);
        for (size_t j = 0; j < fast.size(); ++j) {
          ASSERT_TRUE(sameFloat(fast[j], expected[j]))
              << row.name << "/" << row.operands << " type " << type << " pixel " << j << ": " << fast[j]
              << " against " << expected[j];
        }
      }
    }
  }
}

// Looks a row up by name and count of numbers, then evaluates one pixel. Unless told otherwise the
// type is 3 and the column 0; the row is 7, as set by vectorFor.
float applyOne(const char* name, int count, float v, std::array<float, 4> numbers, float type = 3,
               float x = 0) {
  const RimgOpRow* row = rimgObjParseOP(name, count);
  EXPECT_NE(row, nullptr) << name;
  auto vector = vectorFor(type, numbers, false);
  vector[kSlotValue] = v;
  vector[kSlotColumn] = x;
  return row->function(vector.data());
}

// Values worked out by hand from the operator definitions.
TEST(RimgOpKernels, KnownValues) {
  EXPECT_EQ(applyOne("/", 1, 0, {0}), 0.0f);
  EXPECT_EQ(applyOne("/", 1, 1, {0}), static_cast<float>(1e30));
  EXPECT_EQ(applyOne("idiv", 1, 7, {0}), 2147483648.0f);
  // The quotient is cut towards zero: -3.5 becomes -3, not -4. The remainder below follows the
  // sign of the value.
  EXPECT_EQ(applyOne("idiv", 1, -7, {2}), -3.0f);
  EXPECT_EQ(applyOne("idiv", 1, -2147483648.0f, {-1}), 2147483648.0f);
  EXPECT_EQ(applyOne("%", 1, -7, {3}), -1.0f);
  EXPECT_EQ(applyOne("%", 1, 9, {0}), 9.0f);
  EXPECT_EQ(applyOne("%", 1, -2147483648.0f, {-1}), 0.0f);
  // The inverse depends on the type's top value: 255 - 5 = 250 for type 3, 15 - 3 = 12 for type 2.
  EXPECT_EQ(applyOne("!", 0, 5, {}, 3), 250.0f);
  EXPECT_EQ(applyOne("!", 0, 0, {}, 1), 1.0f);
  EXPECT_EQ(applyOne("!", 0, 1, {}, 1), 0.0f);
  EXPECT_EQ(applyOne("!", 0, 3, {}, 2), 12.0f);
  EXPECT_EQ(applyOne("!", 0, 0, {}, 4), 65535.0f);
  EXPECT_EQ(applyOne("!", 0, 0, {}, 5), 4294967295.0f);
  EXPECT_EQ(applyOne("&", 1, std::nanf(""), {7}), 0.0f);
  // The fraction is cut before the bits are combined: 13 & 6 = 4, whereas rounding to 14 would
  // give 6.
  EXPECT_EQ(applyOne("&", 1, 13.9f, {6}), 4.0f);
  EXPECT_EQ(applyOne("|", 1, 9, {6}), 15.0f);
  EXPECT_EQ(applyOne("xor", 1, 12, {10}), 6.0f);
  EXPECT_EQ(applyOne("^", 1, -3, {2}), 9.0f);
  // The numbers are input start, input end, output start and output end. Input outside the range
  // is held at the nearer end, also when the range runs downwards.
  EXPECT_EQ(applyOne("lini", 4, 50, {0, 100, 0, 255}), 127.5f);
  EXPECT_EQ(applyOne("lini", 4, -10, {0, 100, 0, 255}), 0.0f);
  EXPECT_EQ(applyOne("lini", 4, 120, {0, 100, 0, 255}), 255.0f);
  EXPECT_EQ(applyOne("lini", 4, 50, {100, 0, 0, 255}), 127.5f);
  EXPECT_EQ(applyOne("lini", 4, 120, {100, 0, 0, 255}), 0.0f);
  EXPECT_EQ(applyOne("lini", 4, -10, {100, 0, 0, 255}), 255.0f);
  // An empty input range would divide by zero, so the value passes through unchanged.
  EXPECT_EQ(applyOne("lini", 4, 42, {5, 5, 0, 255}), 42.0f);
  // With one number a match gives 255 and a miss keeps the value; with three, the second and third
  // numbers are the two results.
  EXPECT_EQ(applyOne("==", 1, 7, {7}), 255.0f);
  EXPECT_EQ(applyOne("==", 1, 6, {7}), 6.0f);
  EXPECT_EQ(applyOne("==", 3, 7, {7, 1, 0}), 1.0f);
  EXPECT_EQ(applyOne("==", 3, 8, {7, 1, 0}), 0.0f);
  EXPECT_EQ(applyOne("<", 2, 3, {7, 9}), 9.0f);
  EXPECT_EQ(applyOne(">=", 2, 3, {7, 9}), 3.0f);
  EXPECT_EQ(applyOne("min", 1, 3, {2}), 2.0f);
  EXPECT_EQ(applyOne("max", 1, 3, {2}), 3.0f);
  EXPECT_EQ(applyOne("*", 2, 3, {2, 1}), 7.0f);
  EXPECT_EQ(applyOne("neg", 0, 3, {}), -3.0f);
  // The column wraps at the type's size: 299 modulo 256 = 43 for type 3, while type 6 keeps 299.
  EXPECT_EQ(applyOne("initx", 0, 0, {}, 3, 299), 43.0f);
  EXPECT_EQ(applyOne("initx", 0, 0, {}, 6, 299), 299.0f);
  EXPECT_EQ(applyOne("initx", 0, 0, {}, 1, 5), 1.0f);
  EXPECT_EQ(applyOne("initxy", 0, 0, {}, 2, 10), 1.0f);  // 10 + row 7 = 17, modulo 16
}

TEST(RimgOpKernels, RingAtCentreAndCorner) {
  auto vector = vectorFor(3, {}, false);
  vector[kSlotRows] = 100;
  vector[kSlotColumns] = 100;
  vector[kSlotValue] = 3;
  vector[kSlotColumn] = 50;
  vector[kSlotRow] = 50;
  const RimgOpRow* ring = rimgObjParseOP("ring", 0);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->function(vector.data()), 127.5f);
  vector[kSlotColumn] = 0;
  vector[kSlotRow] = 0;
  EXPECT_NEAR(ring->function(vector.data()), 127.5f, 1e-3);  // three whole cycles at the corner
  // Here rho is about 0.0589, so three cycles give sin(1.11), about 0.896, and a result near
  // 241.7. The 5000 is 50² + 50², the squared distance from centre to corner.
  vector[kSlotColumn] = 50 + 50.0f / 12;  // a twelfth of the way to the corner along x: ρ = 1/12 / √2
  vector[kSlotRow] = 50;
  const double rho = std::sqrt(std::pow(50.0 / 12, 2) / 5000.0);
  EXPECT_NEAR(ring->function(vector.data()), 127.5 * std::sin(2 * M_PI * rho * 3) + 127.5, 1e-3);
}

// The positions are pinned because the lookup returns pointers into the table. The count is part
// of the key: "*" has a form with two numbers, "+" has none.
TEST(RimgOpKernels, TableLookupRowsAndCounts) {
  EXPECT_EQ(rimgOpTable().size(), 38u);
  EXPECT_EQ(rimgOpTable()[0].name, std::string_view("="));
  EXPECT_EQ(rimgObjParseOP("+", 2), nullptr);
  EXPECT_EQ(rimgObjParseOP("*", 2), &rimgOpTable()[4]);
  EXPECT_EQ(rimgObjParseOP("==", 3), &rimgOpTable()[16]);
  EXPECT_FALSE(rimgObjParseOP("rand", 1)->pure);
  // Not pure, since its result depends on the column and not just on the value and the numbers.
  EXPECT_FALSE(rimgObjParseOP("initx", 0)->pure);
  EXPECT_TRUE(rimgObjParseOP("lini", 4)->pure);
}

}  // namespace
}  // namespace vorn
