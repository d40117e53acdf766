/*
 * Runs each listed format's installer of store records once, the Erdas group first.
 */
#include "formats/registry.h"

namespace vorn {

void registerFileFormats() {
  registerErdasFormats();
  registerDibFormat();
  registerXbmFormat();
  registerPpmFormat();
  registerGifFormats();
  registerJpegFormat();
  registerFftFormat();
}

}  // namespace vorn
