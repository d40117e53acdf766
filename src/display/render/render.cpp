// The rendering of a view: each view row sampled, looked up, filtered and packed, sent in strips.
#include "display/render/render.h"

#include <tkInt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/console.h"
#include "display/render/line.h"
#include "display/render/packing.h"
#include "display/render/strips.h"

namespace vorn {
namespace {

// Renders a view row by row: the row map gives the image row, and the column map gives the samples
// within it. renderView picks the drawable and its origin, renderInto guards the run against
// exceptions, and Renderer::run prepares packing, channels and tables before any row is written.
// Rows then go through RowWriter, which writes zeros, copies the row before or has the row
// computed, either straight into a shared view pixmap or into strips that putStrip sends. The
// channel lines, filter history and dither errors are shared by the rows of one run, so rows must
// be computed from top to bottom.
struct Channel {
  int band = -1;  // band read, -1 none
  float low = 0, high = 255;
  const unsigned char* lookup = nullptr;
  // line holds the current row's samples; previous is handed to filter4 with each row and belongs
  // to this channel alone.
  std::vector<unsigned char> line, previous;
  // Passed to dithering3 for each row and cleared only in setUpChannels. It has two entries more
  // than the view is wide.
  std::vector<signed char> errors;
  int sameAs = -1;  // an earlier channel that reads the same line through the same table
};

class Renderer {
 public:
  // Only stores the pointers: nothing is owned, and all of it must outlive the run.
  Renderer(GimgMaster* source, GimgMaster* widget, RAMImage* image, DisplayPort* cp, DisplayPort* rp,
           RenderRoad road)
      : s_(source), w_(widget), image_(image), cp_(cp), rp_(rp), road_(road) {}

  bool run(Drawable drawable, int x0, int y0, const SharedView& shared);

 private:
  void setUpChannels();
  void computeRow(int imageRow, int viewRow, unsigned char* out);
  void directRow(int imageRow, unsigned char* out);
  bool canFuse() const;
  void fusedRow(int imageRow, unsigned char* out);
  void cellRow(int imageRow, unsigned char* out);
  void ditheredRow(int imageRow, int viewRow, unsigned char* out);
  void paletteComponents(int last);
  void putStrip(StripSender& sender, Drawable drawable, int x0, int y0, int lastRow, int k, bool full);
  bool runInPlace(const SharedView& shared);

  // Writes view rows in turn: a row outside the image as zeros, a row that repeats the source row
  // of the row before (a zoom) as a copy of it, others computed.
  class RowWriter {
   public:
    // Dithered rows are not copied, since each depends on the parity of its view row and on the
    // errors array. On the other roads a repeated row skips the filter too, so the filter moves on
    // once per run of equal source rows.
    explicit RowWriter(Renderer* r) : r_(r), copyRepeats_(r->road_ != RenderRoad::ditheredCells) {}
    void write(int viewRow, unsigned char* out);

   private:
    Renderer* r_;
    bool copyRepeats_;
    int lastSource_ = -1;
    // The row before, where it was written: strip buffers are rewritten only after the next row.
    const unsigned char* previous_ = nullptr;
  };

  // Bands, ranges, lookups and filter settings are read from s_; the scratch image, GC, rotation
  // and view port from w_. Both are the same master when renderView gets no instance.
  GimgMaster* s_;
  GimgMaster* w_;
  RAMImage* image_;
  DisplayPort* cp_;
  DisplayPort* rp_;
  RenderRoad road_;
  // width_ counts view columns before any turn; only positions [first_, end_) read the image.
  int width_ = 0, first_ = 0, end_ = 0;
  int step_ = 0;  // mapStep of the column map over [first_, end_)
  // firstFiltered_ stays true until the first row is computed, which tells filter4 that previous
  // holds no row yet.
  bool filtered_ = false, firstFiltered_ = true;
  int channels_ = 3;
  std::array<Channel, 3> ch_;
  std::array<int, 3> order_{0, 1, 2};
  // One entry per view column: the cell numbers handed to packRow.
  std::vector<unsigned char> sum_;
  PixelPacking packing_;
  bool fused_ = false;
  uint32_t fusedParts_[3][256];  // lookup and packing folded: the ready bits of each sample
  bool shifted_ = false;         // the folded tables only shift: fusedShifts_
  int fusedShifts_[3] = {0, 0, 0};
  std::vector<unsigned char> zeros_;  // a line of the image's width for channels without a band
  // Pixel bytes of one row without the padding that an XImage line may add.
  int rowBytes_ = 0;
  // Holds rows as computed, before turnStrip; filled only for a rotated view.
  std::vector<unsigned char> strip_;
};

// Needs width_ set, as it sizes the line buffers. Clearing them here keeps one run's filter and
// dither state out of the next.
void Renderer::setUpChannels() {
  const int layer = s_->layerBand;
  for (int c = 0; c < 3; ++c) {
    Channel& ch = ch_[c];
    ch.band = s_->channelBands[c];
    // layerBand counts from 1: a value of 4 puts band 3 on every channel that has a band, while a
    // channel without one keeps its negative number.
    if (ch.band >= 0 && layer >= 1) ch.band = layer - 1;
    // Wraps a band past the image's last: band 5 of 3 becomes 2. The max avoids a division by
    // zero.
    if (ch.band >= image_->imageHead.bands) ch.band = ch.band % std::max(1, image_->imageHead.bands);
    ch.low = static_cast<float>(s_->workLow[c]);
    ch.high = static_cast<float>(s_->workHigh[c]);
    ch.lookup = s_->lookupTables[c];
    ch.line.assign(static_cast<size_t>(width_), 0);
    ch.previous.assign(static_cast<size_t>(width_), 0);
    ch.errors.assign(static_cast<size_t>(width_) + 2, 0);
    ch.sameAs = -1;
    for (int e = 0; e < c; ++e) {
      // Sharing needs the same band, range and table contents; tables are compared by content
      // since two channels may hold equal ones at different addresses. The first match wins, so
      // sameAs points at a channel that reads its own line.
      if (ch.band >= 0 && ch_[e].band == ch.band && ch_[e].low == ch.low && ch_[e].high == ch.high &&
          std::memcmp(ch_[e].lookup, ch.lookup, 256) == 0) {
        ch.sameAs = e;
        break;
      }
    }
  }
  // Channels are read in ascending band order so each band-line is fetched in turn.
  order_ = {0, 1, 2};
  // Stability matters: channels of equal band keep their index order, so the one that sameAs names
  // is read before the one that reuses it.
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return ch_[a].band < ch_[b].band; });
  channels_ = road_ == RenderRoad::directColour ? 3 : std::clamp(s_->channelCount, 1, 3);
  sum_.assign(static_cast<size_t>(width_), 0);
}

// Samples and looks up the three lines, then averages or filters them, then packs. The filter thus
// works on looked-up values here, unlike on the cell roads.
void Renderer::directRow(int imageRow, unsigned char* out) {
  for (int c : order_) {
    Channel& ch = ch_[c];
    if (ch.band < 0) {
      // Cleared for every row, because the grey branch below overwrites all three lines with the
      // mean.
      std::fill(ch.line.begin(), ch.line.end(), 0);
    } else if (ch.sameAs >= 0 && ch_[ch.sameAs].band >= 0 && ch_[ch.sameAs].sameAs < 0 &&
               ch_[ch.sameAs].band <= ch.band) {
      // Copied before any filtering, so both channels start from the same unfiltered samples and
      // each keeps its own filter history.
      ch.line = ch_[ch.sameAs].line;
    } else {
      getDataForDisp(image_, imageRow, ch.band, cp_->map, first_, end_, width_, ch.low, ch.high, ch.lookup,
                     ch.line.data());
    }
  }
  const float strength = static_cast<float>(s_->filterValue);
  // Grey mean: levels 30, 60 and 90 with a count of 3 give 60 on each channel. The test for zero
  // guards the division. The filter runs once, on the mean, and the result is then copied to the
  // other two lines.
  if ((s_->paletteFlags & kPaletteGreyRamp) && s_->channelCount != 0) {
    const int n = s_->channelCount;
    for (int i = 0; i < width_; ++i)
      ch_[0].line[i] = static_cast<unsigned char>((ch_[0].line[i] + ch_[1].line[i] + ch_[2].line[i]) / n);
    if (filtered_)
      filter4(width_, ch_[0].line.data(), ch_[0].previous.data(), strength, s_->filterBackground,
              firstFiltered_, s_->filterDir);
    ch_[1].line = ch_[0].line;
    ch_[2].line = ch_[0].line;
  } else if (filtered_) {
    for (Channel& ch : ch_) {
      if (ch.band >= 0) {
        filter4(width_, ch.line.data(), ch.previous.data(), strength, s_->filterBackground, firstFiltered_,
                s_->filterDir);
      }
    }
  }
  firstFiltered_ = false;
  packRow(packing_, ch_[0].line.data(), ch_[1].line.data(), ch_[2].line.data(), width_, out);
}

void Renderer::paletteComponents(int last) {
  unsigned char* lines[3] = {ch_[0].line.data(), ch_[1].line.data(), ch_[2].line.data()};
  // The qualified name is needed because this member hides the namespace function. last is the
  // index of the last channel, not a count.
  vorn::paletteComponents(s_->head.palette, s_->channelBands, last, width_, lines);
}

// Without a filter the lookup happens while sampling. With one, raw samples are fetched, filtered
// and only then looked up, since blending table entries would mix cell numbers instead of levels.
void Renderer::cellRow(int imageRow, unsigned char* out) {
  const bool layer = s_->layerBand >= 1;
  if (!filtered_) {
    for (int c = 0; c < channels_; ++c) {
      // A channel without a band reads band 0 here, where the direct road uses zeros.
      getDataForDisp(image_, imageRow, ch_[c].band < 0 ? 0 : ch_[c].band, cp_->map, first_, end_, width_,
                     ch_[c].low, ch_[c].high, ch_[c].lookup, ch_[c].line.data());
      // Every banded channel of a layer reads the same band, so the first line is enough.
      if (layer) break;
    }
  } else {
    if (!layer) {
      for (int c = 0; c < channels_; ++c) {
        getDataForDisplay(image_, imageRow, ch_[c].band < 0 ? 0 : ch_[c].band, cp_->map, first_, end_, width_,
                          ch_[c].low, ch_[c].high, ch_[c].line.data());
      }
    } else {
      getDataForDisplay(image_, imageRow, ch_[0].band, cp_->map, first_, end_, width_, ch_[0].low,
                        ch_[0].high, ch_[0].line.data());
      // Runs on the layer's single line before the filter, so that each channel is filtered on its
      // own line.
      paletteComponents(channels_ - 1);
    }
    for (int c = 0; c < channels_; ++c) {
      filter4(width_, ch_[c].line.data(), ch_[c].previous.data(), static_cast<float>(s_->filterValue),
              s_->filterBackground, firstFiltered_, s_->filterDir);
      for (auto& v : ch_[c].line) v = ch_[c].lookup[v];
    }
    firstFiltered_ = false;
  }
  // The cell number is the sum of the channel entries, looked up once.
  const int used = (!filtered_ && layer) ? 1 : channels_;
  for (int i = 0; i < width_; ++i) {
    int cell = 0;
    for (int c = 0; c < used; ++c) cell += ch_[c].line[i];
    sum_[i] = static_cast<unsigned char>(cellOfSum(s_, cell));
  }
  // For an unfiltered layer the looked-up values already are the cell numbers, so they replace the
  // sums.
  if (!filtered_ && layer) {
    for (int i = 0; i < width_; ++i) sum_[i] = ch_[0].line[i];
  }
  // For a cell packing only the first line is read; the other two arguments just fill the
  // signature.
  packRow(packing_, sum_.data(), sum_.data(), sum_.data(), width_, out);
}

// Unlike cellRow, samples reach dithering3 without a lookup, and the channel's table goes along as
// an argument.
void Renderer::ditheredRow(int imageRow, int viewRow, unsigned char* out) {
  const bool layer = s_->layerBand >= 1;
  if (!layer) {
    for (int c = 0; c < channels_; ++c) {
      getDataForDisplay(image_, imageRow, ch_[c].band < 0 ? 0 : ch_[c].band, cp_->map, first_, end_, width_,
                        ch_[c].low, ch_[c].high, ch_[c].line.data());
    }
  } else {
    getDataForDisplay(image_, imageRow, ch_[0].band, cp_->map, first_, end_, width_, ch_[0].low, ch_[0].high,
                      ch_[0].line.data());
    if (filtered_) {
      paletteComponents(channels_ - 1);
    } else {
      // An unfiltered layer gives every channel the same samples; they still differ after
      // dithering through their own tables and errors.
      for (int c = 1; c < channels_; ++c) ch_[c].line = ch_[0].line;
    }
  }
  // All channels dither into this one buffer, so it must start empty for each row.
  std::fill(sum_.begin(), sum_.end(), 0);
  for (int c = 0; c < channels_; ++c) {
    if (filtered_) {
      filter4(width_, ch_[c].line.data(), ch_[c].previous.data(), static_cast<float>(s_->filterValue),
              s_->filterBackground, firstFiltered_, s_->filterDir);
    }
    // The parity comes from the view row, not the image row, so repeated source rows still
    // alternate.
    dithering3(width_, sum_.data(), ch_[c].line.data(), ch_[c].lookup, s_->ditherIndices[c],
               s_->ditherErrors[c], ch_[c].errors.data(), s_->ditherFlag, viewRow % 2);
  }
  firstFiltered_ = false;
  packRow(packing_, sum_.data(), sum_.data(), sum_.data(), width_, out);
}

// Byte samples on direct colour without filter or grey mean go from the band-lines straight to
// pixels through one table a channel.
bool Renderer::canFuse() const {
  if (road_ != RenderRoad::directColour || filtered_ || packing_.cells) return false;
  // The fused tables have 256 entries and the loops read one byte per sample, so other pixel types
  // take the general road.
  if (image_->imageHead.pixelType != PIXEL_BYTE) return false;
  if ((s_->paletteFlags & kPaletteGreyRamp) && s_->channelCount != 0) return false;
  // packFused has no one-byte form, so such visuals go through directRow.
  return packing_.bytesPerPixel >= 2;
}

void Renderer::fusedRow(int imageRow, unsigned char* out) {
  // A channel without a band reads zeros, through its table of zeros.
  const unsigned char* lines[3] = {zeros_.data(), zeros_.data(), zeros_.data()};
  for (int c : order_) {
    if (ch_[c].band < 0) continue;
    // lines[sameAs] is already set, because order_ puts the named channel first; the band-line is
    // then fetched once for both.
    lines[c] = ch_[c].sameAs >= 0 ? lines[ch_[c].sameAs] : image_->getLine(image_, imageRow, ch_[c].band, 1);
  }
  packFused(fusedParts_, shifted_ ? fusedShifts_ : nullptr, lines, cp_->map, first_, end_, step_, width_,
            packing_.bytesPerPixel, out);
}

void Renderer::computeRow(int imageRow, int viewRow, unsigned char* out) {
  if (fused_) {
    fusedRow(imageRow, out);
    return;
  }
  switch (road_) {
    case RenderRoad::directColour:
      directRow(imageRow, out);
      break;
    case RenderRoad::cells:
      cellRow(imageRow, out);
      break;
    case RenderRoad::ditheredCells:
      ditheredRow(imageRow, viewRow, out);
      break;
  }
}

// lastRow is the last view row in the strip and k its number of rows. full tells a filled strip
// from the shorter one at the end, whose position is counted back from the row total.
void Renderer::putStrip(StripSender& sender, Drawable drawable, int x0, int y0, int lastRow, int k,
                        bool full) {
  XImage* xi = w_->scratch;
  const int rotate = w_->rotate;
  const int rows = rp_->count;
  const int W = xi->width, H = xi->height;
  if (rotate == 0) {
    // With H = 256, a full strip ending at row 511 goes to y0 + 256; a last strip of 88 out of 600
    // rows goes to y0 + 512.
    const int y = full ? y0 + lastRow - H + 1 : y0 + rows - k;
    sender.send(drawable, W, k, x0, y);
    return;
  }
  const bool left = rotate < 0;
  // The buffers are reused: what the turned rows leave unwritten is sent as zeros.
  std::memset(sender.buffer(), 0, static_cast<size_t>(xi->bytes_per_line) * static_cast<size_t>(H));
  // send may move on to another region, so the buffer is asked for anew with each strip.
  turnStrip(strip_.data(), width_, k, packing_.bytesPerPixel, left, sender.buffer(), xi->bytes_per_line);
  int x;
  if (left) {
    x = full ? x0 + lastRow - W + 1 : x0 + rows - k;
  } else {
    // Turned this way, the first rows end up at the right edge: for a port 600 wide, strips ending
    // at rows 255 and 511 start at x0 + 344 and x0 + 88, and the remaining 88 columns start at x0.
    x = full ? x0 + w_->viewPort.width - lastRow - 1 : x0;
  }
  sender.send(drawable, k, H, x, y0);
}

// The order of the setup counts: packing_ and filtered_ must be known before canFuse, the channel
// lookups before the fused tables, and rowBytes_ before the first row is written.
bool Renderer::run(Drawable drawable, int x0, int y0, const SharedView& shared) {
  XImage* xi = w_->scratch;
  if (xi == nullptr || cp_->map == nullptr || rp_->map == nullptr) return false;
  width_ = cp_->count;
  // Rows go straight into a shared view pixmap when they cover it as the strips would.
  const bool direct = shared.pixels != nullptr && w_->rotate == 0 && x0 == 0 && y0 == 0 &&
                      xi->width == width_ && width_ == shared.width && rp_->count <= shared.height;
  // Narrows the row to the positions whose columns lie in the image; step_ and the samplers depend
  // on this range.
  dpRange(cp_, image_->imageHead.columns, &first_, &end_);
  filtered_ = s_->filterValue != 0;
  makePacking(s_->visual, xi->bits_per_pixel, s_->pixels, s_->colorCount, packing_);
  setUpChannels();
  fused_ = canFuse();
  if (fused_) {
    step_ = mapStep(cp_->map, first_, end_);
    zeros_.assign(static_cast<size_t>(std::max(image_->imageHead.columns, 1)), 0);
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) {
        // Folds two lookups into one: sample v goes through the channel's table to a level, and
        // that level to its ready bits. A missing band gets zeros, the same bits that directRow
        // would give it.
        fusedParts_[c][v] = ch_[c].band < 0 ? 0 : packing_.parts[c][ch_[c].lookup[v]];
      }
    }
    shifted_ = tableShifts(fusedParts_, fusedShifts_);
  }
  const bool turned = w_->rotate != 0;
  // When turned, view rows become image columns, so the scratch image's width limits how many fit
  // in a strip.
  const int stripRows = turned ? xi->width : xi->height;
  if (stripRows < 1) return false;
  rowBytes_ = width_ * packing_.bytesPerPixel;
  const size_t lineBytes = static_cast<size_t>(xi->bytes_per_line);
  const size_t padBytes = lineBytes > static_cast<size_t>(rowBytes_) ? lineBytes - rowBytes_ : 0;
  // Leaves before a StripSender exists, so a run in place needs no strip memory and sends no
  // image.
  if (direct) return runInPlace(shared);
  // The last argument is the number of strips rounded up: 600 rows at 256 a strip make 3.
  StripSender sender(w_, xi, w_->windowGC, lineBytes * static_cast<size_t>(xi->height),
                     (rp_->count + stripRows - 1) / stripRows);
  if (turned) strip_.assign(static_cast<size_t>(rowBytes_) * static_cast<size_t>(stripRows), 0);
  RowWriter writer(this);
  int k = 0;
  const int rows = rp_->count;
  for (int r = 0; r < rows; ++r) {
    unsigned char* out =
        turned ? strip_.data() + static_cast<size_t>(k) * rowBytes_ : sender.buffer() + k * lineBytes;
    // Row writers stop at rowBytes_; without this, bytes from an earlier use of the buffer would
    // stay in the line's tail.
    if (!turned && padBytes > 0) std::memset(out + rowBytes_, 0, padBytes);
    writer.write(r, out);
    if (++k == stripRows) {
      putStrip(sender, drawable, x0, y0, r, k, true);
      k = 0;
    }
  }
  if (k > 0) putStrip(sender, drawable, x0, y0, rows - 1, k, false);
  // Set only after the last strip is sent, so a run that returns early or throws does not set it.
  w_->viewValid = 1;
  return true;
}

// Rows lie stride bytes apart in the pixmap's own memory and no buffer is reused, so RowWriter can
// copy from the row before at any point.
bool Renderer::runInPlace(const SharedView& shared) {
  RowWriter writer(this);
  for (int r = 0; r < rp_->count; ++r)
    writer.write(r, shared.pixels + static_cast<size_t>(r) * shared.stride);
  w_->viewValid = 1;
  return true;
}

// For a map of 0, 0, 0, 1 the first row is computed, the next two are copied and the fourth is
// computed.
void Renderer::RowWriter::write(int viewRow, unsigned char* out) {
  const int s = r_->rp_->map[viewRow];
  if (s < 0 || s >= r_->image_->imageHead.rows) {
    packZeros(r_->packing_, r_->width_, out);
    // Forgetting the row keeps a later one from copying zeros as if they were image data.
    previous_ = nullptr;
  } else if (copyRepeats_ && previous_ != nullptr && s == lastSource_) {
    std::memcpy(out, previous_, static_cast<size_t>(r_->rowBytes_));
    previous_ = out;
  } else {
    r_->computeRow(s, viewRow, out);
    previous_ = out;
  }
  lastSource_ = s;
}

}  // namespace

// Draws with the settings of source but into the widget's drawable, where the widget is the
// instance's master, or source itself without an instance.
Drawable renderView(GimgMaster* source, GimgInstance* instance, RAMImage* image, bool toPixmap,
                    DisplayPort* columnPort, DisplayPort* rowPort, RenderRoad road, const char* builder) {
  GimgMaster* widget = instance != nullptr ? instance->master : source;
  Drawable drawable = 0;
  int x0 = 0, y0 = 0;
  SharedView shared;
  if (toPixmap) {
    // Must come before vpPixmap: it may create the shared pixmap and store it in the view port.
    // When nothing is shared, pixels is null and run uses strips.
    shared = sharedView(widget);
    drawable = vpPixmap(&widget->viewPort);  // the shared view, when there is one, is this pixmap
    x0 = widget->viewPort.originX;
    y0 = widget->viewPort.originY;
  } else if (instance != nullptr && instance->window != nullptr && Tk_WindowId(instance->window) != 0) {
    drawable = Tk_WindowId(instance->window);
    x0 = widget->viewPort.originX + Tk_InternalBorderLeft(instance->window) + Tk_X(instance->window);
    y0 = widget->viewPort.originY + Tk_InternalBorderLeft(instance->window) + Tk_Y(instance->window);
  }
  // Also reached with drawable 0 when the target is a window that has no X window yet.
  if (drawable == 0 || widget->windowGC == nullptr) {
    printError("Error in %s: None pixmap...\n", builder);
    return 0;
  }
  // Strips and the mask step draw unclipped. Set only now: a request still unanswered when the
  // shared view pixmap is asked for would cost a round trip.
  XSetClipMask(widget->display, widget->windowGC, 0);
  return renderInto(source, widget, image, drawable, x0, y0, columnPort, rowPort, road, shared) ? drawable
                                                                                                : 0;
}

// Stops exceptions, such as a failed buffer allocation, from passing through the extern "C"
// builders to their callers.
bool renderInto(GimgMaster* source, GimgMaster* widget, RAMImage* image, Drawable drawable, int x0, int y0,
                DisplayPort* columnPort, DisplayPort* rowPort, RenderRoad road, const SharedView& shared) {
  Renderer renderer(source, widget, image, columnPort, rowPort, road);
  try {
    return renderer.run(drawable, x0, y0, shared);
  } catch (...) {  // a rendering that cannot finish draws nothing
    // send points the scratch image at strip memory for the length of a call; clearing the pointer
    // keeps the image from holding memory it does not own.
    if (widget->scratch != nullptr) widget->scratch->data = nullptr;
    return false;
  }
}

}  // namespace vorn

namespace {

// A null source or image answers 0 without the message that renderView prints, as there is nothing
// to draw from.
Drawable renderCover(vorn::RenderRoad road, const char* builder, GimgMaster* source, GimgInstance* instance,
                     RAMImage* image, int toPixmap, DisplayPort* cp, DisplayPort* rp) {
  if (source == nullptr || image == nullptr) return 0;
  return vorn::renderView(source, instance, image, toPixmap != 0, cp, rp, road, builder);
}

}  // namespace

extern "C" {

// Takes the same road as make16BitPixmap: the pixel size comes from the scratch image and the
// visual, not from the builder called, whose name only serves the error message.
Drawable make24BitPixmap(GimgMaster* s, GimgInstance* in, RAMImage* im, int to, DisplayPort* cp,
                         DisplayPort* rp) {
  return renderCover(vorn::RenderRoad::directColour, "make24BitPixmap", s, in, im, to, cp, rp);
}
Drawable make16BitPixmap(GimgMaster* s, GimgInstance* in, RAMImage* im, int to, DisplayPort* cp,
                         DisplayPort* rp) {
  return renderCover(vorn::RenderRoad::directColour, "make16BitPixmap", s, in, im, to, cp, rp);
}
Drawable make8BitPixmap(GimgMaster* s, GimgInstance* in, RAMImage* im, int to, DisplayPort* cp,
                        DisplayPort* rp) {
  return renderCover(vorn::RenderRoad::cells, "make8BitPixmap", s, in, im, to, cp, rp);
}
Drawable dither8BitPixmap(GimgMaster* s, GimgInstance* in, RAMImage* im, int to, DisplayPort* cp,
                          DisplayPort* rp) {
  return renderCover(vorn::RenderRoad::ditheredCells, "dither8BitPixmap", s, in, im, to, cp, rp);
}

// Marks the whole image as changed and gives Tk its size in the same call, since the last two
// arguments are the image's dimensions. A tiled master reports its tile size instead of the view
// port's.
void gimgRedrawDisplay(GimgMaster* m) {
  if (m->tkMaster == nullptr) return;
  int w = m->viewPort.width, h = m->viewPort.height;
  if (m->tile != 0) {
    w = m->tw;
    h = m->th;
  }
  Tk_ImageChanged(m->tkMaster, 0, 0, w, h, w, h);
}

}  // extern "C"
