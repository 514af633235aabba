// Reading GeoJSON geometry objects in one pass over the tokens, with no
// tree: the nesting depth of "coordinates" is inferred while it is read,
// positions go into flat arrays that become the geometry's streams, and
// the "crs" member is resolved to a well-known ID without fetching links.
#include "operator_geojson_local.h"

#include "common/json_iterator.h"
#include "common/json_parser.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "encodings/geojson_crs_tables.h"
#include "vertex_gatherer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using Common::JSON_iterator;

// Turns one GeoJSON geometry object into a geometry paired with its spatial reference. The execute
// overloads at the end lead to a GeoJSON_reader made for a single call, whose read method goes
// through the members in whatever order they come. Coordinates are gathered into the reader's
// fields first, and create_geometry_ builds the result from them after the closing token, because
// the type and the axis order may follow the coordinates. The reading methods share one iterator
// and a convention: each starts on the first token of its value and finishes on the last.
std::shared_ptr<Operator_import_from_GeoJSON> Operator_import_from_GeoJSON::local()
{
  return operator_from_factory<Operator_import_from_GeoJSON>(
      *Operator_factory_local::get_instance(), Type_import_from_GeoJSON);
}

// Takes the operator from the factory given, where local() uses the shared instance.
std::shared_ptr<Operator_import_from_GeoJSON>
Operator_import_from_GeoJSON::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_import_from_GeoJSON>(factory, Type_import_from_GeoJSON);
}

namespace {

// Shared exit for malformed input; being noreturn, it lets callers go on as if the condition they
// tested could not hold.
[[noreturn]] void bad()
{
  throw_no_assert_invalid_argument_exception("");
}

// Looks at the current token without moving on. Null and the text "NaN" count as numbers, so
// [null, null] is a position and not an error.
bool is_double(JSON_iterator& it)
{
  switch (it.current_token()) {
  case JSON_iterator::value_double:
  case JSON_iterator::value_int32:
  case JSON_iterator::value_int64:
  case JSON_iterator::value_null:
    return true;
  case JSON_iterator::value_string:
    return it.current_string() == "NaN";
  default:
    return false;
  }
}

double read_double(JSON_iterator& it)
{
  if (it.current_token() == JSON_iterator::value_null)
    return std::numeric_limits<double>::quiet_NaN();
  if (it.current_token() == JSON_iterator::value_string && it.current_string() == "NaN")
    return std::numeric_limits<double>::quiet_NaN();
  return it.current_double_value();
}

// Holds the state of one read. The fields are filled as tokens pass and are not reset, so a reader
// serves one object.
class GeoJSON_reader {
public:
  explicit GeoJSON_reader(JSON_iterator& it) : m_it(it) {}

  std::shared_ptr<Map_geometry> read(int flags, Geometry::Geometry_type requested);

private:
  void coordinates_();
  void walk_(int depth);
  void position_at_(int depth);
  void add_coordinate_();
  void read_point_();
  // A container where y is due mixes positions with deeper arrays.
  void next_to_y_()
  {
    JSON_iterator::JSON_token t = m_it.next_token();
    if (t == JSON_iterator::start_array || t == JSON_iterator::start_object)
      bad();
  }
  std::shared_ptr<Geometry> create_geometry_(Geometry::Geometry_type requested,
                                             const std::string& type, int flags);
  std::shared_ptr<Spatial_reference> crs_();
  std::shared_ptr<Spatial_reference> crs_urn_();
  std::string identifier_();

  JSON_iterator& m_it;
  Vertex_gatherer m_v;
  // Index in m_v of the first vertex of each non-empty path or ring. It stays empty for a flat
  // list of positions, which create_geometry_ then takes as one path starting at 0.
  std::vector<int> m_starts;
  // One entry per start, filled only for coordinates nested four deep; create_geometry_ fills it
  // for a plain polygon.
  std::vector<bool> m_exterior;
  std::shared_ptr<Point> m_point;
  bool m_has_z = false, m_has_m = false;
  // m_upper is the deepest array level opened so far and m_lower the shallowest level at which a
  // number stood first. They start as wide apart as the format allows, and m_lower falling below
  // m_upper means mixed or too deep nesting.
  int m_lower = 4, m_upper = 1;
  int m_level = 0;
  bool m_swap = false;
  // Positions read in the current element of depth 1 (a path or polygon)
  // and of depth 2 (a ring of a multipolygon), and non-empty rings of the
  // current polygon.
  int m_in_d1 = 0, m_in_d2 = 0, m_rings_in_d1 = 0;
};

// Reads the rest of an array whose opening token has been consumed; depth counts that array. For
// [[1,2],[3,4]] the inner arrays raise m_upper to 2, and their first numbers lower m_lower to 2,
// so the level is 2. In [[1,2],[[3,4]]] the last opening raises m_upper to 3 above an m_lower of
// 2, and the input is refused.
void GeoJSON_reader::walk_(int depth)
{
  for (JSON_iterator::JSON_token t = m_it.next_token(); t != JSON_iterator::end_array;
       t = m_it.next_token()) {
    if (is_double(m_it)) {
      m_lower = std::min(m_lower, depth);
      if (m_lower < m_upper)
        bad();
      position_at_(depth);
      return; // the position read its array to the end
    }
    if (t != JSON_iterator::start_array)
      bad();
    m_upper = std::max(m_upper, depth + 1);
    // This also bounds the recursion: an array opened at depth 4 sets m_upper to 5, above the
    // highest possible m_lower.
    if (m_lower < m_upper)
      bad();
    // The counters are reset when an element opens and not when it ends, so position_at_ can tell
    // its first position by a count of 0.
    if (depth == 1) {
      m_in_d1 = 0;
      m_rings_in_d1 = 0;
    } else if (depth == 2) {
      m_in_d2 = 0;
    }
    walk_(depth + 1);
  }
}

void GeoJSON_reader::position_at_(int depth)
{
  // The number stands first in an array at depth − 1: that array is the
  // position, and depth gives the level.
  if (depth == 1) {
    read_point_();
    return;
  }
  // The start is recorded at the first position and not at the bracket, so an empty path leaves no
  // entry. Two rings of 4 and 5 positions give starts 0 and 4.
  if (depth == 3 && m_in_d1 == 0)
    m_starts.push_back(m_v.size());
  // The first non-empty ring of each polygon is its exterior. A polygon with two rings followed by
  // one with a single ring gives true, false, true.
  if (depth == 4 && m_in_d2 == 0) {
    m_starts.push_back(m_v.size());
    m_exterior.push_back(m_rings_in_d1 == 0);
    ++m_rings_in_d1;
  }
  add_coordinate_();
  ++m_in_d1;
  ++m_in_d2;
}

// Starts on the first number of a position and ends on its closing bracket, which walk_ relies on
// when it returns straight afterwards.
void GeoJSON_reader::add_coordinate_()
{
  double v[4];
  v[0] = read_double(m_it);
  next_to_y_();
  v[1] = read_double(m_it);
  m_it.next_token();
  int count = 2;
  // An m stands only after a z.
  while (count < 4 && is_double(m_it)) {
    v[count++] = read_double(m_it);
    m_it.next_token();
  }
  // Anything left after four numbers is refused, so [1,2,3,4,5] is an error and not a position cut
  // short.
  if (m_it.current_token() != JSON_iterator::end_array)
    bad();
  // Positions of one geometry may differ in size: the geometry has z (or m)
  // once any position gives one, and a position without it has a z of 0, as
  // other GeoJSON readers take it, and no m.
  const bool first_z = count >= 3 && !m_v.has_third;
  if (count == 2 && m_v.has_third) {
    v[2] = 0;
    count = 3;
  }
  // The missing m is written out as NaN so that a position of three numbers still fills all four
  // arrays.
  if (count == 3 && m_v.has_fourth)
    v[count++] = std::numeric_limits<double>::quiet_NaN();
  m_v.add(v, count);
  // The vertices added before the first z get 0, while the last entry is the z just read. After
  // [1,2],[3,4,5] the third array holds 0 and 5. The test was made before the add because that
  // call can change has_third.
  if (first_z)
    std::fill(m_v.third.begin(), m_v.third.end() - 1, 0.0);
  m_has_z = m_has_z || count >= 3;
  m_has_m = m_has_m || count >= 4;
}

// Handles coordinates that are themselves one position. It sets m_point and leaves m_v alone, so
// for a point the level is 1 and the vertex arrays stay empty.
void GeoJSON_reader::read_point_()
{
  const double x = read_double(m_it);
  next_to_y_();
  const double y = read_double(m_it);
  m_it.next_token();
  // Both NaN is an empty point; one NaN beside a number is refused rather
  // than read as an empty point.
  if (std::isnan(x) != std::isnan(y))
    throw_no_assert_invalid_argument_exception("GeoJSON point with one coordinate NaN");
  m_point = std::make_shared<Point>();
  if (!std::isnan(x))
    m_point->set_xy(x, y);
  // The first extra number is z and the second is m; they are set even when x and y are NaN and
  // the point is empty.
  for (int k = 0; k < 2 && is_double(m_it); ++k) {
    double value = read_double(m_it);
    if (k == 0)
      m_point->set_z(value);
    else
      m_point->set_m(value);
    m_it.next_token();
  }
  if (m_it.current_token() != JSON_iterator::end_array)
    bad();
}

void GeoJSON_reader::coordinates_()
{
  walk_(1);
  // Once a position has been read, both bounds equal its depth. Without one this is the deepest
  // array opened: 1 for [] and 2 for [[]].
  m_level = m_upper;
}

// Runs after the whole object is read and checks the type name, the requested type and the nesting
// level against each other before it builds anything.
std::shared_ptr<Geometry> GeoJSON_reader::create_geometry_(Geometry::Geometry_type requested,
                                                           const std::string& type, int flags)
{
  struct Kind {
    const char* name;
    Geometry::Geometry_type type;
    // Number of nested arrays in the type's coordinates, the position's own array included.
    int level;
  };
  static const Kind kinds[] = {
      {"Point", Geometry::enum_point, 1},         {"MultiPoint", Geometry::enum_multi_point, 2},
      {"LineString", Geometry::enum_polyline, 2}, {"MultiLineString", Geometry::enum_polyline, 3},
      {"Polygon", Geometry::enum_polygon, 3},     {"MultiPolygon", Geometry::enum_polygon, 4}};
  const Kind* kind = nullptr;
  for (const Kind& k : kinds)
    if (type == k.name)
      kind = &k;
  // A requested type is tested before the name is, so an unknown name then raises the shape type
  // error and not the general one.
  if (requested != Geometry::enum_unknown &&
      (!kind || kind->type != requested ||
       (requested != Geometry::enum_point && requested != Geometry::enum_multi_point &&
        requested != Geometry::enum_polyline && requested != Geometry::enum_polygon)))
    throw_Invalid_shapetype_exception("");
  if (!kind)
    bad();
  const bool read_any = m_point || m_v.size() > 0;
  // Without positions a shallower nesting is accepted too: a Polygon with null, [] or [[]] is
  // empty, but a Point with [[]] is refused. Level 4 needs no test, since walk_ lets nothing
  // deeper through.
  if (!read_any) {
    if (kind->level < 4 && m_level > kind->level)
      bad();
    switch (kind->type) {
    case Geometry::enum_point:
      return std::make_shared<Point>();
    case Geometry::enum_multi_point:
      return std::make_shared<Multi_point>();
    case Geometry::enum_polyline:
      return std::make_shared<Polyline>();
    default:
      return std::make_shared<Polygon>();
    }
  }
  // With positions the level must match exactly, so a LineString holding [[[0,0],[1,1]]], which is
  // level 3, is refused.
  if (m_level != kind->level)
    bad();
  // The swap waits until now because "crs" may come after "coordinates" in the object. z and m
  // keep their places.
  if (m_swap) {
    for (Point_2D& p : m_v.xy)
      std::swap(p.x, p.y);
    if (m_point && !m_point->is_empty())
      m_point->set_xy(m_point->get_y(), m_point->get_x());
  }
  if (kind->type == Geometry::enum_point)
    return m_point;
  if (kind->type == Geometry::enum_multi_point)
    return make_multi_point(m_v, m_has_z, m_has_m);
  const bool polygon = kind->type == Geometry::enum_polygon;
  if (m_starts.empty())
    m_starts.push_back(0);
  // Completing one-vertex paths and dropping repeated closing vertices
  // rebuilds the arrays once. A closing vertex repeats the first where its
  // numbers are alike, two NaNs (null z) included, as the WKT and WKB
  // readers take it.
  Vertex_gatherer adjusted;
  std::vector<int> starts;
  for (std::size_t i = 0; i < m_starts.size(); ++i) {
    const int start = m_starts[i];
    const int end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_v.size();
    // Starts are taken anew from the rebuilt arrays, since earlier paths may have gained or lost
    // vertices. If closed rings of 4 and 5 positions each lose their closing vertex, starts 0 and
    // 4 become 0 and 3.
    starts.push_back(adjusted.size());
    for (int k = start; k < end; ++k) {
      double v[4] = {m_v.xy[k].x, m_v.xy[k].y, m_v.has_third ? m_v.third[k] : 0.0,
                     m_v.has_fourth ? m_v.fourth[k] : 0.0};
      // The count leaves out the zeros that stand in for absent arrays. It works because a fourth
      // number is read only after a third, so the values in v have no gap.
      adjusted.add(v, 2 + (m_v.has_third ? 1 : 0) + (m_v.has_fourth ? 1 : 0));
    }
    adjusted.complete_single_vertex_path(starts.back());
    if (polygon)
      adjusted.drop_closing_vertex(starts.back(), true);
  }
  if (polygon) {
    // For a plain polygon position_at_ records no roles: the first non-empty ring is the exterior
    // and the rest are holes. At least one start exists here, so index 0 is valid.
    if (m_exterior.empty()) {
      m_exterior.assign(starts.size(), false);
      m_exterior[0] = true;
    }
    orient_rings(adjusted, starts, m_exterior);
  }
  auto mp = make_multi_path(polygon, adjusted, starts, m_has_z, m_has_m);
  if (polygon)
    mark_imported_polygon(static_cast<Polygon&>(*mp), flags);
  return mp;
}

// Moves from a member's name to its value, which must be a string, and returns a copy that
// outlasts the next token.
std::string GeoJSON_reader::identifier_()
{
  if (m_it.next_token() != JSON_iterator::value_string)
    bad();
  return m_it.current_string();
}

// A failed creation gives null, so the geometry is returned without a reference and not with the
// default one.
std::shared_ptr<Spatial_reference> make_sr(int wkid)
{
  try {
    return Spatial_reference::create(wkid);
  } catch (const std::exception&) {
    return nullptr; // an unknown ID under "crs" is no error
  }
}

// Accepts null, a short text or an object with "type" and "properties". Both members are gathered
// before the ID is looked up, as either may come first.
std::shared_ptr<Spatial_reference> GeoJSON_reader::crs_()
{
  const JSON_iterator::JSON_token t = m_it.current_token();
  if (t == JSON_iterator::value_null)
    return nullptr;
  if (t == JSON_iterator::value_string)
    return make_sr(GeoJSON_crs_tables::get_wkid_from_crs_short_form(m_it.current_string()));
  if (t != JSON_iterator::start_object)
    bad();
  std::string type;
  bool seen_type = false, seen_properties = false, seen_order = false;
  enum { p_name, p_href, p_urn, p_url, p_code, property_count };
  bool seen[property_count] = {};
  std::string texts[property_count];
  int code = 0;
  while (m_it.next_token() != JSON_iterator::end_object) {
    const std::string key = m_it.current_string();
    if (key == "type") {
      if (seen_type || m_it.next_token() != JSON_iterator::value_string)
        bad();
      seen_type = true;
      type = m_it.current_string();
      if (type != "name" && type != "link" && type != "OGC" && type != "URL" && type != "EPSG")
        bad();
    } else if (key == "properties") {
      if (seen_properties || m_it.next_token() != JSON_iterator::start_object)
        bad();
      seen_properties = true;
      while (m_it.next_token() != JSON_iterator::end_object) {
        const std::string name = m_it.current_string();
        const char* const names[property_count] = {"name", "href", "urn", "url", "code"};
        int index = -1;
        for (int k = 0; k < property_count; ++k)
          if (name == names[k])
            index = k;
        // The first call moves from the name to its value and the second passes over whatever the
        // value contains, so its inner names are not taken for members of "properties".
        if (index < 0) {
          m_it.next_token();
          m_it.skip_children();
          continue;
        }
        if (seen[index])
          bad();
        seen[index] = true;
        if (index == p_code) {
          if (m_it.next_token() != JSON_iterator::value_int32)
            bad();
          code = m_it.current_int32_value();
        } else {
          texts[index] = identifier_();
        }
      }
    } else if (key == "coordinate_order") {
      if (seen_order || m_it.next_token() != JSON_iterator::start_array)
        bad();
      seen_order = true;
      // The order [0,1] keeps x first and [1,0] swaps. A third entry must be 2, so [1,0,2] swaps
      // as well, while [0,2,1] is reported as not implemented.
      int order[3] = {0, 0, 0};
      int n = 0;
      while (m_it.next_token() != JSON_iterator::end_array) {
        // Testing n here stops a fourth entry before it is written past the end of order.
        if (m_it.current_token() != JSON_iterator::value_int32 || n == 3)
          bad();
        order[n++] = m_it.current_int32_value();
      }
      if (n == 3 && order[2] != 2)
        throw_not_implemented_exception("");
      if (n < 2)
        bad();
      if (order[0] == 1 && order[1] == 0)
        m_swap = true;
      else if (!(order[0] == 0 && order[1] == 1))
        bad();
    } else {
      m_it.next_token();
      m_it.skip_children();
    }
  }
  if (!seen_type || !seen_properties)
    bad();
  // Only the property that belongs to the type is used: "EPSG" with a code of 3857 gives 3857, but
  // "EPSG" with only a "urn" leaves -1 and ends in the not implemented error.
  int wkid = -1;
  if (type == "name" && seen[p_name])
    wkid = GeoJSON_crs_tables::get_wkid_from_crs_name(texts[p_name]);
  else if (type == "link" && seen[p_href])
    wkid = GeoJSON_crs_tables::get_wkid_from_crs_href(texts[p_href]);
  else if (type == "OGC" && seen[p_urn])
    wkid = GeoJSON_crs_tables::get_wkid_from_crs_ogc_urn(texts[p_urn]);
  else if (type == "URL" && seen[p_url])
    wkid = GeoJSON_crs_tables::get_wkid_from_crs_href(texts[p_url]);
  else if (type == "EPSG" && seen[p_code])
    wkid = code;
  if (wkid == -1)
    throw_not_implemented_exception("");
  return make_sr(wkid);
}

// Accepts null or a name. Unlike crs_, it lets a failure to create the reference reach the caller.
std::shared_ptr<Spatial_reference> GeoJSON_reader::crs_urn_()
{
  const JSON_iterator::JSON_token t = m_it.current_token();
  if (t == JSON_iterator::value_null)
    return nullptr;
  if (t != JSON_iterator::value_string)
    bad();
  const int wkid = GeoJSON_crs_tables::get_wkid_from_crs_name(m_it.current_string());
  if (wkid == -1)
    throw_not_implemented_exception("");
  return Spatial_reference::create(wkid); // an unknown ID here is an error
}

// Expects the iterator on the object's opening token and returns with it on the closing one.
std::shared_ptr<Map_geometry> GeoJSON_reader::read(int flags, Geometry::Geometry_type requested)
{
  bool seen_type = false, seen_coordinates = false, seen_crs = false;
  std::string type;
  std::shared_ptr<Spatial_reference> sr;
  while (m_it.next_token() != JSON_iterator::end_object) {
    const std::string key = m_it.current_string();
    // Moving to the value before the name is compared lets every branch, the skipping one
    // included, start from the same place.
    m_it.next_token();
    if (key == "type") {
      if (seen_type || m_it.current_token() != JSON_iterator::value_string)
        bad();
      seen_type = true;
      type = m_it.current_string();
    } else if (key == "coordinates") {
      if (seen_coordinates)
        bad();
      seen_coordinates = true;
      // Null is accepted and leaves the level at 0, which create_geometry_ turns into an empty
      // geometry of the named type.
      if (m_it.current_token() == JSON_iterator::start_array)
        coordinates_();
      else if (m_it.current_token() != JSON_iterator::value_null)
        bad();
    } else if (key == "crs" || key == "crsURN") {
      // "crs" and "crsURN" share one flag, so an object carrying both is refused.
      if (seen_crs)
        bad();
      seen_crs = true;
      sr = key == "crs" ? crs_() : crs_urn_();
    } else {
      m_it.skip_children();
    }
  }
  if (!seen_type || !seen_coordinates)
    bad();
  auto geometry = create_geometry_(requested, type, flags);
  // The default 4326 applies only when neither member is present. An explicit null keeps sr null,
  // meaning a geometry without a reference.
  if (!seen_crs)
    sr = Spatial_reference::create(4326);
  return std::make_shared<Map_geometry>(geometry, sr);
}

} // namespace

std::shared_ptr<Map_geometry>
Operator_import_from_GeoJSON_local::execute(int flags, Geometry::Geometry_type type,
                                            const std::string& text,
                                            Progress_tracker* progress) const
{
  // The deleter does nothing, so the parser reads the caller's string without copying or owning
  // it; the string outlives the parser, which is local to this call.
  Common::JSON_parser parser(std::shared_ptr<const std::string>(&text, [](const std::string*) {}));
  // The iterator overload tests the current token, so the parser has to be moved onto the first
  // one before the call.
  parser.next_token();
  return execute(flags, type, parser, progress);
}

std::shared_ptr<Map_geometry>
Operator_import_from_GeoJSON_local::execute(int flags, Geometry::Geometry_type type,
                                            JSON_iterator& it, Progress_tracker*) const
{
  if (it.current_token() != JSON_iterator::start_object)
    throw_invalid_argument_exception("failed to import geometry: start of object is expected");
  // A new reader for each call keeps fields such as m_swap and m_starts from carrying over to the
  // next geometry.
  return GeoJSON_reader(it).read(flags, type);
}

} // namespace Geometry
} // namespace Wexo_ostrel
