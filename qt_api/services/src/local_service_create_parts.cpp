// The file path and the service URL of a geoprocessing or geocode create
// exchange.
#include "qt_api/internal/local_service_create_parts.h"

#include <QDir>

namespace Gavlin {

QString absolute_file_path(const QString& path)
{
  // QFileInfo::absoluteFilePath would also clean the ".." elements away.
  if (path.isEmpty() || !QDir::isRelativePath(path))
    return path;
  return QDir::currentPath() + QLatin1Char('/') + path;
}

QString end_point_url(const Create_service_response& response, const QString& type, const QString& base_url)
{
  QString url;
  for (const auto& end_point : response.endpoints) {
    if (end_point.first == type)
      url = base_url + end_point.second;
  }
  return url;
}

} // namespace Gavlin
