// The REST names of the sync directions.
#include "qt_api/sync_direction.h"

namespace Gavlin {

SyncDirection SyncGeodatabaseParameters::syncDirectionFromString(const QString& text)
{
  if (text == QLatin1String("download"))
    return SyncDirection::Download;
  if (text == QLatin1String("upload"))
    return SyncDirection::Upload;
  return SyncDirection::Bidirectional;
}

QString SyncGeodatabaseParameters::syncDirectionToString(SyncDirection direction)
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

}  // namespace Gavlin
