// Closing one input layer of a decoder: its file and its byte source go together.
#include "mpeg/headers/layer.h"

#include <unistd.h>

namespace vorn::mpeg {

void Layer::close() {
  bits.attach(nullptr);
  source.reset();
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace vorn::mpeg
