// Houses along a street for reverse geocoding: the varying number of the
// range is spread along the street and the nearest house within the search
// distance becomes a candidate of its own.
#include "engine/plugins/generate_houses_from_range.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"
#include "geometry_helpers.h"

#include "geometry/envelope_2d.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {
// Picks one house of a street's number range for a reverse-geocoded location. initialize resolves
// the three field names to indexes and reads the offsets; it has to succeed before calculate,
// because the indexes start as 0xFFFFFFFF. calculate parses the two range ends, rejects locations
// outside the street's widened extent, and leaves the search for the nearest number to
// range_arc_find_closest. The winning number is then put back between the unchanging parts of the
// range text and stored on a new candidate that refers to the street. An empty result means no
// house, while unusable parameters throw.
std::uint32_t Plugin_generate_houses_from_range::get_field_index(const Property_set& properties,
                                                                 const Plugin_field_map& field_map,
                                                                 const std::string& name)
{
  std::string field;
  get_property<std::string>(properties, name, std::string(), field);
  const auto found = field.empty() ? field_map.end() : field_map.find(field);
  // An empty property value is mapped to end() above, so it fails here in the same way as a name
  // the field map does not hold.
  if (found == field_map.end())
    throw_invalid_locator_properties();
  return found->second;
}

void Plugin_generate_houses_from_range::initialize(Property_set& properties,
                                                   std::vector<Equivalency_table*>* /*tables*/,
                                                   const Plugin_field_map& field_map)
{
  const std::uint32_t from = get_field_index(properties, field_map, "FromField");
  const std::uint32_t to = get_field_index(properties, field_map, "ToField");
  const std::uint32_t side = get_field_index(properties, field_map, "SideField");
  std::shared_ptr<Geometry::Spatial_reference> sr = read_locator_spatial_reference(properties);
  Street_offsets offsets;
  offsets.read(properties, sr);
  // The fields are assigned only after every step that can throw on a bad property, so a failed
  // initialize leaves the earlier settings whole.
  from_field_ = from;
  to_field_ = to;
  side_field_ = side;
  // An undetermined coordinate system counts as geographic.
  geographic_ = !sr || sr->get_coordinate_system_type() != Geometry::Spatial_reference::projected;
  offsets_ = offsets;
  spatial_reference_ = std::move(sr);
}

// Walks both ends group by group from the left. from_value and to_value are written only where a
// letter or number group differs, so the caller has to preset them. 'N12W34' to 'N12W40' gives
// prefix 'N12W', 34 and 40.
bool Plugin_generate_houses_from_range::USPS_range_parse(wchar_t* from, wchar_t* to,
                                                         int& from_value, int& to_value,
                                                         std::wstring& prefix, std::wstring& suffix,
                                                         Range_type& type)
{
  prefix.clear();
  suffix.clear();
  type = Range_type::numeric;
  Parsed_range_groups f;
  Parsed_range_groups t;
  if (!Parsed_range_groups::parse_range(from, true, f))
    return false;
  if (!Parsed_range_groups::parse_range(to, true, t))
    return false;
  std::uint32_t agreeing = 0;
  double score = 0.0;
  // Only the count of agreeing groups is used; the returned bool and the score play no part. With
  // default_parity no odd or even test applies.
  Parsed_range_groups::validate_USPS_range(f, t, agreeing, Enum_parity::default_parity, score,
                                           false, -1.0);
  const std::size_t fn = f.groups_.size();
  const std::size_t tn = t.groups_.size();
  if (is_empty_range(f, t))
    return false;
  // One extra closing letter group on the to end is tolerated: '12' to '20A' compares one group
  // and gives 12 and 20. For other unequal counts the shorter end sets the number of groups.
  std::size_t n = (fn == tn || (tn == fn + 1 && t.groups_.back().type_ == Range_type::alphabetic))
                      ? agreeing
                      : std::min(fn, tn);
  // Keeps the index below inside both group lists.
  n = std::min(n, std::min(fn, tn));
  bool differed = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Group_info& a = f.groups_[i];
    const Group_info& b = t.groups_[i];
    if (a.type_ != b.type_)
      return false;
    // Equal groups go to the prefix until a differing group has been met and to the suffix from
    // then on.
    if (a.text_ == b.text_) {
      (differed ? suffix : prefix) += a.text_;
      continue;
    }
    // A differing separator has no value that could be spread along the street.
    if (a.type_ == Range_type::separator)
      return false;
    differed = true;
    if (a.type_ == Range_type::alphabetic) {
      // Letters take part as character codes: 'A' to 'C' becomes 65 to 67, and the type tells
      // calculate to turn the number back into a letter.
      from_value = static_cast<int>(a.text_[0]);
      to_value = static_cast<int>(b.text_[0]);
      type = Range_type::alphabetic;
    } else {
      from_value = static_cast<int>(a.to_number());
      to_value = static_cast<int>(b.to_number());
    }
  }
  return true;
}

// The result is cleared first, so every early return below answers "no house". The range is
// examined before the location and the distance are read, which lets a street without usable
// numbers leave early.
void Plugin_generate_houses_from_range::calculate(Value_buffer* values,
                                                  Property_set* /*properties*/, Variant& result)
{
  result = Variant();
  if (!values || values->size() != 3)
    throw_plugin_internal_error();
  Variant street_value;
  values->get_value(2, street_value);
  const std::shared_ptr<Candidate> street = street_value.get_candidate();
  if (!street)
    throw_plugin_internal_error();
  Variant from_value;
  Variant to_value;
  Variant side_value;
  street->get_value(from_field_, from_value);
  street->get_value(to_field_, to_value);
  street->get_value(side_field_, side_value);
  wchar_t from_buffer[range_buffer_size];
  wchar_t to_buffer[range_buffer_size];
  copy_range_text(static_cast<std::wstring>(from_value), from_buffer);
  copy_range_text(static_cast<std::wstring>(to_value), to_buffer);
  // Both numbers must start at 0: the parse's return value is not tested, and a pair that is still
  // 0 afterwards means there is nothing to place. A range from 0 to 10 goes on.
  int from = 0;
  int to = 0;
  std::wstring prefix;
  std::wstring suffix;
  Range_type type = Range_type::numeric;
  USPS_range_parse(from_buffer, to_buffer, from, to, prefix, suffix, type);
  if (from == 0 && to == 0)
    return;

  Variant location_value;
  values->get_value(0, location_value);
  if (location_value.type() != Variant_type::geometry || !location_value.get_geometry() ||
      !Geometry::Geometry::is_point_like(location_value.get_geometry()->get_geometry_type()))
    throw_plugin_internal_error();
  const Geometry::Geometry& location_geometry = *location_value.get_geometry();
  Geometry::Point_2D location;
  if (location_geometry.get_geometry_type() == Geometry::Geometry::enum_point) {
    location = static_cast<const Geometry::Point&>(location_geometry).get_xy();
  } else {
    // A point-like geometry other than a single point is represented by its first vertex; without
    // vertices there is no location and so no house.
    const auto& points = static_cast<const Geometry::Multi_vertex_geometry&>(location_geometry);
    if (points.get_point_count() == 0)
      return;
    location = points.get_xy(0);
  }
  Variant distance_value;
  values->get_value(1, distance_value);
  const double distance = static_cast<double>(distance_value);
  // The factor turns degrees into radians. A degree of longitude shrinks with the cosine of the
  // latitude, so at latitude 60 xs is 0.5; projected coordinates need no correction.
  const double xs = geographic_ ? std::cos(location.y * 0.017453292519943295) : 1.0;

  const std::shared_ptr<Database_record>& record = street->get_record();
  std::shared_ptr<Geometry::Geometry> geometry;
  if (!record || !record->get_geometry(geometry) || !geometry)
    throw_plugin_internal_error();
  Geometry::Envelope_2D extent;
  geometry->query_envelope(extent);
  // Houses stand off the street line by the side offset, so a house within the search distance can
  // belong to a street that is further away by that offset. Dividing by xs widens the x margin: a
  // reach of 0.001 degrees at latitude 60 becomes 0.002. This cheap test spares distant streets
  // the walk along their geometry.
  const double reach = distance + offsets_.side_offset;
  extent.inflate(reach / xs, reach);
  if (!extent.contains(location))
    return;

  const double offset =
      offsets_.offset_for_side(static_cast<std::wstring>(side_value), offsets_.side_offset);
  Closest_house closest;
  closest.house = from;
  range_arc_find_closest(from, to, location, *geometry, offset, offsets_.end_offset_is_fraction(),
                         offsets_.end_offset, geographic_, closest);
  // The limit is exclusive: with a search distance of 50, a house exactly 50 away is not answered.
  // The negated form also drops a distance that is not a number.
  if (!(closest.distance < distance))
    return;

  auto house = std::make_shared<Candidate>();
  house->set_geometry(std::make_shared<Geometry::Point>(closest.point));
  house->add_source_candidate(street);
  std::wstring text = prefix;
  // In a letter range the number is a character code, so 66 has to be written as 'B', not as the
  // digits '66'.
  if (type == Range_type::alphabetic)
    text += static_cast<wchar_t>(static_cast<std::uint8_t>(closest.house));
  else
    append_decimal(closest.house, text);
  // For '12A' to '20A' a closest number of 16 gives '16A'.
  text += suffix;
  house->set_property("House", Variant(std::move(text)));
  house->set_property("Pct_along", Variant(closest.fraction));
  house->set_property("Distance", Variant(closest.distance));
  house->set_property("X", Variant(closest.point.get_x()));
  house->set_property("Y", Variant(closest.point.get_y()));
  result = Variant(std::move(house));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
