// Volumes and animation of a gimg image: seek to a volume, step through them on the event loop.
#pragma once

#include "display/master.h"
