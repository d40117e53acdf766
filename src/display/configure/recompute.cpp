// Recomputing a gimg view from its options: limits, view size, ports and strip, output range,
// special palette entries, band combination, filter, palette, tables and masks, then rendering.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/command.h"
#include "display/configure/configure.h"
#include "display/configure/lookup.h"
#include "display/configure/open.h"
#include "display/configure/palette.h"
#include "display/configure/view.h"
#include "display/masks/maskcmd.h"
#include "display/masks/masks.h"
#include "display/render/render.h"

namespace vorn {
namespace {

// A view side in double precision, held to what X accepts.
int viewSide(double side) {
  // Written as a negated comparison so that NaN also gives 1. The cast below then sees 1 to
  // kMaxViewSide and drops the fraction: 2.9 becomes 2.
  if (!(side >= 1)) return 1;
  if (side > kMaxViewSide) return kMaxViewSide;
  return static_cast<int>(side);
}

// Step 11 of the option road: the band numbers folded into the bands there are.
void foldCombination(GimgMaster* m) {
  int count = m->head.bands;
  // A palette image seen through one layer offers three colour components, however many bands it
  // has.
  if (m->image != nullptr && m->head.paletteSize > 0 && m->layer >= 1) count = 3;
  if (m->image == nullptr) count = 1;
  count = std::max(count, 1);
  for (int i = 1; i <= 3; ++i) {
    // Band numbers count from 1, hence the shift around the modulo: with three bands, 5 gives (4 %
    // 3) + 1 = 2 and 3 stays 3. Zero and negative entries are left as they are.
    if (m->comb[i] > 0) m->comb[i] = ((m->comb[i] - 1) % count) + 1;
  }
}

// Writes option colours into the master's own copy of the palette, not into the image's. It has to
// run before rebuildPaletteWhenNeeded, so that colours are built from the changed entries.
void specialPaletteEntries(GimgMaster* m) {
  if (m->image == nullptr) return;
  if (m->head.imageType == IMG_XBMP && m->head.bits == 1) {
    const XColor* fg = m->foregroundColor;
    const XColor* bg = m->backgroundColor;
    // X colour components have 16 bits and the palette 8, so the high byte is kept: 65535 becomes
    // 255.
    m->head.palette[0][0] = static_cast<unsigned char>(fg->red >> 8);
    m->head.palette[0][1] = static_cast<unsigned char>(fg->green >> 8);
    m->head.palette[0][2] = static_cast<unsigned char>(fg->blue >> 8);
    m->head.palette[1][0] = static_cast<unsigned char>(bg->red >> 8);
    m->head.palette[1][1] = static_cast<unsigned char>(bg->green >> 8);
    m->head.palette[1][2] = static_cast<unsigned char>(bg->blue >> 8);
    FreeGimgPalette(m);
  }
  const int k = m->head.background;
  // A negative background means the image has none; an index above 255 has no palette entry.
  if (k < 0 || k > 255) return;
  XColor* color = nullptr;
  // For GIF images a global Tcl variable may name the colour. If it is unset or names no colour,
  // the master's background is used below.
  if (m->head.imageType == IMG_GIF87A || m->head.imageType == IMG_GIF89A) {
    const char* name = Tcl_GetVar(m->interp, "TRANSPARENT_GIF_COLOR", TCL_GLOBAL_ONLY);
    if (name != nullptr) color = Tk_GetColor(m->interp, m->mainWindow, Tk_GetUid(name));
  }
  // A reference of our own: the master's background colour stays with the master.
  if (color == nullptr) color = Tk_GetColor(m->interp, m->mainWindow, m->backgroundUid);
  if (color != nullptr) {
    m->head.palette[k][0] = static_cast<unsigned char>(color->red >> 8);
    m->head.palette[k][1] = static_cast<unsigned char>(color->green >> 8);
    m->head.palette[k][2] = static_cast<unsigned char>(color->blue >> 8);
    Tk_FreeColor(color);
  }
  if (m->colorCount > 0) FreeGimgPalette(m);
}

// Needs an image and a layer already held to the bands. Layer 0 shows bands directly and drops the
// palette; for other layers a palette already in the head is kept, and an empty one is filled from
// the image or, failing that, by createClrIndices.
void paletteOfHead(GimgMaster* m) {
  if (m->layer == 0) {
    m->head.paletteSize = 0;
    return;
  }
  if (m->head.paletteSize != 0) return;
  const ImageHead& shown = m->image->imageHead;
  if (shown.paletteSize > 0) {
    m->head.paletteSize = std::min(shown.paletteSize, 256);
    std::memcpy(m->head.palette, shown.palette, sizeof m->head.palette);
  } else {
    createClrIndices(m->head.palette, 256, 0, 0, 0);
    m->head.paletteSize = 256;
  }
  FreeGimgPalette(m);
}

void applyByteOrder(GimgMaster* m) {
  RAMImage* image = m->image;
  // A negative swap asks for no particular order, so the image keeps its own.
  if (m->head.swap < 0 || m->head.swap == image->imageHead.swap) return;
  if (image->fd >= 0) {
    // Changed lines go back in the order they were read with, before the order changes.
    flushRAMImage(image);
    image->imageHead.swap = m->head.swap;
    setRAMImageBuf(image, 128);
  } else {
    image->imageHead.swap = m->head.swap;
  }
  // Counts of pixels wider than a byte depend on the byte order, so histograms that exist are
  // requested again. Byte pixels read the same either way.
  if (image->hists != nullptr && m->head.pixelType != PIXEL_BYTE) ramImageHist(image, 2, 4, 4);
}

// Opens the ports at the sizes viewGeometry settled and shapes the strip image to match. It clears
// viewValid, so the next display has to render first.
void openPorts(GimgMaster* m) {
  Tk_MakeWindowExist(m->mainWindow);
  const Window window = Tk_WindowId(m->mainWindow);
  int vw, vh, r;
  XImage* xi = m->scratch;
  if (m->copySource[0] == 0) {
    dpOpen(&m->columnPort, m->width, m->sc, m->xflip, m->mx);
    dpOpen(&m->rowPort, m->height, m->sr, m->yflip, m->my);
    vw = m->width;
    vh = m->height;
    // The column and row ports keep the unrotated sides while the pixmap takes the turned ones: a
    // 300 by 200 view gets a 200 by 300 pixmap.
    if (m->rotate != 0) std::swap(vw, vh);
    r = vpOpen(&m->viewPort, window, vw, vh, m->depth, 0, 0);
    if (m->turbo) {
      xi->width = vw;
      xi->height = vh;
    } else if (m->rotate == 0) {
      xi->width = vw;
      // Without turbo a strip holds at most kStripLines lines. In a rotated view the strips stand
      // upright, so the width is limited instead of the height.
      xi->height = std::min(vh, kStripLines);
    } else {
      xi->width = std::min(vw, kStripLines);
      xi->height = vh;
    }
  } else {
    xi->width = m->width;
    xi->height = m->height;
    if (m->rotate == 0) {
      vw = m->width;
      vh = m->height;
      if (!m->turbo) xi->height = m->viewPort.height <= kStripLines ? m->height : kStripLines;
    } else {
      vw = m->height;
      vh = m->width;
      if (!m->turbo) xi->width = m->viewPort.width <= kStripLines ? m->width : kStripLines;
    }
    // In a copy, width and height are already the sides on screen, so here the display ports get
    // the swapped pair. A positive zoom already in the port is kept.
    dpOpen(&m->columnPort, vw, m->sc, m->xflip, m->columnPort.zoom > 0 ? m->columnPort.zoom : 1.0);
    dpOpen(&m->rowPort, vh, m->sr, m->yflip, m->rowPort.zoom > 0 ? m->rowPort.zoom : 1.0);
    r = vpOpen(&m->viewPort, window, m->width, m->height, m->depth, m->viewPort.originX, m->viewPort.originY);
  }
  // Rows are padded to 32 bits, the padding the scratch image was made with. Five pixels of 16
  // bits are 80 bits, which take three words, or 12 bytes.
  xi->bytes_per_line = ((xi->bits_per_pixel * xi->width + 31) / 32) * 4;
  xi->data = nullptr;
  m->viewValid = 0;
  if (r == 1 || m->viewRegion == nullptr) gimgGetRegion(m);
  // Mask and frame are one bit deep and share the view's size and origin, so their pixels line up
  // with the view when used as clip masks.
  vpOpen(&m->maskPort, window, m->viewPort.width, m->viewPort.height, 1, m->viewPort.originX,
         m->viewPort.originY);
  vpOpen(&m->framePort, window, m->viewPort.width, m->viewPort.height, 1, m->viewPort.originX,
         m->viewPort.originY);
  if (m->framePolygons != nullptr) {
    maskOpen(&m->frameMask, m->viewPort.width, m->viewPort.height, 0);
    if (m->frameDynamic) {
      makeViewMask(m, &m->frameMask, m->frameXor, m->framePolygons);
    } else {
      polygMask(m->framePolygons, &m->frameMask, m->frameXor);
    }
  }
}

// Order matters: layer and zoom are corrected first, then the start row and column, because the
// view size is computed from them.
void viewGeometry(GimgMaster* m) {
  if (m->head.bands < 1) m->head.bands = 1;
  if (m->layer < 0) m->layer = 0;
  if (m->layer > m->head.bands) m->layer = m->head.bands;
  for (double* v : {&m->head.dx, &m->head.dy, &m->mx, &m->my}) {
    // Catches zero, negative, NaN and infinite scales before they reach a multiplication.
    if (!(*v > 0) || !std::isfinite(*v)) *v = 1.0;
  }
  // A zoom beyond the largest view side shows less than one pixel: hold it there.
  m->mx = std::min(m->mx, double(kMaxViewSide));
  m->my = std::min(m->my, double(kMaxViewSide));
  if (m->image != nullptr) {
    paletteOfHead(m);
    // The start stays on an existing row, so at least one row is left to show; the column below is
    // held likewise.
    m->sr = std::clamp(m->sr, 0, std::max(m->head.rows - 1, 0));
    m->sc = std::clamp(m->sc, 0, std::max(m->head.columns - 1, 0));
    // With 1000 columns, a start at 200 and a zoom of 0.5, the width is 400.
    m->width = viewSide(std::round((m->head.columns - m->sc) * m->mx));
    m->height = viewSide(std::round((m->head.rows - m->sr) * m->my));
    applyByteOrder(m);
  }
  if (m->width < 0) m->width = 512;
  if (m->height < 0) m->height = 512;
  if (m->width > m->maxw) m->width = m->maxw;
  if (m->height > m->maxh) m->height = m->maxh;
  // Needed again because a limit below 1, or a width of 0 without an image, can get this far.
  m->width = viewSide(m->width);
  m->height = viewSide(m->height);
}

// While no image is shown -palette may stay "Default": kDefaultGreys greys are used, so that a colour image
// given later still chooses its own layout.
void rebuildPaletteWhenNeeded(GimgMaster* m, double filterAmount) {
  int wanted[4] = {m->palette[0], m->palette[1], m->palette[2], m->palette[3]};
  if (wanted[0] < 0) {
    wanted[0] = kDefaultGreys;
    wanted[1] = wanted[2] = wanted[3] = 0;
    if (m->image != nullptr) {
      std::copy(wanted, wanted + 4, m->palette);
      m->greysByDefault = true;
    }
  }
  // The filter counts only as on or off here: a change from 0 to 0.5 rebuilds, one from 0.5 to 0.8
  // does not. The other terms compare the request with what the last build recorded.
  const bool rebuild = m->dither != m->ditherFlag || m->colorCount == 0 || m->layer != m->layerBand ||
                       (m->filterValue == 0) != (filterAmount == 0) || wanted[0] != m->greys ||
                       wanted[1] != m->reds || wanted[2] != m->greens || wanted[3] != m->blues;
  if (!rebuild) return;
  m->ditherFlag = m->dither;
  m->filterValue = filterAmount;
  m->layerBand = m->layer;
  m->greys = wanted[0];
  m->reds = wanted[1];
  m->greens = wanted[2];
  m->blues = wanted[3];
  // A colour counts from two levels up, since a single level cannot vary.
  m->paletteFlags = (m->greys != 0 ? kPaletteGreyRamp : 0) | (m->reds > 1 ? kPaletteRedLevels : 0) |
                    (m->greens > 1 ? kPaletteGreenLevels : 0) | (m->blues > 1 ? kPaletteBlueLevels : 0);
  if (m->depth <= 8) CreateGimgPalette(m);
  // Still negative means that no image is shown and the option stays at its default. Otherwise the
  // numbers held after CreateGimgPalette go back into the option.
  if (m->palette[0] >= 0) {
    m->palette[0] = m->greys;
    m->palette[1] = m->reds;
    m->palette[2] = m->greens;
    m->palette[3] = m->blues;
  }
}

// Sets rebuild to 1 when the source or its band changes and never clears it, so a change already
// noted by the caller survives. If opening fails, the present source stays in place.
int applyMaskSource(GimgMaster* m, int& rebuild) {
  if (m->maskFile == nullptr || m->maskFile[0] == 0 ||
      (strcasecmp(m->maskFile, "Default") == 0 && (m->file == nullptr || m->file[0] == 0))) {
    if (m->maskSource != nullptr) {
      RAMImage* old = m->maskSource;
      m->maskSource = nullptr;
      maskClose(&m->classMask);
      closeRAMImage(old, &m->maskSourceClient);
      rebuild = 1;
    }
    return TCL_OK;
  }
  const std::string path = strcasecmp(m->maskFile, "Default") == 0 ? m->file : m->maskFile;
  RAMImage* source = openMaskSource(m, path);
  if (source == nullptr) {
    setResult(m->interp, "Fail to open mask image file");
    return TCL_ERROR;
  }
  // The same image came back, so this opening is closed without a client and the existing link
  // stays.
  if (source == m->maskSource) {
    closeRAMImage(source, nullptr);
  } else {
    RAMImage* old = m->maskSource;
    m->maskSource = nullptr;
    // The old source is closed before the new one is linked, because both use the one
    // maskSourceClient record.
    if (old != nullptr) closeRAMImage(old, &m->maskSourceClient);
    linkRAMImageClient(&m->maskSourceClient, source);
    m->maskSource = source;
    maskClose(&m->classMask);
    rebuild = 1;
  }
  // Held to the new source's bands, so a source with fewer bands can change the band in use.
  m->maskImgBand = std::clamp(m->maskImgBand, 1, std::max(1, source->imageHead.bands));
  if (m->maskImgBand != m->maskBandInUse) {
    m->maskBandInUse = m->maskImgBand;
    maskClose(&m->classMask);
    rebuild = 1;
  }
  return TCL_OK;
}

}  // namespace

// Derives the state of a view without rendering it. Sizes come before ports, palette entries
// before colours, and colours before the lookup tables; masks come last.
int deriveView(GimgMaster* m) {
  viewGeometry(m);
  openPorts(m);
  gimgNormalizeCntrst(m);
  specialPaletteEntries(m);
  foldCombination(m);
  m->funcInUse = m->func;
  m->filterDir = std::clamp(m->filterDir, 0, 4);
  m->filterBg = std::clamp(m->filterBg, 0, 255);
  double filterAmount = m->sharpness;
  // Emboss takes precedence over sharpness, and the two share one amount.
  if (m->emboss != 0) {
    filterAmount = m->emboss;
    m->filterBackground = -1;
  } else {
    m->filterBackground = m->filterBg;
  }
  if (!std::isfinite(filterAmount)) filterAmount = 0;
  m->truePalette = m->layer >= 1 && filterAmount == 0 && m->dither == 0;
  rebuildPaletteWhenNeeded(m, filterAmount);
  if (m->deleted) return TCL_ERROR;  // console output may run scripts
  // Stored here as well, because rebuildPaletteWhenNeeded records the amount only when it
  // rebuilds.
  m->filterValue = filterAmount;
  GimgCreateLookup(m, m->funcInUse, static_cast<float>(m->stdFactor));
  int rebuild = 0;
  if (m->maskClass != nullptr) {
    // Negative is a parse error; any other value tells whether the masks must be rebuilt.
    const int changed = gimgParseMaskDef(m->classTable, 0, m->maskClass);
    if (changed < 0) {
      setResult(m->interp, "Error in parsing mask class.");
      return TCL_ERROR;
    }
    rebuild = changed;
  }
  if (applyMaskSource(m, rebuild) != TCL_OK) return TCL_ERROR;
  m->maskOn = std::clamp(m->maskOn, 0, 4);
  if (m->maskOn != m->maskState) {
    if (m->maskOn == 0) {
      switchMaskOff(m);
    } else if (maskSwitchedOff(m) && maskKind(m) == m->maskOn) {
      m->maskState = m->maskOn;
    } else {
      m->maskState = m->maskOn;
      // With a rebuild pending, the work is left to gimgConfigBmpMask below.
      if (rebuild == 0) m->resultMaskFlag = makeMaskBitmap(m);
    }
  }
  if (rebuild != 0) gimgConfigBmpMask(m);
  return TCL_OK;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// On failure nothing is drawn, but openPorts has already cleared viewValid, so the old pixmap no
// longer counts as current.
int gimgConfig(GimgMaster* m) {
  if (deriveView(m) != TCL_OK) return TCL_ERROR;
  gimgUpdateDisplay(m);
  return TCL_OK;
}

// Turns contrast and brightness into the output range outLow to outHigh. A negative contrast puts
// low above high, which inverts the picture: -1 gives 255 and 0.
void gimgNormalizeCntrst(GimgMaster* m) {
  if (!(m->contrast <= 1)) m->contrast = 1.0;  // NaN too
  if (m->contrast < -1) m->contrast = -1.0;
  const double c = m->contrast;
  int low, high;
  if (c > 0) {
    // A contrast of 0.5 gives low 63 and high 192; 1 gives the full range 0 to 255.
    low = static_cast<int>((1 - c) * 127.5);
    high = 255 - low;
  } else {
    high = static_cast<int>((c + 1) * 127.5);
    low = 255 - high;
  }
  // Brightness 0.5 shifts nothing. At 0.75 the shift is 128, so full contrast becomes 128 to 383,
  // which the clamp cuts to 128 to 255.
  const double shift = (m->bright - 0.5) * 512;
  m->outLow = std::clamp(saturateInt(shift + low), 0, 255);
  m->outHigh = std::clamp(saturateInt(shift + high), 0, 255);
}

}  // extern "C"
