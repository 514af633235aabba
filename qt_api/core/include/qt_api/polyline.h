// Kept so that existing includes keep working; the polyline value now lives in
// the geometry module.
#pragma once

#include "qt_api/geometry/polyline.h"
