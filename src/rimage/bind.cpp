// rimage bind: makes an object command for an image, or points an existing one at another.
#include <string>

#include "core/command.h"
#include "core/options.h"
#include "rimage/handlers.h"
#include "rimage/object.h"

namespace vorn {

namespace {

// Region and pairs given with bind; a failure deletes the object, which gives the image back.
int applyBindSettings(Tcl_Interp* interp, const std::string& name, RimgObject& object, const char* roi,
                      const char* bands) {
  // The limits come from the image just bound, so object.image has to be set before this runs.
  const ImageHead& h = object.image->imageHead;
  const char* message = nullptr;
  if (roi != nullptr && !rimgParseROI(roi, h.columns, h.rows, object.region)) {
    // The first failure decides the message: after a bad region the band pairs are not parsed.
    message = "Invalid ROI.";
  } else if (bands != nullptr && !rimgParseBandPairs(bands, h.bands, object.pairs)) {
    message = "Invalid band specification";
  }
  if (message == nullptr) return TCL_OK;
  // The object must not be touched after this call; name belongs to the caller and message is a
  // literal, so both are still usable.
  Tcl_DeleteCommand(interp, name.c_str());
  setResult(interp, message);
  return TCL_ERROR;
}

}  // namespace

int rimgBind(const RimgCall& call) {
  // The values are read back by index below, so the order of the rows matters.
  OptionEntry table[] = {{"-obj", nullptr}, {"-file", nullptr}, {"-roi", nullptr}, {"-bands", nullptr}};
  if (call.argc == 2 || parseOptions(table, wordsAfterSubcommand(call)) != 0) {
    setResult(call.interp, usageOf(call, " -file FILE [-obj objName] [-roi ROI] [-bands bands]"));
    return TCL_ERROR;
  }
  const char* objName = table[0].value;
  const char* file = table[1].value;
  if (file == nullptr) {
    setResult(call.interp, "Error: FILE missing.");
    return TCL_ERROR;
  }
  int error = 0;
  // Opened before the old image of an existing object is closed, so a failed open leaves that
  // object as it was.
  RAMImage* image = openRAMImage(objName, file, nullptr, nullptr, &error);
  if (image == nullptr) {
    setResultWithStoreError(call.interp, std::string("Error in open ") + file, error);
    return TCL_ERROR;
  }
  const std::string name = objName != nullptr ? objName : image->tag;
  RimgObject* object = findObject(call.interp, name.c_str());
  const bool retarget = object != nullptr;
  if (retarget) {
    closeRAMImage(object->image, &object->client);
  } else {
    Tcl_CmdInfo info;
    // Reached when no image object has this name. Creating the object over another Tcl command
    // would replace that command, so the new image is given back instead; no client is linked yet,
    // hence the nullptr.
    if (Tcl_GetCommandInfo(call.interp, name.c_str(), &info) != 0) {
      closeRAMImage(image, nullptr);
      setResult(call.interp, "Error: objName conflits with Tcl command.");
      return TCL_ERROR;
    }
    object = createObject(call.interp, name.c_str());
  }
  object->image = image;
  linkRAMImageClient(&object->client, image);
  // Runs before the options are applied, so -roi and -bands have the last word.
  rimgObjConfigurate(object);
  if (applyBindSettings(call.interp, name, *object, table[2].value, table[3].value) != TCL_OK)
    return TCL_ERROR;
  setResult(call.interp, name);
  return TCL_OK;
}

}  // namespace vorn
