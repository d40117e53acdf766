// Random shuffles: calc scramble of a count or a list, and the shuffled byte table.
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "core/command.h"
#include "core/console.h"
#include "core/utility.h"
#include "vorn/package.h"

namespace vorn {

void scramble(int* values, int n) {
  if (n < 1) return;
  const float d = n > 1 ? 2147483647.0f / static_cast<float>(n - 1) : 0;
  for (int i = 0; i < n; ++i) {
    int j = d > 0 ? roundHalfAway(static_cast<double>(std::rand()) / static_cast<double>(d)) : 0;
    if (j >= n) j = n - 1;
    std::swap(values[i], values[j]);
  }
}

int calcScramble(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) {
    print("Usage %s %s n|list\n", argv[0], argv[1]);
    return TCL_ERROR;
  }
  int count = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(interp, argv[2], &count, &items) != TCL_OK) return TCL_ERROR;
  std::unique_ptr<const char*, void (*)(const char**)> owner(
      items, [](const char** p) { Tcl_Free(reinterpret_cast<char*>(p)); });
  const bool isCount = count == 1;
  const long n = isCount ? std::atol(items[0]) : count;
  if (n < 1) return failWithInfo(interp, "Invalid scramble param.\n");
  std::vector<int> order;
  if (n > INT_MAX) return failWithInfo(interp, "Error in malloc.\n");
  try {
    order.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return failWithInfo(interp, "Error in malloc.\n");
  }
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  scramble(order.data(), static_cast<int>(n));
  std::string out;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0) out += ' ';
    out += isCount ? std::to_string(order[i]) : std::string(items[order[i]]);
  }
  setResult(interp, out);
  return TCL_OK;
}

}  // namespace vorn

extern "C" VORN_EXPORT unsigned char* scrambleByte(void) {
  static std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    return bytes;
  }();
  for (size_t i = 0; i < table.size(); ++i) {
    const int j = vorn::roundHalfAway(std::rand() / 8421504.0) % 256;
    std::swap(table[i], table[static_cast<size_t>(j)]);
  }
  return table.data();
}
