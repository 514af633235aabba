// Conversions written once for every wrapper, so that QML sees the same
// rules for flags, ids and property strings wherever it meets them.
#include "utility.h"

#include <QImage>

#include <cstdlib>

// Stateless conversions between texts, maps, ids, colours and pixmaps. Text that cannot be read
// raises no error: the caller gets its own default, a zero or an invalid colour, depending on the
// conversion. Several functions come in opposite pairs, and the list forms apply the single-value
// form to each element.
bool Utility::toBool(const QString& text, bool defaultValue)
{
  if (text.isEmpty())
    return defaultValue;
  // Only the first character counts: "no" and "nothing" are false, while "on" and "2" give the
  // default.
  const QChar c = text.at(0).toLower();
  if (c == 'f' || c == 'n' || c == '0')
    return false;
  if (c == 't' || c == 'y' || c == '1')
    return true;
  return defaultValue;
}

int Utility::toInt(const QString& text, int defaultValue)
{
  bool ok = false;
  const int value = QVariant(text).toInt(&ok);
  return ok ? value : defaultValue;
}

double Utility::toDouble(const QString& text, double defaultValue)
{
  bool ok = false;
  const double value = QVariant(text).toDouble(&ok);
  return ok ? value : defaultValue;
}

QUrl Utility::urlFromPath(const QString& path)
{
  if (path.startsWith(QLatin1String(":/")))
    return QUrl(QStringLiteral("qrc:///") + path.mid(2));
  return QUrl::fromLocalFile(path);
}

// Text that is not a decimal 64-bit number gives 0, so a bad id cannot be told from a real 0.
qint64 Utility::fromQString(const QString& text) { return text.toLongLong(nullptr, 10); }

QStringList Utility::toQStringList(const QList<qint64>& values)
{
  QStringList texts;
  texts.reserve(values.size());
  for (qint64 v : values)
    texts.append(QString::number(v));
  return texts;
}

// Unreadable texts become 0 rather than being skipped, so each result keeps the index of its text.
QList<qint64> Utility::fromQStringList(const QStringList& texts)
{
  QList<qint64> values;
  values.reserve(texts.size());
  for (const QString& t : texts)
    values.append(fromQString(t));
  return values;
}

// The default stands in for an absent key only; a key stored with an invalid value returns that
// value.
QVariant Utility::getOrDefault(const QVariantMap& map, const QString& key, const QVariant& defaultValue)
{
  auto it = map.constFind(key);
  return it == map.constEnd() ? defaultValue : it.value();
}

QString Utility::propertiesToString(const QVariantMap& map)
{
  QStringList parts;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    parts.append(it.key() + QStringLiteral(": ") + it.value().toString());
  return parts.join(QStringLiteral("; "));
}

QVariantMap Utility::parseProperties(const QString& text, bool lowerCaseKeys)
{
  QVariantMap map;
  for (const QString& rawPart : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Counted from the first character of the part itself, so " ab:1" is the
    // two-letter key it reads as.
    const QString part = rawPart.trimmed();
    const int colon = part.indexOf(':');
    // The colon's index is the length of the text before it: "abc:1" has 3 and is kept, "ab:1" has
    // 2 and is skipped, as is a part with no colon (-1).
    if (colon < 3)
      continue;
    QString key = part.left(colon).trimmed();
    if (lowerCaseKeys)
      key = key.toLower();
    // Only the first colon separates, so "link: a:b" keeps "a:b" as its value. Inserting replaces
    // an earlier equal key.
    map.insert(key, part.mid(colon + 1).trimmed());
  }
  return map;
}

QVariantMap Utility::toVariantMap(const QMap<QString, QString>& map)
{
  QVariantMap result;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    result.insert(it.key(), it.value());
  return result;
}

QMap<QString, QString> Utility::toStringMap(const QVariantMap& map)
{
  QMap<QString, QString> result;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    result.insert(it.key(), it.value().toString());
  return result;
}

QColor Utility::randomColor()
{
  const QStringList names = QColor::colorNames();
  const QColor black(Qt::black), white(Qt::white);
  QColor color;
  do {
    // lrand48 never returns a negative number, so the remainder is a valid index.
    color = QColor(names.at(static_cast<int>(lrand48() % names.size())));
  } while (color == black || color == white);
  return color;
}

QColor Utility::toColor(const QVariant& value)
{
  // Text is kept out of the list branch so that it is read as a colour name.
  if (value.canConvert<QVariantList>() && value.type() != QVariant::String) {
    const QVariantList list = value.toList();
    auto element = [&list](int i, int fallback) { return i < list.size() ? list.at(i).toInt() : fallback; };
    // [10, 20] gives red 10, green 20, blue 0 and alpha 255. A component outside 0 to 255 makes
    // the colour invalid.
    return QColor(element(0, 0), element(1, 0), element(2, 0), element(3, 255));
  }
  QColor color;
  color.setNamedColor(value.toString());
  return color;
}

QVariantList Utility::toJsonColor(const QColor& color)
{
  return QVariantList{color.red(), color.green(), color.blue(), color.alpha()};
}

QPixmap Utility::pixmapGrayscale(QPixmap& pixmap)
{
  // This format stores one QRgb per pixel with colours not multiplied by alpha, which the row cast
  // and the weighting below rely on. The caller's pixmap stays unchanged.
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      // The weights add up to 32, so white stays 255 and the result never exceeds it; pure red
      // gives 11 * 255 / 32 = 87.
      const int v = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
      row[x] = qRgba(v, v, v, qAlpha(p));
    }
  }
  return QPixmap::fromImage(image);
}
