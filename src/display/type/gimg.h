// The gimg Tk image type: its registration, the lookup of a master by the type of its image,
// the deletion of every master at exit and the command's delete procedure.
#pragma once

#include "display/master.h"
