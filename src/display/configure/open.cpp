/*
 * Turns the value of -file into the image a view holds and tells the caller how much of the view
 * to rebuild. showFileOption takes the image made from -data if there is one; otherwise it goes
 * through the recognising road when -autod is on, then the raw road, and swaps the result in as
 * m->image. A freshly opened image that does not become the shown one has its hold closed. When
 * opening fails, the former -file value comes back and the interpreter gets a message, unless m
 * was deleted on the way.
 */
#include "display/configure/open.h"

#include <cstring>

#include "core/command.h"
#include "core/console.h"
#include "core/preserve.h"
#include "display/configure/photo.h"
#include "display/masks/maskcmd.h"
#include "display/registry.h"

namespace vorn {
namespace {

// oldFile must not point at the string m->file holds, because that string is freed before oldFile
// is read. The copy comes from ckalloc since Tk itself frees the value of a string option at the
// next change.
void restoreFile(GimgMaster* m, const char* oldFile) {
  ckfree(m->file);
  m->file = nullptr;
  if (oldFile != nullptr) {
    m->file = static_cast<char*>(ckalloc(std::strlen(oldFile) + 1));
    std::strcpy(m->file, oldFile);
  }
}

// The recognising road: a tag, a file probed under the image's name, or a Tk photo.
RAMImage* recognise(GimgMaster* m, const char* path, int* err, bool* redescribed, bool* byPhoto) {
  *err = 0;
  *byPhoto = false;
  if (getRAMImageByTag(path) != nullptr) return openRAMImage(path, nullptr, nullptr, nullptr, err);
  RAMImage* own = getRAMImageByTag(m->imageName);
  // Decided before the open below, because own's head may name the new file afterwards. Getting
  // own back is then not enough to tell plain reuse from a re-read.
  const bool ownFromOtherFile = own != nullptr && std::strncmp(own->imageHead.path, path, VORN_PATH_MAX) != 0;
  RAMImage* image = openRAMImage(m->imageName, path, nullptr, nullptr, err);
  if (image != nullptr && image == own && ownFromOtherFile) *redescribed = true;
  // The path may name a Tk photo instead of a file. When that fails too, err still says
  // RAMERR_OPEN, so the file is next read through Tk's photo formats.
  if (image == nullptr && *err == RAMERR_OPEN) {
    image = rimgOpenTkPhoto(m->interp, path, &m->head);
    *byPhoto = image != nullptr;
    printError(image != nullptr ? "opened tkPhoto object...\n" : "failed to open tkphoto object ...\n");
    if (m->deleted) return image;
  }
  if (image != nullptr) return image;
  // Both RAMERR_HANDLE and RAMERR_CREATE end in null, but the caller stops with an error on the
  // first and goes on to openRaw after the second.
  if (*err == RAMERR_HANDLE) return nullptr;
  if (*err != RAMERR_CREATE) {
    image = rimgOpenByTkPhoto(m->interp, "-file", m->file, &m->head);
    *byPhoto = image != nullptr;
    printError(image != nullptr ? "opened tkPhoto image...\n" : "failed to open photo image ...\n");
  }
  return image;
}

// The raw road: the file opened with the layout the options give, tried on a copy of the head
// so that a failure leaves the head as it was.
RAMImage* openRaw(GimgMaster* m, const char* path, bool* redescribed) {
  ImageHead head = m->head;
  if (head.bands < 1) head.bands = 1;
  if (head.rows < 1 || head.columns < 1) return nullptr;
  // The -msbf default of -1 arrives here as a negative swap and becomes 0.
  if (head.swap < 0) head.swap = 0;
  head.bits = pixelBits(head.pixelType);
  head.paletteSize = 0;
  head.background = -1;
  head.recordBytes = 0;
  head.dataFd = -1;
  head.volumes = 0;
  int err = 0;
  RAMImage* image = openRAMImage(path, nullptr, nullptr, nullptr, &err);
  if (image != nullptr) {
    copyPath(head.path, image->imageHead.path);
    // An image already open under this path is given the new layout in place; if that is refused,
    // the hold just taken is closed.
    RAMImage* again = updateRAMImage(head.path, &head, image, &err);
    if (again == nullptr) {
      closeRAMImage(image, nullptr);
      return nullptr;
    }
    *redescribed = true;
    return image;
  }
  copyPath(head.path, path);
  return openRAMImage(nullptr, path, &head, nullptr, &err);
}

// Gives the shown image back through the client, its masks cleared first; closeView also drops
// the view pixmap.
void releaseShown(GimgMaster* m, bool closeView) {
  if (m->resultMaskFlag) gimgMaskClear(m, kMaskAll, 1);
  RAMImage* old = m->image;
  // Emptied before the close, so that nothing run by the close finds the old image in m, but after
  // the masks are cleared, which happens with the image still set.
  m->image = nullptr;
  if (closeView) {
    m->viewValid = 0;
    vpClose(&m->viewPort);
  }
  closeRAMImage(old, &m->imageClient);
}

}  // namespace

ShownImage showFileOption(GimgMaster* m, RAMImage* fromData, const char* oldFile) {
  if (m->file == nullptr || m->file[0] == 0) {
    m->photoFile[0] = 0;
    if (m->image != nullptr) releaseShown(m, true);
    if (fromData != nullptr) closeRAMImage(fromData, nullptr);
  } else {
    if (std::strlen(m->file) >= VORN_PATH_MAX) {
      if (fromData != nullptr) closeRAMImage(fromData, nullptr);
      restoreFile(m, oldFile);
      setResult(m->interp, "Fail to open ram image.");
      return ShownImage::failed;
    }
    char path[VORN_PATH_MAX];
    copyPath(path, m->file);
    m->copySource[0] = 0;
    // With no image shown, -file always counts as changed, so that it shows again. A file that a
    // Tk photo read is not read again while -file names it (that would drop changed pixels).
    const bool samePhoto =
        m->image != nullptr && m->photoFile[0] != 0 && std::strcmp(m->photoFile, path) == 0;
    const bool changed =
        !samePhoto && (std::strncmp(m->head.path, path, VORN_PATH_MAX) != 0 || m->image == nullptr);
    if (changed || m->update) {
      bool redescribed = false, byPhoto = false;
      int err = 0;
      RAMImage* image = fromData;
      if (image == nullptr && m->autod) {
        const Preserved hold(m);
        image = recognise(m, path, &err, &redescribed, &byPhoto);
        // Read while hold still exists. A deleted m gets neither its old -file nor a message, only
        // the opened image is given back.
        const bool gone = m->deleted;
        if (gone) {
          if (image != nullptr) closeRAMImage(image, nullptr);
          return ShownImage::failed;
        }
        if (image == nullptr && err == RAMERR_HANDLE) {
          restoreFile(m, oldFile);
          setResult(m->interp, "Unable to hanlde the image.");
          return ShownImage::failed;
        }
      }
      if (image == nullptr) image = openRaw(m, path, &redescribed);
      if (image == nullptr) {
        restoreFile(m, oldFile);
        setResult(m->interp, "Fail to open ram image.");
        return ShownImage::failed;
      }
      // Other views and objects that hold a re-described image learn of its new description.
      if (redescribed) {
        const Preserved hold(m);
        updateClient(image, m, 1);
        const bool gone = m->deleted;
        if (gone) {
          closeRAMImage(image, nullptr);
          return ShownImage::failed;
        }
      }
      // An empty name after any other road ends the samePhoto exemption that an earlier photo had.
      copyPath(m->photoFile, byPhoto ? path : "");
      if (image != m->image) {
        if (m->image != nullptr) releaseShown(m, false);
        linkRAMImageClient(&m->imageClient, image);
        copyPath(m->head.path, path);
        m->image = image;
        if (image->imageHead.paletteSize > 0) m->layer = 1;
        return ShownImage::newDescription;
      }
      // The open answered the image already shown, so the additional hold goes. With -update on,
      // the same path and no new layout, the answer is sameDescription.
      closeRAMImage(image, nullptr);
      copyPath(m->head.path, path);
      return changed || redescribed ? ShownImage::newDescription : ShownImage::sameDescription;
    }
  }
  // A copy source can be set here only when -file is empty, since the other branch clears it. The
  // view then takes over the source's rotation and flips.
  if (m->copySource[0] != 0) {
    GimgMaster* source = gimgGetByName(m->interp, m->copySource);
    if (source != nullptr) {
      m->rotate = source->rotate;
      m->xflip = source->xflip;
      m->yflip = source->yflip;
    }
  }
  return ShownImage::sameDescription;
}

// Tries the file first, then Tk's photo formats, then a photo of that name. Failure is told by
// null alone, with no message set here.
RAMImage* openMaskSource(GimgMaster* m, const std::string& path) {
  if (path.size() >= VORN_PATH_MAX) return nullptr;
  int err = 0;
  RAMImage* image = openRAMImage(path.c_str(), path.c_str(), nullptr, nullptr, &err);
  if (image == nullptr) image = rimgOpenByTkPhoto(m->interp, "-file", path.c_str(), &m->head);
  if (image == nullptr) image = rimgOpenTkPhoto(m->interp, path.c_str(), &m->head);
  return image;
}

}  // namespace vorn
