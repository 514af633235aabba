// Percent-encoded path segments and the dot-segment check.
#include "portal_path_segments.h"

#include <QUrl>

namespace Gavlin {

QString path_segment(const QString& name)
{
  return QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString path_segments(const QString& name)
{
  QString path;
  for (const QString& segment : name.split(QLatin1Char('/')))
    path += path_segment(segment);
  return path;
}

bool has_dot_segment(const QString& path)
{
  for (const QStringRef& segment : path.splitRef(QLatin1Char('/'))) {
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
      return true;
  }
  return false;
}

} // namespace Gavlin
