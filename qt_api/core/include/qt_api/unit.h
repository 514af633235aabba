// Kept so that existing includes keep working; the units now live in
// the geometry module.
#pragma once

#include "qt_api/geometry/unit.h"
