// Stroked text of the display driver: the font, its size and rotation, drawing and extent.
#include <cmath>
#include <string_view>

#include "core/console.h"
#include "grass/driver.h"
#include "grass/fonts.h"
#include "vorn/grass.h"

namespace vorn::grass {

namespace {

// Draws text as pen strokes, turning each byte into a glyph of the current font and sending its
// scaled, rotated points to the pen. R_font picks the font, while R_text_size and R_text_rotation
// leave scale and direction in the driver state. R_text reads them, starts at the pen position and
// leaves the pen after the last glyph; R_get_text_box adds up the same glyphs without drawing.
// Without a current font, glyphs are skipped.
constexpr int kFirstCode = 32;  // position 0 of an index is the blank

// The glyph of a text byte in the current font; none without a font or outside its index.
const GlyphSlot* glyphOf(unsigned char code) {
  Fonts& f = fonts();
  if (!f.store || f.current == nullptr) return nullptr;
  // Byte 65 gives position 33; a tab, byte 9, gives -23 and so has no glyph.
  const int position = code - kFirstCode;
  if (position < 0 || position >= static_cast<int>(f.current->glyphs.size())) return nullptr;
  return fontGetSymbol(*f.store, f.current->glyphs[static_cast<size_t>(position)]);
}

int roundHalfAway(float v) {
  return toPixel(std::round(v));
}

// Strokes one glyph with its origin at (x, y).
void strokeGlyph(const DisplayDriverState& s, const GlyphSlot& slot, float x, float y, float base) {
  // Byte 0 is the glyph's left edge and point pairs start at byte 2. Byte 0 is read without a
  // check, so callers must pass a glyph that has data, as R_text does by testing the length.
  const std::string_view chars = glyphChars(*fonts().store, slot);
  const float w = static_cast<float>(s.textWidth), h = static_cast<float>(s.textHeight);
  const float left = static_cast<unsigned char>(chars[0]);
  bool penUp = true;
  // An odd byte left at the end is not a pair and is ignored.
  for (size_t i = 2; i + 1 < chars.size(); i += 2) {
    // A blank in the x place lifts the pen, and its partner byte is skipped with it.
    if (chars[i] == ' ') {
      penUp = true;
      continue;
    }
    const float gx = (static_cast<unsigned char>(chars[i]) - left) * w;
    const float gy =
        (static_cast<float>(static_cast<unsigned char>(chars[i + 1])) - kGlyphOrigin) * h + base * h;
    // Turns the local point about the origin: with sine 1 and cosine 0, the offset (10, 0) lands
    // at (x, y + 10).
    const int px = roundHalfAway(x + gx * s.cosine - gy * s.sine);
    const int py = roundHalfAway(y + gx * s.sine + gy * s.cosine);
    if (penUp)
      R_move_abs(px, py);
    else
      R_cont_abs(px, py);
    penUp = false;
  }
}

}  // namespace

}  // namespace vorn::grass

using namespace vorn;
using namespace vorn::grass;

extern "C" {

VORN_EXPORT int R_font(const char* name) {
  Fonts& f = fonts();
  if (!f.store || name == nullptr) return 0;
  // An unknown name leaves the current font as it was.
  FontIndex* index = f.find(name);
  if (index == nullptr) {
    printError("Can't found font: %s\n", name);
    return 0;
  }
  f.current = index;
  fontCalcBase(*f.store, *index);
  return 1;
}

VORN_EXPORT int R_text_size(int width, int height) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  // Both sizes are divided by the base height, so with base 30 a height of 15 is stored as 0.5.
  // The scale is fixed here; a base height that changes later does not alter it.
  const double base = fonts().store ? fonts().store->baseHeight : 30;
  s->textWidth = width / base;
  s->textHeight = height / base;
  return 1;
}

VORN_EXPORT int R_text_rotation(double radians) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  s->rotation = radians;
  s->sine = static_cast<float>(std::sin(radians));
  s->cosine = static_cast<float>(std::cos(radians));
  return 1;
}

VORN_EXPORT int R_text(const char* text) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || text == nullptr) return 0;
  const float base = fonts().store ? static_cast<float>(fonts().store->baseHeight) : 30.0F;
  const float w = static_cast<float>(s->textWidth);
  const float lineHeight = base * static_cast<float>(s->textHeight);
  const float x0 = static_cast<float>(s->penX), y0 = static_cast<float>(s->penY);
  float x = x0, y = y0;
  int line = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '\n') {
      ++line;
      x = x0 - static_cast<float>(line) * lineHeight * s->sine;
      y = y0 + static_cast<float>(line) * lineHeight * s->cosine;
      continue;
    }
    const GlyphSlot* slot = glyphOf(*p);
    if (slot == nullptr) continue;
    const float advance = static_cast<float>(slot->width) * w;
    // A glyph of two bytes or fewer has no strokes but still advances the pen.
    if (slot->length > 2) strokeGlyph(*s, *slot, x, y, base);
    x += advance * s->cosine;
    y += advance * s->sine;
  }
  return R_move_abs(roundHalfAway(x), roundHalfAway(y));
}

VORN_EXPORT int R_get_text_box(const char* text, int* top, int* bottom, int* left, int* right) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || text == nullptr) return 0;
  // Sums stay in unscaled font units until the end, and rotation plays no part. Line height here
  // is that of the tallest glyph in the line, not the base height.
  int lineWidth = 0, lineHeight = 0, total = 0, width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '\n') {
      total += lineHeight;
      lineWidth = lineHeight = 0;
      continue;
    }
    const GlyphSlot* slot = glyphOf(*p);
    if (slot == nullptr) continue;
    lineWidth += slot->width;
    lineHeight = std::max(lineHeight, static_cast<int>(slot->height));
    width = std::max(width, lineWidth);
  }
  *top = toPixel(s->penY + (total + lineHeight) * s->textHeight);
  *bottom = s->penY;
  *left = s->penX;
  *right = toPixel(s->penX + width * s->textWidth);
  return 1;
}

}  // extern "C"
