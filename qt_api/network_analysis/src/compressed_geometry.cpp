// Decoder of the compressed geometry text: signed base-32 numbers, an xy
// factor and running (dx, dy) sums, optionally z and m sections after "|".
#include "compressed_geometry.h"

#include "qt_api/geometry/point.h"

namespace Gavlin {

namespace {

constexpr int max_digits = 13;
constexpr std::int64_t max_magnitude = std::int64_t(1) << 53;

int digit_value(ushort c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'v')
    return c - 'a' + 10;
  return -1;
}

bool ends_number(ushort c) { return c == '+' || c == '-' || c == '|'; }

// One running sum: refuses a step that leaves the exact range of doubles.
bool add_step(std::int64_t& sum, std::int64_t step)
{
  sum += step; // both within ±2^54: no overflow
  return sum >= -max_magnitude && sum <= max_magnitude;
}

struct Section {
  int cursor = 0;
  std::int64_t factor = 1;
  std::int64_t sum = 0;
};

} // namespace

std::int64_t read_compressed_number(const QString& text, int& cursor, bool& error)
{
  const int size = text.size();
  const QChar* chars = text.constData();
  if (cursor < 0 || cursor >= size) {
    error = true;
    return 0;
  }
  const ushort sign = chars[cursor].unicode();
  if (sign != '+' && sign != '-') {
    error = true;
    return 0;
  }
  int position = cursor + 1;
  std::int64_t value = 0;
  int digits = 0;
  for (; position < size; ++position) {
    const ushort c = chars[position].unicode();
    if (ends_number(c))
      break;
    const int digit = digit_value(c);
    // A number beyond 2^54 always takes a running sum out of range, so
    // reading stops there before the value can overflow.
    if (digit < 0 || ++digits > max_digits || (value = value * 32 + digit) > 2 * max_magnitude) {
      error = true;
      return 0;
    }
  }
  if (digits == 0) {
    error = true;
    return 0;
  }
  cursor = position;
  return sign == '-' ? -value : value;
}

Polyline decode_compressed_geometry(const QString& text, const SpatialReference& sr)
{
  if (text.isNull())
    return Polyline();
  bool error = false;
  int cursor = 0;
  std::int64_t first = read_compressed_number(text, cursor, error);
  if (error)
    return Polyline();
  int pairs_end = text.size();
  Section xy;
  Section z;
  Section m;
  bool has_z = false;
  bool has_m = false;
  if (first != 0) {
    xy.factor = first;
  } else {
    const std::int64_t version = read_compressed_number(text, cursor, error);
    const std::int64_t flags = error ? 0 : read_compressed_number(text, cursor, error);
    if (!error)
      xy.factor = read_compressed_number(text, cursor, error);
    if (error || version != 1 || flags < 0 || flags > 3)
      return Polyline();
    if (flags != 0) {
      pairs_end = text.indexOf(QLatin1Char('|'));
      if (pairs_end < 0)
        return Polyline();
      has_z = (flags & 1) != 0;
      has_m = (flags & 2) != 0;
      int search_from = 0;
      if (has_z) {
        z.cursor = pairs_end + 1;
        z.factor = read_compressed_number(text, z.cursor, error);
        search_from = z.cursor;
      }
      if (has_m && !error) {
        const int bar = text.indexOf(QLatin1Char('|'), search_from);
        if (bar < 0)
          return Polyline();
        m.cursor = bar + 1;
        m.factor = read_compressed_number(text, m.cursor, error);
      }
      if (error)
        return Polyline();
    }
  }
  xy.cursor = cursor;

  QList<QPointF> xy_points;
  QList<Point> points; // with z or m
  std::int64_t y_sum = 0;
  while (xy.cursor < pairs_end) {
    const std::int64_t dx = read_compressed_number(text, xy.cursor, error);
    const std::int64_t dy = error ? 0 : read_compressed_number(text, xy.cursor, error);
    if (error || !add_step(xy.sum, dx) || !add_step(y_sum, dy))
      return Polyline();
    const double x = static_cast<double>(xy.sum) / static_cast<double>(xy.factor);
    const double y = static_cast<double>(y_sum) / static_cast<double>(xy.factor);
    xy_points.append(QPointF(x, y));
    if (!has_z && !has_m)
      continue;
    Point point;
    if (has_z) {
      const std::int64_t dz = read_compressed_number(text, z.cursor, error);
      if (error || !add_step(z.sum, dz))
        return Polyline();
      point = Point(x, y, static_cast<double>(z.sum) / static_cast<double>(z.factor), sr);
    }
    if (has_m) {
      const std::int64_t dm = read_compressed_number(text, m.cursor, error);
      if (error || !add_step(m.sum, dm))
        return Polyline();
      if (point.isEmpty())
        point = Point(x, y, sr);
      point.setM(static_cast<double>(m.sum) / static_cast<double>(m.factor));
    }
    points.append(point);
  }
  // One path; a lone vertex is a path too, which a start without a line
  // segment would not make.
  Polyline line(sr);
  line.insertPath(0, xy_points, 0, xy_points.size(), true);
  for (int i = 0; i < points.size(); ++i)
    line.setPoint(i, points[i]);
  return line;
}

} // namespace Gavlin
