// The common frame of every image application: the usage text, the failure message with its
// store error, and the answer (2 usage, 1 done, 0 failed) that the rimage dispatcher expects.
#include "apps/application.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "core/console.h"
#include "vorn/image.h"

namespace vorn {

void appFail(const std::string& message, int storeError) {
  throw AppFailure(message, storeError);
}

void appFailReported() {
  throw AppFailure("");
}

namespace {

void printUsage(const char* prog, const char* usage) {
  // The usage names the program once, at "%s"; the rest is printed as it stands.
  const std::string_view text(usage);
  const size_t at = text.find("%s");
  if (at == std::string_view::npos) {
    consoleWrite(TCL_STDOUT, text);
    return;
  }
  consoleWrite(TCL_STDOUT, text.substr(0, at));
  consoleWrite(TCL_STDOUT, prog);
  consoleWrite(TCL_STDOUT, text.substr(at + 2));
}

int run(const char* prog, int argc, const char** argv, const char* usage,
        std::initializer_list<const char*> optionNames, int unknownChannel,
        const std::function<void(Options&)>& body) {
  if (argc <= 0) {
    printUsage(prog, usage);
    return 2;
  }
  try {
    Options options(optionNames);
    if (const int unknown = options.parse(std::span<const char* const>(argv, static_cast<size_t>(argc)))) {
      consoleWrite(unknownChannel, format("Error: %d unknown param(s).\n", unknown));
      return 0;
    }
    body(options);
    return 1;
  } catch (const AppFailure& failure) {
    consoleWrite(TCL_STDERR, failure.what());
    // As ramimgErrorReport prints the store's text, with the reason of the failing call.
    if (!failure.storeText().empty()) consoleWrite(TCL_STDERR, failure.storeText() + "\n");
  } catch (const Failure& failure) {
    consoleWrite(TCL_STDERR, failure.what());
  } catch (const std::bad_alloc&) {
    consoleWrite(TCL_STDERR, "Memory allocation error\n");
  }
  return 0;
}

}  // namespace

int runApplication(const char* prog, int argc, const char** argv, const char* usage,
                   std::initializer_list<const char*> optionNames,
                   const std::function<void(Options&)>& body) {
  return run(prog, argc, argv, usage, optionNames, TCL_STDERR, body);
}

int runApplicationUnknownToStdout(const char* prog, int argc, const char** argv, const char* usage,
                                  std::initializer_list<const char*> optionNames,
                                  const std::function<void(Options&)>& body) {
  return run(prog, argc, argv, usage, optionNames, TCL_STDOUT, body);
}

}  // namespace vorn
