/*
 * Implements the gimg image type for Tk, with one master record per image and one instance record
 * for each use of it in a window. Gimg_Init registers the type and allocates the slot table,
 * without which gimgAdd, and so image creation, fails. A master is reached both through its Tk
 * image and through its Tcl command; deleting either one ends in destroyMaster, and the deleted
 * flag stops the second path. Callbacks hold the record with Tcl_Preserve, so its memory outlasts
 * a teardown that happens while they run.
 */
#include <tcl.h>
#include <tk.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/console.h"
#include "display/animate.h"
#include "display/command.h"
#include "display/configure.h"
#include "display/gimg.h"
#include "display/options.h"
#include "display/palette.h"
#include "display/render.h"
#include "display/strips.h"
#include "display/view.h"

namespace vorn {
namespace {

// Null before Gimg_Init and again after gimgDeleteAll, so each user has to test it.
GimgMaster** registry = nullptr;
// Stays true after gimgDeleteAll, so a later Gimg_Init makes a new table without registering the
// type twice.
bool typeRegistered = false;

constexpr int kScratchSide = 128;

XImage* makeScratchImage(GimgMaster* master) {
  const int format = master->depth < 2 ? XYBitmap : ZPixmap;
  // No pixel memory is attached here. With 0 bytes per line Xlib works out the row length itself:
  // at 32 bits per pixel a row takes 128 * 4 = 512 bytes.
  XImage* image = XCreateImage(master->display, master->visual, static_cast<unsigned>(master->depth), format,
                               0, nullptr, kScratchSide, kScratchSide, 32, 0);
  if (image != nullptr) {
    // Rows are packed in the host's order; X converts when the server's differs.
    const int one = 1;
    // The first byte of an int holding 1 is 1 only on a little-endian host.
    image->byte_order = *reinterpret_cast<const char*>(&one) ? LSBFirst : MSBFirst;
  }
  return image;
}

// Has the signature Tcl_EventuallyFree asks for. It frees the bare record; whatever the record
// owned is released earlier, in destroyMaster.
void freeMasterRecord(char* data) {
  ckfree(data);
}

// The client records lie inside the master and are passed by address to closeRAMImage, so the
// master must not be freed before its images are closed.
void initClient(RAMImageClient& client, void (*configure)(void*), void (*update)(void*), GimgMaster* master) {
  client.configureProc = configure;
  client.updateProc = update;
  client.owner = master;
  client.clientData = master;
  client.next = nullptr;
}

// Sets every field that is read before the first configuration.
void initMaster(GimgMaster* m, Tcl_Interp* interp, const char* name, Tk_ImageMaster tkMaster) {
  // Fields not set in this function rely on the zero fill done by gimgCreate, among them deleted,
  // the instance list and the GCs.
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
  // -1 stands for no open file, because 0 is a valid descriptor.
  m->head.dataFd = -1;
  m->head.background = -1;
  m->foregroundUid = Tk_GetUid("#ffffff");
  m->backgroundUid = Tk_GetUid("#000000");
  m->stippleUid = Tk_GetUid("None");
  // Either colour can come back null; gimgCreate checks both before gimgGetGC reads their pixels.
  m->backgroundColor = Tk_GetColor(interp, m->mainWindow, m->backgroundUid);
  m->foregroundColor = Tk_GetColor(interp, m->mainWindow, m->foregroundUid);
  for (BitMask* mask : {&m->resultMask, &m->frameMask, &m->clipMask, &m->classMask, &m->dataMask})
    maskInit(mask);
  std::memset(m->dataTable, 1, sizeof m->dataTable);
  std::memset(m->classTable, 1, sizeof m->classTable);
  m->classTable[0] = 0;
  m->maskState = 1;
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
  // The user tables start as the identity, so entry 7 holds 7 and applying one changes nothing.
  for (auto& table : m->userTables) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  }
  m->palette[0] = -1;
  m->scratch = makeScratchImage(m);
}

// Each pointer is cleared after the release, so this also works on a master whose GCs were made
// only in part, or not at all.
void freeGCs(GimgMaster* m) {
  for (GC* gc : {&m->windowGC, &m->bitmapGC, &m->drawGC}) {
    if (*gc != nullptr) XFreeGC(m->display, *gc);
    *gc = nullptr;
  }
}

// Takes a master apart; the record itself goes when nobody preserves it any more.
void destroyMaster(GimgMaster* m) {
  // Set before anything is released, because deleting the command and closing the images below can
  // call back into code that tests it.
  m->deleted = 1;
  if (m->instances != nullptr) printError("tried to delete gimg image when clients still exist");
  gimgRemoveFromAnimationQueue(m);
  // Taken out of the registry early, so that lookups by name cannot find a master that is half
  // taken apart.
  gimgErase(m);
  m->tkMaster = nullptr;
  FreeGimgPalette(m);
  if (m->imageCmd != nullptr) {
    Tcl_Command command = m->imageCmd;
    // Cleared before the deletion, so that the token is not used a second time by code the
    // deletion runs.
    m->imageCmd = nullptr;
    Tcl_DeleteCommandFromToken(m->interp, command);
  }
  RAMImage* shown = m->image;
  RAMImage* maskImage = m->maskImage;
  RAMImage* maskSource = m->maskSource;
  // The fields are emptied before the images are closed, so anything called during the closing
  // finds no image in the master.
  m->image = m->maskImage = m->maskSource = nullptr;
  maskClose(&m->resultMask);  // its bits lie over the exported mask image
  if (shown != nullptr) closeRAMImage(shown, &m->imageClient);
  if (maskImage != nullptr) closeRAMImage(maskImage, &m->maskImageClient);
  if (maskSource != nullptr) closeRAMImage(maskSource, &m->maskSourceClient);
  freeGCs(m);
  for (Region* region : {&m->viewRegion, &m->clipRegion}) {
    if (*region != nullptr) XDestroyRegion(*region);
    *region = nullptr;
  }
  if (m->stipple != 0) Tk_FreeBitmap(m->display, m->stipple);
  m->stipple = 0;
  if (m->foregroundColor != nullptr) Tk_FreeColor(m->foregroundColor);
  if (m->backgroundColor != nullptr) Tk_FreeColor(m->backgroundColor);
  m->foregroundColor = m->backgroundColor = nullptr;
  polygDelete(m->clipPolygons);
  polygDelete(m->framePolygons);
  m->clipPolygons = m->framePolygons = nullptr;
  dpClose(&m->columnPort);
  dpClose(&m->rowPort);
  for (ViewPort* port : {&m->viewPort, &m->maskPort, &m->framePort}) vpClose(port);
  // resultMask is missing from this list because it had to be closed before the mask image,
  // further up.
  for (BitMask* mask : {&m->frameMask, &m->clipMask, &m->classMask, &m->dataMask}) maskClose(mask);
  gimgReleaseStrips(m);
  if (m->scratch != nullptr) {
    m->scratch->data = nullptr;  // XDestroyImage frees the data pointer
    XDestroyImage(m->scratch);
    m->scratch = nullptr;
  }
  // Option fields released above are null or zero by now, and Tk_FreeOptions passes over those, so
  // nothing is freed twice.
  Tk_FreeOptions(gimgConfigSpecs(), reinterpret_cast<char*>(m), m->display, 0);
  ckfree(m->imageName);
  m->imageName = nullptr;
  Tcl_EventuallyFree(m, freeMasterRecord);
}

// Tk calls an image type registered with Tk_CreateOldImageType with the words as strings.
int gimgCreate(Tcl_Interp* interp, char* name, int objc, char** words, Tk_ImageType*, Tk_ImageMaster tkMaster,
               ClientData* clientData) {
  const char** argv = const_cast<const char**>(words);
  auto* m = reinterpret_cast<GimgMaster*>(ckalloc(sizeof(GimgMaster)));
  // The zero fill has to come before initMaster, which sets only the fields that start with
  // another value or are needed early.
  std::memset(static_cast<void*>(m), 0, sizeof(GimgMaster));
  initMaster(m, interp, name, tkMaster);
  // Created before the checks below, so a failure from here on has a command to remove as well;
  // destroyMaster does that.
  m->imageCmd = Tcl_CreateCommand(interp, name, guardedProc<gimgCmd>, m, gimgCmdDeletedProc);
  bool ok = true;
  if (m->scratch == nullptr) {
    Tcl_AddErrorInfo(interp, "\nFail to allocate ximg.");
    ok = false;
  } else if (m->foregroundColor == nullptr || m->backgroundColor == nullptr) {
    Tcl_AddErrorInfo(interp, "\nFail to allocate fg/bg color.");
    ok = false;
  }
  // The order matters: gimgGetGC reads the colours, so it may run only while ok is still true.
  // Note the opposite results: gimgGetGC returns 0 on success, gimgAdd returns 1.
  ok = ok && gimgGetGC(m) == 0 && gimgAdd(m);
  // Configuring can run code that deletes the image. The hold keeps the record readable for the
  // deleted tests that follow.
  Tcl_Preserve(m);
  if (ok) ok = gimgConfigureMaster(m, objc, argv, 0) == TCL_OK && !m->deleted;
  if (!ok) {
    // Tk forgets a master whose creation fails without calling the delete procedure.
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    // The error message is held by a reference of its own, because destroying the master deletes a
    // command and may change the interpreter's result.
    Tcl_IncrRefCount(result);
    if (!m->deleted) destroyMaster(m);
    Tcl_SetObjResult(interp, result);
    Tcl_DecrRefCount(result);
    Tcl_Release(m);
    return TCL_ERROR;
  }
  Tcl_Release(m);
  *clientData = m;
  return TCL_OK;
}

// Called by Tk for each use of the image in a window. The new instance goes to the head of the
// master's list, and gimgFree takes it out again.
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
  // Walks the links rather than the instances, so removing the first one needs no special case.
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
  // The master may already have been destroyed by another path, such as a failed creation or
  // gimgDeleteAll.
  if (m->deleted) return;
  destroyMaster(m);
}

}  // namespace

GimgMaster** registrySlots() {
  return registry;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// The argv-style image type record.
[[gnu::visibility("default")]] Tk_ImageType tkGimgImageType = {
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

// May be called again, for instance for a second interpreter: the type and the table are shared by
// the process and set up once.
int Gimg_Init(Tcl_Interp*) {
  if (!typeRegistered) {
    Tk_CreateOldImageType(&tkGimgImageType);
    typeRegistered = true;
  }
  if (registry == nullptr) {
    registry = reinterpret_cast<GimgMaster**>(ckalloc(sizeof(GimgMaster*) * kRegistrySlots));
    std::memset(static_cast<void*>(registry), 0, sizeof(GimgMaster*) * kRegistrySlots);
  }
  return TCL_OK;
}

// Takes the first free slot, so slots of deleted images are used again. Returns 1 on success and 0
// when the table is full or was not allocated.
int gimgAdd(GimgMaster* master) {
  if (registry != nullptr) {
    for (int i = 0; i < kRegistrySlots; ++i) {
      if (registry[i] == nullptr) {
        registry[i] = master;
        return 1;
      }
    }
  }
  printError("Fail to add the gimg.\n");
  return 0;
}

// Does nothing for a master that is not registered, so a master whose creation failed before
// gimgAdd can be passed too.
void gimgErase(GimgMaster* master) {
  if (registry == nullptr) return;
  for (int i = 0; i < kRegistrySlots; ++i) {
    if (registry[i] == master) registry[i] = nullptr;
  }
}

GimgMaster* gimgGetByName(Tcl_Interp* interp, const char* name) {
  if (name == nullptr || registry == nullptr) return nullptr;
  // Resolve the name to a command, so that names in a namespace and renamed commands are found.
  Tcl_Command command = Tcl_FindCommand(interp, name, nullptr, 0);
  if (command == nullptr) return nullptr;
  GimgMaster* found = nullptr;
  forEachMaster([&](GimgMaster* m) {
    // Compares command tokens, not names, since a token stays the same when its command is
    // renamed. The interpreter is checked because the table holds the masters of all interpreters.
    if (found == nullptr && m->interp == interp && m->imageCmd == command && !m->deleted) found = m;
  });
  return found;
}

// Asks Tk for the image's type instead of searching the registry. Returns null when the name is no
// image, is of another type, or its command is not the one made by gimgCreate.
GimgMaster* gimgGetByName0(Tcl_Interp* interp, const char* name) {
  Tcl_Obj* words[3] = {Tcl_NewStringObj("image", -1), Tcl_NewStringObj("type", -1),
                       Tcl_NewStringObj(name, -1)};
  // Built as a list so that a name with spaces or special characters stays a single word when
  // evaluated.
  Tcl_Obj* script = Tcl_NewListObj(3, words);
  Tcl_IncrRefCount(script);
  Tcl_Preserve(interp);
  GimgMaster* found = nullptr;
  if (Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL) == TCL_OK &&
      std::strcmp(Tcl_GetStringResult(interp), "gimg") == 0) {
    Tcl_CmdInfo info;
    // Another command may have taken the image's name. Comparing the procedure makes sure that the
    // client data really is a GimgMaster before the cast.
    if (Tcl_GetCommandInfo(interp, name, &info) && info.proc == guardedProc<gimgCmd>) {
      found = static_cast<GimgMaster*>(info.clientData);
    }
  }
  Tcl_Release(interp);
  Tcl_DecrRefCount(script);
  return found;
}

// Appends each name followed by a space, the last one included, in slot order and for all
// interpreters.
int gimgNames(Tcl_Interp* interp) {
  std::string names;
  forEachMaster([&](GimgMaster* m) {
    names += m->imageName;
    names += ' ';
  });
  appendResult(interp, names);
  return TCL_OK;
}

// Empties the registry and frees the table. Until Gimg_Init runs again, gimgAdd fails and the
// lookups find nothing.
void gimgDeleteAll(void) {
  if (registry == nullptr) return;
  for (int i = 0; i < kRegistrySlots; ++i) {
    GimgMaster* m = registry[i];
    if (m == nullptr) continue;
    if (m->imageCmd != nullptr) {
      Tcl_Command command = m->imageCmd;
      Tcl_DeleteCommandFromToken(m->interp, command);  // its delete procedure deletes the image
    }
    // Covers a master without a command, or one whose command went without taking the image along.
    // The slot is compared first because destroyMaster clears it: if it has changed, m may already
    // be freed and must not be read.
    if (registry[i] == m && !m->deleted) destroyMaster(m);
  }
  ckfree(registry);
  registry = nullptr;
}

// Returns 0 on success. It can be called again to pick up new colours, as existing GCs are freed
// before they are replaced; the colours must not be null.
int gimgGetGC(GimgMaster* m) {
  // A Tk window has no X window id until it is made to exist, and XCreateGC needs a real drawable.
  Tk_MakeWindowExist(m->mainWindow);
  Window window = Tk_WindowId(m->mainWindow);
  if (window == 0) {
    Tcl_AddErrorInfo(m->interp, "Fail to get GC.\n");
    return 1;
  }
  XGCValues values{};
  values.foreground = m->foregroundColor->pixel;
  values.background = m->backgroundColor->pixel;
  // Keeps the server from sending an exposure event after each copy made with this GC.
  values.graphics_exposures = False;
  const unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures;
  if (m->windowGC != nullptr) XFreeGC(m->display, m->windowGC);
  m->windowGC = XCreateGC(m->display, window, mask, &values);
  // A new GC does not inherit the stipple of the one it replaces, so it has to be set again.
  if (m->stipple != 0) XSetStipple(m->display, m->windowGC, m->stipple);
  // Drawing into 1-bit pixmaps needs foreground 1 and background 0.
  Pixmap scratch = Tk_GetPixmap(m->display, window, 8, 8, 1);
  values.foreground = 1;
  values.background = 0;
  if (m->bitmapGC != nullptr) XFreeGC(m->display, m->bitmapGC);
  // A GC fits only drawables of the depth it was created for, hence the 1-bit pixmap. The pixmap
  // can go at once, because the GC does not depend on it afterwards.
  m->bitmapGC = XCreateGC(m->display, scratch, mask, &values);
  Tk_FreePixmap(m->display, scratch);
  if (m->windowGC == nullptr || m->bitmapGC == nullptr) {
    Tcl_AddErrorInfo(m->interp, "Fail to get GC.\n");
    return 1;
  }
  return 0;
}

// Makes or replaces drawGC alone, from the current colours. Returns 0 on success and 1 when there
// is no window or no GC.
int gimgInitDrawGC(GimgMaster* m) {
  Tk_MakeWindowExist(m->mainWindow);
  Window window = Tk_WindowId(m->mainWindow);
  if (window == 0) {
    Tcl_AddErrorInfo(m->interp, "Fail to get drawGC.\n");
    return 1;
  }
  XGCValues values{};
  values.foreground = m->foregroundColor->pixel;
  values.background = m->backgroundColor->pixel;
  values.graphics_exposures = False;
  if (m->drawGC != nullptr) XFreeGC(m->display, m->drawGC);
  m->drawGC = XCreateGC(m->display, window, GCForeground | GCBackground | GCGraphicsExposures, &values);
  return m->drawGC == nullptr ? 1 : 0;
}

void gimgDisplay0(ClientData instanceData, Display* display, Drawable drawable, int imageX, int imageY,
                  int width, int height, int drawableX, int drawableY) {
  auto* instance = static_cast<GimgInstance*>(instanceData);
  GimgMaster* m = instance->master;
  // Tk may still ask for a redraw after the teardown, when the images and GCs are gone.
  if (m->deleted) return;
  Tcl_Preserve(m);
  // Tk is C code, so no exception may pass through it; catching here also makes sure that the
  // release below is reached.
  try {
    displayView(instance, display, drawable, imageX, imageY, width, height, drawableX, drawableY);
  } catch (...) {
  }
  Tcl_Release(m);
}

void gimgCmdDeletedProc(ClientData data) {
  auto* m = static_cast<GimgMaster*>(data);
  gimgRemoveFromAnimationQueue(m);
  // The command is already going away, so the token is dropped first; destroyMaster would
  // otherwise delete it again.
  m->imageCmd = nullptr;
  // When the deletion came from destroyMaster, deleted is set and tkMaster is null, and the chain
  // ends here.
  if (m->tkMaster != nullptr && !m->deleted) {
    const char* name = Tk_NameOfImage(m->tkMaster);
    Tcl_Interp* interp = m->interp;
    Tcl_Preserve(interp);
    // Tk_DeleteImage can lead through gimgDelete to destroyMaster; the hold puts off freeing the
    // record until the release below.
    Tcl_Preserve(m);
    // While the main window is being destroyed Tk has no name for the image and deletes it itself.
    if (name != nullptr) {
      // The name belongs to Tk's own record of the image, which the deletion takes apart, so a
      // copy is passed.
      const std::string copy(name);
      Tk_DeleteImage(interp, copy.c_str());
    }
    Tcl_Release(m);
    Tcl_Release(interp);
  }
}

}  // extern "C"
