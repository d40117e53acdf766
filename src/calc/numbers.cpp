// calc subcommands of numbers: best-lag correlation, the time, random numbers.
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "calc/calc.h"
#include "core/command.h"

namespace vorn {

namespace {

constexpr int kDefaultWindow = 4096;
constexpr double kRandMax = 2147483647.0;

// The elements of a Tcl list converted as atof does.
bool parseFloatList(Tcl_Interp* interp, const char* text, std::vector<float>& values) {
  int count = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(interp, text, &count, &items) != TCL_OK) return false;
  values.clear();
  for (int i = 0; i < count; ++i) values.push_back(static_cast<float>(std::atof(items[i])));
  Tcl_Free(reinterpret_cast<char*>(items));
  return true;
}

std::string usageOf(const char** argv, const char* tail) {
  return std::string("Usage: ") + argv[0] + ' ' + argv[1] + tail;
}

}  // namespace

bool correl(const float* a, const float* b, int n, float& r) {
  float sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int i = 0; i < n; ++i) {
    sa += a[i];
    sb += b[i];
    saa += a[i] * a[i];
    sbb += b[i] * b[i];
    sab += a[i] * b[i];
  }
  const float fn = static_cast<float>(n);
  const float ma = sa / fn;
  const float mb = sb / fn;
  const float ca = saa - fn * ma * ma;
  const float cb = sbb - fn * mb * mb;
  if (!(ca * cb > 0)) return false;
  r = (sab - fn * ma * mb) / std::sqrt(ca) / std::sqrt(cb);
  return true;
}

int calcCorrel(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 4 || argc > 6) {
    setResult(interp, usageOf(argv, " list1 list2 start n"));
    return TCL_ERROR;
  }
  std::vector<float> first, second;
  if (!parseFloatList(interp, argv[2], first) || !parseFloatList(interp, argv[3], second)) return TCL_ERROR;
  const long start = argc > 4 ? std::atol(argv[4]) : 0;
  long window = argc > 5 ? std::atol(argv[5]) : kDefaultWindow;
  Tcl_ResetResult(interp);
  const long shorter = static_cast<long>(std::min(first.size(), second.size()));
  if (start < 0 || start > shorter) return TCL_OK;
  const long la = static_cast<long>(first.size()) - start;
  const long lb = static_cast<long>(second.size()) - start;
  window = std::min({window, la, lb});
  if (window == 0) {
    setResult(interp, "Empty input lists.");
    return TCL_OK;
  }
  if (window < 0) return TCL_OK;
  const float* a = first.data() + start;
  const float* b = second.data() + start;
  long na = la, nb = lb;
  if (na > nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  float best = -1;
  long bestLag = 0;
  for (long k = 0; k + na <= nb; ++k) {
    float r = 0;
    if (correl(a, b + k, static_cast<int>(window), r) && r * r > best) {
      best = r * r;
      bestLag = k;
    }
  }
  if (best > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.8f %ld", static_cast<double>(best), bestLag);
    setResult(interp, text);
  }
  return TCL_OK;
}

int calcFtime(Tcl_Interp* interp, int argc, const char** argv) {
  const bool isLong = argc == 3 && std::strcmp(argv[2], "long") == 0;
  if (argc > 3 || (argc == 3 && !isLong && std::strcmp(argv[2], "short") != 0)) {
    setResult(interp, "Usage: calc ftime [short|long]\n");
    return TCL_ERROR;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long millis = now.tv_nsec / 1000000;
  char text[128];
  if (isLong) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int dst = local.tm_isdst > 0 ? 1 : 0;
    const long westMinutes = -local.tm_gmtoff / 60 + (dst ? 60 : 0);  // of standard time
    std::snprintf(text, sizeof text, "%ld %ld %ld %d", static_cast<long>(now.tv_sec), millis, westMinutes,
                  dst);
  } else {
    std::snprintf(text, sizeof text, "%.3f",
                  static_cast<double>(now.tv_sec) + static_cast<double>(millis) / 1000);
  }
  setResult(interp, text);
  return TCL_OK;
}

int calcRand(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + ' ' + argv[1] + " [seed|max]");
    return TCL_ERROR;
  }
  if (argc == 3 && std::strcmp(argv[2], "max") == 0) {
    setResult(interp, "2147483647");
    return TCL_OK;
  }
  if (argc == 3) std::srand(static_cast<unsigned>(std::atol(argv[2])));
  setResult(interp, std::to_string(std::rand()));
  return TCL_OK;
}

int calcRealRand(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + ' ' + argv[1] + " [density]");
    return TCL_ERROR;
  }
  // A density beyond int (atol saturates) would draw numbers for ever.
  int density = 1;
  if (argc == 3 && Tcl_GetInt(nullptr, argv[2], &density) != TCL_OK) density = 0;
  if (density < 1) {
    setResult(interp, "density must be an integer.");
    return TCL_ERROR;
  }
  double sum = 0;
  for (int i = 0; i < density; ++i) sum += std::rand();
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", sum / (static_cast<double>(density) * kRandMax));
  setResult(interp, text);
  return TCL_OK;
}

}  // namespace vorn
