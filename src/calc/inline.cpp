// The small calc subcommands: character codes, band lists, disk, files, memory, meter, panic
// and the console check.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "core/bands.h"
#include "core/command.h"
#include "core/console.h"
#include "core/file.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr size_t kDefaultProbe = 16 << 10;  // bytes calc malloc probes by default
constexpr size_t kFgetsPiece = 1023;

int memid = 0;  // the test word of calc memid

// The identity calc memid shows for its test word: 31 bits of its address, only compared.
long long memidIdentity() {
  return static_cast<long long>(reinterpret_cast<uintptr_t>(&memid) & 0x7fffffff);
}

}  // namespace

int calcChars(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3 && argc != 4) {
    setResult(interp, "Usage: calc chars characters [offset]\n");
    return TCL_OK;
  }
  const int offset = argc == 4 ? std::atoi(argv[3]) : 0;
  std::string out;
  for (const char* c = argv[2]; *c != '\0'; ++c) {
    out += std::to_string(static_cast<unsigned char>(*c) + offset);
    out += ' ';
  }
  setResult(interp, out);
  return TCL_OK;
}

int calcClrscr(Tcl_Interp*, int, const char**) {
  clearConsole();
  return TCL_OK;
}

int calcBands(Tcl_Interp* interp, int argc, const char** argv) {
  const char* text = argc > 2 ? argv[2] : nullptr;
  const auto pairs = parseBandPairs(kMaxBandPairs, kMaxBandPairs, text);
  if (!pairs || pairs->empty()) {
    print("Error in parse bands: %s\n", text != nullptr ? text : "");
  } else {
    std::string lines;
    for (const BandPair& pair : *pairs)
      lines += std::to_string(pair.in) + ' ' + std::to_string(pair.out) + '\n';
    consoleWrite(TCL_STDOUT, lines);
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int calcFreeDisk(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 3) {
    setResult(interp, "Usage: calc freeDisk [path]\n");
    return TCL_ERROR;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.f", freeDiskSpace(argc == 3 ? argv[2] : "."));
  setResult(interp, text);
  return TCL_OK;
}

int calcFgets(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    setResult(interp, "usage: calc fgets fileName\n");
    return TCL_ERROR;
  }
  std::FILE* file = std::fopen(nativePath(argv[2]).c_str(), "r");
  if (file == nullptr) {
    setResult(interp, std::string("Error in open ") + argv[2] + "\n");
    return TCL_ERROR;
  }
  char piece[kFgetsPiece + 1];
  while (std::fgets(piece, sizeof piece, file) != nullptr) consoleWrite(TCL_STDOUT, piece);
  std::fclose(file);
  return TCL_OK;
}

void* memoryAlloc(size_t total, size_t step) {
  void* block = nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    size_t size = 0;
    while (size < total) {
      std::free(block);
      size = total - size < step ? total : size + step;
      block = std::malloc(size);
      // The probe must really ask the allocator, so the block escapes to the optimiser.
      asm volatile("" : : "r"(block) : "memory");
      if (block == nullptr) break;
    }
  }
  return block;
}

int calcMalloc(Tcl_Interp* interp, int argc, const char** argv) {
  size_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  if (size == 0) size = kDefaultProbe;
  long steps = argc > 3 ? std::atol(argv[3]) : 1;
  if (steps < 1) steps = 1;
  size_t step = size / static_cast<size_t>(steps);
  if (step == 0) step = 1;
  void* block = memoryAlloc(size, step);
  setResult(interp, block != nullptr ? "1" : "0");
  std::free(block);
  return TCL_OK;
}

int calcMemid(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 3) {
    print("memid: %lld value: %d\n", memidIdentity(), memid);
    return TCL_OK;
  }
  const long long id = std::atoll(argv[2]);
  if (id == memidIdentity()) {
    memid = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(id);
  } else {
    printError("Wrong address: %lld\n", id);
  }
  return TCL_OK;
}

int calcMeter(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc == 2) {
    meterReset();
    return TCL_OK;
  }
  if (argc != 4) {
    setResult(interp, "Usage: calc meter msg pct");
    return TCL_ERROR;
  }
  const double pct = std::atof(argv[3]);
  printError("pct: %s %f\n", argv[3], pct);
  meterSet(argv[2], static_cast<float>(pct / 100));
  return TCL_OK;
}

int calcPanic(Tcl_Interp*, int argc, const char** argv) {
  if (argc < 3) {
    userPanic("%s", " messages of panic may be displayed at a console that has the focus!");
  }
  for (int i = 2; i < argc; ++i) userPanic("%s", argv[i]);
  return TCL_ERROR;
}

int calcTest(Tcl_Interp*, int, const char**) {
  constexpr int kWordBuffer = 256;
  print("stdin: %d stdout: %d stderr: %d\n", fileno(stdin), fileno(stdout), fileno(stderr));
  __wrap_fprintf(stdout, "int: %d string: %s\n", 100, "abcd");
  for (int round = 0; round < 2; ++round) {
    float number = 100;
    char word[kWordBuffer] = "abcd";
    if (round == 0) {
      printError("Enter a number and a string: ");
      __wrap_scanf("%f %255s", &number, word);
    } else {
      print("Enter a number and a string: ");
      __wrap_fscanf(stdin, "%f %255s", &number, word);
    }
    print("%f %s\n", static_cast<double>(number), word);
  }
  return TCL_OK;
}

}  // namespace vorn
