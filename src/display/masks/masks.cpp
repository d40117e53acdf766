// Data, class and result masks, the exported mask image, and the mask pixmaps of a view.
#include "display/masks/masks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

#include "core/console.h"
#include "core/preserve.h"
#include "display/render/line.h"

namespace vorn {
namespace {

bool hasBits(const BitMask& mask) {
  return mask.data != nullptr;
}

// The column map for reading an image line at full resolution: output column i takes image column
// i.
std::vector<int> identityColumns(int columns) {
  std::vector<int> map(static_cast<size_t>(std::max(columns, 0)));
  std::iota(map.begin(), map.end(), 0);
  return map;
}

// Combines src into dst row by row over the area both cover; with a conjunction the part of dst
// that src does not cover is hidden.
void combineRows(BitMask* dst, const BitMask* src, bool conjunction) {
  if (dst->data == nullptr) return;
  // A source without bits covers nothing, so a conjunction with it clears dst entirely and a
  // disjunction leaves dst alone.
  const int rows = src->data != nullptr ? std::min(dst->height, src->height) : 0;
  const int columns = src->data != nullptr ? std::min(dst->width, src->width) : 0;
  const int wholeBytes = columns / 8;
  const bool sameOrder = src->bitOrder == dst->bitOrder;
  for (int r = 0; r < dst->height; ++r) {
    unsigned char* d = dst->data + static_cast<size_t>(r) * dst->bytesPerLine;
    if (r >= rows) {
      if (conjunction) std::memset(d, 0, static_cast<size_t>(dst->bytesPerLine));
      continue;
    }
    const unsigned char* s = src->data + static_cast<size_t>(r) * src->bytesPerLine;
    int x = 0;
    // With equal bit order whole bytes combine at once. For 20 shared columns that is two bytes,
    // and the bit loop goes on at column 16; with different orders it starts at column 0 and
    // translates each bit.
    if (sameOrder) {
      for (int b = 0; b < wholeBytes; ++b) d[b] = conjunction ? d[b] & s[b] : d[b] | s[b];
      x = wholeBytes * 8;
    }
    // Runs to the width of dst, not just the shared columns, because a conjunction must also clear
    // the columns src lacks.
    for (; x < dst->width; ++x) {
      const unsigned char dbit = bitMask[dst->bitOrder][x & 7];
      const bool on = x < columns && (s[x >> 3] & bitMask[src->bitOrder][x & 7]);
      if (conjunction && !on) d[x >> 3] &= static_cast<unsigned char>(~dbit);
      if (!conjunction && on) d[x >> 3] |= dbit;
    }
  }
}

// Tries name.mask, then name.mask.0, name.mask.1 and so on, until neither a tag nor a name in the
// image registry matches.
std::string exportedMaskName(const GimgMaster* m) {
  std::string name = std::string(m->imageName) + ".mask";
  for (int n = 0; getRAMImageByTag(name.c_str()) != nullptr || getRAMImageByName(name.c_str()) != nullptr;
       ++n) {
    name = std::string(m->imageName) + ".mask." + std::to_string(n);
  }
  return name;
}

// Starts from the shown image's head, so size and the remaining fields carry over, and then
// overrides what a single-band 1-bit image needs.
ImageHead exportedMaskHead(const GimgMaster* m, const char* name) {
  ImageHead head = m->image != nullptr ? m->image->imageHead : m->head;
  copyPath(head.path, name);
  head.pixelType = PIXEL_1BIT;
  head.bits = 1;
  head.bands = 1;
  head.imageType = IMG_MBSQ;
  const int one = 1;
  // Looks at the first byte of the integer 1: it is 1 on a little-endian host, giving swap 0, and
  // 0 on a big-endian host, giving swap 1.
  head.swap = *reinterpret_cast<const char*>(&one) ? 0 : 1;
  head.paletteSize = 2;
  std::memset(head.palette, 0, sizeof head.palette);
  // Hidden pixels (0) show black and visible ones (1) white.
  head.palette[1][0] = head.palette[1][1] = head.palette[1][2] = 255;
  head.background = -1;
  head.dataFd = -1;
  head.volumes = 0;
  // Rows are padded to whole bytes: 20 columns take 3 bytes.
  head.recordBytes = (head.columns + 7) / 8;
  return head;
}

}  // namespace

void releaseResultMask(GimgMaster* m) {
  maskClose(&m->resultMask);
  m->resultMaskFlag = 0;
  // A frame mask alone still justifies a mask pixmap, so the port stays valid while one exists.
  if (!hasBits(m->frameMask)) m->maskPort.valid = 0;
  if (m->maskImage != nullptr) {
    RAMImage* image = m->maskImage;
    // The field is cleared before the close, so code that reads maskImage during the close finds
    // null.
    m->maskImage = nullptr;
    closeRAMImage(image, &m->maskImageClient);
  }
}

void maskAfterRender(GimgMaster* source, GimgMaster* widget, const DisplayPort* cp, const DisplayPort* rp) {
  if (widget->stipple != 0) patternMaskPixmap(widget->windowGC, &widget->viewPort);
  // A dynamic frame follows the image, so scrolling, zooming or rotating moves it in the view and
  // it must be painted again before the pixmaps are made.
  if (widget->frameDynamic && widget->framePolygons != nullptr && hasBits(widget->frameMask)) {
    makeViewMask(widget, &widget->frameMask, widget->frameXor, widget->framePolygons);
  }
  // The result mask and rotation come from the source, while the frame and both ports belong to
  // the widget being drawn.
  makeMaskPixmap(source, &source->resultMask, &widget->frameMask, &widget->framePort, &widget->maskPort, cp,
                 rp, source->rotate);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

void gimgMaskRimg(GimgMaster* m) {
  RAMImage* image = m->maskImage;
  const int columns = m->image != nullptr ? m->image->imageHead.columns : m->head.columns;
  const int rows = m->image != nullptr ? m->image->imageHead.rows : m->head.rows;
  if (image != nullptr && (image->imageHead.columns != columns || image->imageHead.rows != rows)) {
    // The shown image changed size: re-make the exported mask at the new size, in place.
    ImageHead head = exportedMaskHead(m, image->tag);
    int err = 0;
    // The result mask points into this image's cache, so it is closed before the buffer is set up
    // at the new size.
    maskClose(&m->resultMask);
    if (openRAMImage(image->tag, nullptr, &head, nullptr, &err) == image) closeRAMImage(image, nullptr);
    setRAMImageBuf(image, std::max(rows, 1));
  }
  if (image == nullptr) {
    const std::string name = exportedMaskName(m);
    ImageHead head = exportedMaskHead(m, name.c_str());
    int err = 0;
    image = openRAMImage(name.c_str(), nullptr, &head, nullptr, &err);
    if (image == nullptr) {
      printError("Error in exporting mask file.\n");
      return;
    }
    image->lineBytes = (head.columns + 7) / 8;
    linkRAMImageClient(&m->maskImageClient, image);
    setRAMImageBuf(image, std::max(head.rows, 1));
    m->maskImage = image;
  }
  if (image->cache == nullptr) return;
  // All ones means every pixel is visible, the starting point makeMaskBitmap needs for its
  // conjunctions.
  std::memset(image->cache, 255,
              static_cast<size_t>(image->lineBytes) * static_cast<size_t>(image->imageHead.rows));
  // Borrowed anew at every use: a script may have reallocated the image's cache.
  maskRimgInit(&m->resultMask, image);
}

// Rebuilds the result mask from scratch out of the class, data and clip masks and returns 1 when
// there is one. The mode decides how data and clip join what came before: 1 ANDs both, 2 ORs both,
// 3 ANDs data and ORs clip, 4 ORs data and ANDs clip.
int makeMaskBitmap(GimgMaster* m) {
  int kind = m->maskState == 0 ? 1 : maskKind(m);
  kind = std::clamp(kind, 1, 4);
  if (m->image == nullptr || (!hasBits(m->classMask) && !hasBits(m->dataMask) && !hasBits(m->clipMask))) {
    releaseResultMask(m);  // no source mask remains: nothing may stay hidden
    return 0;
  }
  gimgMaskRimg(m);
  if (!hasBits(m->resultMask) || m->maskImage == nullptr) {
    m->resultMaskFlag = 0;
    return 0;
  }
  const bool dataAnd = kind == 1 || kind == 3;
  const bool clipAnd = kind == 1 || kind == 4;
  // Whichever mask comes first is ANDed in every mode. The result begins as all ones, and an OR
  // into that would change nothing, leaving the whole image visible.
  bool first = true;
  if (hasBits(m->classMask)) {
    clipMask(&m->resultMask, &m->classMask, 1);
    first = false;
  }
  if (hasBits(m->dataMask)) {
    clipMask(&m->resultMask, &m->dataMask, first ? 1 : dataAnd);
    first = false;
  }
  if (hasBits(m->clipMask)) clipMask(&m->resultMask, &m->clipMask, first ? 1 : clipAnd);
  m->resultMaskFlag = 1;
  m->maskRebuilding = 1;
  // The notified clients may run other code, so m is held until this function returns and the flag
  // can still be reset.
  const Preserved hold(m);
  updateClient(m->maskImage, m, 3);
  m->maskRebuilding = 0;
  return 1;
}

void clipMask(BitMask* dst, const BitMask* src, int conjunction) {
  combineRows(dst, src, conjunction != 0);
}

// Paints the mask of image values selected by table, at full image size. The table is copied so
// that the background can be taken out without altering the caller's selection.
int makeDataMask(GimgMaster* m, const unsigned char* table) {
  RAMImage* image = m->image;
  if (image == nullptr) return 0;
  const int columns = image->imageHead.columns, rows = image->imageHead.rows;
  if (maskOpen(&m->dataMask, columns, rows, 0) == nullptr) return 0;
  unsigned char selection[256];
  std::memcpy(selection, table, sizeof selection);
  const int b = image->imageHead.background;
  if (b >= 0 && b < 256) selection[b] = 0;  // the transparent value is always hidden
  const std::vector<int> map = identityColumns(columns);
  std::vector<unsigned char> line(static_cast<size_t>(columns)), code(static_cast<size_t>(columns));
  const int bands = image->imageHead.bands;
  const int channels = std::clamp(m->channelCount, 1, 3);
  for (int r = 0; r < rows; ++r) {
    if (bands > 1) {
      // For several bands the channel tables each give a part of one code, and the selection
      // applies to their sum: parts 40, 6 and 1 look up selection[47].
      std::fill(code.begin(), code.end(), 0);
      for (int c = 0; c < channels; ++c) {
        const int band = std::clamp(m->channelBands[c], 0, bands - 1);
        getDataForDisp(image, r, band, map.data(), 0, columns, columns, static_cast<float>(m->workLow[c]),
                       static_cast<float>(m->workHigh[c]), m->packTables[c], line.data());
        for (int i = 0; i < columns; ++i) code[i] = static_cast<unsigned char>(code[i] + line[i]);
      }
      for (int i = 0; i < columns; ++i) line[i] = selection[code[i]];
    } else {
      // A single band needs no code: the selection itself serves as the lookup table, and the line
      // comes back as mask values.
      getDataForDisp(image, r, 0, map.data(), 0, columns, columns, 0, 255, selection, line.data());
    }
    maskPutLine(&m->dataMask, r, line.data(), 0);
  }
  return 1;
}

int makeMaskFromClass(RAMImage* image, int band, const unsigned char* table, BitMask* mask) {
  if (image == nullptr || mask == nullptr) return 0;
  const int columns = image->imageHead.columns, rows = image->imageHead.rows;
  if (maskOpen(mask, columns, rows, 0) == nullptr) return 0;
  // Bands are counted from 1 by the caller and from 0 here; a number beyond the last band falls
  // back to the last.
  band = std::clamp(band - 1, 0, std::max(image->imageHead.bands - 1, 0));
  const std::vector<int> map = identityColumns(columns);
  std::vector<unsigned char> line(static_cast<size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    getDataForDisp(image, r, band, map.data(), 0, columns, columns, 0, 255, table, line.data());
    maskPutLine(mask, r, line.data(), 0);
  }
  return 1;
}

int makeClassMask(GimgMaster* m) {
  if (m->maskSource == nullptr) return 0;
  return makeMaskFromClass(m->maskSource, std::max(m->maskBandInUse, 1), m->classTable, &m->classMask);
}

// Samples an image-size mask through the column and row maps into a new view-size mask, which the
// caller must delete. Returns null without bits or maps. With a nonzero direction the view is
// turned, so width and height swap.
BitMask* makeDispMask(const BitMask* mask, const DisplayPort* cp, const DisplayPort* rp, int direction) {
  if (mask == nullptr || mask->data == nullptr || cp->map == nullptr || rp->map == nullptr) return nullptr;
  const int w = direction == 0 ? cp->count : rp->count, h = direction == 0 ? rp->count : cp->count;
  BitMask* out = maskCreate(w, h, 0);
  if (out == nullptr) return nullptr;
  std::vector<unsigned char> line(static_cast<size_t>(cp->count));
  int first, last;
  dpRange(cp, mask->width, &first, &last);
  int previous = -1;
  for (int i = 0; i < rp->count; ++i) {
    const int r = rp->map[i];
    // This view row lies outside the mask and keeps its initial contents. Resetting previous makes
    // the next valid row sample afresh instead of copying this one.
    if (r < 0 || r >= mask->height) {
      previous = -1;
      continue;
    }
    // When zoomed in, neighbouring view rows repeat an image row: the map 0, 0, 1, 1 samples for
    // rows 0 and 2 only. The repeats copy the finished output row, or, when turned, write the
    // buffered line again.
    if (r != previous) {
      maskGetLine(mask, r, first, last, cp->map, cp->count, line.data());
      maskPutLine(out, i, line.data(), direction);
    } else if (direction != 0) {
      maskPutLine(out, i, line.data(), direction);
    } else {
      maskCopyLine(out, i - 1, i);
    }
    previous = r;
  }
  return out;
}

// Repaints an already open mask with polygons mapped from image to view coordinates.
int makeViewMask(GimgMaster* m, BitMask* mask, int xorFlag, const Polyg* polygons) {
  if (polygons == nullptr || mask->data == nullptr) return 0;
  Polyg* chain = transformChain(
      polygons, [&](double x, double y, double* vx, double* vy) { imageToView(m, x, y, vx, vy); });
  // The mapped chain is complete before the mask is cleared, so when memory runs short the old
  // frame stays.
  if (chain == nullptr) return 0;
  std::memset(mask->data, 0, static_cast<size_t>(mask->bytesPerLine) * static_cast<size_t>(mask->height));
  polygMask(chain, mask, xorFlag);
  polygDelete(chain);
  return 1;
}

// Sends the mask's bits to the port's 1-bit pixmap and marks the port valid. On failure it returns
// 0 and leaves the valid flag alone.
Pixmap maskPixmap(GimgMaster* m, const BitMask* mask, ViewPort* port) {
  Pixmap pixmap = vpPixmap(port);
  if (pixmap == 0 || mask->data == nullptr || m->bitmapGC == nullptr) return 0;
  XImage* xi = XCreateImage(m->display, m->visual, 1, XYBitmap, 0, reinterpret_cast<char*>(mask->data),
                            static_cast<unsigned>(mask->width), static_cast<unsigned>(mask->height),
                            mask->pad, mask->bytesPerLine);
  if (xi == nullptr) return 0;
  // Xlib sets the image up with the display's bit order, but these bits have the mask's own, so
  // both order fields are replaced before the transfer.
  xi->bitmap_bit_order = mask->bitOrder == 1 ? MSBFirst : LSBFirst;
  xi->byte_order = xi->bitmap_bit_order;
  // The smaller of the mask and port sizes is sent, which keeps the read inside the mask's data.
  XPutImage(m->display, pixmap, m->bitmapGC, xi, 0, 0, port->originX, port->originY,
            static_cast<unsigned>(std::min(mask->width, port->width)),
            static_cast<unsigned>(std::min(mask->height, port->height)));
  xi->data = nullptr;  // the bits stay the mask's
  XDestroyImage(xi);
  port->valid = 1;
  return pixmap;
}

// Makes the pixmaps for drawing: the frame's own one and the combined one of result and frame.
// Returns maskPort, or null when there is no mask or no memory.
ViewPort* makeMaskPixmap(GimgMaster* m, const BitMask* result, const BitMask* frame, ViewPort* framePort,
                         ViewPort* maskPort, const DisplayPort* cp, const DisplayPort* rp, int direction) {
  const bool haveResult = result->data != nullptr, haveFrame = frame->data != nullptr;
  if (!haveFrame) framePort->valid = 0;
  if (!haveResult && !haveFrame) {
    maskPort->valid = 0;  // no mask remains: nothing may stay hidden
    return nullptr;
  }
  BitMask* view = haveResult ? makeDispMask(result, cp, rp, direction) : nullptr;
  if (view == nullptr) {
    // Without a result mask in view size everything starts visible, and only the frame can hide
    // something.
    view = direction == 0 ? maskCreate(cp->count, rp->count, 255) : maskCreate(rp->count, cp->count, 255);
  }
  if (view == nullptr) {
    maskPort->valid = 0;
    return nullptr;
  }
  if (haveFrame) {
    // The frame is ANDed whatever the mode, so pixels outside it stay hidden even where the result
    // mask shows them.
    clipMask(view, frame, 1);
    maskPixmap(m, frame, framePort);
  }
  maskPixmap(m, view, maskPort);
  maskDelete(view);
  return maskPort;
}

// Does the work of makeMaskPixmap with a temporary frame painted from polygons. Without polygons
// the frame has no bits and counts as absent.
ViewPort* makeMaskPixmapNew(GimgMaster* m, const BitMask* result, const Polyg* framePolygons,
                            ViewPort* framePort, ViewPort* maskPort, const DisplayPort* cp,
                            const DisplayPort* rp, int direction) {
  BitMask frame;
  maskInit(&frame);
  if (framePolygons != nullptr) {
    const int w = direction == 0 ? cp->count : rp->count, h = direction == 0 ? rp->count : cp->count;
    if (maskOpen(&frame, w, h, 0) != nullptr) makeViewMask(m, &frame, m->frameXor, framePolygons);
  }
  ViewPort* port = makeMaskPixmap(m, result, &frame, framePort, maskPort, cp, rp, direction);
  maskClose(&frame);
  return port;
}

// Hides everything in mask outside the polygons. They are painted into a scratch mask of equal
// size first, so their xor or or rule applies among the rings and not to the bits already there.
int clipMaskBitmap(const Polyg* polygons, BitMask* mask, int xorFlag) {
  BitMask clip;
  maskInit(&clip);
  if (maskOpen(&clip, mask->width, mask->height, 0) == nullptr) return 0;
  polygMask(polygons, &clip, xorFlag);
  clipMask(mask, &clip, 1);
  maskClose(&clip);
  return 1;
}

Pixmap patternMaskPixmap(GC gc, ViewPort* port) {
  if (port->pixmap == 0) {
    printError("Error in patternMaskPixmap: None pixmap...\n");
    return 0;
  }
  XSetFillStyle(port->display, gc, FillStippled);
  XFillRectangle(port->display, port->pixmap, gc, 0, 0, static_cast<unsigned>(port->width),
                 static_cast<unsigned>(port->height));
  // The GC is shared with other drawing, so it goes back to solid fill after the stipple.
  XSetFillStyle(port->display, gc, FillSolid);
  return port->pixmap;
}

// Brings the class mask and then the result mask up to date after a change of table or mask
// source. The return value is inverted: 0 when a result mask exists, 1 when none does.
int gimgConfigBmpMask(GimgMaster* m) {
  if (m->image != nullptr && m->maskSource != nullptr) {
    makeClassMask(m);
    m->resultMaskFlag = makeMaskBitmap(m);
  } else if (m->maskSource == nullptr && m->resultMaskFlag) {
    // The mask source is gone: the result mask is made of what remains, or released.
    m->resultMaskFlag = makeMaskBitmap(m);
  }
  return m->resultMaskFlag == 0 ? 1 : 0;
}

}  // extern "C"
