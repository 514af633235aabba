// Kept so that existing includes keep working; the envelope value now lives in
// the geometry module.
#pragma once

#include "qt_api/geometry/envelope.h"
