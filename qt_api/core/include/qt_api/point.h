// Kept so that existing includes keep working; the point value now lives in
// the geometry module.
#pragma once

#include "qt_api/geometry/point.h"
