// The rimage option table and the rules that keep a description consistent as its option words
// change it, shared by configure, create, open and the object commands.
#include "rimage/config.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/command.h"
#include "options/option_types.h"
#include "store/image_types.h"
#include "store/store.h"

namespace vorn {

namespace {

// Turns option words into an ImageHead whose fields agree with each other. Tk writes the words
// into a copy, then completeHead checks the palette size, applies the rule of the image type,
// derives bits and record length and draws the grey ramp. That order matters, because the record
// length depends on bands and a pixel type that the rule may have replaced. A refused word or rule
// leaves the caller's head as it was. The option table ties each word to a field by offset and
// serves both changes and queries.
constexpr int kMaxPaletteEntries = 256;

// Tk writes an int straight through the offset, so the field must be an int.
Tk_ConfigSpec intRow(const char* option, const char* value, size_t offset) {
  return {TK_CONFIG_INT, option, nullptr, nullptr, value, static_cast<int>(offset), 0, nullptr};
}
Tk_ConfigSpec doubleRow(const char* option, const char* value, size_t offset) {
  return {TK_CONFIG_DOUBLE, option, nullptr, nullptr, value, static_cast<int>(offset), 0, nullptr};
}
// The custom type's own parse procedure receives the offset and fills the field, so the type and
// the field have to be changed together.
Tk_ConfigSpec customRow(const char* option, const char* value, size_t offset, Tk_CustomOption* type) {
  return {TK_CONFIG_CUSTOM, option, nullptr, nullptr, value, static_cast<int>(offset), 0, type};
}

// Fixes the palette size for the pixel type and bands; a message when it cannot hold.
const char* checkPaletteSize(ImageHead& h) {
  // Several bands leave no room for a palette, so a given size is dropped without a message.
  if (h.bands != 1) {
    h.paletteSize = 0;
    return nullptr;
  }
  // A limit of 0 marks a pixel type without indices, where even a negative size is just cleared.
  // With a limit of 256, sizes 0 and 256 pass while -1 and 257 are refused.
  const int limit = indexLevels(h.pixelType);
  if (limit == 0) {
    h.paletteSize = 0;
  } else if (h.paletteSize < 0 || h.paletteSize > limit) {
    return "Invalid index number.";
  }
  return nullptr;
}

// The checks of the file formats whose layouts are limited, with their messages.
const char* checkFormatLayout(const ImageHead& h) {
  switch (h.imageType) {
    case IMG_DIB:
      if (h.bands == 1) return indexLevels(h.pixelType) == 0 ? "Illegal pixel for a DIB image." : nullptr;
      if (h.bands == 3) return h.pixelType != PIXEL_BYTE ? "Illegal pixel for a 24-BIT DIB image." : nullptr;
      return "Illegal bands for a DIB image.";
    case IMG_PPM:
      return h.bands != 1 && h.bands != 3 ? "Illegal bands for a PPM image." : nullptr;
    case IMG_JPEG:
      return h.bands != 1 && h.bands != 3 ? "Illegal bands for a JPEG image." : nullptr;
    default:
      return nullptr;
  }
}

// Expects bands and pixel type as the type's rule has already left them. The indexed rule gives
// several bands no palette, while the fixed rule ignores the band count.
int paletteFor(const ImageHead& h, PaletteRule rule) {
  switch (rule) {
    case PaletteRule::asGiven:
      return h.paletteSize;
    case PaletteRule::oneBitTwo:
      return h.pixelType == PIXEL_1BIT ? 2 : h.paletteSize;
    case PaletteRule::indexed:
      return h.bands == 1 ? indexLevels(h.pixelType) : 0;
    case PaletteRule::none:
      return 0;
    case PaletteRule::fixed:
      return indexLevels(h.pixelType);
  }
  return h.paletteSize;
}

// The rule each image type imposes on the description (image_types.h), or its message.
const char* applyImageTypeRule(ImageHead& h) {
  // Checked first, because the rule below may overwrite bands and pixel type and so hide a layout
  // that the format can't hold.
  if (const char* message = checkFormatLayout(h)) return message;
  const ImageTypeRule& rule = imageTypeRule(h.imageType);
  // A zero in the rule means that the configured value stands.
  if (rule.bands != 0) h.bands = rule.bands;
  if (rule.pixelType != 0) h.pixelType = rule.pixelType;
  h.paletteSize = paletteFor(h, rule.palette);
  // Files without a header (PPM, JPEG) are written whole by their writers from byte 0.
  if (h.imageType == IMG_PPM || h.imageType == IMG_JPEG) h.dataOffset = 0;
  // Replaced last, since the checks and the offset test above need the type as it was given.
  // completeHead then looks up the record rule under the new type.
  if (rule.configuredAs != 0) h.imageType = rule.configuredAs;
  return nullptr;
}

// Spreads the entries evenly from black to white: size 4 gives 0, 85, 170 and 255. A single entry
// becomes 0, which avoids dividing by zero. Entries past the palette size keep their old colours.
void writeGreyRamp(ImageHead& h) {
  for (int i = 0; i < h.paletteSize && i < kMaxPaletteEntries; ++i) {
    const double level = h.paletteSize > 1 ? std::round(i * 255.0 / (h.paletteSize - 1)) : 0.0;
    const auto grey = static_cast<unsigned char>(level);
    h.palette[i][0] = h.palette[i][1] = h.palette[i][2] = grey;
  }
}

// The checks and completions that follow the option words, in their fixed order.
const char* completeHead(ImageHead& h, const ImageHead& before, ConfigTarget target) {
  // An open image keeps the form the store holds it in (MRGB565, MRGB555: three byte bands over
  // their packed rows, image_types.h); a description takes the configured form.
  const ImageTypeRule& held = imageTypeRule(h.imageType);
  // heldBands is 0 for a type with no separate held form, so an open image of such a type still
  // goes through applyImageTypeRule.
  const bool keepHeldForm = target == ConfigTarget::openImage && held.heldBands != 0;
  // Runs on the size as given, so an out-of-range number is refused even where the type's rule
  // would replace it.
  if (const char* message = checkPaletteSize(h)) return message;
  if (keepHeldForm) {
    h.bands = heldBands(held);
    h.pixelType = heldPixelType(held);
    h.paletteSize = 0;
  } else if (const char* message = applyImageTypeRule(h)) {
    return message;
  }
  // No option sets bits, so it is derived here, once either branch has settled the pixel type.
  h.bits = pixelBits(h.pixelType);
  if (keepHeldForm) {
    // Computed in 64 bits so that a huge column count is refused before the value is narrowed to
    // int.
    const int64_t packed = paddedPackedRow(held, h.columns);
    if (packed > INT32_MAX) return "Image size too large.";
    // Set exactly, whatever -block said, unlike the configured form below, where the computed
    // length is just a minimum.
    h.recordBytes = static_cast<int>(packed);
  } else if (const Record rule = imageTypeRule(h.imageType).configured; rule != Record::asGiven) {
    const int64_t bytes = recordBytesFor(h, rule);
    if (bytes > INT32_MAX) return "Image size too large.";
    // With 600 bytes needed, a block of 512 grows to 600 and one of 1024 stays.
    if (h.recordBytes < bytes) h.recordBytes = static_cast<int>(bytes);
  }
  // An open image whose palette size changes, say from 0 to 16, also gets a fresh ramp, as its old
  // entries were made for another size.
  if (target == ConfigTarget::defaults || h.paletteSize != before.paletteSize) writeGreyRamp(h);
  return nullptr;
}

}  // namespace

// A new option needs kRimgOptionCount raised, because the extra place is for the end row. The
// default strings here are not applied by rimgConfigParams; rimgDefaultHead sets the same values
// by hand, so change both together.
std::array<Tk_ConfigSpec, kRimgOptionCount + 1> rimgConfigSpecs() {
  return {{
      customRow("-file", "rimage.lan", offsetof(ImageHead, path), &FILEPARSE),
      customRow("-mapid", "GRID", offsetof(ImageHead, mapType), &MAPID),
      customRow("-imgid", "E74", offsetof(ImageHead, imageType), &IMGID),
      customRow("-pixel", "BYTE", offsetof(ImageHead, pixelType), &PIXELID),
      intRow("-nbands", "1", offsetof(ImageHead, bands)),
      intRow("-msbf", "0", offsetof(ImageHead, swap)),
      intRow("-rows", "512", offsetof(ImageHead, rows)),
      intRow("-columns", "512", offsetof(ImageHead, columns)),
      intRow("-top", "0", offsetof(ImageHead, top)),
      intRow("-left", "0", offsetof(ImageHead, left)),
      doubleRow("-x0", "0.0", offsetof(ImageHead, x0)),
      doubleRow("-y0", "0.0", offsetof(ImageHead, y0)),
      doubleRow("-dx", "1.0", offsetof(ImageHead, dx)),
      doubleRow("-dy", "1.0", offsetof(ImageHead, dy)),
      intRow("-offset", "128", offsetof(ImageHead, dataOffset)),
      intRow("-block", "512", offsetof(ImageHead, recordBytes)),
      intRow("-nindices", "0", offsetof(ImageHead, paletteSize)),
      {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
  }};
}

ImageHead rimgDefaultHead() {
  ImageHead h;
  // Gives the fields not set below, such as top, left, x0 and y0, their table default of 0.
  std::memset(&h, 0, sizeof h);
  std::strcpy(h.path, "rimage.lan");
  h.mapType = MAP_GRID;
  h.imageType = IMG_E74;
  h.pixelType = PIXEL_BYTE;
  h.bands = 1;
  h.swap = 0;
  h.rows = 512;
  h.columns = 512;
  h.dx = 1.0;
  h.dy = 1.0;
  h.dataOffset = 128;
  h.recordBytes = 512;
  h.paletteSize = 0;
  h.bits = 8;
  h.background = -1;
  // Zero is a valid descriptor number, so the cleared value would not do for "no file".
  h.dataFd = -1;
  h.volumes = 0;
  return h;
}

// Without a main window Tk's information and value calls crash, so they are never reached.
Tk_Window optionWindow(Tcl_Interp* interp) {
  Tk_Window window = Tk_MainWindow(interp);
  if (window == nullptr) setResult(interp, "NULL main window");
  return window;
}

int rimgConfigParams(ImageHead* head, Tcl_Interp* interp, int argc, const char** argv, ConfigTarget target) {
  Tk_Window window = optionWindow(interp);
  if (window == nullptr) return TCL_ERROR;
  auto specs = rimgConfigSpecs();
  // Fewer than two words ask and change nothing; a null option name makes Tk describe the whole
  // table.
  if (argc < 2) {
    Tcl_ResetResult(interp);
    return Tk_ConfigureInfo(interp, window, specs.data(), reinterpret_cast<char*>(head),
                            argc == 1 ? argv[0] : nullptr, 0);
  }
  ImageHead copy = *head;
  // The flag limits Tk to the options named in the words. Without it, Tk would also put defaults
  // into the fields that were not mentioned.
  if (Tk_ConfigureWidget(interp, window, specs.data(), argc, argv, reinterpret_cast<char*>(&copy),
                         TK_CONFIG_ARGV_ONLY) != TCL_OK) {
    return TCL_ERROR;
  }
  // The untouched head serves as the "before" state, which shows whether the palette size changed.
  if (const char* message = completeHead(copy, *head, target)) {
    setResult(interp, message);
    return TCL_ERROR;
  }
  *head = copy;
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int rimgConfigValue(const ImageHead& head, Tcl_Interp* interp, const char* option) {
  Tk_Window window = optionWindow(interp);
  if (window == nullptr) return TCL_ERROR;
  auto specs = rimgConfigSpecs();
  // Tk takes a writable record, so it gets a copy and head can stay const.
  ImageHead copy = head;
  Tcl_ResetResult(interp);
  return Tk_ConfigureValue(interp, window, specs.data(), reinterpret_cast<char*>(&copy), option, 0);
}

}  // namespace vorn
