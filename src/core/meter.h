// The progress meter of long operations, the pause and abort poll, and the event pump.
#pragma once

#include <string>

namespace vorn {

// Reports progress of one long operation on the meter: call advance(done) as work completes;
// it shows the fraction each time it passes the next step, and finish() shows 1 and resets.
class Meter {
 public:
  Meter(std::string label, double total);
  void advance(double done);
  void finish();

 private:
  std::string label_;
  double total_;
  double threshold_;
};

}  // namespace vorn
