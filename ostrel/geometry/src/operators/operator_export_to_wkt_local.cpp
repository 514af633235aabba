// Writing well-known text. Rings are written reversed and closed, so the
// engine's clockwise exterior rings come out counter-clockwise as OGC text
// expects.
#include "operator_wkt_local.h"

#include "common/string_utils.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "encodings/ogc_export_rules.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Builds well-known text by appending to one string owned by the caller. The main execute clears
// that string and picks a write function by geometry type; the function checks the flags, creates
// a WKT_writer and emits the tag, then either EMPTY or nested parentheses around the coordinates.
// The writer holds the choices that apply throughout one text, namely the number of digits and
// whether z and m appear, so tag and coordinates agree. Opening and closing parentheses is left to
// the callers, which must balance them. An exception can leave the string incomplete.
std::shared_ptr<Operator_export_to_WKT> Operator_export_to_WKT::local()
{
  return operator_from_factory<Operator_export_to_WKT>(*Operator_factory_local::get_instance(),
                                                       Type_export_to_WKT);
}

std::shared_ptr<Operator_export_to_WKT>
Operator_export_to_WKT::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_export_to_WKT>(factory, Type_export_to_WKT);
}

namespace {

class WKT_writer {
public:
  // Bits 13 to 15 of the flags say how many digits to drop from 17, so the precision ranges from
  // 17 down to 10; flags of 0x4000 hold 2 there and give 15 digits.
  WKT_writer(int flags, const Geometry& g, std::string& out)
      : m_out(out), m_digits(17 - ((flags >> 13) & 7)),
        m_z((flags & export_strip_zs) == 0 && g.has_attribute(Vertex_description::enum_z)),
        m_m((flags & export_strip_ms) == 0 && g.has_attribute(Vertex_description::enum_m))
  {
  }

  // The name must bring its own trailing space, as the suffixes do, so that "POINT " with z and m
  // followed by EMPTY reads "POINT ZM EMPTY".
  void tag(const char* name)
  {
    m_out += name;
    m_out += m_z && m_m ? "ZM " : m_z ? "Z " : m_m ? "M " : "";
  }

  void number(double v)
  {
    if (std::isnan(v)) {
      m_out += "NAN";
      return;
    }
    Common::String_utils::append_double(v, m_digits, m_out);
  }

  // A third number may be z or m; only the suffix written by tag tells them apart, so both depend
  // on the same two members.
  void coordinate(double x, double y, double z, double m)
  {
    number(x);
    m_out += ' ';
    number(y);
    if (m_z) {
      m_out += ' ';
      number(z);
    }
    if (m_m) {
      m_out += ' ';
      number(m);
    }
  }

  void vertex(const Multi_vertex_geometry& g, int i)
  {
    Point_2D p = g.get_xy(i);
    coordinate(p.x, p.y, m_z ? g.get_attribute_as_dbl(Vertex_description::enum_z, i, 0) : 0.0,
               m_m ? g.get_attribute_as_dbl(Vertex_description::enum_m, i, 0) : 0.0);
  }

  void separator() { m_out += ", "; }
  void open() { m_out += '('; }
  void close() { m_out += ')'; }
  void empty() { m_out += "EMPTY"; }

  // A path forward, its first vertex repeated when it is closed.
  void line_string(const Multi_path& mp, int path)
  {
    const int start = mp.get_path_start(path), end = mp.get_path_end(path);
    // Returning here also keeps a closed path without vertices from reaching the repeat of its
    // first vertex below.
    if (start == end) {
      empty();
      return;
    }
    open();
    for (int i = start; i < end; ++i) {
      if (i > start)
        separator();
      vertex(mp, i);
    }
    if (mp.is_closed_path(path)) {
      separator();
      vertex(mp, start);
    }
    close();
  }

  // A ring reversed and closed: first, last down to second, first.
  void ring(const Multi_path& mp, int path)
  {
    // Vertices 0, 1, 2, 3 come out as 0, 3, 2, 1, 0. The ring must not be empty, since its first
    // vertex is read without a check; write_polygon skips such paths.
    const int start = mp.get_path_start(path), end = mp.get_path_end(path);
    open();
    vertex(mp, start);
    for (int i = end - 1; i > start; --i) {
      separator();
      vertex(mp, i);
    }
    separator();
    vertex(mp, start);
    close();
  }

  // Refers to the caller's string, which must outlive the writer.
  std::string& m_out;
  const int m_digits;
  const bool m_z, m_m;
};

void write_point(int flags, const Point& p, std::string& out)
{
  reject(flags, not_for_points);
  WKT_writer w(flags, p, out);
  const bool multi = (flags & export_as_multi_point) != 0;
  w.tag(multi ? "MULTIPOINT " : "POINT ");
  if (p.is_empty()) {
    w.empty();
    return;
  }
  // Each member of a multipoint has parentheses of its own, so one point gives "MULTIPOINT ((1
  // 2))" against "POINT (1 2)".
  if (multi)
    w.open();
  w.open();
  w.coordinate(p.get_x(), p.get_y(), w.m_z ? p.get_z() : 0.0, w.m_m ? p.get_m() : 0.0);
  w.close();
  if (multi)
    w.close();
}

void write_multi_point(int flags, const Multi_point& mp, std::string& out)
{
  reject(flags, not_for_points);
  WKT_writer w(flags, mp, out);
  const int n = mp.is_empty() ? 0 : mp.get_point_count();
  if ((flags & export_as_point) != 0) {
    if (n > 1)
      throw_invalid_argument_exception("");
    w.tag("POINT ");
    if (n == 0) {
      w.empty();
      return;
    }
    w.open();
    w.vertex(mp, 0);
    w.close();
    return;
  }
  w.tag("MULTIPOINT ");
  if (n == 0) {
    w.empty();
    return;
  }
  w.open();
  for (int i = 0; i < n; ++i) {
    if (i > 0)
      w.separator();
    w.open();
    w.vertex(mp, i);
    w.close();
  }
  w.close();
}

void write_polyline(int flags, const Multi_path& mp, std::string& out)
{
  reject(flags, not_for_lines);
  WKT_writer w(flags, mp, out);
  const bool single = (flags & export_as_line_string) != 0;
  const int paths = mp.is_empty() ? 0 : mp.get_path_count();
  // A geometry that says it is not empty yet has no paths contradicts itself, and is refused
  // instead of being written as EMPTY.
  if (!mp.is_empty() && paths == 0)
    throw_Corrupted_geometry_exception("");
  if (single && paths > 1)
    throw_invalid_argument_exception("");
  w.tag(single ? "LINESTRING " : "MULTILINESTRING ");
  if (paths == 0) {
    w.empty();
    return;
  }
  // The single form needs no outer parentheses. A lone path without vertices gives "LINESTRING
  // EMPTY" here but "MULTILINESTRING (EMPTY)" in the multi form.
  if (single) {
    w.line_string(mp, 0);
    return;
  }
  w.open();
  for (int p = 0; p < paths; ++p) {
    if (p > 0)
      w.separator();
    w.line_string(mp, p);
  }
  w.close();
}

void write_polygon(int flags, const Polygon& pg, std::string& out)
{
  reject(flags, not_for_areas);
  check_strong_simple(flags, pg);
  WKT_writer w(flags, pg, out);
  const int rings = pg.is_empty() ? 0 : pg.get_path_count();
  const std::vector<int> starts = ogc_polygon_starts(pg);
  const bool single = (flags & export_as_polygon) != 0;
  if (single && starts.size() > 1)
    throw_invalid_argument_exception("");
  w.tag(single ? "POLYGON " : "MULTIPOLYGON ");
  if (starts.empty()) {
    w.empty();
    return;
  }
  // The multi form adds one level around the polygons: "POLYGON ((ring), (hole))" becomes
  // "MULTIPOLYGON (((ring), (hole)))".
  if (!single)
    w.open();
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (k > 0)
      w.separator();
    // A polygon's paths end where the next one starts, and the last takes the rest: starts 0 and 3
    // with five paths give 0 to 2 and 3 to 4.
    const int end = k + 1 < starts.size() ? starts[k + 1] : rings;
    w.open();
    for (int r = starts[k]; r < end; ++r) {
      // Skipped before the separator is written, so an empty path leaves no stray comma. The test
      // below relies on the path at starts[k] having vertices, since each later ring puts a comma
      // before itself.
      if (pg.get_path_size(r) == 0)
        continue;
      if (r > starts[k])
        w.separator();
      w.ring(pg, r);
    }
    w.close();
  }
  if (!single)
    w.close();
}

void write_envelope(int flags, const Envelope& e, std::string& out)
{
  reject(flags, not_for_areas);
  WKT_writer w(flags, e, out);
  const bool multi = (flags & export_as_multi_polygon) != 0;
  w.tag(multi ? "MULTIPOLYGON " : "POLYGON ");
  if (e.is_empty()) {
    w.empty();
    return;
  }
  // The corners alternate between the lower and upper limit of z and m, so both ends of each range
  // appear in the text, and the last point repeats the first exactly to close the ring.
  Envelope_1D z = w.m_z ? e.query_interval(Vertex_description::enum_z, 0) : Envelope_1D();
  Envelope_1D m = w.m_m ? e.query_interval(Vertex_description::enum_m, 0) : Envelope_1D();
  if (multi)
    w.open();
  w.open();
  w.open();
  w.coordinate(e.get_xmin(), e.get_ymin(), z.vmin, m.vmin);
  w.separator();
  w.coordinate(e.get_xmax(), e.get_ymin(), z.vmax, m.vmax);
  w.separator();
  w.coordinate(e.get_xmax(), e.get_ymax(), z.vmin, m.vmin);
  w.separator();
  w.coordinate(e.get_xmin(), e.get_ymax(), z.vmax, m.vmax);
  w.separator();
  w.coordinate(e.get_xmin(), e.get_ymin(), z.vmin, m.vmin);
  w.close();
  w.close();
  if (multi)
    w.close();
}

} // namespace

void Operator_export_to_WKT_local::execute(int flags, const Geometry& geometry, std::string& out,
                                           Progress_tracker*) const
{
  // Earlier content is discarded even if the export then throws; a caller cannot use this to
  // append to existing text.
  out.clear();
  switch (geometry.get_geometry_type()) {
  case Geometry::enum_point:
    write_point(flags, static_cast<const Point&>(geometry), out);
    break;
  case Geometry::enum_multi_point:
    write_multi_point(flags, static_cast<const Multi_point&>(geometry), out);
    break;
  case Geometry::enum_polyline:
    write_polyline(flags, static_cast<const Multi_path&>(geometry), out);
    break;
  case Geometry::enum_polygon:
    write_polygon(flags, static_cast<const Polygon&>(geometry), out);
    break;
  case Geometry::enum_envelope:
    write_envelope(flags, static_cast<const Envelope&>(geometry), out);
    break;
  default:
    throw_internal_error_exception("");
  }
}

std::string Operator_export_to_WKT_local::execute(int flags, const Geometry& geometry,
                                                  Progress_tracker* progress) const
{
  std::string out;
  execute(flags, geometry, out, progress);
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel
