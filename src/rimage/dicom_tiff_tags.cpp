#include "rimage/dicom_tiff_tags.h"

#include <fcntl.h>

#include "core/failure.h"

namespace vorn {

RAMImage* findImage(const char* id) {
  RAMImage* image = getRAMImageByTag(id);
  return image != nullptr ? image : getRAMImageByName(id);
}

UniqueFd openReadOnly(const char* id) {
  UniqueFd fd(::open(nativePath(id).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) fail(std::string("Error in open:") + id);
  return fd;
}

}  // namespace vorn
