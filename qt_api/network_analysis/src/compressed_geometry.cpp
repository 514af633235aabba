// Decoder of the compressed geometry text: signed base-32 numbers, an xy
// factor and running (dx, dy) sums, optionally z and m sections after "|".
#include "compressed_geometry.h"

#include "qt_api/geometry/point.h"

#include "geometry/point_2d.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Gavlin {

namespace {

constexpr int max_digits = 13;
constexpr std::int64_t max_magnitude = std::int64_t(1) << 53;

// What each ASCII character is to a number: its digit value, an end
// (a sign or "|"), or not allowed.
constexpr signed char ends = -1;
constexpr signed char refused = -2;

struct Character_classes {
  signed char of[128];
  constexpr Character_classes() : of()
  {
    for (signed char& c : of)
      c = refused;
    for (int c = '0'; c <= '9'; ++c)
      of[c] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'v'; ++c)
      of[c] = static_cast<signed char>(c - 'a' + 10);
    of[static_cast<int>('+')] = ends;
    of[static_cast<int>('-')] = ends;
    of[static_cast<int>('|')] = ends;
  }
};

constexpr Character_classes classes;

// The reader over the text's characters; the decoder calls it once per
// value, so it works on the bare array.
inline std::int64_t read_number(const QChar* chars, int size, int& cursor, bool& error)
{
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
  const int digits_end = std::min(size, position + max_digits);
  std::int64_t value = 0;
  for (; position < digits_end; ++position) {
    const ushort c = chars[position].unicode();
    const int digit = c < 128 ? static_cast<int>(classes.of[c]) : static_cast<int>(refused);
    if (digit < 0) {
      if (digit == refused) {
        error = true;
        return 0;
      }
      break;
    }
    value = value * 32 + digit; // at most 13 digits: below 2^65 only
    // A number beyond 2^54 always takes a running sum out of range, so
    // reading stops there before the value can overflow.
    if (value > 2 * max_magnitude) {
      error = true;
      return 0;
    }
  }
  // A 14th digit, or no digit at all, refuses the number.
  const bool more_digits =
      position < size && chars[position].unicode() < 128 && classes.of[chars[position].unicode()] >= 0;
  if (position == cursor + 1 || more_digits) {
    error = true;
    return 0;
  }
  cursor = position;
  return sign == '-' ? -value : value;
}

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
  return read_number(text.constData(), text.size(), cursor, error);
}

Polyline decode_compressed_geometry(const QString& text, const SpatialReference& sr)
{
  if (text.isNull())
    return Polyline();
  const QChar* chars = text.constData();
  const int size = text.size();
  const auto read = [chars, size](int& cursor, bool& error) { return read_number(chars, size, cursor, error); };
  bool error = false;
  int cursor = 0;
  std::int64_t first = read(cursor, error);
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
    const std::int64_t version = read(cursor, error);
    const std::int64_t flags = error ? 0 : read(cursor, error);
    if (!error)
      xy.factor = read(cursor, error);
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
        z.factor = read(z.cursor, error);
        search_from = z.cursor;
      }
      if (has_m && !error) {
        const int bar = text.indexOf(QLatin1Char('|'), search_from);
        if (bar < 0)
          return Polyline();
        m.cursor = bar + 1;
        m.factor = read(m.cursor, error);
      }
      if (error)
        return Polyline();
    }
  }
  // A factor of 0 would turn every coordinate infinite.
  if (xy.factor == 0 || z.factor == 0 || m.factor == 0)
    return Polyline();
  xy.cursor = cursor;

  std::vector<Wexo_ostrel::Geometry::Point_2D> xy_points;
  QList<Point> points; // with z or m
  std::int64_t y_sum = 0;
  while (xy.cursor < pairs_end) {
    const std::int64_t dx = read(xy.cursor, error);
    const std::int64_t dy = error ? 0 : read(xy.cursor, error);
    if (error || !add_step(xy.sum, dx) || !add_step(y_sum, dy))
      return Polyline();
    const double x = static_cast<double>(xy.sum) / static_cast<double>(xy.factor);
    const double y = static_cast<double>(y_sum) / static_cast<double>(xy.factor);
    xy_points.emplace_back(x, y);
    if (!has_z && !has_m)
      continue;
    Point point;
    if (has_z) {
      const std::int64_t dz = read(z.cursor, error);
      if (error || !add_step(z.sum, dz))
        return Polyline();
      point = Point(x, y, static_cast<double>(z.sum) / static_cast<double>(z.factor), sr);
    }
    if (has_m) {
      const std::int64_t dm = read(m.cursor, error);
      if (error || !add_step(m.sum, dm))
        return Polyline();
      if (point.isEmpty())
        point = Point(x, y, sr);
      point.setM(static_cast<double>(m.sum) / static_cast<double>(m.factor));
    }
    points.append(point);
  }
  // One path, added whole (a lone vertex is a path too, which a start
  // without a line segment would not make); z and m values go on after.
  auto core = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
  if (!xy_points.empty())
    core->add_path(xy_points.data(), static_cast<int>(xy_points.size()), true);
  Polyline line(Geometry(std::move(core), sr));
  for (int i = 0; i < points.size(); ++i)
    line.setPoint(i, points[i]);
  return line;
}

} // namespace Gavlin
