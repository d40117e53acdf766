// The entries of the analysis applications, as the rimage and calc commands call them:
// fn(prog, argc, argv) answers 2 after printing the usage, 1 when done, 0 on failure.
#pragma once
#include "vorn/analysis.h"
