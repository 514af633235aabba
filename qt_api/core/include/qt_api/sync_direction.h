// Which way a replica layer synchronises, and its REST names. The layer
// entries of sync requests and the geodatabase sync parameters (whose
// static conversions forward here) share these.
#pragma once

#include <QString>

namespace Gavlin {

enum class SyncDirection { Download = 0, Upload = 1, Bidirectional = 2 };

// Case-sensitive "download" and "upload"; any other text is Bidirectional.
SyncDirection sync_direction_from_string(const QString& text);
// Empty text for a value outside the enumeration.
QString sync_direction_to_string(SyncDirection direction);

} // namespace Gavlin
