// rimage data: pixel values given as text written into a rectangle of an image.
#include "apps/application.h"
#include "apps/hold.h"
#include "transform/entries.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in imgID -data DATA -u UPDATE\n"
    "where imgID  image ID: a tag or a file name\n"
    "      DATA   image data scripts: BSQ|BIL|BIP startBand nbands x y width height values...\n"
    "      UPDATE flag of updating clients: 0 or 1 (def: 1)\n";

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int dataRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage, {"-in", "-data", "-u"}, [](Options& options) {
    const int update = options.integer("-u", 1);
    const char* data = options.get("-data");
    if (data == nullptr) appFail("missing data scripts\n");
    const char* in = options.get("-in");
    if (in == nullptr) appFail("missing input IMGID\n");
    ImageHold image = openImage(in, "Error in open ramimg: %s\n");
    if (parseASCIIData(image.get(), data) == 0) appFailReported();  // it names the field it could not read
    finishOutput(image.get(), update != 0 ? 2 : 0);
  });
}
