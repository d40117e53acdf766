// Coordinates of a gimg view: view, unrotated view, image, file and map positions, and the
// subcommands that convert between them.
#pragma once

#include "display/master.h"
