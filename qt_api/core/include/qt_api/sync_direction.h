// Which way a replica layer synchronises, and its REST names. The
// geodatabase sync parameters own the text conversions; the layer entries
// of sync requests use them too.
#pragma once

#include <QString>

namespace Gavlin {

enum class SyncDirection { Download = 0, Upload = 1, Bidirectional = 2 };

class SyncGeodatabaseParameters {
public:
  // Case-sensitive "download" and "upload"; any other text is Bidirectional.
  static SyncDirection syncDirectionFromString(const QString& text);
  // Empty text for a value outside the enumeration.
  static QString syncDirectionToString(SyncDirection direction);
};

}  // namespace Gavlin
