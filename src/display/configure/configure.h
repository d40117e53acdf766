// Configuring a gimg image: applying option words, (re)opening the shown image, and recomputing
// the view from the options (geometry, palette, tables, masks), then rendering it.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int gimgConfigureMaster(GimgMaster* master, int argc, const char** argv,
                                                       int flags);
[[gnu::visibility("default")]] int gimgConfigByRimg(GimgMaster* master);
[[gnu::visibility("default")]] int gimgConfig(GimgMaster* master);
[[gnu::visibility("default")]] int gimgGetRegion(GimgMaster* master);
[[gnu::visibility("default")]] void gimgNormalizeCntrst(GimgMaster* master);
}

namespace vorn {

// The store's notifications of the three clients (client data: the master). None of them lets
// an exception or a deleted master through.
void gimgClientConfigure(void* master);
void gimgClientUpdate(void* master);
void gimgMaskClientConfigure(void* master);

}  // namespace vorn
