// The grass command and the module's set-up: fonts, the driver from Tcl, the form test.
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/console.h"
#include "grass/command.h"
#include "grass/driver.h"
#include "grass/fonts.h"
#include "grass/vask.h"
#include "vorn/grass.h"

namespace vorn::grass {

namespace {

using Handler = int (*)(Tcl_Interp*, int, const char**);

// Interpreters that have a grass command, in order of set-up; the last is the GRASS one.
std::vector<Tcl_Interp*> hosts;
// Grass_Init can run for several interpreters, but the exit handler is registered once for the
// process.
bool exitHandlerSet = false;

// Sets the message and returns TCL_ERROR, so a handler can leave with a single return statement.
int fail(Tcl_Interp* interp, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
  return TCL_ERROR;
}

// No space is put between word and text, so text must begin with one.
int usage(Tcl_Interp* interp, const char* word, const char* text) {
  return fail(interp, std::string("Usage: ") + word + text);
}

int fontDef(Tcl_Interp* interp, int argc, const char** argv) {
  // argc counts "grass" and the subcommand too, so two arguments make 4. The other handlers count
  // the same way.
  if (argc != 4) return usage(interp, argv[0], " fontDef fontName fontFile.\n");
  auto index = fontDefIndex(argv[2], argv[3]);
  if (!index) return fail(interp, "Error in fontDefIndex.\n");
  Fonts& f = fonts();
  f.indices.push_back(std::move(index));
  // The first font defined becomes the current one. The plain pointer stays valid while the list
  // grows, because the list holds pointers to the indices and not the indices themselves.
  if (f.current == nullptr) f.current = f.indices.front().get();
  return TCL_OK;
}

int fontIndices(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " fontIndices fontName.\n");
  const FontIndex* index = fonts().find(argv[2]);
  if (index == nullptr) return fail(interp, "Can't found the named indices.\n");
  std::string text;
  // The numbers are separated by spaces, with one left at the end; Tcl reads the text as a list
  // all the same.
  for (const int number : index->glyphs) text += std::to_string(number) + " ";
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
  return TCL_OK;
}

int fontList(Tcl_Interp* interp, int, const char**) {
  std::string text;
  for (const auto& index : fonts().indices) {
    Tcl_Obj* item = Tcl_NewStringObj(index->name.c_str(), -1);
    // A new Tcl object has reference count 0. Taking a reference here and dropping it below frees
    // the object once its text has been copied.
    Tcl_IncrRefCount(item);
    // Each font becomes a two-element sublist, name and glyph count, such as "{name 96} ".
    text += "{" + std::string(Tcl_GetString(item)) + " " + std::to_string(index->glyphs.size()) + "} ";
    Tcl_DecrRefCount(item);
  }
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
  return TCL_OK;
}

int fontLoadCmd(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return fail(interp, std::string("Usage: ") + argv[0] + " fontLoad fontFile");
  Fonts& f = fonts();
  // fontLoad fills the store made in Grass_Init. Without a store the command reports the same
  // error as for a failed load.
  if (!f.store || !fontLoad(*f.store, argv[2])) return fail(interp, "Error in fontLoad...\n");
  return TCL_OK;
}

// The common end of fontGet and fontCoord. The store is dereferenced unchecked, so callers must
// have made sure it exists.
int printGlyph(Tcl_Interp* interp, int number, int offset) {
  const FontStore& store = *fonts().store;
  const GlyphSlot* slot = fontGetSymbol(store, number);
  if (slot == nullptr) return fail(interp, "Can't find symbol: " + std::to_string(number));
  Tcl_ResetResult(interp);
  fontPrintCoord(interp, store, *slot, offset);
  return TCL_OK;
}

int fontGet(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 4 && argc != 5) return usage(interp, argv[0], " fontGet index offset fontName\n");
  Fonts& f = fonts();
  // Without a font name the current font is used, or the first defined one if none is current.
  const FontIndex* font =
      f.current != nullptr ? f.current : (f.indices.empty() ? nullptr : f.indices.front().get());
  if (argc == 5) {
    // A missing store leaves font null on purpose: the test below then reports that no font is
    // defined, rather than that this name was not found.
    font = f.store ? f.find(argv[4]) : nullptr;
    if (f.store && font == nullptr) return fail(interp, std::string("Can't found font: ") + argv[4]);
  }
  if (font == nullptr || !f.store) return fail(interp, "Font has not been defined\n");
  const long position = std::atol(argv[2]);
  // Positions count from 0, so a font of 3 glyphs takes 0 to 2. The test is made on the long,
  // before the cast. Text that is no number is read by atol as 0 and selects the first glyph.
  if (position < 0 || position >= static_cast<long>(font->glyphs.size()))
    return fail(interp, "Index is out of range\n");
  // The position is turned into the symbol number listed there, and the store is searched by that
  // number.
  return printGlyph(interp, font->glyphs[static_cast<size_t>(position)],
                    static_cast<int>(std::atol(argv[3])));
}

int fontSymbol(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return usage(interp, argv[0], " fontSymbol Id\n");
  if (!fonts().store) return fail(interp, "Font has not been defined\n");
  const FontStore& store = *fonts().store;
  const GlyphSlot* slot = fontGetSymbol(store, static_cast<int>(std::atol(argv[2])));
  if (slot == nullptr) return fail(interp, std::string("Can't find symbol: ") + argv[2]);
  const std::string text = std::to_string(slot->position) + " " + std::string(glyphChars(store, *slot));
  // The length is passed explicitly, so a zero byte among the glyph characters would not end the
  // text early, as it would with -1.
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
  return TCL_OK;
}

int fontCoord(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3 && argc != 4) return usage(interp, argv[0], " fontCoord Id offset\n");
  if (!fonts().store) return fail(interp, "Font has not been defined\n");
  const int number = static_cast<int>(std::atol(argv[2]));
  // Looked up here although printGlyph does it again, so that the message quotes the argument as
  // typed: "abc" is reported as "abc" and not as 0.
  if (fontGetSymbol(*fonts().store, number) == nullptr)
    return fail(interp, std::string("Can't find symbol: ") + argv[2]);
  return printGlyph(interp, number, argc == 4 ? static_cast<int>(std::atol(argv[3])) : 0);
}

int fontSet(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 3) return usage(interp, argv[0], " fontSet fontName");
  Fonts& f = fonts();
  // Without a name the command is a query. It returns the name of the current font and first makes
  // the first defined font current if there is none.
  if (argc == 2) {
    if (f.current == nullptr && !f.indices.empty()) f.current = f.indices.front().get();
    if (f.current == nullptr) return fail(interp, "Font has not been defined.\n");
    Tcl_SetObjResult(interp, Tcl_NewStringObj(f.current->name.c_str(), -1));
    return TCL_OK;
  }
  // Here argc is 3: the other counts have returned above, and grassCmd guarantees at least 2.
  if (R_font(argv[2]) == 0) return fail(interp, std::string("Can't found font: ") + argv[2]);
  return TCL_OK;
}

int vaskTestCmd(Tcl_Interp* interp, int, const char**) {
  const int answer = vaskTest();
  Tcl_SetObjResult(interp, Tcl_NewIntObj(answer));
  return TCL_OK;
}

constexpr Subcommand<Handler> kSubcommands[] = {
    {"driver", 5, driverCmd},      {"fontDef", 6, fontDef},      {"fontIndices", 6, fontIndices},
    {"fontList", 6, fontList},     {"fontLoad", 6, fontLoadCmd}, {"fontGet", 6, fontGet},
    {"fontSymbol", 6, fontSymbol}, {"fontCoord", 6, fontCoord},  {"fontSet", 6, fontSet},
    {"vaskTest", 3, vaskTestCmd},
};

// Looks up argv[1] in the table and hands over argv unchanged, so a handler finds its own
// arguments from argv[2] on.
int grassCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    const std::string text =
        std::string("Usage: ") + argv[0] +
        " driver fontCoord fontDef fontGet fontIndices fontSymbol fontList fontLoad fontSet";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
    // A bare "grass" returns the usage text as an ordinary result, while an unknown subcommand is
    // an error.
    return TCL_OK;
  }
  const auto* row = findSubcommand(std::span<const Subcommand<Handler>>(kSubcommands), argv[1]);
  if (row == nullptr) return fail(interp, "Unknown grass command.\n");
  return row->handler(interp, argc, argv);
}

// Can run twice, once when the last grass command is deleted and again from the exit handler, so
// each step must bear being repeated.
void releaseAll() {
  dropDriver();
  fonts().release();
  setGrassInterp(nullptr);
  hosts.clear();
}

// A grass command was deleted: its interpreter gives up its part; the last one frees all.
void grassDeleted(ClientData data) {
  // The client data is the interpreter that Grass_Init passed when it created the command.
  auto* interp = static_cast<Tcl_Interp*>(data);
  std::erase(hosts, interp);
  if (hosts.empty()) {
    GrassExitProc(nullptr);
    return;
  }
  // Only the loss of the current interpreter changes the driver. With hosts A and B and B current,
  // deleting B drops the driver and makes A current; deleting A just shortens the list.
  if (grassInterp() == interp) {
    dropDriver();
    setGrassInterp(hosts.back());
  }
}

}  // namespace

}  // namespace vorn::grass

using namespace vorn::grass;

extern "C" {

// Has C linkage and the signature of a Tcl exit handler. The client data is ignored; both uses
// here pass null.
VORN_EXPORT void GrassExitProc(ClientData) {
  releaseAll();
}

VORN_EXPORT int Grass_Init(Tcl_Interp* interp) {
  Fonts& f = fonts();
  // The store is shared by all interpreters, so a later one finds the fonts already loaded.
  if (!f.store) f.store = std::make_unique<FontStore>();
  // interp goes in twice, as client data for grassCmd and for grassDeleted, which needs it to know
  // whose command has gone.
  if (Tcl_CreateCommand(interp, "grass", vorn::guardedProc<grassCmd>, interp, grassDeleted) == nullptr)
    return 1;
  if (Tcl_CreateCommand(interp, "_vask.parseInput", vorn::guardedProc<vaskParseInput>, nullptr, nullptr) ==
      nullptr) {
    return 1;
  }
  if (!exitHandlerSet) {
    Tcl_CreateExitHandler(GrassExitProc, nullptr);
    exitHandlerSet = true;
  }
  // Erasing before appending keeps an interpreter in the list once and puts the latest at the end,
  // where grassDeleted looks for a successor.
  std::erase(hosts, interp);
  hosts.push_back(interp);
  setGrassInterp(interp);
  return 0;
}

}  // extern "C"
