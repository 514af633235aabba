// The services' compressed geometry text of a direction, decoded into one
// polyline. The text comes from outside, so every number is bounded: at
// most 13 base-32 digits, running sums within ±2^53 (where doubles are
// still exact), a factor is never 0, and nothing is read past the end of
// the text. A malformed text gives an empty polyline.
#pragma once

#include "qt_api/geometry/polyline.h"

#include <QString>

#include <cstdint>

namespace Gavlin {

// Reads the number whose sign is at cursor and leaves cursor on the
// character that ended it; sets error (and leaves cursor) when there is no
// sign, no digit, a character outside "0"-"9" and "a"-"v", or a number out
// of bounds.
std::int64_t read_compressed_number(const QString& text, int& cursor, bool& error);

Polyline decode_compressed_geometry(const QString& text, const SpatialReference& sr);

} // namespace Gavlin
