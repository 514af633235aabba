// Writing GeoJSON geometry objects through the JSON writer, so a geometry
// can also go into a document the caller is writing. Rings are written
// reversed and closed, as OGC formats expect counter-clockwise exteriors.
#include "operator_geojson_local.h"

#include "common/json_writer.h"
#include "common/string_utils.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/spatial_reference.h"
#include "encodings/ogc_export_rules.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using Common::JSON_writer;

std::shared_ptr<Operator_export_to_GeoJSON> Operator_export_to_GeoJSON::local()
{
  return operator_from_factory<Operator_export_to_GeoJSON>(*Operator_factory_local::get_instance(),
                                                           Type_export_to_GeoJSON);
}

std::shared_ptr<Operator_export_to_GeoJSON>
Operator_export_to_GeoJSON::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_export_to_GeoJSON>(factory, Type_export_to_GeoJSON);
}

namespace {

// Settles once, from the flags and the geometry's attributes, how many digits a number gets and
// whether z and m are written, so that all positions of a geometry have the same length. It keeps
// a reference to the caller's writer, which must outlive it.
class GeoJSON_writer {
public:
  // Three bits of the flags say how many digits to drop: a field value of 2 gives 15, and the
  // largest, 7, gives 10. Stripping z from a geometry that also has m is refused unless m is
  // stripped too.
  GeoJSON_writer(int flags, const Geometry& g, JSON_writer& w)
      : m_w(w), m_digits(17 - ((flags >> 13) & 7)),
        m_z((flags & export_strip_zs) == 0 && g.has_attribute(Vertex_description::enum_z)),
        m_m((flags & export_strip_ms) == 0 && g.has_attribute(Vertex_description::enum_m))
  {
    // A position has no place for m without z.
    if (m_m && !m_z)
      throw_invalid_call_exception("");
  }

  // Leaves the coordinates field open, so the caller must write exactly one value next: an array,
  // a position or empty().
  void type(const char* name)
  {
    m_w.add_pair("type", name);
    m_w.add_field_name("coordinates");
  }

  // z and m are ignored unless m_z and m_m are set, which lets callers pass 0.0 for an attribute
  // the geometry lacks.
  void position(double x, double y, double z, double m)
  {
    m_w.start_array();
    m_w.add_double(x, m_digits);
    m_w.add_double(y, m_digits);
    if (m_z)
      m_w.add_double(z, m_digits);
    if (m_m)
      m_w.add_double(m, m_digits);
    m_w.end_array();
  }

  void vertex(const Multi_vertex_geometry& g, int i)
  {
    Point_2D p = g.get_xy(i);
    // The attributes are read only if they will be written, so a geometry without z or m is never
    // asked for them.
    position(p.x, p.y, m_z ? g.get_attribute_as_dbl(Vertex_description::enum_z, i, 0) : 0.0,
             m_m ? g.get_attribute_as_dbl(Vertex_description::enum_m, i, 0) : 0.0);
  }

  void line_string(const Multi_path& mp, int path)
  {
    const int start = mp.get_path_start(path), end = mp.get_path_end(path);
    m_w.start_array();
    for (int i = start; i < end; ++i)
      vertex(mp, i);
    // A closed path does not store its first vertex again at the end, so it is repeated here. An
    // empty path stays an empty array.
    if (end > start && mp.is_closed_path(path))
      vertex(mp, start);
    m_w.end_array();
  }

  // First vertex, last down to second, first again.
  void ring(const Multi_path& mp, int path)
  {
    // Vertices 0, 1, 2, 3 come out as 0, 3, 2, 1, 0. The path must have at least one vertex,
    // because the first is written without a test; write_polygon skips empty rings for that
    // reason.
    const int start = mp.get_path_start(path), end = mp.get_path_end(path);
    m_w.start_array();
    vertex(mp, start);
    for (int i = end - 1; i > start; --i)
      vertex(mp, i);
    vertex(mp, start);
    m_w.end_array();
  }

  void empty()
  {
    m_w.start_array();
    m_w.end_array();
  }

  JSON_writer& m_w;
  const int m_digits;
  const bool m_z, m_m;
};

void write_point(int flags, const Point& p, JSON_writer& out)
{
  reject(flags, not_for_points);
  GeoJSON_writer w(flags, p, out);
  const bool multi = (flags & export_as_multi_point) != 0;
  w.type(multi ? "MultiPoint" : "Point");
  // An empty point gives an empty coordinates array in both forms, without the extra array of the
  // multipoint.
  if (p.is_empty()) {
    w.empty();
    return;
  }
  if (multi)
    out.start_array();
  w.position(p.get_x(), p.get_y(), w.m_z ? p.get_z() : 0.0, w.m_m ? p.get_m() : 0.0);
  if (multi)
    out.end_array();
}

void write_multi_point(int flags, const Multi_point& mp, JSON_writer& out)
{
  reject(flags, not_for_points);
  GeoJSON_writer w(flags, mp, out);
  const int n = mp.is_empty() ? 0 : mp.get_point_count();
  // A multipoint can be written as a point only if it has at most one vertex.
  if ((flags & export_as_point) != 0) {
    if (n > 1)
      throw_invalid_argument_exception("");
    w.type("Point");
    Point_2D p = n > 0 ? mp.get_xy(0) : Point_2D();
    // A coordinate that differs from itself is NaN. Such a vertex has no place and is written like
    // a missing one.
    if (n == 0 || p.x != p.x || p.y != p.y)
      w.empty();
    else
      w.vertex(mp, 0);
    return;
  }
  w.type("MultiPoint");
  out.start_array();
  for (int i = 0; i < n; ++i)
    w.vertex(mp, i);
  out.end_array();
}

void write_polyline(int flags, const Multi_path& mp, JSON_writer& out)
{
  reject(flags, not_for_lines);
  GeoJSON_writer w(flags, mp, out);
  const int paths = mp.is_empty() ? 0 : mp.get_path_count();
  // A polyline that calls itself non-empty must have a path; the contradiction is reported, not
  // written out as an empty line.
  if (!mp.is_empty() && paths == 0)
    throw_Corrupted_geometry_exception("");
  const bool single = (flags & export_as_line_string) != 0;
  // A single LineString can't hold several paths, so this is refused and no path is dropped
  // silently.
  if (single && paths > 1)
    throw_invalid_argument_exception("");
  w.type(single ? "LineString" : "MultiLineString");
  if (paths == 0) {
    w.empty();
    return;
  }
  if (single) {
    w.line_string(mp, 0);
    return;
  }
  out.start_array();
  for (int p = 0; p < paths; ++p)
    w.line_string(mp, p);
  out.end_array();
}

void write_polygon(int flags, const Polygon& pg, JSON_writer& out)
{
  reject(flags, not_for_areas);
  check_strong_simple(flags, pg);
  GeoJSON_writer w(flags, pg, out);
  const int rings = pg.is_empty() ? 0 : pg.get_path_count();
  // Each entry is the index of the ring that begins a new polygon; the rings up to the next entry
  // belong to it.
  const std::vector<int> starts = ogc_polygon_starts(pg);
  const bool single = (flags & export_as_polygon) != 0;
  if (single && starts.size() > 1)
    throw_invalid_argument_exception("");
  w.type(single ? "Polygon" : "MultiPolygon");
  if (starts.empty()) {
    w.empty();
    return;
  }
  if (!single)
    out.start_array();
  for (std::size_t k = 0; k < starts.size(); ++k) {
    // With 5 rings and starts {0, 3}, the first polygon takes rings 0 to 2 and the second 3 to 4.
    // The last polygon has no following start and runs to the ring count.
    const int end = k + 1 < starts.size() ? starts[k + 1] : rings;
    out.start_array();
    for (int r = starts[k]; r < end; ++r)
      if (pg.get_path_size(r) > 0)
        w.ring(pg, r);
    out.end_array();
  }
  if (!single)
    out.end_array();
}

void write_envelope(int flags, const Envelope& e, JSON_writer& out)
{
  reject(flags, not_for_areas);
  GeoJSON_writer w(flags, e, out);
  const bool multi = (flags & export_as_multi_polygon) != 0;
  w.type(multi ? "MultiPolygon" : "Polygon");
  if (e.is_empty()) {
    w.empty();
    return;
  }
  // The default intervals only fill the arguments; position skips their values when z or m is off.
  Envelope_1D z = w.m_z ? e.query_interval(Vertex_description::enum_z, 0) : Envelope_1D();
  Envelope_1D m = w.m_m ? e.query_interval(Vertex_description::enum_m, 0) : Envelope_1D();
  if (multi)
    out.start_array();
  out.start_array();
  out.start_array();
  // The corners run counter-clockwise and end on the first. z and m alternate between their bounds
  // so that both appear in the ring: a z range of 1 to 5 gives 1, 5, 1, 5, 1, and the closing
  // position equals the opening one.
  w.position(e.get_xmin(), e.get_ymin(), z.vmin, m.vmin);
  w.position(e.get_xmax(), e.get_ymin(), z.vmax, m.vmax);
  w.position(e.get_xmax(), e.get_ymax(), z.vmin, m.vmin);
  w.position(e.get_xmin(), e.get_ymax(), z.vmax, m.vmax);
  w.position(e.get_xmin(), e.get_ymin(), z.vmin, m.vmin);
  out.end_array();
  out.end_array();
  if (multi)
    out.end_array();
}

void write_crs(const Spatial_reference* sr, JSON_writer& w)
{
  w.add_field_name("crs");
  // Without a spatial reference the member is still written, as null.
  if (!sr) {
    w.add_null();
    return;
  }
  const int wkid = sr->get_latest_ID();
  w.start_object();
  w.add_field_name("type");
  // Only IDs from 1024 to 32767 are written as EPSG names; others, such as 102100, raise an
  // exception. An ID of 4326 gives the name "EPSG:4326" inside the properties object.
  if (wkid < 1024 || wkid > 32767)
    throw_not_implemented_exception("");
  w.add_string("name");
  w.add_field_name("properties");
  w.start_object();
  std::string name = "EPSG:";
  Common::String_utils::append_int32(wkid, name);
  w.add_pair("name", name);
  w.end_object();
  w.end_object();
}

} // namespace

void Operator_export_to_GeoJSON_local::execute(int flags, const Geometry& geometry,
                                               const Spatial_reference* sr, JSON_writer& w,
                                               Progress_tracker*) const
{
  // The object is opened and closed here. The function for the geometry type adds type and
  // coordinates, and crs follows as the last member. Types without a case, such as lone segments,
  // end in the exception.
  w.start_object();
  switch (geometry.get_geometry_type()) {
  case Geometry::enum_point:
    write_point(flags, static_cast<const Point&>(geometry), w);
    break;
  case Geometry::enum_multi_point:
    write_multi_point(flags, static_cast<const Multi_point&>(geometry), w);
    break;
  case Geometry::enum_polyline:
    write_polyline(flags, static_cast<const Multi_path&>(geometry), w);
    break;
  case Geometry::enum_polygon:
    write_polygon(flags, static_cast<const Polygon&>(geometry), w);
    break;
  case Geometry::enum_envelope:
    write_envelope(flags, static_cast<const Envelope&>(geometry), w);
    break;
  default:
    throw_internal_error_exception("");
  }
  write_crs(sr, w);
  w.end_object();
}

void Operator_export_to_GeoJSON_local::execute(int flags, const Geometry& geometry,
                                               const Spatial_reference* sr, std::string& out,
                                               Progress_tracker* progress) const
{
  // The writer takes over the string's buffer, and reset drops the old text. A moved-from string
  // has unspecified content, so out is cleared; if the export throws, the caller is left with an
  // empty string.
  Common::JSON_string_writer w(std::move(out));
  w.reset();
  out.clear();
  execute(flags, geometry, sr, static_cast<JSON_writer&>(w), progress);
  w.move_JSON_to_string(out);
}

std::string Operator_export_to_GeoJSON_local::execute(int flags, const Geometry& geometry,
                                                      const Spatial_reference* sr,
                                                      Progress_tracker* progress) const
{
  std::string out;
  execute(flags, geometry, sr, out, progress);
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel
