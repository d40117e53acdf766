// The command of a gimg image: its table of subcommands and the dispatch that holds the master.
#include "display/type/command.h"
#include "vorn/export.h"

#include <span>
#include <string>

#include "core/command.h"
#include "core/preserve.h"
#include "display/configure/animate.h"
#include "display/configure/configure.h"
#include "display/configure/options.h"
#include "display/configure/view.h"
#include "display/dump/capture.h"
#include "display/dump/dump.h"
#include "display/masks/maskcmd.h"
#include "display/query/coords.h"
#include "display/query/query.h"
#include "display/query/view_edit.h"
#include "display/registry.h"

namespace vorn {
namespace {

// Runs the Tcl command that belongs to a gimg image. gimgCmd looks up word 1 in a single table,
// and the row it finds supplies the handler, which receives the master and the words unshifted, so
// argv[0] is still the command name and a subcommand's own arguments start at argv[2]. The master
// is preserved while the handler runs. The dispatch reports its own errors to the interpreter it
// was called with, whereas the handlers defined here use the interpreter stored in the master.
constexpr const char* kBadOptionTail =
    "\": must be animate bitmap2file bitmap2map canv2file canv2img canv2map capture config, cget, copy, "
    "dump, "
    "enhance, filexy, getIndices, getLookup, graph, hist, imgxy, lineh, linev, mapxy, mask, names, max, "
    "mean, min, "
    "pixel, profile, resident, rotate, section, scrxy, seek, setIndices, setLookup setPixel, setRange, "
    "stats, std, "
    "update";

int cgetCmd(GimgMaster* m, int argc, const char** argv) {
  if (argc != 3) {
    setResult(m->interp, std::string("Usage: ") + argv[0] + " cget option");
    return TCL_ERROR;
  }
  // Tk reads the field through the spec table and leaves its value, or an error for an unknown
  // option, in the interpreter result.
  return Tk_ConfigureValue(m->interp, m->mainWindow, gimgConfigSpecs, reinterpret_cast<char*>(m), argv[2], 0);
}

int configureCmd(GimgMaster* m, int argc, const char** argv) {
  // Two words describe all options, three describe the one in argv[2], and four or more set
  // options.
  if (argc == 2)
    return Tk_ConfigureInfo(m->interp, m->mainWindow, gimgConfigSpecs, reinterpret_cast<char*>(m), nullptr,
                            0);
  if (argc == 3)
    return Tk_ConfigureInfo(m->interp, m->mainWindow, gimgConfigSpecs, reinterpret_cast<char*>(m), argv[2],
                            0);
  // For "configure -maskon 0" argc is 4, so two words starting at argv[2] are passed on.
  // TK_CONFIG_ARGV_ONLY leaves options that are not named as they are, instead of putting them
  // back to their defaults.
  const int code = gimgConfigureMaster(m, argc - 2, argv + 2, TK_CONFIG_ARGV_ONLY);
  // Only success clears the result; after a failure it must keep the error message.
  if (code == TCL_OK) Tcl_ResetResult(m->interp);
  return code;
}

int namesCmd(GimgMaster* m, int argc, const char** argv) {
  if (argc != 2) {
    setResult(m->interp, std::string("Usage: ") + argv[0] + " names");
    return TCL_ERROR;
  }
  // The master serves only to reach the interpreter here; the answer is not about this one image.
  return gimgNames(m->interp);
}

// The second argument of gimgPrintLine selects the direction: 0 for lineh, 1 for linev.
int lineHCmd(GimgMaster* m, int argc, const char** argv) {
  return gimgPrintLine(m, 0, argc, argv);
}
int lineVCmd(GimgMaster* m, int argc, const char** argv) {
  return gimgPrintLine(m, 1, argc, argv);
}

int updateCmd(GimgMaster* m, int, const char**) {
  // Extra words after "update" are ignored, and the result is emptied whatever the update left in
  // it.
  gimgUpdateClient(m);
  Tcl_ResetResult(m->interp);
  return TCL_OK;
}

// Matching order: a word selects the first row whose name it abbreviates to at least the row's length.
constexpr Subcommand<GimgHandler> kSubcommands[] = {
    {"cget", 4, cgetCmd},
    {"configure", 4, configureCmd},
    {"canv2file", 6, gimgCanvas2FileXY},
    {"canv2img", 6, gimgCanvas2ImageXY},
    {"canv2map", 4, gimgCanvas2MapXY},
    {"copy", 4, gimgCopyimg},
    {"crop", 4, gimgCopysub},
    {"capture", 4, gimgCapturePixmap},
    {"bitmap2map", 7, gimgBitmap2MapXY},
    {"bitmap2file", 7, gimgBitmap2FileXY},
    {"dump", 3, gimgDump},
    {"enhance", 3, gimgEnhance},
    {"getIndices", 4, gimgGetIndices},
    {"getLookup", 4, gimgGetLookup},
    {"graph", 4, gimgGraph},
    {"hist", 4, gimgPrintHist},
    {"lineh", 5, lineHCmd},
    {"linev", 5, lineVCmd},
    {"filexy", 5, gimgBitmap2FileXY},
    {"file2canv", 5, gimgFile2CanvasXY},
    {"file2screen", 5, gimgFile2CanvasXY},
    {"imgxy", 4, gimgCanvas2ImageXY},
    {"img2canv", 4, gimgImage2CanvasXY},
    {"mapxy", 4, gimgBitmap2MapXY},
    {"map2canv", 4, gimgMap2CanvasXY},
    {"map2screen", 4, gimgMap2CanvasXY},
    {"mask", 4, gimgMask},
    {"mean", 4, gimgStats},
    {"min", 3, gimgStats},
    {"max", 3, gimgStats},
    {"names", 3, namesCmd},
    {"stats", 3, gimgStats},
    {"std", 3, gimgStats},
    {"scrxy", 3, gimgScreenXY},
    {"seek", 3, gimgSeekVolume},
    {"setIndices", 3, gimgSetIndices},
    {"setPixel", 3, gimgSetPixel},
    {"setLookup", 3, gimgSetLookup},
    {"setRange", 3, gimgSetRange},
    {"section", 3, gimgPrintSection},
    {"pixel", 4, gimgPrintPixel},
    {"profile", 4, gimgPrintProfile},
    {"rotate", 2, gimgRotate},
    {"resident", 2, gimgResident},
    {"update", 2, updateCmd},
    {"animate", 2, gimgAnimate},
};

}  // namespace

int gimgCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* m = static_cast<GimgMaster*>(data);
  if (argc < 2) {
    setResult(interp, std::string("Usage: ") + argv[0] + " option ?arg arg ...?");
    return TCL_ERROR;
  }
  // Row order matters for short words: "set" already satisfies setIndices, the first of the set
  // rows, while "setL" is no prefix of that name and goes on to setLookup.
  const auto* row = findSubcommand(std::span<const Subcommand<GimgHandler>>(kSubcommands), argv[1]);
  if (row == nullptr) {
    setResult(interp, std::string("bad option \"") + argv[1] + kBadOptionTail);
    return TCL_ERROR;
  }
  // destroyMaster sets this flag before it takes anything apart, so a call arriving during or
  // after that reaches no handler.
  if (m->deleted) return TCL_ERROR;
  Tcl_ResetResult(interp);
  // A handler may run scripts that delete the image: the record stays until it returns.
  const Preserved hold(m);
  return row->handler(m, argc, argv);
}

}  // namespace vorn

// The command procedure under its C name, for extensions that call an image's command directly.
extern "C" VORN_EXPORT int gimgCmd(ClientData master, Tcl_Interp* interp, int argc, const char** argv) {
  // This must stay the same guardedProc instance that gimgCreate registers, because gimgGetByName0
  // recognises a gimg command by comparing that procedure's address.
  return vorn::guardedProc<vorn::gimgCmd>(master, interp, argc, argv);
}
