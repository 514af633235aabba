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
  // Scanned in place, without splitting: every record of a search page
  // passes its thumbnail name here.
  const int size = path.size();
  for (int begin = 0; begin <= size;) {
    int end = path.indexOf(QLatin1Char('/'), begin);
    if (end < 0)
      end = size;
    const int length = end - begin;
    if ((length == 1 || length == 2) && path.at(begin) == QLatin1Char('.') && path.at(end - 1) == QLatin1Char('.'))
      return true;
    begin = end + 1;
  }
  return false;
}

} // namespace Gavlin
