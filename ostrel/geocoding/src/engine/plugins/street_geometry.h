// The street lengths, units and positions moved up to geometry_helpers.h,
// where the reverse search uses them too; this name stays for plugins that
// still include it.
#pragma once

#include "geometry_helpers.h"
