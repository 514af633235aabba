// Kept so that existing includes keep working; the geometry engine lives in
// the geometry module.
#pragma once

#include "qt_api/geometry/geometry_engine.h"
