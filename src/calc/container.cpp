// The script container: a Tcl script compressed with zlib, its bytes passed through a fixed
// substitution, behind a 33-byte header of the magic "SCRBCOMP", the mode byte and the
// compressed and uncompressed lengths as zero-terminated decimal fields of 12 bytes.
#include <fcntl.h>
#include <tclInt.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "core/command.h"
#include "core/console.h"
#include "core/file.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr char kMagic[] = "SCRBCOMP";
constexpr size_t kMagicBytes = 8;
constexpr size_t kModeAt = 8;
constexpr size_t kCompressedAt = 9;
constexpr size_t kUncompressedAt = 21;
constexpr size_t kFieldBytes = 12;
constexpr size_t kHeaderBytes = 33;
constexpr size_t kPiece = 32767;          // bytes per read or write of the data
constexpr size_t kTextPiece = 4096;       // bytes per read of a plain script
constexpr uint64_t kMaxExpansion = 1032;  // zlib inflates one byte to at most about 1032
constexpr int kPathBuffer = 256;

// The substitution: an odd multiplier and an offset make a permutation of the byte values.
constexpr std::array<unsigned char, 256> kForward = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>((b * 167 + 89) & 0xff);
  return table;
}();

constexpr std::array<unsigned char, 256> kInverse = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[kForward[b]] = static_cast<unsigned char>(b);
  return table;
}();

using Buffer = std::unique_ptr<unsigned char, decltype(&std::free)>;

Buffer allocate(size_t n) {
  return Buffer(static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1)), &std::free);
}

// A decimal length field: digits up to the zero byte; -1 when it holds anything else.
long long lengthField(const unsigned char* field) {
  long long value = 0;
  size_t i = 0;
  for (; i < kFieldBytes && field[i] != '\0'; ++i) {
    if (field[i] < '0' || field[i] > '9' || value > (1LL << 40)) return -1;
    value = value * 10 + (field[i] - '0');
  }
  return i == 0 || i == kFieldBytes ? -1 : value;
}

// Stores a length as decimal digits and a zero byte; the rest of the field stays zero.
void putLengthField(unsigned char* field, uint64_t value) {
  const std::string digits = std::to_string(value);
  std::memcpy(field, digits.data(), std::min(digits.size(), kFieldBytes - 1));
}

// The file name translated for the system, or empty after the translation's message.
std::string translatedPath(Tcl_Interp* interp, const char* name) {
  char out[kPathBuffer];
  if (translateFileName(interp, out, name) == nullptr) {
    setResult(interp, "Fail to translate file name.");  // the text is in errorInfo already
    return {};
  }
  return nativePath(out);
}

bool writePieces(int fd, const unsigned char* data, size_t n, int64_t at) {
  for (size_t done = 0; done < n; done += kPiece) {
    if (!writeAll(fd, data + done, std::min(kPiece, n - done), at + static_cast<int64_t>(done))) return false;
  }
  return true;
}

int failSave(Tcl_Interp* interp, std::string_view message) {
  if (!message.empty()) failWithInfo(interp, message);
  vornReportErr(interp, "CompSave");
  return TCL_ERROR;
}

int failLoad(Tcl_Interp* interp, std::string_view message) {
  if (!message.empty()) failWithInfo(interp, message);
  vornReportErr(interp, "deCompLoad");
  return TCL_ERROR;
}

// A plain script: evaluated as source does, or its text as the result.
int loadPlain(Tcl_Interp* interp, const char* name, int fd, bool asText) {
  if (!asText) return Tcl_EvalFile(interp, name);
  std::string bytes;
  char piece[kTextPiece];
  for (int64_t at = 0;;) {
    const ssize_t got = readAt(fd, piece, sizeof piece, at);
    if (got < 0) return failLoad(interp, "Error in reading.\n");
    if (got == 0) break;
    bytes.append(piece, static_cast<size_t>(got));
    at += got;
  }
  Tcl_DString text;
  Tcl_ExternalToUtfDString(nullptr, bytes.data(), static_cast<int>(bytes.size()), &text);
  Tcl_DStringResult(interp, &text);
  return TCL_OK;
}

}  // namespace

int failWithInfo(Tcl_Interp* interp, std::string_view message) {
  std::string_view shown = message;
  if (shown.ends_with('\n')) shown.remove_suffix(1);
  setResult(interp, shown);
  Tcl_AddErrorInfo(interp, std::string(message).c_str());
  return TCL_ERROR;
}

void vornReportErr(Tcl_Interp* interp, const char* name) {
  const char* debug = Tcl_GetVar(interp, "Vorn_Debug", 0);
  if (debug == nullptr || std::strcmp(debug, "1") != 0) return;
  const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
  if (info != nullptr) printError("%s\n %s\n", name, info);
}

int compScramble(int mode, unsigned char* buffer, size_t n) {
  if (mode != 0 && mode != 1) return mode;
  const auto& table = mode == 0 ? kForward : kInverse;
  for (size_t i = 0; i < n; ++i) buffer[i] = table[buffer[i]];
  return mode == 0 ? 1 : 0;
}

int calcCompSave(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 4) {
    print("Usage: %s %s fileName string.\n", argv[0], argv[1]);
    return TCL_ERROR;
  }
  const size_t u = std::strlen(argv[3]) + 1;
  uLongf c = std::max<uLongf>(static_cast<uLongf>(static_cast<double>(u) * 1.2 + 1024), compressBound(u));
  Buffer data = allocate(c);
  if (!data) return failSave(interp, "Error in malloc.\n");
  if (compress(data.get(), &c, reinterpret_cast<const Bytef*>(argv[3]), u) != Z_OK) {
    return failSave(interp, "Error in compress");
  }
  const std::string path = translatedPath(interp, argv[2]);
  if (path.empty()) return failSave(interp, "");
  ReplacingFile file(path);
  if (!file) return failSave(interp, "Error in open.\n");
  unsigned char header[kHeaderBytes] = {};
  std::memcpy(header, kMagic, kMagicBytes);
  header[kModeAt] = static_cast<unsigned char>(compScramble(0, data.get(), c));
  putLengthField(header + kCompressedAt, c);
  putLengthField(header + kUncompressedAt, u);
  if (!writeAll(file.fd(), header, kHeaderBytes, 0) || !writePieces(file.fd(), data.get(), c, kHeaderBytes) ||
      !file.commit()) {
    return failSave(interp, "Error in writing.\n");
  }
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.3f",
                static_cast<double>(static_cast<float>(c) / static_cast<float>(u)));
  setResult(interp, ratio);
  return TCL_OK;
}

int calcDeCompLoad(Tcl_Interp* interp, int argc, const char** argv) {
  const bool asText = argc == 4 && std::strcmp(argv[3], "source") == 0;
  if (argc != 3 && !asText) {
    print("Usage: %s %s fileName\n", argv[0], argv[1]);
    return TCL_ERROR;
  }
  const std::string path = translatedPath(interp, argv[2]);
  if (path.empty()) return failLoad(interp, "");
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return failLoad(interp, "Error in open.\n");
  unsigned char header[kHeaderBytes] = {};
  const ssize_t got = readAt(fd.get(), header, kHeaderBytes, 0);
  if (got < static_cast<ssize_t>(kMagicBytes) || std::memcmp(header, kMagic, kMagicBytes) != 0) {
    return loadPlain(interp, argv[2], fd.get(), asText);
  }
  const long long c = lengthField(header + kCompressedAt);
  const long long u = lengthField(header + kUncompressedAt);
  const int64_t size = fileSize(fd.get());
  if (got < static_cast<ssize_t>(kHeaderBytes) || c <= 0 || u <= 0 ||
      c > size - static_cast<int64_t>(kHeaderBytes) ||
      static_cast<uint64_t>(u) > kMaxExpansion * static_cast<uint64_t>(c)) {
    return failLoad(interp, "Error in uncompress");
  }
  Buffer data = allocate(static_cast<size_t>(c));
  Buffer text = allocate(static_cast<size_t>(u) + 1);
  if (!data || !text) return failLoad(interp, "Error in malloc.\n");
  for (long long done = 0; done < c; done += kPiece) {
    const size_t n = static_cast<size_t>(std::min<long long>(kPiece, c - done));
    if (!readExactly(fd.get(), data.get() + done, n, static_cast<int64_t>(kHeaderBytes) + done)) {
      return failLoad(interp, "Error in uncompress");
    }
  }
  fd.reset();
  compScramble(header[kModeAt], data.get(), static_cast<size_t>(c));
  uLongf length = static_cast<uLongf>(u);
  const int code = uncompress(text.get(), &length, data.get(), static_cast<uLong>(c));
  if (code != Z_OK) {
    printError("Error in uncompress: %d\n", code);
    return failLoad(interp, "Error in uncompress");
  }
  text.get()[length] = '\0';
  const char* script = reinterpret_cast<const char*>(text.get());
  const int n = static_cast<int>(strnlen(script, length));
  if (asText) {
    setResult(interp, std::string_view(script, static_cast<size_t>(n)));
    return TCL_OK;
  }
  // A return at the script's top level ends it, as in a sourced file.
  const int result = Tcl_EvalEx(interp, script, n, 0);
  return result == TCL_RETURN ? TclUpdateReturnInfo(reinterpret_cast<Interp*>(interp)) : result;
}

int calcCompressTest(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) {
    print("Usage: %s %s string.\n", argv[0], argv[1]);
    return TCL_ERROR;
  }
  const char* value = Tcl_GetVar(interp, argv[2], 0);
  if (value == nullptr) {
    print("can't find variable named %s\n", argv[2]);
    return TCL_ERROR;
  }
  const size_t u = std::strlen(value) + 1;
  uLongf c = std::max<uLongf>(static_cast<uLongf>(static_cast<double>(u) * 1.1 + 1024), compressBound(u));
  Buffer packed = allocate(c);
  Buffer unpacked = allocate(u);
  auto failTest = [&] {
    vornReportErr(interp, "CompressTest");
    return TCL_ERROR;
  };
  if (!packed || !unpacked) {
    print("Error in malloc.\n");
    return failTest();
  }
  int code = compress(packed.get(), &c, reinterpret_cast<const Bytef*>(value), u);
  if (code != Z_OK) {
    printError("Error in compress: %d\n", code);
    return failTest();
  }
  uLongf length = u;
  code = uncompress(unpacked.get(), &length, packed.get(), c);
  if (code != Z_OK) {
    printError("Error in uncompress: %d\n", code);
    return failTest();
  }
  if (length != u || std::memcmp(unpacked.get(), value, u) != 0) {
    printError("Error in compressing\n");
    return failTest();
  }
  print("len: %zu compLen: %lu compressing ratio: %.6f\n", u, static_cast<unsigned long>(c),
        static_cast<double>(c) / static_cast<double>(u));
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace vorn
