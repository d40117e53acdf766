// rimage statinfo: prints a feature file of any kind: training statistics (optionally
// inverted), eigen pairs or cluster centres.
#include <strings.h>

#include <string>

#include "analysis/egv.h"
#include "analysis/entries.h"
#include "analysis/iso.h"
#include "apps/application.h"
#include "core/console.h"
#include "features/stat.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Reads one feature file and prints it in the manner of its kind. statInfoAp hands the options to
// statInfo, which turns -info into a set of bits and branches on the kind. Statistics honour -stat
// and -inv, eigen pairs pass on just whether the set is empty, and cluster centres look at the
// MEAN and STD bits.
constexpr const char* kUsage =
    "Usage: %s -in IN -stat STAT -inv INV -info INFO\n"
    "where IN      name of the feature file\n"
    "      STAT    name of the feature\n"
    "      INV     flag of inverting: Y or N (def: N)\n"
    "      INFO    flag of stat info (MEAN|STD|COV|COR, ALL) (def: MEAN)\n";

constexpr int kAllReports = 15;

// Words apply from left to right. MEAN, STD, COV and COR each add a bit, while ALL and DEF replace
// the set: STD,DEF leaves 1 but DEF,STD gives 3. Text without words gives 0.
int reportSet(const char* text) {
  int set = 0;
  for (const std::string_view word : splitWords(text, "|,;:")) {
    const std::string w(word);
    if (strcasecmp(w.c_str(), "MEAN") == 0)
      set |= 1;
    else if (strcasecmp(w.c_str(), "STD") == 0)
      set |= 2;
    else if (strcasecmp(w.c_str(), "COV") == 0)
      set |= 4;
    else if (strcasecmp(w.c_str(), "COR") == 0)
      set |= 8;
    else if (strcasecmp(w.c_str(), "ALL") == 0)
      set = kAllReports;
    else if (strcasecmp(w.c_str(), "DEF") == 0)
      set = 1;
    else
      appFail("Unknown option for -info\n");
  }
  return set;
}

// Inverting comes first, so the report shows the item as invertStatItem leaves it. A failure is
// announced and the item is still printed.
void reportStatistic(Feature& f, int i, int set, bool invert) {
  if (invert) {
    double det = 0;
    if (invertStatItem(f, i, det)) {
      print("Det: %13.7e\n", det);
    } else {
      print("feature %d can not be inverted!\n", i);
    }
  }
  printStatItem(f, i, set);
}

void statInfo(Options& options) {
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Statistical file name missing.\n");
  FeaturePtr f = readFeatures(in, nullptr);
  if (!f) appFail("Error in get features\n");
  int set = 1;
  if (const char* info = options.get("-info")) set = reportSet(info);
  // Y inverts and reports everything; N and any other word leave both as they are.
  const bool invert = options.keyword("-inv", {"N", "Y"}, 0) == 1;
  // Placed after -info is read, so that inverting overrides a narrower choice.
  if (invert) set = kAllReports;
  switch (featureKindCode(*f)) {
    case kStatFeature: {
      printStatPrivate(*f);
      printStatBands(*f);
      if (const char* name = options.get("-stat")) {
        const int i = getStatID(*f, name);
        if (i < 0) appFail(format("Can't find the stat: %s", name));
        reportStatistic(*f, i, set, invert);
      } else {
        for (int i = 0; i < f->itemCount; ++i) reportStatistic(*f, i, set, invert);
      }
      break;
    }
    case kEigenFeature:
      printEVPrivate(*f);
      printStatBands(*f);
      printEVInfo(*f, set != 0);
      break;
    // A kind that is neither statistics nor eigen pairs is printed as cluster centres. COV and COR
    // add nothing here.
    default:
      print("ISO INFO - ");
      printISOPrivate(*f);
      if (set & 1) isoPrint(*f, 0);
      if (set & 2) isoPrint(*f, 1);
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int statInfoAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage, {"-in", "-stat", "-inv", "-info"}, statInfo);
}
