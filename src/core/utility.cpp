// The small shared helpers: rounding half away from zero, the package clock and the console's
// yes/no prompt.
#include "core/utility.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/boundary.h"
#include "core/bytes.h"
#include "core/console.h"
#include "core/file.h"
#include "vorn/core.h"

namespace vorn {

// The cast truncates toward zero, so the half is added away from zero: 2.5 becomes 3.0 and gives
// 3, -2.5 becomes -3.0 and gives -3, -2.4 becomes -2.9 and gives -2.
int roundHalfAway(double x) {
  return saturateCast<int>(x >= 0 ? x + 0.5 : x - 0.5);
}

int32_t cpuClock() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto micros =
      static_cast<uint64_t>(usage.ru_utime.tv_sec) * 1000000u + static_cast<uint64_t>(usage.ru_utime.tv_usec);
  // Cutting the 64-bit sum through an unsigned type makes the wrap plain modulo 2^32 arithmetic; a
  // signed sum would overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(micros));
}

namespace {

time_t startTime = 0;

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int confirm(const char* message) {
  return cBoundary(0, [&]() -> int {
    print("\n%s (Y/N) ", message != nullptr ? message : "");
    // Characters come from the console's lines; the first is compared as typed, later ones
    // upper-cased. End of input answers no.
    bool first = true;
    // Each refused character rings the bell, the appended newline included. A first "y" beeps
    // twice, once for its newline, and a second "y" then counts as yes.
    for (;;) {
      const std::optional<std::string> line = readConsoleLine();
      if (!line) return 0;
      const std::string text = *line + '\n';
      for (const char c : text) {
        if (c == '\0') continue;
        const int answer = first ? c : std::toupper(static_cast<unsigned char>(c));
        if (answer == 'Y') return 1;
        if (answer == 'N') return 0;
        first = false;
        print("\a");
      }
    }
  });
}

// Returns 0 when the path exists and -1 when it does not or is null, so the result must not be
// used as a truth value.
VORN_EXPORT int fileExist(const char* path) {
  return cBoundary(-1, [&]() -> int {
    if (path == nullptr) return -1;
    return ::access(nativePath(path).c_str(), F_OK) == 0 ? 0 : -1;
  });
}

VORN_EXPORT double freeDiskSpace(const char* path) {
  return cBoundary(-1.0, [&]() -> double {
    struct statvfs info {};
    if (path == nullptr || ::statvfs(nativePath(path).c_str(), &info) != 0) return -1;
    // Blocks open to unprivileged users times the fragment size, multiplied as doubles so that a
    // large disk cannot overflow an integer.
    return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
  });
}

// A sign or a blank is taken only at index 0: "-12" passes, "1-2" and " -5" do not.
VORN_EXPORT int isValidInteger(const char* text) {
  bool digits = false;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (i == 0 && (c == '+' || c == '-' || c == ' ')) {
      continue;
    } else if (c == ' ' && digits) {
      while (text[i] == ' ') ++i;
      // Blanks after the digits must run to the end of the text: "12  " passes, "12 3" does not.
      return text[i] == '\0' ? 1 : 0;
    } else {
      return 0;
    }
  }
  return 1;
}

VORN_EXPORT int isValidFloat(const char* text) {
  char* end = nullptr;
  std::strtod(text, &end);
  return *end == '\0' ? 1 : 0;
}

VORN_EXPORT int msbFirst(void) {
  const int one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 0 ? 1 : 0;
}

// Erdas headers are little-endian on every host.
VORN_EXPORT int pixelType(const unsigned char* erdasHeader) {
  // The field takes bytes 6 and 7, so the caller's header must hold at least 8 bytes.
  return ByteReader(std::span<const uint8_t>(erdasHeader, 8), Endian::little).i16(6);
}

// Null sorts before any text and equals another null.
VORN_EXPORT int stricmp(const char* a, const char* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  for (;; ++a, ++b) {
    const int x = std::toupper(static_cast<unsigned char>(*a));
    const int y = std::toupper(static_cast<unsigned char>(*b));
    if (x != y || x == 0) return x - y;
  }
}

VORN_EXPORT long timeStart(void) {
  startTime = std::time(nullptr);
  return static_cast<long>(startTime);
}

VORN_EXPORT void timeReport(void) {
  print("Turnaround time: %ld\n", static_cast<long>(std::time(nullptr) - startTime));
}

VORN_EXPORT void timeUsed(void) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Microseconds divided by 10000 give hundredths of a second: 250000 prints as 25.
  printError("User CPU time used: %ld.%02ld   System CPU time used: %ld.%02ld\n",
             static_cast<long>(usage.ru_utime.tv_sec), static_cast<long>(usage.ru_utime.tv_usec / 10000),
             static_cast<long>(usage.ru_stime.tv_sec), static_cast<long>(usage.ru_stime.tv_usec / 10000));
}

// Swaps the two low bytes and drops the rest: 0x1234 gives 0x3412, never negative.
VORN_EXPORT int wordrv(int value) {
  const auto v = static_cast<unsigned>(value);
  return static_cast<int>(((v & 0xffu) << 8) | ((v >> 8) & 0xffu));
}

VORN_EXPORT int dwordrv(int value) {
  return static_cast<int>(__builtin_bswap32(static_cast<uint32_t>(value)));
}

VORN_EXPORT void memrv(void* buffer, int n) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  // With an odd n the middle byte stays; n below 2 changes nothing.
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(bytes[i], bytes[j]);
}

}  // extern "C"
