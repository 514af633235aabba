// The REST names of the sync directions.
#include "qt_api/sync_direction.h"

namespace Gavlin {

SyncDirection sync_direction_from_string(const QString& text)
{
  if (text == QLatin1String("download"))
    return SyncDirection::Download;
  if (text == QLatin1String("upload"))
    return SyncDirection::Upload;
  return SyncDirection::Bidirectional;
}

QString sync_direction_to_string(SyncDirection direction)
{
  switch (direction) {
  case SyncDirection::Download:
    return QStringLiteral("download");
  case SyncDirection::Upload:
    return QStringLiteral("upload");
  case SyncDirection::Bidirectional:
    return QStringLiteral("bidirectional");
  }
  return QString();
}

} // namespace Gavlin
