// Kept so that existing includes keep working; the geometry value now lives in
// the geometry module.
#pragma once

#include "qt_api/geometry/geometry.h"
