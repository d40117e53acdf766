// Opening the file of a dicom or tiff subcommand read-only, for both tag commands.
#include "rimage/dicom_tiff_tags.h"

#include <fcntl.h>

#include "core/failure.h"

namespace vorn {

UniqueFd openReadOnly(const char* id) {
  UniqueFd fd(::open(nativePath(id).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) fail(std::string("Error in open:") + id);
  return fd;
}

}  // namespace vorn
