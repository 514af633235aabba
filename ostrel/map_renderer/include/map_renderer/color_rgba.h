// The symbol model's colour, which the map core's symbols and drawing use
// as they stand.
#pragma once

#include "cim_rasterizer/color_rgba.h"
