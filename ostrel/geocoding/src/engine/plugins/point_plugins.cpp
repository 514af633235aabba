// Points made from coordinates, moved by bearing, or taken from extents.
// Candidate texts give numbers with eight significant digits.
#include "engine/plugins/point_plugins.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"
#include "geometry_helpers.h"
#include "engine/plugins/text_plugins.h"

#include "common/string_utils.h"
#include "geocoding/gc_stricmp.h"
#include "geometry/envelope_2d.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <cmath>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Radians in one degree; bearings and latitudes are multiplied by it before they reach std::cos
// and std::sin, which take radians.
constexpr double degree = 0.017453292519943295;

// The number is formatted as narrow text and then widened character by character, which suits the
// digits, signs and points of a number but not text in general.
std::wstring eight_digits(double value)
{
  std::string narrow;
  Common::String_utils::append_double(value, 8, narrow);
  return std::wstring(narrow.begin(), narrow.end());
}

// The sign a sign text gives: -1 for negative, 1 for positive or blank.
double sign_of(const std::wstring& text, const wchar_t* negative)
{
  // The text is trimmed first, so a sign of blanks only counts as no sign and leaves the number as
  // it is.
  const std::wstring s = trim_text(text);
  if (s.empty())
    return 1.0;
  if (gc_stricmp(s, negative) == 0 || s == L"-")
    return -1.0;
  // The positive letter is chosen from the negative one: "W" pairs with "E", and anything else,
  // here "S", pairs with "N". A text that fits neither letter nor a plain sign is an internal
  // error, so "N" given as a longitude sign throws.
  if (gc_stricmp(s, negative[0] == L'W' ? L"E" : L"N") == 0 || s == L"+")
    return 1.0;
  throw_plugin_internal_error();
}

// Raised when a value is of the wrong kind. It is a std::runtime_error, so a handler for the
// exceptions of plugin_support.h does not have to match it.
[[noreturn]] void casting_issue()
{
  throw std::runtime_error("Variant casting issue");
}

} // namespace

void Plugin_create_point::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                     const Plugin_field_map&)
{
}

void Plugin_create_point::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  // The result is emptied before the checks, so a throw cannot leave a caller with the answer of
  // an earlier call.
  result = Variant();
  if (!values || (values->size() != 4 && values->size() != 5))
    throw_plugin_internal_error();
  double x = double_parameter(*values, 1);
  double y = double_parameter(*values, 3);
  // The sign text multiplies the number: "W" with 71.5 gives -71.5, and a blank sign keeps a
  // longitude that is already negative.
  x *= sign_of(text_parameter(*values, 0), L"W");
  y *= sign_of(text_parameter(*values, 2), L"S");
  auto candidate = std::make_shared<Candidate>();
  candidate->set_geometry(std::make_shared<Geometry::Point>(x, y));
  // The text repeats the signed values, after the multiplication, so it agrees with the geometry.
  candidate->set_text(L"Longitude: " + eight_digits(x) + L"; Latitude: " + eight_digits(y));
  candidate->set_score(1.0);
  result = Variant(std::move(candidate));
}

// Works out everything that depends on the locator's spatial reference, so that calculate only
// reads members. A missing reference counts as geographic.
void Plugin_directed_offset::initialize(Property_set& properties, std::vector<Equivalency_table*>*,
                                        const Plugin_field_map&)
{
  const std::shared_ptr<Geometry::Spatial_reference> sr =
      read_locator_spatial_reference(properties);
  // The length of one metre in the units of the reference. Only the projected branch of
  // offset_candidate_ uses it.
  const double per_meter = get_distance_in_units(sr, Unit_type::meters, 1.0);
  geographic_ = !sr || sr->get_coordinate_system_type() != Geometry::Spatial_reference::projected;
  units_per_meter_ = per_meter;
}

// Makes a new candidate and leaves the source's geometry, text and score untouched; the source is
// attached to the new one so that its origin can be followed. Throws when the source is null,
// which is how an array element that is no candidate is turned away.
std::shared_ptr<Candidate>
Plugin_directed_offset::offset_candidate_(const std::shared_ptr<Candidate>& source, double distance,
                                          Unit_type unit, double bearing) const
{
  if (!source)
    casting_issue();
  // Only a point can be moved; a source without one is as wrong a kind of
  // value as a source that is not a candidate.
  const std::shared_ptr<Geometry::Geometry>& geometry = source->get_geometry();
  if (!geometry || geometry->get_geometry_type() != Geometry::Geometry::enum_point)
    casting_issue();
  const auto& point = static_cast<const Geometry::Point&>(*geometry);
  const double x0 = point.get_x();
  const double y0 = point.get_y();
  double meters = 0.0;
  double radians = 0.0;
  // The distance is converted to both metres and radians on the sphere, and the branch below uses
  // the one that fits the reference.
  to_std_units(distance, unit, meters, radians);
  // A bearing runs clockwise from north, while cosine and sine expect an angle counterclockwise
  // from east. Bearing 0 becomes 90 degrees, which moves only y; bearing 90 becomes 0, which moves
  // only x.
  const double theta = (90.0 - bearing) * degree;
  double x;
  double y;
  if (geographic_) {
    // The angle is turned back into degrees, the unit of the coordinates. A degree of longitude
    // gets shorter away from the equator, so the x step is divided by the cosine of the starting
    // latitude: at latitude 60 the cosine is 0.5, and one degree of arc to the east becomes two
    // degrees of longitude.
    const double g = radians * 57.29577951308232;
    x = x0 + std::cos(theta) * g / std::cos(y0 * degree);
    y = y0 + std::sin(theta) * g;
  } else {
    x = x0 + std::cos(theta) * meters * units_per_meter_;
    y = y0 + std::sin(theta) * meters * units_per_meter_;
  }
  // A height is carried over unchanged, and a point without one does not gain one.
  std::shared_ptr<Geometry::Point> moved =
      point.has_attribute(Geometry::Vertex_description::enum_z)
          ? std::make_shared<Geometry::Point>(x, y, point.get_z())
          : std::make_shared<Geometry::Point>(x, y);
  // A source without text is described by its starting coordinates instead, so the parentheses in
  // the new text are not left empty.
  std::wstring origin = trim_text(source->get_text());
  if (origin.empty())
    origin = eight_digits(x0) + L", " + eight_digits(y0);
  const std::wstring name = unit_name(unit);
  auto candidate = std::make_shared<Candidate>();
  candidate->set_geometry(std::move(moved));
  candidate->set_text(L"Offset " + eight_digits(distance) + L" " + name + L" bearing " +
                      eight_digits(bearing) + L" degrees from (" + origin + L")");
  candidate->set_property("Distance", Variant(distance));
  candidate->set_property("Units", Variant(name));
  candidate->set_property("Bearing", Variant(bearing));
  candidate->set_score(source->get_score());
  candidate->add_source_candidate(source);
  return candidate;
}

void Plugin_directed_offset::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  result = Variant();
  if (!values || values->size() != 4)
    throw_plugin_internal_error();
  const double distance = double_parameter(*values, 0);
  Variant unit_value;
  values->get_value(1, unit_value);
  // A unit that is not text, an empty value for example, means that the distance is already in the
  // units of the reference data.
  const Unit_type unit = unit_value.type() == Variant_type::text
                             ? unit_from_text(unit_value.get_text())
                             : Unit_type::reference_data_units;
  const double bearing = double_parameter(*values, 2);
  Variant target;
  values->get_value(3, target);
  if (target.type() == Variant_type::candidate) {
    result = Variant(offset_candidate_(target.get_candidate(), distance, unit, bearing));
  } else if (target.type() == Variant_type::array) {
    // The moved candidates are collected in a local list, in the order of the input. One bad
    // element throws out of the loop and the result stays empty; an empty array gives an empty
    // array.
    std::vector<Variant> moved;
    moved.reserve(target.get_array().size());
    for (const Variant& element : target.get_array())
      moved.emplace_back(offset_candidate_(element.get_candidate(), distance, unit, bearing));
    result = Variant(std::move(moved));
  } else {
    throw_plugin_internal_error();
  }
}

void Plugin_calculate_polygon_centroid::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                                   const Plugin_field_map&)
{
}

void Plugin_calculate_polygon_centroid::calculate(Value_buffer* values, Property_set*,
                                                  Variant& result)
{
  result = Variant();
  if (!values || values->size() != 1)
    throw_plugin_internal_error();
  Variant v;
  values->get_value(0, v);
  const std::shared_ptr<Geometry::Geometry>& geometry = v.get_geometry();
  // No geometry is an ordinary case here, not an error: the result stays empty.
  if (!geometry || geometry->is_empty())
    return;
  Geometry::Point_2D centre;
  if (geometry->get_geometry_type() == Geometry::Geometry::enum_point) {
    centre = static_cast<const Geometry::Point&>(*geometry).get_xy();
  } else {
    // The centre is that of the bounding box, not of the area: an extent from (0, 0) to (10, 4)
    // gives (5, 2) whatever the shape inside it, so the point can lie outside the polygon.
    Geometry::Envelope_2D extent;
    geometry->query_envelope(extent);
    if (extent.is_empty())
      return;
    centre = extent.get_center();
  }
  // A position that is not a number gives an empty result rather than a point later steps would
  // have to check.
  if (std::isnan(centre.x) || std::isnan(centre.y))
    return;
  result = Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(centre)));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
