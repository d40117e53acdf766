// Stroke fonts: the process-wide store of glyphs read from glyph files, where every character
// stands for its code minus 82, and the list of named font indices with the current font.
#pragma once

#include <tcl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::grass {

constexpr int kGlyphOrigin = 82;  // the character R, coordinate 0
constexpr int kMaxPairs = 512;
constexpr int kMaxIndexNumbers = 1024;
constexpr size_t kMaxFontName = 15;

struct GlyphSlot {
  int length = 0;  // characters, 0 for an empty slot
  unsigned char width = 0;
  unsigned char height = 0;
  unsigned char top = 0;
  int position = 0;  // first character within the store's data
};

struct FontStore {
  int baseHeight = 30;  // glyph units
  std::vector<GlyphSlot> slots;
  std::string data;
};

struct FontIndex {
  std::string name;
  std::vector<int> glyphs;  // position k serves character code k + 32
};

// A glyph's characters, valid until the store's data grows.
std::string_view glyphChars(const FontStore& store, const GlyphSlot& slot);

void fontAddSymbol(FontStore& store, int number, std::string_view chars);
const GlyphSlot* fontGetSymbol(const FontStore& store, int number);
void fontSymbolSize(const FontStore& store, GlyphSlot& slot);
// Reads every glyph of a file; a file outside the format changes nothing. False after its message.
bool fontLoad(FontStore& store, const char* path);
// None when the file cannot be read (after a message), names no number or over 1024 of them.
std::unique_ptr<FontIndex> fontDefIndex(std::string_view name, const char* path);
void fontCalcBase(FontStore& store, const FontIndex& index);
void fontPrintCoord(Tcl_Interp* interp, const FontStore& store, const GlyphSlot& slot, int offset);

// The process's fonts: the store (none before the first set-up and after the last release),
// the indices in definition order and the current one.
struct Fonts {
  std::unique_ptr<FontStore> store;
  std::vector<std::unique_ptr<FontIndex>> indices;
  FontIndex* current = nullptr;

  FontIndex* find(std::string_view name) const;
  void release();
};

Fonts& fonts();

}  // namespace vorn::grass
