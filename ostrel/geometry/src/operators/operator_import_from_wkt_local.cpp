// Reading well-known text into geometries. Coordinates go from the parser
// straight into flat arrays that become the geometry's streams; rings are
// re-oriented so exterior rings are stored clockwise and holes
// counter-clockwise, whatever the text's orientation.
#include "operator_wkt_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "vertex_gatherer.h"
#include "encodings/wkt_parser.h"

#include <cmath>
#include <vector>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Operator_import_from_WKT> Operator_import_from_WKT::local()
{
  return operator_from_factory<Operator_import_from_WKT>(*Operator_factory_local::get_instance(),
                                                         Type_import_from_WKT);
}

std::shared_ptr<Operator_import_from_WKT>
Operator_import_from_WKT::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_import_from_WKT>(factory, Type_import_from_WKT);
}

namespace {

using T = WKT_parser;

// Reads a coordinate at the current x literal into the gatherer, its
// numbers packed as x, y, then z and m as the dimension has them; returns
// the token after it.
std::uint32_t read_vertex(WKT_parser& p, Vertex_gatherer& v)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double x, y, z = nan, m = nan;
  std::uint32_t t = p.read_point(x, y, z, m);
  double packed[4] = {x, y, p.has_zs() ? z : m, m};
  v.add(packed, 2 + (p.has_zs() ? 1 : 0) + (p.has_ms() ? 1 : 0));
  return t;
}

// Advances past the tag; a dimension token is consumed too.
void dimension(WKT_parser& p)
{
  std::uint32_t t = p.next_token();
  if (t == T::attribute_z || t == T::attribute_m || t == T::attribute_zm)
    p.next_token();
}

// One line string body at its "empty" or "(": appends one path of at least
// two vertices, or nothing for "empty". Returns whether a path was added.
bool line_string_text(WKT_parser& p, Vertex_gatherer& v, std::vector<int>& starts)
{
  if (p.current_token() == T::empty)
    return false;
  const int start = v.size();
  starts.push_back(start);
  std::uint32_t t = p.next_token();
  while (t != T::right_paren)
    t = read_vertex(p, v);
  v.complete_single_vertex_path(start);
  return true;
}

// A ring: read as a line string, then a closing vertex equal to the first
// is dropped.
bool ring_text(WKT_parser& p, Vertex_gatherer& v, std::vector<int>& starts)
{
  if (!line_string_text(p, v, starts))
    return false;
  v.drop_closing_vertex(starts.back(), true);
  return true;
}

// A polygon body at its "empty" or "(": its rings; the first marks an
// exterior ring.
void polygon_text(WKT_parser& p, Vertex_gatherer& v, std::vector<int>& starts,
                  std::vector<bool>& exterior)
{
  if (p.current_token() == T::empty)
    return;
  bool first = true;
  for (std::uint32_t t = p.next_token(); t != T::right_paren; t = p.next_token()) {
    if (ring_text(p, v, starts)) {
      exterior.push_back(first);
      first = false;
    }
  }
}

std::shared_ptr<Geometry> point_tagged_text(WKT_parser& p)
{
  dimension(p);
  auto pt = std::make_shared<Point>();
  if (p.has_zs())
    pt->add_attribute(Vertex_description::enum_z);
  if (p.has_ms())
    pt->add_attribute(Vertex_description::enum_m);
  if (p.current_token() == T::empty)
    return pt;
  p.next_token();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double x, y, z = nan, m = nan;
  p.read_point(x, y, z, m);
  if (std::isnan(x) && std::isnan(y))
    return pt;
  pt->set_xy(x, y);
  if (p.has_zs())
    pt->set_z(z);
  if (p.has_ms())
    pt->set_m(m);
  return pt;
}

std::shared_ptr<Geometry> multi_point_tagged_text(WKT_parser& p)
{
  dimension(p);
  Vertex_gatherer v;
  if (p.current_token() != T::empty) {
    std::uint32_t t = p.next_token();
    while (t != T::right_paren) {
      if (t == T::empty) {
        t = p.next_token();
      } else if (t == T::left_paren) {
        p.next_token();
        read_vertex(p, v);
        t = p.next_token();
      } else {
        t = read_vertex(p, v); // the bare form: a coordinate list
      }
    }
  }
  return make_multi_point(v, p.has_zs(), p.has_ms());
}

std::shared_ptr<Geometry> line_string_tagged_text(WKT_parser& p, bool multi)
{
  dimension(p);
  Vertex_gatherer v;
  std::vector<int> starts;
  if (!multi) {
    line_string_text(p, v, starts);
  } else if (p.current_token() != T::empty) {
    for (std::uint32_t t = p.next_token(); t != T::right_paren; t = p.next_token())
      line_string_text(p, v, starts);
  }
  return make_multi_path(false, v, starts, p.has_zs(), p.has_ms());
}

std::shared_ptr<Geometry> polygon_tagged_text(WKT_parser& p, bool multi, int flags)
{
  dimension(p);
  Vertex_gatherer v;
  std::vector<int> starts;
  std::vector<bool> exterior;
  if (!multi) {
    polygon_text(p, v, starts, exterior);
  } else if (p.current_token() != T::empty) {
    for (std::uint32_t t = p.next_token(); t != T::right_paren; t = p.next_token())
      polygon_text(p, v, starts, exterior);
  }
  orient_rings(v, starts, exterior);
  auto pg =
      std::static_pointer_cast<Polygon>(make_multi_path(true, v, starts, p.has_zs(), p.has_ms()));
  mark_imported_polygon(*pg, flags);
  return pg;
}

void check_type(Geometry::Geometry_type requested, Geometry::Geometry_type given)
{
  if (requested != Geometry::enum_unknown && requested != given)
    throw_Invalid_shapetype_exception("");
}

} // namespace

std::shared_ptr<Geometry> Operator_import_from_WKT_local::execute(int flags,
                                                                  Geometry::Geometry_type type,
                                                                  const std::string& text,
                                                                  Progress_tracker*) const
{
  // The parser reads the caller's text in place.
  WKT_parser p(std::shared_ptr<const std::string>(&text, [](const std::string*) {}));
  switch (p.next_token()) {
  case T::point:
    check_type(type, Geometry::enum_point);
    return point_tagged_text(p);
  case T::line_string:
    check_type(type, Geometry::enum_polyline);
    return line_string_tagged_text(p, false);
  case T::polygon:
    check_type(type, Geometry::enum_polygon);
    return polygon_tagged_text(p, false, flags);
  case T::multi_point:
    check_type(type, Geometry::enum_multi_point);
    return multi_point_tagged_text(p);
  case T::multi_line_string:
    check_type(type, Geometry::enum_polyline);
    return line_string_tagged_text(p, true);
  case T::multi_polygon:
    check_type(type, Geometry::enum_polygon);
    return polygon_tagged_text(p, true, flags);
  default:
    return nullptr;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
