// Stroke fonts: glyph files, font index files and the store.
#include "grass/fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "core/console.h"

namespace vorn::grass {

namespace {

// Reads stroke glyphs into one character buffer and finds them by number through slots holding a
// position and a length. fontLoad parses a whole file before fontAddSymbol stores any of it, and
// fontSymbolSize then derives each glyph's width, top and height from its characters. fontDefIndex
// separately builds the list that leads from character codes to glyph numbers, and fontCalcBase
// combines such a list with the store to get a common height. A Fonts object ties the store, the
// indices and the current font together.
constexpr int kSlotGrowth = 512;
constexpr size_t kDataGrowth = 4096;
constexpr size_t kIndexFileBytes = 1023;

// A decimal field of a glyph head: leading blanks, an optional sign, digits, nothing else.
std::optional<int> headField(std::string_view field) {
  // The copy ends where the field ends, so strtol cannot run on into the next field. In a field of
  // five, "   12" gives 12, while "12   " is refused for its trailing blanks.
  std::string text(field);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || value < 0 || value > 99999) return std::nullopt;
  return static_cast<int>(value);
}

// The whole file, or its first limit bytes when a limit is given.
std::optional<std::string> readFile(const char* path, std::optional<size_t> limit = std::nullopt) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  if (!limit) return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string text(*limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(*limit));
  // A file shorter than the limit ends the read early; gcount tells how many bytes arrived.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

struct ParsedGlyph {
  int number;
  std::string chars;
};

// Every glyph of the text with line breaks removed; none when a head or a glyph is bad.
std::optional<std::vector<ParsedGlyph>> parseGlyphs(const std::string& text) {
  std::vector<ParsedGlyph> glyphs;
  size_t at = 0;
  constexpr size_t kHead = 8;
  // Each glyph is a head of 5 characters for the number and 3 for the pair count, then two
  // characters per pair, so "    1  3" is followed by 6 characters. A remainder shorter than a
  // head is ignored.
  while (at + kHead <= text.size()) {
    const auto number = headField(std::string_view(text).substr(at, 5));
    const auto pairs = headField(std::string_view(text).substr(at + 5, 3));
    if (!number || !pairs || *pairs > kMaxPairs) return std::nullopt;
    at += kHead;
    const size_t length = static_cast<size_t>(*pairs) * 2;
    if (at + length > text.size()) return std::nullopt;
    glyphs.push_back({*number, text.substr(at, length)});
    at += length;
  }
  return glyphs;
}

}  // namespace

std::string_view glyphChars(const FontStore& store, const GlyphSlot& slot) {
  return std::string_view(store.data)
      .substr(static_cast<size_t>(slot.position), static_cast<size_t>(slot.length));
}

void fontAddSymbol(FontStore& store, int number, std::string_view chars) {
  const int count = static_cast<int>(store.slots.size());
  // Grows by at least 512 slots. From 512 slots, number 600 needs 89 more and gets 512, making
  // 1024; number 2000 gets 1489, making 2001. The number must not be negative.
  if (number >= count)
    store.slots.resize(static_cast<size_t>(count) + std::max(kSlotGrowth, number - count + 1));
  // Reserves at least 4096 characters at a time, so small glyphs do not each move the buffer.
  if (store.data.capacity() < store.data.size() + chars.size()) {
    store.data.reserve(store.data.size() + std::max(chars.size(), kDataGrowth));
  }
  // Adding a number again points its slot at the new characters; the old ones stay in the data.
  // The size fields remain 0 until fontSymbolSize runs.
  GlyphSlot& slot = store.slots[static_cast<size_t>(number)];
  slot = GlyphSlot{static_cast<int>(chars.size()), 0, 0, 0, static_cast<int>(store.data.size())};
  store.data.append(chars);
}

const GlyphSlot* fontGetSymbol(const FontStore& store, int number) {
  if (number < 0 || number >= static_cast<int>(store.slots.size())) return nullptr;
  const GlyphSlot& slot = store.slots[static_cast<size_t>(number)];
  // A slot of length 0 counts as missing, whether it was never filled or its glyph had no pairs.
  return slot.length == 0 ? nullptr : &slot;
}

void fontSymbolSize(const FontStore& store, GlyphSlot& slot) {
  const std::string_view chars = glyphChars(store, slot);
  if (chars.size() < 2) return;
  const auto code = [&](size_t i) { return static_cast<unsigned char>(chars[i]); };
  // The first pair holds the left and right edges, not a stroke point: M (77) and W (87) give a
  // width of 11.
  slot.width = static_cast<unsigned char>(code(1) - code(0) + 1);
  // With the edge pair alone there are no points to measure, so top and height are fixed.
  if (chars.size() <= 2) {
    slot.top = kGlyphOrigin;
    slot.height = 20;
    return;
  }
  int low = 255, high = 0;
  for (size_t i = 2; i + 1 < chars.size(); i += 2) {
    if (chars[i] == ' ') continue;  // pen lift
    low = std::min(low, static_cast<int>(code(i + 1)));
    high = std::max(high, static_cast<int>(code(i + 1)));
  }
  // When the pairs are all pen lifts no y was seen, and the glyph gets height 1 at the origin.
  if (high < low) low = high = kGlyphOrigin;
  slot.top = static_cast<unsigned char>(low);
  slot.height = static_cast<unsigned char>(high - low + 1);
}

bool fontLoad(FontStore& store, const char* path) {
  auto text = readFile(path);
  if (!text) {
    printError("Error in load font file: %s\n", path);
    return false;
  }
  // Heads and pairs may be split across lines, so breaks have to go before fields are taken by
  // position.
  std::erase_if(*text, [](char c) { return c == '\n' || c == '\r'; });
  const auto glyphs = parseGlyphs(*text);
  if (!glyphs) return false;
  for (const ParsedGlyph& glyph : *glyphs) {
    fontAddSymbol(store, glyph.number, glyph.chars);
    if (!glyph.chars.empty()) fontSymbolSize(store, store.slots[static_cast<size_t>(glyph.number)]);
  }
  return true;
}

std::unique_ptr<FontIndex> fontDefIndex(std::string_view name, const char* path) {
  const auto text = readFile(path, kIndexFileBytes);
  if (!text) {
    printError("Error in open: %s\n", path);
    return nullptr;
  }
  auto index = std::make_unique<FontIndex>();
  index->name = std::string(name.substr(0, kMaxFontName));
  std::istringstream words(*text);
  std::string word;
  while (words >> word) {
    int a = 0, b = 0;
    char tail = 0;
    // "33-35" adds 33, 34 and 35, and "7" adds 7. A word that does not start with a number is
    // skipped.
    const int read = std::sscanf(word.c_str(), "%d-%d%c", &a, &b, &tail);
    if (read >= 2) {
      // Checked before the loop, so an oversized range is refused before it fills memory; long
      // long keeps the difference from overflowing.
      if (b >= a && static_cast<long long>(b) - a + 1 + static_cast<long long>(index->glyphs.size()) >
                        kMaxIndexNumbers) {
        return nullptr;
      }
      for (long long k = a; k <= b; ++k) index->glyphs.push_back(static_cast<int>(k));
    } else if (read == 1) {
      if (index->glyphs.size() >= kMaxIndexNumbers) return nullptr;
      index->glyphs.push_back(a);
    }
  }
  if (index->glyphs.empty()) return nullptr;
  return index;
}

void fontCalcBase(FontStore& store, const FontIndex& index) {
  // Starting at the origin makes the height include it: points from 70 to 91 give 22, and an index
  // without any stroke glyphs gives 1.
  int low = kGlyphOrigin, high = kGlyphOrigin;
  for (const int number : index.glyphs) {
    const GlyphSlot* slot = fontGetSymbol(store, number);
    if (slot == nullptr || slot->length <= 2) continue;
    const std::string_view chars = glyphChars(store, *slot);
    for (size_t i = 2; i + 1 < chars.size(); i += 2) {
      const int y = static_cast<unsigned char>(chars[i + 1]);
      low = std::min(low, y);
      high = std::max(high, y);
    }
  }
  store.baseHeight = high - low + 1;
}

// Appends the position, the two edges and one braced group per stroke, each value less offset.
// With offset 82, "MWRRTT RVV" gives -5 5 {0 0 2 2} {4 4} after the position.
void fontPrintCoord(Tcl_Interp* interp, const FontStore& store, const GlyphSlot& slot, int offset) {
  const std::string_view chars = glyphChars(store, slot);
  const auto value = [&](size_t i) { return static_cast<unsigned char>(chars[i]) - offset; };
  std::string text = std::to_string(slot.position);
  if (chars.size() >= 2) text += " " + std::to_string(value(0)) + " " + std::to_string(value(1));
  if (chars.size() > 2) {
    text += " {" + std::to_string(value(2));
    size_t i = 3;
    while (i < chars.size()) {
      // Even places hold x, so a blank there is a pen lift; its y is skipped and the next pair
      // opens a new group.
      if (i % 2 == 0 && chars[i] == ' ') {
        i += 2;
        if (i < chars.size()) text += "} {" + std::to_string(value(i++));
        continue;
      }
      text += " " + std::to_string(value(i++));
    }
    text += "}";
  }
  Tcl_AppendResult(interp, text.c_str(), nullptr);
}

FontIndex* Fonts::find(std::string_view name) const {
  // fontDefIndex cuts names to the same length, so a longer name still finds its index. Among
  // names alike in their first 15 characters, the earliest definition wins.
  const std::string_view cut = name.substr(0, kMaxFontName);
  for (const auto& index : indices) {
    if (index->name == cut) return index.get();
  }
  return nullptr;
}

void Fonts::release() {
  store.reset();
  indices.clear();
  // Points into indices, so it must not outlive them.
  current = nullptr;
}

Fonts& fonts() {
  static Fonts instance;
  return instance;
}

}  // namespace vorn::grass
