// The steps every image application shares: usage, option pairs, failures with their store
// error, and the 2 / 1 / 0 answer the rimage dispatcher turns into a Tcl result. Each
// application calls these in its own order; the texts are its own.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "apps/options.h"
#include "core/failure.h"
#include "core/text.h"
#include "store/store.h"

namespace vorn {

// A failed step of an application: the text it prints on the console's standard error, then
// the store's error text of the open or create that failed (none for 0), with the reason of the
// failing system call when the store knows one.
class AppFailure : public Failure {
 public:
  AppFailure(const std::string& message, int storeError = 0)
      : Failure(message), storeText_(storeError != 0 ? storeErrorText(storeError) : std::string()) {}
  // The store's text (and reason) as printed after the message; empty for none.
  const std::string& storeText() const { return storeText_; }

 private:
  std::string storeText_;
};

// Throws AppFailure(message, storeError); messages end in their own newline where they have one.
[[noreturn]] void appFail(const std::string& message, int storeError = 0);
// Ends the run after a failure whose message the failing step has already printed.
[[noreturn]] void appFailReported();

// Runs one application: with no words prints usage (its "%s" replaced by prog) on the console's
// standard output and answers 2; otherwise parses the words into options (reporting unknown
// pairs with "Error: %d unknown param(s).\n"), runs body and answers 1, or 0 after printing the
// failure on the console's standard error. Owners inside body release their holds on every path.
int runApplication(const char* prog, int argc, const char** argv, const char* usage,
                   std::initializer_list<const char*> optionNames, const std::function<void(Options&)>& body);

// The same for the applications that report unknown pairs on the console's standard output
// (their other failures still go to standard error).
int runApplicationUnknownToStdout(const char* prog, int argc, const char** argv, const char* usage,
                                  std::initializer_list<const char*> optionNames,
                                  const std::function<void(Options&)>& body);

}  // namespace vorn
