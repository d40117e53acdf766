// Images held by an application for the length of its run: opened by ID or created from a
// description, released on every path, written back and announced when the run is done.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "vorn/image.h"

namespace vorn {

// One open hold of a RAMImage (its open count); closes it when it goes out of scope.
class ImageHold {
 public:
  ImageHold() = default;
  explicit ImageHold(RAMImage* image) : image_(image) {}
  ImageHold(ImageHold&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}
  ImageHold& operator=(ImageHold&& other) noexcept;
  ImageHold(const ImageHold&) = delete;
  ImageHold& operator=(const ImageHold&) = delete;
  ~ImageHold() { release(); }

  RAMImage* get() const { return image_; }
  RAMImage* operator->() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }
  const ImageHead& head() const { return image_->imageHead; }
  void release();

 private:
  RAMImage* image_ = nullptr;
};

// Opens an image by ID (a tag, else a path); on failure throws AppFailure with message, whose
// "%s" (if any) is the ID, and the store's error.
ImageHold openImage(const char* id, const char* message);
// Opens an image by ID, or null hold and the store's error when it does not open.
ImageHold tryOpenImage(const char* id, int* err);

// A description for a new output file: a copy of base with the path, pixel type, image type and
// band count replaced, bits taken from the pixel type and the record length the layout needs.
// Its palette stays only for one band of indices (1BIT, 4BITS, BYTE), cut to what they hold.
// The data offset stays the base's, but never 0: the header writers place the data after their
// header. The order flag stays the base's while both sides are under 8 bits or both are not.
ImageHead newHead(const ImageHead& base, const char* path, int pixelType, int imageType, int bands);
// The own file type of a layout: BSQ and BIP stay, every other type becomes BIL.
int ownFileType(int imageType);
// Gives a one-band image without palette a grey ramp, so a palette format shows its values.
void setGreyPalette(ImageHead& head);

// Creates the file the description names and opens it; refuses a description the store cannot
// write (no writer for its type, sizes below 1, unknown codes) with message, leaving no file.
// overwrite replaces an existing file.
ImageHold createImageFile(ImageHead head, bool overwrite, const char* message);

// Opens an image by ID, or else creates and opens the file that describe() gives, as
// createImageFile does.
ImageHold openOrCreate(const char* id, const std::function<ImageHead()>& describe, bool overwrite,
                       const char* message);

// A private copy of the samples of an image that is both input and output of a run, so the run
// reads what the input held before it began. The copy lives in an unlinked temporary file.
ImageHold snapshotImage(RAMImage* image);

// Resets the statistics of the listed bands (every band when the list is empty), so the next
// request recomputes them.
void resetHistograms(RAMImage* image, std::span<const int> bands = {});
// The end of a run that wrote an output: writes the changed lines back and announces flags
// (1 description, 2 pixels) to the image's clients. A failed write throws AppFailure.
void finishOutput(RAMImage* image, int flags);
// Throws when a write of the image has failed since the last check.
void checkWrites(RAMImage* image);

}  // namespace vorn
