// The converter's dispatch over the conversion types, its text formats, the
// steps the constructions share and the plain conversions (point,
// polyline, polygon, arrow).
#include "cim_rule_engine_plugin/geometry_converter.h"

#include "cim_rule_engine/attribute_value.h"
#include "conversion_rows.h"

#include "common/exception.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/polygon.h"
#include "geometry/unit.h"
#include "geometry/vertex_description.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace geo = Geometry;

const std::string Geometry_converter::attr_radius = "Radius";
const std::string Geometry_converter::attr_width = "width";
const std::string Geometry_converter::attr_length = "length";
const std::string Geometry_converter::attr_orientation = "Orientation";

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double radians_per_degree = 0.017453292519943295;
// Base units of the two kinds of coordinate units: the metre and the radian.
constexpr int metre_code = 9001;
constexpr int radian_code = 9101;
constexpr int degree_code = 9102;
// Longitudes may run past the antimeridian, a turn either way at most.
constexpr double max_longitude = 540;

bool finite(const geo::Point_2D& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

const Conversion_row* find_row(const std::string& conversion_type)
{
  // Every conversion looks its row up by name; the first row of a name
  // wins, as in the tables' order.
  static const auto by_name = [] {
    std::unordered_map<std::string, const Conversion_row*> rows_by_name;
    for (const auto* rows :
         {&plain_rows(), &line_graphics_rows(), &area_graphics_rows(), &freehand_template_rows()})
      for (const auto& row : *rows)
        rows_by_name.emplace(row.name, &row);
    return rows_by_name;
  }();
  const auto found = by_name.find(conversion_type);
  return found == by_name.end() ? nullptr : found->second;
}

// The vertices of a drawn geometry with its measurements, in the map's
// spatial reference.
Back_input back_input_of(const geo::Geometry& geometry)
{
  Back_input input;
  if (const auto* point = dynamic_cast<const geo::Point*>(&geometry)) {
    if (!point->is_empty())
      input.vertices.push_back(point->get_xy());
    input.first_path_size = static_cast<int>(input.vertices.size());
    return input;
  }
  const auto* vertices = dynamic_cast<const geo::Multi_vertex_geometry*>(&geometry);
  if (!vertices)
    return input;
  const int count = vertices->get_point_count();
  if (count == 0)
    return input;
  // One copy of all positions rather than one read for each.
  input.vertices.resize(static_cast<std::size_t>(count));
  vertices->query_coordinates(input.vertices.data(), count, 0, -1);
  const auto* paths = dynamic_cast<const geo::Multi_path*>(&geometry);
  input.first_path_size = paths ? paths->get_path_size(0) : count;
  input.texture_1d = vertices->get_attribute_as_dbl(geo::Vertex_description::enum_texture_1d, 0, 0);
  input.texture_2d = vertices->get_attribute_as_dbl(geo::Vertex_description::enum_texture_2d, 0, 0);
  return input;
}

// Geographic control points far off the globe (a longitude of 1e308) make
// the projection add vertices along the line without end.
bool on_the_globe(const std::vector<geo::Point_2D>& points,
                  const std::shared_ptr<geo::Spatial_reference>& control_sr)
{
  const auto unit = control_sr ? control_sr->get_unit() : nullptr;
  if (!unit || unit->get_unit_type() != geo::Unit::angular)
    return true;
  const auto degree = geo::Unit::create(degree_code);
  const double per_degree = degree->get_conversion_factor(*unit);
  for (const auto& p : points)
    if (std::abs(p.x) > max_longitude * per_degree || std::abs(p.y) > 90 * per_degree)
      return false;
  return true;
}

// Every vertex and the first vertex's measurements finite. Read in place,
// a few vertices at a time: every converted geometry is checked, and a copy
// of its vertices would cost an allocation for each.
bool is_finite(const geo::Geometry& geometry)
{
  if (const auto* point = dynamic_cast<const geo::Point*>(&geometry))
    return point->is_empty() || finite(point->get_xy());
  const auto* vertices = dynamic_cast<const geo::Multi_vertex_geometry*>(&geometry);
  if (!vertices)
    return true;
  const int count = vertices->get_point_count();
  if (count == 0)
    return true;
  constexpr int chunk = 64;
  geo::Point_2D xy[chunk];
  for (int start = 0; start < count; start += chunk) {
    const int end = std::min(count, start + chunk);
    vertices->query_coordinates(xy, chunk, start, end);
    for (int i = 0; i < end - start; ++i)
      if (!finite(xy[i]))
        return false;
  }
  return std::isfinite(
             vertices->get_attribute_as_dbl(geo::Vertex_description::enum_texture_1d, 0, 0)) &&
         std::isfinite(
             vertices->get_attribute_as_dbl(geo::Vertex_description::enum_texture_2d, 0, 0));
}

// The vertices are carried to the control spatial reference one by one, as
// a multipoint: projecting the lines themselves may add vertices along
// them (a segment along a parallel, say), and the ways back read vertices
// by their index.
bool vertices_to_control(Projection_cache& cache,
                         const std::shared_ptr<geo::Spatial_reference>& control_sr,
                         Back_input& input)
{
  auto points = std::make_shared<geo::Multi_point>();
  for (const auto& p : input.vertices)
    points->add(p);
  const auto moved =
      std::dynamic_pointer_cast<geo::Multi_point>(cache.project_from(control_sr, points));
  if (!moved || moved->get_point_count() != static_cast<int>(input.vertices.size()))
    return false;
  for (int i = 0; i < moved->get_point_count(); ++i)
    input.vertices[i] = moved->get_xy(i);
  return true;
}

// The plain conversions.
std::shared_ptr<geo::Geometry> build_point(const Conversion_input& in)
{
  return in.project(std::make_shared<geo::Point>(in.points[0]));
}

std::shared_ptr<geo::Geometry> build_polyline(const Conversion_input& in)
{
  return in.project(in.converter.simplify_(polyline_through(in.points)));
}

std::shared_ptr<geo::Geometry> build_polygon(const Conversion_input& in)
{
  auto polygon = std::make_shared<geo::Polygon>();
  polygon->start_path(in.points[0]);
  for (std::size_t i = 1; i < in.points.size(); ++i)
    polygon->line_to(in.points[i]);
  return in.project(in.converter.simplify_(polygon));
}

std::shared_ptr<geo::Geometry> build_arrow(const Conversion_input& in)
{
  // The head is at p0, the end of the drawn path.
  const std::vector<geo::Point_2D> reversed(in.points.rbegin(), in.points.rend());
  return in.project(in.converter.simplify_(polyline_through(reversed)));
}

std::vector<geo::Point_2D> back_in_order(const Back_input& in)
{
  return in.vertices;
}

std::vector<geo::Point_2D> back_ring(const Back_input& in)
{
  auto points = in.vertices;
  if (points.size() > 2 &&
      (points.back().x != points.front().x || points.back().y != points.front().y))
    points.push_back(points.front());
  return points;
}

std::vector<geo::Point_2D> back_reversed(const Back_input& in)
{
  return std::vector<geo::Point_2D>(in.vertices.rbegin(), in.vertices.rend());
}

} // namespace

const std::vector<Conversion_row>& plain_rows()
{
  static const std::vector<Conversion_row> rows = {
      {"GCT_Point", 1, build_point, back_in_order, 1},
      {"GCT_Polyline", 2, build_polyline, back_in_order, 1},
      {"GCT_Polygon", 3, build_polygon, back_ring, 1},
      {"GCT_Arrow", 2, build_arrow, back_reversed, 1},
  };
  return rows;
}

std::optional<double> finite_attribute(const Cim_rule_engine::Symbol_attributes& attributes,
                                       const std::string& key, double fallback)
{
  double value = fallback;
  try {
    value = Cim_rule_engine::prop_as_double(attributes, key, fallback);
  } catch (const boost::bad_lexical_cast&) {
    return std::nullopt;
  } catch (const Common::Conversion_failed_exception&) {
    return std::nullopt;
  }
  if (!std::isfinite(value))
    return std::nullopt;
  return value;
}

std::shared_ptr<geo::Polyline> polyline_through(const std::vector<geo::Point_2D>& points)
{
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i)
    line->line_to(points[i]);
  return line;
}

std::shared_ptr<Geometry_converter>
Geometry_converter::create(const std::shared_ptr<Projection_cache>& cache)
{
  return std::make_shared<Geometry_converter>(Private_key{}, cache);
}

Geometry_converter::Geometry_converter(Private_key, const std::shared_ptr<Projection_cache>& cache)
    : cache_ref_(cache), simplify_op_(geo::Operator_simplify::local())
{
}

std::shared_ptr<Projection_cache> Geometry_converter::cache_() const
{
  return cache_ref_.lock();
}

std::shared_ptr<geo::Geometry> Geometry_converter::control_points_to_geometry(
    const std::string& control_points, const std::shared_ptr<geo::Spatial_reference>& control_sr,
    const Cim_rule_engine::Symbol_attributes& attributes, const std::string& conversion_type)
{
  std::vector<geo::Point_2D> points;
  control_points_string_to_points(control_points, points);
  if (points.empty())
    return nullptr;
  const auto* row = find_row(conversion_type);
  if (!row || static_cast<int>(points.size()) < row->min_points)
    return nullptr;
  // "nan", "inf" and their like would reach simplify and projection.
  for (const auto& p : points)
    if (!finite(p))
      return nullptr;
  if (!on_the_globe(points, control_sr))
    return nullptr;
  if (!cache_())
    return nullptr;
  try {
    auto geometry = row->build(Conversion_input{*this, std::move(points), control_sr, attributes});
    // Finite control points far out (1e308) can still overflow in the
    // construction or the projection.
    return geometry && !geometry->is_empty() && is_finite(*geometry) ? geometry : nullptr;
  } catch (const geo::Empty_geometry_exception&) {
    // A control point the projection cannot carry to the map (a pole in
    // Web Mercator, say) comes back as an empty point.
    return nullptr;
  } catch (const Common::Invalid_argument_exception&) {
    // Coordinates the geometry engine will not hold (near the largest
    // double) come from the text, not from the caller's use of the API.
    return nullptr;
  }
}

std::string Geometry_converter::control_points_from_geometry(
    const std::shared_ptr<geo::Geometry>& geometry,
    const std::shared_ptr<geo::Spatial_reference>& control_sr, const std::string& conversion_type)
{
  const auto* row = find_row(conversion_type);
  const auto cache = cache_();
  if (!row || !geometry || !cache)
    return {};
  auto input = back_input_of(*geometry);
  // Edited geometries may have fewer vertices than the way back reads.
  if (static_cast<int>(input.vertices.size()) < row->min_vertices ||
      !vertices_to_control(*cache, control_sr, input))
    return {};
  const auto points = row->back(input);
  for (const auto& p : points)
    if (!finite(p))
      return {};
  return points_to_control_points_string(points);
}

bool Geometry_converter::control_points_are_derivable(const std::string& conversion_type)
{
  return find_row(conversion_type) != nullptr;
}

void Geometry_converter::control_points_string_to_points(const std::string& control_points,
                                                         std::vector<geo::Point_2D>& points)
{
  points.clear();
  // Values pair up as they are read; a lone last value is dropped.
  double x = 0;
  bool have_x = false;
  std::size_t at = 0;
  while (at < control_points.size()) {
    const std::size_t end = control_points.find_first_of(",;", at);
    const std::size_t stop = end == std::string::npos ? control_points.size() : end;
    if (stop > at) {
      // strtod reads from the token's start and stops where the number
      // ends; a token that begins with no number reads 0.
      const std::string token = control_points.substr(at, stop - at);
      const double value = std::strtod(token.c_str(), nullptr);
      if (have_x)
        points.emplace_back(x, value);
      else
        x = value;
      have_x = !have_x;
    }
    at = stop + 1;
  }
}

std::string
Geometry_converter::points_to_control_points_string(const std::vector<geo::Point_2D>& points)
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(5);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0)
      text << ';';
    text << points[i].x << ',' << points[i].y;
  }
  return text.str();
}

int Geometry_converter::side_(const geo::Point_2D& a, const geo::Point_2D& b,
                              const geo::Point_2D& c)
{
  return geo::Point_2D::orientation_robust(a, b, c);
}

double Geometry_converter::calculate_azimuth(double x1, double y1, double x2, double y2)
{
  const double azimuth = std::atan2(x2 - x1, y2 - y1) * degrees_per_radian;
  return azimuth < 0 ? azimuth + 360 : azimuth;
}

geo::Point_2D Geometry_converter::direction_of_azimuth(double degrees)
{
  const double radians = degrees * radians_per_degree;
  return geo::Point_2D(std::sin(radians), std::cos(radians));
}

double Geometry_converter::convert_length_from_meters_to_map_distance_units_(double metres) const
{
  if (metres <= 0)
    return 0;
  const auto cache = cache_();
  if (!cache)
    return 0;
  const auto unit = cache->reference()->get_unit();
  if (!unit)
    return 0;
  // Made once: a unit is looked up in the projection engine's tables, which
  // costs more than the rest of a circular area's construction.
  static const auto metre = geo::Unit::create(metre_code);
  static const auto radian = geo::Unit::create(radian_code);
  const double factor =
      unit->get_conversion_factor(unit->get_unit_type() == geo::Unit::angular ? *radian : *metre);
  return factor > 0 ? metres / factor : 0;
}

void Geometry_converter::measure_map_distance_and_add_as_texture_1D_value_(
    const geo::Geometry& a, const geo::Geometry& b,
    const std::shared_ptr<geo::Polyline>& target) const
{
  if (!target || target->is_empty())
    return;
  const double distance = geo::Operator_distance::local()->execute(a, b, nullptr);
  target->set_attribute(geo::Vertex_description::enum_texture_1d, 0, 0, distance);
}

std::shared_ptr<geo::Point> Geometry_converter::get_point_in_map_coordinates_(
    const geo::Point_2D& point, const std::shared_ptr<geo::Spatial_reference>& control_sr) const
{
  return std::dynamic_pointer_cast<geo::Point>(
      project_(std::make_shared<geo::Point>(point), control_sr));
}

std::shared_ptr<geo::Geometry>
Geometry_converter::project_(const std::shared_ptr<geo::Geometry>& geometry,
                             const std::shared_ptr<geo::Spatial_reference>& control_sr) const
{
  const auto cache = cache_();
  return cache ? cache->project_to(control_sr, geometry) : nullptr;
}

std::shared_ptr<geo::Geometry>
Geometry_converter::simplify_(const std::shared_ptr<geo::Geometry>& geometry) const
{
  return simplify_op_->execute(geometry, nullptr, false, nullptr);
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
