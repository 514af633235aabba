// Walks over the vertices of street paths. Segments of zero length are
// skipped so that a repeated vertex never divides by zero, and the walk
// sums lengths in the same order as the total, so the last fraction meets
// the last vertex exactly.
#include "geometry_helpers.h"

#include "common/exception.h"

#include "geometry/geometry.h"
#include "geometry/multi_path.h"
#include "geometry/spatial_reference.h"
#include "geometry/unit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <limits>

namespace Wexo_ostrel {
namespace Geocoding {

using Geometry::Point_2D;

namespace {

constexpr double degree = 0.017453292519943295;
constexpr double half_meridian = 20015077.0;
constexpr double inch = 0.025400050800101603;

[[noreturn]] void throw_internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

// Returns 0 for a unit without a fixed length, reference data units among them; to_std_units
// relies on that 0 to recognise them.
double meters_per_unit(Unit_type unit)
{
  switch (unit) {
  case Unit_type::inches:
    return inch;
  case Unit_type::points:
    return inch / 72.0;
  case Unit_type::feet:
    return 12.0 * inch;
  case Unit_type::yards:
    return 36.0 * inch;
  case Unit_type::miles:
    return 63360.0 * inch;
  case Unit_type::nautical_miles:
    return 72913.24 * inch;
  case Unit_type::millimeters:
    return 0.001;
  case Unit_type::centimeters:
    return 0.01;
  case Unit_type::meters:
    return 1.0;
  case Unit_type::kilometers:
    return 1000.0;
  case Unit_type::decimal_degrees:
    return half_meridian / 180.0;
  case Unit_type::decimeters:
    return 0.1;
  default:
    return 0.0;
  }
}

// The vertex walk shared by the length, the point along and the closest
// house: calls visit(previous, current, index of current, scaled length)
// for every segment of non-zero length until it returns false.
template <typename Visit>
void walk_segments(const Geometry::Multi_path& path, double x_scale, Visit visit)
{
  // Paths are walked one by one, so the gap between the end of one path and the start of the next
  // never counts as a segment. The visitor sees them as one continuous run of lengths.
  for (int p = 0; p < path.get_path_count(); ++p) {
    const int start = path.get_path_start(p);
    const int end = path.get_path_end(p);
    for (int i = start + 1; i < end; ++i) {
      const Point_2D a = path.get_xy(i - 1);
      const Point_2D b = path.get_xy(i);
      // Only x is scaled, which turns degrees of longitude into the length of degrees of latitude.
      // The visitor still gets unscaled vertices, together with a scaled length.
      const double dx = (b.x - a.x) * x_scale;
      const double dy = b.y - a.y;
      const double seg = std::sqrt(dx * dx + dy * dy);
      if (seg == 0.0)
        continue;
      if (!visit(a, b, i, seg))
        return;
    }
  }
}

// Shrinks longitudes by the cosine of the mean latitude of the first and last vertex: ends at 59
// and 61 degrees give cos 60, or 0.5. One factor serves the whole path, so that lengths and
// positions agree. The path must have at least one point.
double geographic_scale(const Geometry::Multi_path& path)
{
  const int n = path.get_point_count();
  const double mean = (path.get_xy(n - 1).y + path.get_xy(0).y) / 2.0;
  return std::cos(mean * degree);
}

// The point at along on the segment a-b that ends at cum, moved sideways.
Point_2D place_on_segment(const Point_2D& a, const Point_2D& b, double cum, double seg,
                          double along, double side_offset, double x_scale, double& t)
{
  // t runs backwards from b: with cum 30, seg 10 and along 27 it is 0.3, three tenths of the way
  // back towards a. An along equal to cum gives exactly b. Callers reuse t to interpolate z.
  t = (cum - along) / seg;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  Point_2D out(b.x - t * dx, b.y - t * dy);
  // A positive offset moves the point to the left of the direction a to b: on a segment from (0,
  // 0) to (10, 0), an offset of 2 gives y = 2. The perpendicular is taken in scaled space, hence x
  // is divided by x_scale and y multiplied by it. seg is never 0 here, since the walk skips such
  // segments.
  if (side_offset != 0.0) {
    out.x -= dy * side_offset / seg / x_scale;
    out.y += dx * side_offset / seg * x_scale;
  }
  return out;
}

} // namespace

void to_std_units(double length, Unit_type unit, double& meters, double& radians)
{
  const double factor = meters_per_unit(unit);
  // A unit without a factor is taken to be in metres already.
  meters = factor == 0.0 ? length : length * factor;
  radians = meters * 180.0 / half_meridian * degree;
}

double get_distance_in_units(const std::shared_ptr<Geometry::Spatial_reference>& sr, Unit_type unit,
                             double distance)
{
  if (unit == Unit_type::reference_data_units)
    return distance;
  double meters = 0.0;
  double radians = 0.0;
  to_std_units(distance, unit, meters, radians);
  // A missing spatial reference gets type 0 and, like one that is neither geographic nor
  // projected, receives the distance in degrees at the end.
  const int type = sr ? sr->get_coordinate_system_type() : 0;
  if (type == Geometry::Spatial_reference::geographic) {
    const auto radian = Geometry::Unit::create(9101);
    // The factor is used as the number of radians in one unit of the reference, so dividing by it
    // yields that unit.
    return radians / sr->get_unit()->get_conversion_factor(*radian);
  }
  if (type == Geometry::Spatial_reference::projected) {
    const auto metre = Geometry::Unit::create(9001);
    return meters / sr->get_unit()->get_conversion_factor(*metre);
  }
  return radians / degree;
}

Unit_type read_unit_property(const Property_set& properties, const std::string& name,
                             Unit_type default_unit)
{
  Variant stored;
  if (!properties.get_property(name, stored))
    return default_unit;
  // The default stands in only for a property that is absent. One that is present but holds no
  // text means reference data units, whatever the default is.
  if (stored.type() != Variant_type::text)
    return Unit_type::reference_data_units;
  return unit_from_text(stored.get_text());
}

Unit_type unit_from_text(const std::wstring& text)
{
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
    ++i;
  // A text such as " 3" is answered here, before the Variant conversion sees it. Only leading
  // blanks are removed; trailing ones reach the conversion.
  if (i < text.size() && text[i] >= L'0' && text[i] <= L'9')
    return Unit_type::reference_data_units;
  return static_cast<Unit_type>(Variant(text.substr(i)));
}

const wchar_t* unit_name(Unit_type unit)
{
  // Indexed by the numeric value of Unit_type, so the order must follow the enumeration. A new
  // unit needs a name here and a higher limit in the range check below.
  static const wchar_t* const names[] = {L"ReferenceDataUnits",
                                         L"Inches",
                                         L"Points",
                                         L"Feet",
                                         L"Yards",
                                         L"Miles",
                                         L"NauticalMiles",
                                         L"Millimeters",
                                         L"Centimeters",
                                         L"Meters",
                                         L"Kilometers",
                                         L"DecimalDegrees",
                                         L"Decimeters"};
  const auto index = static_cast<std::int32_t>(unit);
  if (index < 0 || index > 12)
    return L"Unknown";
  return names[index];
}

double dot(const Point_2D& a, const Point_2D& b)
{
  return a.x * b.x + a.y * b.y;
}

double norm(const Point_2D& p)
{
  return std::sqrt(dot(p, p));
}

double dist(const Point_2D& a, const Point_2D& b)
{
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

double approx_geo_dist(const Point_2D& a, const Point_2D& b)
{
  // The scale comes from the mean latitude of the two points, so at 60 degrees a degree of
  // longitude counts as half a degree of latitude.
  return approx_geo_dist(a, b, std::cos((a.y + b.y) / 2.0 * degree));
}

double great_circle_dist(const Point_2D& a, const Point_2D& b)
{
  // The haversine form keeps its digits at the few metres a reverse search
  // measures, where the cosine of the angle would round to 1; atan2 rather
  // than asin keeps them near the antipode too. Rounding can carry h a
  // little past 0 or 1.
  const double north = std::sin((a.y - b.y) / 2.0 * degree);
  const double east = std::sin((a.x - b.x) / 2.0 * degree);
  double h = north * north + std::cos(a.y * degree) * std::cos(b.y * degree) * east * east;
  if (h < 0.0)
    h = 0.0;
  else if (h > 1.0)
    h = 1.0;
  // atan2 gives half the angle in radians; the result is in degrees of arc, like the coordinates.
  // For opposite points h is 1, atan2 gives a quarter turn and the result is 180.
  return 2.0 * std::atan2(std::sqrt(h), std::sqrt(1.0 - h)) / degree;
}

// The length is in units of y when x_scale is not 1. Geometries that are not paths, and paths with
// fewer than two points, have length 0.
double arc_get_length(const Geometry::Geometry& geometry, double x_scale)
{
  if (!Geometry::Geometry::is_multi_path(geometry.get_geometry_type()))
    return 0.0;
  const auto& path = static_cast<const Geometry::Multi_path&>(geometry);
  if (path.get_point_count() < 2)
    return 0.0;
  double length = 0.0;
  walk_segments(path, x_scale, [&](const Point_2D&, const Point_2D&, int, double seg) {
    length += seg;
    return true;
  });
  return length;
}

std::shared_ptr<Geometry::Geometry>
arc_calc_along(const std::shared_ptr<Geometry::Geometry>& geometry, double side_offset,
               bool end_offset_is_fraction, double end_offset, double ratio, bool geographic)
{
  // Callers never get null for a missing geometry or one that cannot be walked, but a default
  // point.
  if (!geometry)
    return std::make_shared<Geometry::Point>();
  const int type = geometry->get_geometry_type();
  // A point is its own answer: the same shared object is returned and neither offset is applied.
  if (Geometry::Geometry::is_point_like(type))
    return geometry;
  if (!Geometry::Geometry::is_multi_path(type))
    return std::make_shared<Geometry::Point>();
  const auto& path = static_cast<const Geometry::Multi_path&>(*geometry);
  if (path.get_point_count() == 0)
    return std::make_shared<Geometry::Point>();
  const bool has_z = path.has_attribute(Geometry::Vertex_description::enum_z);
  const double xs = geographic ? geographic_scale(path) : 1.0;
  const double length = arc_get_length(path, xs);
  // Squeezes the ratio into the part of the street between the end offsets. A fraction of 0.1 maps
  // the ratio 0.25 to 0.1 + 0.8 * 0.25 = 0.3; on a street of length 100 an offset of 10 gives the
  // same 0.3. A street no longer than both offsets together puts everything at its middle.
  if (end_offset > 0.0) {
    if (end_offset_is_fraction)
      ratio = end_offset + (1.0 - 2.0 * end_offset) * ratio;
    else if (length > 2.0 * end_offset)
      ratio = (end_offset + (length - 2.0 * end_offset) * ratio) / length;
    else
      ratio = 0.5;
  }
  // The cap keeps a ratio above 1, or one rounded up slightly, from passing the last vertex, where
  // no segment would accept it and the result would stay a default point.
  const double target = std::min(length * ratio, length);
  // Must come before the walk, which would skip every segment here and place nothing. Without a
  // direction there is no side, so the side offset is not applied.
  if (length == 0.0) {
    const Point_2D first = path.get_xy(0);
    if (has_z)
      return std::make_shared<Geometry::Point>(
          first.x, first.y, path.get_attribute_as_dbl(Geometry::Vertex_description::enum_z, 0, 0));
    return std::make_shared<Geometry::Point>(first.x, first.y);
  }
  std::shared_ptr<Geometry::Geometry> result = std::make_shared<Geometry::Point>();
  double cum = 0.0;
  walk_segments(path, xs, [&](const Point_2D& a, const Point_2D& b, int i, double seg) {
    cum += seg;
    // A target exactly on a vertex belongs to the segment that ends there, so the side offset
    // follows that segment's direction.
    if (target > cum)
      return true;
    double t = 0.0;
    const Point_2D at = place_on_segment(a, b, cum, seg, target, side_offset, xs, t);
    if (has_z) {
      // Height is interpolated with the same backward t: from z0 10 to z1 20, t 0.3 gives 17.
      // Vertex i - 1 lies in the same path, because the walk starts each path at its second
      // vertex.
      const double z1 = path.get_attribute_as_dbl(Geometry::Vertex_description::enum_z, i, 0);
      const double z0 = path.get_attribute_as_dbl(Geometry::Vertex_description::enum_z, i - 1, 0);
      result = std::make_shared<Geometry::Point>(at.x, at.y, z1 - t * (z1 - z0));
    } else {
      result = std::make_shared<Geometry::Point>(at.x, at.y);
    }
    return false;
  });
  return result;
}

// Spreads the house numbers evenly from one end of the street to the other, places each with its
// offsets and keeps the one closest to target in out. Both ends of the range are houses, and from
// may be larger than to.
void range_arc_find_closest(int from, int to, const Point_2D& target,
                            const Geometry::Geometry& geometry, double side_offset,
                            bool end_offset_is_fraction, double end_offset, bool geographic,
                            Closest_house& out)
{
  out.point = Geometry::Point(0.0, 0.0);
  out.distance = std::numeric_limits<double>::max();
  // Computed in 64 bits, as the difference of two ints can overflow an int.
  const std::int64_t span = static_cast<std::int64_t>(to) - from;
  // Ends of equal parity mean one side of the street, so numbers go by twos: 101 to 109 has step 2
  // and count 4. From 101 to 104 the parity differs, so the step is 1 and count 3. count is the
  // number of gaps, one less than the number of houses.
  const bool same_parity = (span % 2) == 0;
  int step = same_parity ? 2 : 1;
  const std::int64_t count = same_parity ? std::llabs(span / 2) : std::llabs(span);
  if (from > to)
    step = -step;
  // Sorted bounds let the same range test end the loops for rising and falling numbers.
  const int lo = std::min(from, to);
  const int hi = std::max(from, to);
  // A geometry that is no path, or a path without points, is an error of the caller. out has been
  // reset by then and holds the largest distance.
  if (!Geometry::Geometry::is_multi_path(geometry.get_geometry_type()))
    throw_internal_error();
  const auto& path = static_cast<const Geometry::Multi_path&>(geometry);
  if (path.get_point_count() == 0)
    throw_internal_error();
  const bool has_z = path.has_attribute(Geometry::Vertex_description::enum_z);
  const double xs = geographic ? geographic_scale(path) : 1.0;
  const double length = arc_get_length(path, xs);
  double s0 = 0.0;
  double s1 = 1.0;
  // s0 and s1 are the fractions of the first and last house. Length 200 with an offset of 20 gives
  // 0.1 and 0.9. A street too short for both offsets puts all houses at the middle; a length of 0
  // also takes that branch and so is never divided by.
  if (end_offset > 0.0) {
    if (end_offset_is_fraction) {
      s0 = end_offset;
      s1 = 1.0 - end_offset;
    } else if (length <= 2.0 * end_offset) {
      s0 = s1 = 0.5;
    } else {
      s0 = end_offset / length;
      s1 = (length - end_offset) / length;
    }
  }
  // The distance is in degrees of arc for geographic data and in the units of the coordinates
  // otherwise, and out.distance keeps that unit.
  auto measure = [&](const Point_2D& p) {
    return geographic ? approx_geo_dist(p, target) : dist(p, target);
  };
  if (length == 0.0) {
    const Point_2D first = path.get_xy(0);
    out.point =
        has_z
            ? Geometry::Point(first.x, first.y,
                              path.get_attribute_as_dbl(Geometry::Vertex_description::enum_z, 0, 0))
            : Geometry::Point(first.x, first.y);
    out.distance = measure(first);
    // All houses share this spot, so the first of the range is reported, as it would be in a tie.
    out.house = from;
    // Every fraction of a street without length is the same place.
    out.fraction = 0.0;
    return;
  }
  // Each house's fraction is computed from its index rather than summed
  // step by step: summed steps drift past the end of the street, and the
  // last house of the range would never be placed.
  const double increment = count == 0 ? 0.0 : (s1 - s0) / static_cast<double>(count);
  std::int64_t index = 0;
  // Held in 64 bits because it is stepped once beyond the last house, which may be the largest
  // int.
  std::int64_t house = from;
  double fraction = s0;
  double along = std::min(length * fraction, length);
  double cum = 0.0;
  walk_segments(path, xs, [&](const Point_2D& a, const Point_2D& b, int i, double seg) {
    cum += seg;
    // A segment may hold several houses or none, so along is compared with the running length
    // until it passes the segment's end. The house left over waits for the next segment.
    while (along <= cum && lo <= house && house <= hi) {
      double t = 0.0;
      const Point_2D at = place_on_segment(a, b, cum, seg, along, side_offset, xs, t);
      const double d = measure(at);
      // The strict comparison keeps the earlier house when two are equally far away.
      if (d < out.distance) {
        out.distance = d;
        out.fraction = fraction;
        out.house = static_cast<int>(house);
        if (has_z) {
          const double z1 = path.get_attribute_as_dbl(Geometry::Vertex_description::enum_z, i, 0);
          const double z0 =
              path.get_attribute_as_dbl(Geometry::Vertex_description::enum_z, i - 1, 0);
          out.point = Geometry::Point(at.x, at.y, z1 - t * (z1 - z0));
        } else {
          out.point = Geometry::Point(at.x, at.y);
        }
      }
      ++index;
      // With s0 0.1, s1 0.9 and count 4 the houses fall at 0.1, 0.3, 0.5, 0.7 and 0.9. The last
      // takes s1 itself, not the product, so rounding cannot push it out of place.
      fraction = index == count ? s1 : s0 + increment * static_cast<double>(index);
      house += step;
      along = std::min(length * fraction, length);
      if (count == 0)
        break;
    }
    // Ends the walk as soon as the last house has been placed.
    return lo <= house && house <= hi;
  });
}

std::string trim_blanks(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t\n\v\f\r");
  if (first == std::string::npos)
    return std::string();
  const auto last = text.find_last_not_of(" \t\n\v\f\r");
  return text.substr(first, last - first + 1);
}

// Splits at separators outside brackets and keeps the brackets in the tokens: "a, (b, c), d" gives
// "a", "(b, c)" and "d". Blank tokens are dropped, so "a,,b" gives two. Tokens are appended to out
// without clearing it, and some may already be there when unbalanced brackets make the result
// false.
bool tokenize(const std::string& text, std::vector<std::string>& out, char separator, char open,
              char close)
{
  auto flush = [&out](const std::string& token) {
    std::string trimmed = trim_blanks(token);
    if (!trimmed.empty())
      out.push_back(std::move(trimmed));
  };
  int depth = 0;
  std::string token;
  for (const char c : text) {
    if (c == separator && depth == 0) {
      flush(token);
      token.clear();
      continue;
    }
    // When one character both opens and closes, such as a quote, it toggles between depth 0 and 1;
    // the branches below would only ever count it as opening.
    if (open == close && c == open) {
      depth = depth == 0 ? 1 : depth - 1;
    } else if (c == open) {
      ++depth;
    } else if (c == close) {
      if (depth == 0)
        return false;
      --depth;
    }
    token += c;
  }
  // No separator follows the last token, so it is stored here, even if a bracket is still open.
  flush(token);
  return depth == 0;
}

// Reads a leading decimal number and ignores what follows it. consumed counts blanks and sign too:
// "  -12x" gives -12 with 5 consumed.
std::int32_t stol(const std::wstring& text, unsigned* consumed)
{
  // Digits, signs and blanks are ASCII, so the narrow form only has to keep
  // those; anything else ends the number anyway.
  std::size_t i = 0;
  const std::size_t limit = std::min<std::size_t>(text.size(), 99);
  // The test against 128 comes first, so that isspace sees only ASCII and a wide character is not
  // cut down to something that looks like a blank.
  while (i < limit && text[i] < 128 && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  bool negative = false;
  if (i < limit && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  std::uint64_t value = 0;
  const std::size_t digits = i;
  while (i < limit && text[i] >= L'0' && text[i] <= L'9') {
    value = value * 10u + static_cast<std::uint64_t>(text[i] - L'0');
    ++i;
  }
  // A sign or blanks without a digit are not a number, so consumed goes back to 0; this is how a
  // caller tells "-" from "0".
  if (i == digits) {
    if (consumed != nullptr)
      *consumed = 0;
    return 0;
  }
  if (consumed != nullptr)
    *consumed = static_cast<unsigned>(i);
  // Unsigned arithmetic wraps without undefined behaviour and only the low 32 bits are kept, so a
  // large number is not clamped: 4294967297 gives 1.
  const std::uint32_t low = static_cast<std::uint32_t>(negative ? 0u - value : value);
  return static_cast<std::int32_t>(low);
}

std::wstring to_wstring(unsigned int value)
{
  return std::to_wstring(value);
}

void create_default_spatial_reference(std::shared_ptr<Geometry::Spatial_reference>& out)
{
  out = Geometry::Spatial_reference::create(
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
      "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],"
      "AUTHORITY[\"EPSG\",4326]]");
}

std::shared_ptr<Geometry::Spatial_reference>
read_locator_spatial_reference(const Property_set& properties)
{
  Variant stored;
  std::shared_ptr<Geometry::Spatial_reference> sr;
  // Only an absent property selects the default reference; a stored one is used as it is.
  if (properties.get_property("Locator.SpatialReference", stored))
    sr = stored.get_spatial_reference();
  else
    create_default_spatial_reference(sr);
  return sr;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
