// The gimg Tk image type: creating and deleting masters, their instances and the registration.
#include <tcl.h>
#include <tk.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/console.h"
#include "core/preserve.h"
#include "display/configure/animate.h"
#include "display/configure/configure.h"
#include "display/configure/options.h"
#include "display/configure/palette.h"
#include "display/configure/resources.h"
#include "display/configure/view.h"
#include "display/registry.h"
#include "display/render/render.h"
#include "display/render/strips.h"
#include "display/type/command.h"
#include "display/type/gimg.h"
#include "vorn/export.h"

namespace vorn {
namespace {

// Connects gimg masters to Tk's image machinery from creation to release. Gimg_Init registers the
// type once; Tk then calls gimgCreate for a new image, gimgGet and gimgFree for its uses in
// windows, and gimgDelete at its end. An image and its Tcl command go together: deleting either
// one leads to the other, and the deleted flag, tkMaster and imageCmd stop that circle.
// destroyMaster does the taking apart on each of these paths, while the record's memory waits
// until nobody preserves it.
bool typeRegistered = false;

// Has the signature Tcl_EventuallyFree expects. What the record owned has been released by
// destroyMaster before this runs.
void freeMasterRecord(char* data) {
  ckfree(data);
}

// Owner and client data are both the master, so a callback given either can find it. The node
// starts unlinked.
void initClient(RAMImageClient& client, void (*configure)(void*), void (*update)(void*), GimgMaster* master) {
  client.configureProc = configure;
  client.updateProc = update;
  client.owner = master;
  client.clientData = master;
  client.next = nullptr;
}

// Sets every field that is read before the first configuration.
void initMaster(GimgMaster* m, Tcl_Interp* interp, const char* name, Tk_ImageMaster tkMaster) {
  // Relies on gimgCreate having zeroed the record: fields not set here start as 0 or null.
  m->tkMaster = tkMaster;
  m->interp = interp;
  m->imageName = static_cast<char*>(ckalloc(std::strlen(name) + 1));
  std::strcpy(m->imageName, name);
  m->mainWindow = Tk_MainWindow(interp);
  m->display = Tk_Display(m->mainWindow);
  m->colormap = Tk_Colormap(m->mainWindow);
  m->depth = Tk_Depth(m->mainWindow);
  m->visual = Tk_Visual(m->mainWindow);
  m->head.recordBytes = 512;
  // Descriptor 0 is a valid file, so "none open" has to be -1 and cannot be left to the zeroing.
  m->head.dataFd = -1;
  m->head.background = -1;
  m->foregroundUid = Tk_GetUid("#ffffff");
  m->backgroundUid = Tk_GetUid("#000000");
  m->stippleUid = Tk_GetUid("None");
  // Either colour may come back null; gimgCreate checks both, and scratch too, once the command
  // exists.
  m->backgroundColor = Tk_GetColor(interp, m->mainWindow, m->backgroundUid);
  m->foregroundColor = Tk_GetColor(interp, m->mainWindow, m->foregroundUid);
  for (BitMask* mask : {&m->resultMask, &m->frameMask, &m->clipMask, &m->classMask, &m->dataMask})
    maskInit(mask);
  std::memset(m->dataTable, 1, sizeof m->dataTable);
  std::memset(m->classTable, 1, sizeof m->classTable);
  // Entry 0 of the class table is the one entry that starts at 0.
  m->classTable[0] = 0;
  m->maskState = 1;  // masking on in kind 1, as -maskon starts
  m->clipXor = m->frameXor = m->frameDynamic = 1;
  initClient(m->imageClient, gimgClientConfigure, gimgClientUpdate, m);
  initClient(m->maskSourceClient, gimgMaskClientConfigure, gimgClientUpdate, m);
  initClient(m->maskImageClient, gimgMaskClientConfigure, gimgClientUpdate, m);
  dpInit(&m->columnPort);
  dpInit(&m->rowPort);
  for (ViewPort* port : {&m->viewPort, &m->maskPort, &m->framePort}) vpInit(port, m->display);
  m->outHigh = 255;
  m->trackedBackground = -1;
  m->animDelay = -1;
  m->animRepeat = 1;
  // Identity tables: entry 0 holds 0 and entry 255 holds 255, so a lookup changes nothing until a
  // table is replaced.
  for (auto& table : m->userTables) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  }
  m->palette[0] = -1;
  m->scratch = makeScratchImage(m);
}

// Takes a master apart; the record itself goes when nobody preserves it any more.
void destroyMaster(GimgMaster* m) {
  // Set first, because the steps below can lead back here: gimgDelete and gimgCmdDeletedProc both
  // test it.
  m->deleted = 1;
  if (m->instances != nullptr) printError("tried to delete gimg image when clients still exist");
  gimgRemoveFromAnimationQueue(m);
  gimgErase(m);
  m->tkMaster = nullptr;
  if (m->imageCmd != nullptr) {
    // The token is cleared before the deletion, which calls gimgCmdDeletedProc. That procedure
    // finds tkMaster null as well and does not ask Tk to delete the image again.
    Tcl_Command command = m->imageCmd;
    m->imageCmd = nullptr;
    Tcl_DeleteCommandFromToken(m->interp, command);
  }
  // The pointers are taken out of the record first, so that nothing reached while the images are
  // closing finds them through the master.
  RAMImage* shown = m->image;
  RAMImage* maskImage = m->maskImage;
  RAMImage* maskSource = m->maskSource;
  m->image = m->maskImage = m->maskSource = nullptr;
  maskClose(&m->resultMask);  // its bits lie over the exported mask image
  if (shown != nullptr) closeRAMImage(shown, &m->imageClient);
  if (maskImage != nullptr) closeRAMImage(maskImage, &m->maskImageClient);
  if (maskSource != nullptr) closeRAMImage(maskSource, &m->maskSourceClient);
  releaseViewResources(m);
  Tk_FreeOptions(gimgConfigSpecs, reinterpret_cast<char*>(m), m->display, 0);
  ckfree(m->imageName);
  m->imageName = nullptr;
  // Frees at once when nobody preserves the record, otherwise at the last release. gimgCmd and
  // gimgCreate may still hold it here.
  Tcl_EventuallyFree(m, freeMasterRecord);
}

// Tk calls an image type registered with Tk_CreateOldImageType with the words as strings.
int gimgCreate(Tcl_Interp* interp, char* name, int objc, char** words, Tk_ImageType*, Tk_ImageMaster tkMaster,
               ClientData* clientData) {
  const char** argv = const_cast<const char**>(words);
  auto* m = reinterpret_cast<GimgMaster*>(ckalloc(sizeof(GimgMaster)));
  // ckalloc does not clear memory, and initMaster sets only part of the record.
  std::memset(static_cast<void*>(m), 0, sizeof(GimgMaster));
  initMaster(m, interp, name, tkMaster);
  m->imageCmd = Tcl_CreateCommand(interp, name, guardedProc<vorn::gimgCmd>, m, gimgCmdDeletedProc);
  bool ok = true;
  if (m->scratch == nullptr) {
    Tcl_AddErrorInfo(interp, "\nFail to allocate ximg.");
    ok = false;
  } else if (m->foregroundColor == nullptr || m->backgroundColor == nullptr) {
    Tcl_AddErrorInfo(interp, "\nFail to allocate fg/bg color.");
    ok = false;
  }
  // Short-circuits on the first failure. gimgGetGC reports success as 0, gimgAdd as true.
  ok = ok && gimgGetGC(m) == 0 && gimgAdd(m);
  // Configuration may delete the image, and m->deleted is read afterwards, so the record has to
  // outlive both that call and destroyMaster below.
  const Preserved hold(m);
  // Flags are 0 here, unlike in configureCmd, so options not named receive their defaults.
  if (ok) ok = gimgConfigureMaster(m, objc, argv, 0) == TCL_OK && !m->deleted;
  if (!ok) {
    // Tk forgets a master whose creation fails without calling the delete procedure.
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    // Taking the master apart can overwrite the interpreter result; the extra reference keeps the
    // error message alive until it is put back.
    Tcl_IncrRefCount(result);
    if (!m->deleted) destroyMaster(m);
    Tcl_SetObjResult(interp, result);
    Tcl_DecrRefCount(result);
    return TCL_ERROR;
  }
  *clientData = m;
  return TCL_OK;
}

// Each call makes a new instance at the head of the list, even for a window that already has one.
// Tk hands the returned pointer back to gimgFree.
ClientData gimgGet(Tk_Window window, ClientData masterData) {
  auto* m = static_cast<GimgMaster*>(masterData);
  auto* instance = reinterpret_cast<GimgInstance*>(ckalloc(sizeof(GimgInstance)));
  instance->master = m;
  instance->window = window;
  instance->next = m->instances;
  m->instances = instance;
  m->instanceCount += 1;
  return instance;
}

void gimgFree(ClientData instanceData, Display*) {
  auto* instance = static_cast<GimgInstance*>(instanceData);
  GimgMaster* m = instance->master;
  // Walks the links rather than the instances, so the head needs no special case: in A, B, C,
  // freeing B makes A's next point to C.
  for (GimgInstance** link = &m->instances; *link != nullptr; link = &(*link)->next) {
    if (*link == instance) {
      *link = instance->next;
      m->instanceCount -= 1;
      break;
    }
  }
  ckfree(instance);
}

void gimgDelete(ClientData masterData) {
  auto* m = static_cast<GimgMaster*>(masterData);
  // The master may already have been taken apart by another path; a second pass would release its
  // resources twice.
  if (m->deleted) return;
  destroyMaster(m);
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

// The argv-style image type record.
VORN_EXPORT Tk_ImageType tkGimgImageType = {
    const_cast<char*>("gimg"),
    reinterpret_cast<Tk_ImageCreateProc*>(gimgCreate),
    gimgGet,
    gimgDisplay0,
    gimgFree,
    gimgDelete,
    nullptr,
    nullptr,
    nullptr,
};

int Gimg_Init(Tcl_Interp*) {
  // Registration is for the process, so a second interpreter skips it and only calls openRegistry.
  if (!typeRegistered) {
    Tk_CreateOldImageType(&tkGimgImageType);
    typeRegistered = true;
  }
  openRegistry();
  return TCL_OK;
}

GimgMaster* gimgGetByName0(Tcl_Interp* interp, const char* name) {
  // Built as a list, so a name with spaces or brackets stays one word and is not substituted.
  Tcl_Obj* words[3] = {Tcl_NewStringObj("image", -1), Tcl_NewStringObj("type", -1),
                       Tcl_NewStringObj(name, -1)};
  Tcl_Obj* script = Tcl_NewListObj(3, words);
  Tcl_IncrRefCount(script);
  const Preserved holdInterp(interp);
  GimgMaster* found = nullptr;
  if (Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL) == TCL_OK &&
      std::strcmp(Tcl_GetStringResult(interp), "gimg") == 0) {
    Tcl_CmdInfo info;
    // The command's procedure is compared before its client data is taken for a master, so another
    // command under the image's name yields null. The interpreter result keeps what "image type"
    // left there.
    if (Tcl_GetCommandInfo(interp, name, &info) && info.proc == guardedProc<vorn::gimgCmd>) {
      found = static_cast<GimgMaster*>(info.clientData);
    }
  }
  Tcl_DecrRefCount(script);
  return found;
}

void gimgDeleteAll(void) {
  GimgMaster** registry = registrySlots();
  if (registry == nullptr) return;
  for (int i = 0; i < kRegistrySlots; ++i) {
    GimgMaster* m = registry[i];
    if (m == nullptr) continue;
    if (m->imageCmd != nullptr) {
      Tcl_Command command = m->imageCmd;
      Tcl_DeleteCommandFromToken(m->interp, command);  // its delete procedure deletes the image
    }
    // The command's deletion may have freed m, so the slot is compared first and m->deleted is
    // read only if the slot still holds it. This covers masters without a command and those for
    // which Tk had no name.
    if (registry[i] == m && !m->deleted) destroyMaster(m);
  }
  closeRegistry();
}

void gimgCmdDeletedProc(ClientData data) {
  auto* m = static_cast<GimgMaster*>(data);
  gimgRemoveFromAnimationQueue(m);
  // Tcl is already removing the command, so destroyMaster must not find a token to delete again.
  m->imageCmd = nullptr;
  if (m->tkMaster != nullptr && !m->deleted) {
    const char* name = Tk_NameOfImage(m->tkMaster);
    Tcl_Interp* interp = m->interp;
    const Preserved holdInterp(interp);
    const Preserved hold(m);
    // While the main window is being destroyed Tk has no name for the image and deletes it itself.
    if (name != nullptr) {
      // The name belongs to Tk's own image record, which the deletion may release while the name
      // is still in use.
      const std::string copy(name);
      Tk_DeleteImage(interp, copy.c_str());
    }
  }
}

}  // extern "C"
