// rimage egv (and calc egv): the principal components of one training statistic, written as an
// eigen-vector file.
#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/egv.h"
#include "analysis/entries.h"
#include "apps/application.h"
#include "core/console.h"
#include "features/stat.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Turns a command line into one principal-component run: a STATFTUR feature is read, one of its
// statistics chosen, the leading eigen pairs computed by egvCalc and written to a feature file,
// and their summed percentages printed. runApplication hands the options to computeEigenVectors,
// which asks chooseStatistic for the index. Failed checks end in appFail, and the code after them
// relies on that call not returning.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -stat STAT -id ID -negvs NEGVS -o OPT -iter ITER -err ERR\n"
    "where IN    the input stat file\n"
    "      OUT   the output eigen vector file\n"
    "      STAT  the name of the stat\n"
    "      ID    the id number of the stat\n"
    "      NEGVS the number of eigen vectors\n"
    "      OPT   NORM or NONNORM (def:NONORM)\n"
    "      ITER  iteration number (def:512)\n"
    "      ERR   error of convergence (def:0.0000000001)\n";

// -id wins over -stat, and with neither the first statistic is taken. Indices are 0-based: with 3
// items, -id 2 is the last one and -id 3 fails. A feature without items fails on every path.
int chooseStatistic(Options& options, const Feature& stat) {
  if (const char* id = options.get("-id")) {
    const int i = options.integer("-id", 0);
    if (i < 0 || i >= stat.itemCount) appFail(format("Invalid statID %s\n", id));
    return i;
  }
  if (stat.itemCount < 1) appFail("Invalid statID 0\n");
  if (const char* name = options.get("-stat")) {
    const int i = getStatID(stat, name);
    if (i < 0) appFail(format("Couldn't find stat: %s\n", name));
    return i;
  }
  return 0;
}

void computeEigenVectors(Options& options) {
  const int iterations = options.integer("-iter", 512);
  const auto err = static_cast<float>(options.real("-err", 1e-10));
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input stat file missing!\n");
  FeaturePtr stat = readFeatures(in, "STATFTUR");
  if (!stat) appFail(format("Fail to get feature file: %s\n", in));
  const char* out = options.get("-out");
  if (out == nullptr) appFail("output eigen vector file missing!\n");
  // Without -negvs as many pairs as bands are asked for; -negvs 9 on 4 bands gives 4, and a
  // negative count gives 0.
  const int pairs = std::clamp(options.integer("-negvs", stat->nBands), 0, stat->nBands);
  const int i = chooseStatistic(options, *stat);
  const int form = options.keyword("-o", {"NONNORM", "NORM"}, 0);
  if (form < 0) appFail(format("Undefined option: %s\n", options.get("-o")));
  const bool normalize = form == 1;
  const std::string source = std::string(in) + " " + statName(getStat(*stat, i)) + " " + std::to_string(i);
  FeaturePtr f = egvCalc(*stat, i, pairs, normalize, err, std::max(iterations, 1), source);
  if (!writeFeatures(out, *f)) appFailReported();  // with the path and the system's reason
  double total = 0;
  for (int j = 0; j < f->itemCount; ++j) {
    float percent;
    // The percentage follows the 4-byte id and the 4-byte value. With eigen values 3 and 1 and
    // -negvs 1 the total is 75, the share of the variance that is kept.
    std::memcpy(&percent, featureItem(*f, j).data() + 8, sizeof percent);
    total += percent;
  }
  print("AEVPct: %.6f\n", total);
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int egvAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-in", "-out", "-stat", "-id", "-negvs", "-o", "-iter", "-err"},
                        computeEigenVectors);
}
