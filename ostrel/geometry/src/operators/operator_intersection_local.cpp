// The intersection operator. Most pairs met in practice are settled without
// a topology graph: operands apart or empty, one inside the other by its
// raster, two rectangles, points against anything, a polyline that a
// polygon's raster shows wholly inside or outside. The rest are cut to the
// area where they can meet and overlaid on the graph.
#include "operator_intersection_local.h"

#include "../clipper.h"
#include "../geometry_accelerators.h"
#include "../internal_utils.h"
#include "../multi_vertex_geometry_impl.h"
#include "../rasterized_geometry_2d.h"
#include "../topological_operations.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Operator_intersection> Operator_intersection::local()
{
  return operator_from_factory<Operator_intersection>(*Operator_factory_local::get_instance(), Type_intersection);
}

std::shared_ptr<Operator_intersection> Operator_intersection::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_intersection>(factory, Type_intersection);
}

namespace {

int dim(const Geometry& g) { return g.get_dimension(); }

double tolerance_of(const std::shared_ptr<Spatial_reference>& sr, const Geometry& a, const Geometry& b,
                    bool conservative)
{
  return Internal_utils::calculate_tolerance_from_geometry(sr.get(), Internal_utils::get_merged_extent(a, b),
                                                           conservative);
}

const Rasterized_geometry_2D* raster_of(const Geometry& g)
{
  if (!Geometry::is_multi_vertex(g.get_geometry_type()))
    return nullptr;
  const auto accelerators =
      static_cast<const Multi_vertex_geometry_impl&>(*g.get_impl_()).get_accelerators_();
  return accelerators ? accelerators->get_rasterized_geometry() : nullptr;
}

// The raster of an area shows the other geometry's envelope inside it.
bool raster_contains(const Geometry& area, const Geometry& other)
{
  if (dim(area) != 2)
    return false;
  const Rasterized_geometry_2D* raster = raster_of(area);
  if (raster == nullptr)
    return false;
  Envelope_2D env;
  other.query_envelope(env);
  return raster->query_envelope_in_geometry(env) == Rasterized_geometry_2D::inside;
}

bool raster_disjoint(const Geometry& a, const Geometry& b)
{
  const Rasterized_geometry_2D* raster = raster_of(a);
  if (raster == nullptr)
    return false;
  Envelope_2D env;
  b.query_envelope(env);
  return raster->query_envelope_in_geometry(env) == Rasterized_geometry_2D::outside;
}

}  // namespace

std::shared_ptr<Geometry> Operator_intersection::execute(const std::shared_ptr<Geometry>& geometry,
                                                         const std::shared_ptr<Geometry>& intersector,
                                                         const std::shared_ptr<Spatial_reference>& sr,
                                                         Progress_tracker* tracker) const
{
  return execute(std::make_shared<Simple_geometry_cursor>(geometry),
                 std::make_shared<Simple_geometry_cursor>(intersector), sr, tracker, -1)
      ->next();
}

std::shared_ptr<Geometry_cursor> Operator_intersection_local::execute(
    const std::shared_ptr<Geometry_cursor>& inputs, const std::shared_ptr<Geometry_cursor>& intersector,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker, int mask) const
{
  return std::make_shared<Operator_intersection_cursor>(inputs, intersector, sr, tracker, mask);
}

std::shared_ptr<Geometry> Operator_intersection_local::execute(const std::shared_ptr<Geometry>& geometry,
                                                               const std::shared_ptr<Geometry>& intersector,
                                                               const std::shared_ptr<Spatial_reference>& sr,
                                                               Progress_tracker* tracker) const
{
  if (geometry->get_geometry_type() == Geometry::enum_point &&
      intersector->get_geometry_type() == Geometry::enum_point)
    return Operator_intersection_cursor::intersect_points_(geometry, intersector, sr);
  return Operator_intersection::execute(geometry, intersector, sr, tracker);
}

bool Operator_intersection_local::can_accelerate_geometry(const Geometry& geometry) const
{
  return Geometry_accelerators::can_use_rasterized_geometry(geometry) ||
         Geometry_accelerators::can_use_quad_tree(geometry);
}

bool Operator_intersection_local::accelerate_geometry(Geometry& geometry,
                                                      const std::shared_ptr<Spatial_reference>& sr,
                                                      Geometry_acceleration_degree degree)
{
  if (!can_accelerate_geometry(geometry))
    return false;
  auto& impl = static_cast<Multi_vertex_geometry_impl&>(*geometry.get_impl_());
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr.get(), geometry, false);
  bool built = false;
  if (Geometry_accelerators::can_use_rasterized_geometry(geometry)) {
    built = impl.build_rasterized_geometry_accelerator_(tolerance, degree);
    // The geometry classes do not build rasters of their own yet; the
    // operator attaches one, as the shortcuts only read it.
    if (!built && Rasterized_geometry_2D::can_rasterize(geometry)) {
      std::shared_ptr<Geometry_accelerators> accelerators = impl.get_accelerators_();
      if (!accelerators) {
        accelerators = std::make_shared<Geometry_accelerators>();
        impl.set_accelerators_(accelerators);
      }
      accelerators->set_rasterized_geometry_(std::make_shared<Rasterized_geometry_2D>(
          geometry, tolerance, Rasterized_geometry_2D::raster_size_from_acceleration_degree(degree)));
      built = true;
    }
  }
  if (geometry.get_geometry_type() == Geometry::enum_polygon && Geometry_accelerators::can_use_quad_tree(geometry) &&
      degree != Acceleration_low)
    built = impl.build_quad_tree_accelerator_(degree) || built;
  return built;
}

Operator_intersection_cursor::Operator_intersection_cursor(const std::shared_ptr<Geometry_cursor>& inputs,
                                                           const std::shared_ptr<Geometry_cursor>& intersector,
                                                           const std::shared_ptr<Spatial_reference>& sr,
                                                           Progress_tracker* tracker, int mask)
    : m_input(inputs), m_tracker(tracker), m_sr(sr), m_mask(mask)
{
  m_intersector = intersector ? intersector->next() : nullptr;
  m_no_intersector = !m_intersector;
  if (mask != -1 && (mask <= 0 || mask > 7))
    throw_invalid_argument_exception("bad dimension mask");
}

std::shared_ptr<Geometry> Operator_intersection_cursor::next()
{
  if (m_no_intersector)
    return nullptr;
  if (m_pending) {
    if (std::shared_ptr<Geometry> g = m_pending->next())
      return g;
    m_pending.reset();
  }
  std::shared_ptr<Geometry> input = m_input->next();
  if (!input)
    return nullptr;
  m_geometry_id = m_input->get_geometry_ID();
  if (m_mask == -1)
    return intersect_(input);
  m_pending = intersect_ex_(input);
  return m_pending->next();
}

void Operator_intersection_cursor::clip_operands_(const std::shared_ptr<Geometry>& input,
                                                  std::shared_ptr<Geometry>& clipped_input,
                                                  std::shared_ptr<Geometry>& clipped_intersector) const
{
  const double t = tolerance_of(m_sr, *m_intersector, *input, true);
  Envelope_2D rect, input_env;
  m_intersector->query_envelope(rect);
  rect.inflate(2 * t, 2 * t);
  input->query_envelope(input_env);
  rect.intersect(input_env);
  rect.inflate(100 * t, 100 * t);
  clipped_input = Clipper::clip(input, rect, 0.0, 0.0);
  clipped_intersector = Clipper::clip(m_intersector, rect, 0.0, 0.0);
}

std::shared_ptr<Geometry> Operator_intersection_cursor::intersect_(const std::shared_ptr<Geometry>& input)
{
  if (std::shared_ptr<Geometry> native = try_native_implementation_(input))
    return native;
  std::shared_ptr<Geometry> a, b;
  clip_operands_(input, a, b);
  return Topological_operations::intersection(a, b, m_sr, &m_tracker);
}

std::shared_ptr<Geometry_cursor> Operator_intersection_cursor::intersect_ex_(const std::shared_ptr<Geometry>& input)
{
  std::vector<std::shared_ptr<Geometry>> slots(3);
  if (std::shared_ptr<Geometry> native = try_native_implementation_(input)) {
    slots[static_cast<std::size_t>(dim(*native))] = native;
  } else {
    std::shared_ptr<Geometry> a, b;
    clip_operands_(input, a, b);
    slots = Topological_operations::intersection_ex(a, b, m_sr, &m_tracker);
    slots.resize(3);
  }
  return prepare_vector_(input->get_description(), m_mask, slots);
}

std::shared_ptr<Geometry_cursor> prepare_vector_(const Vertex_description* description, int mask,
                                                 std::vector<std::shared_ptr<Geometry>>& by_dimension)
{
  std::vector<std::shared_ptr<Geometry>> kept;
  for (int d = 0; d < 3; ++d) {
    if ((mask & (1 << d)) == 0)
      continue;
    std::shared_ptr<Geometry>& g = by_dimension[static_cast<std::size_t>(d)];
    if (!g) {
      if (d == 0)
        g = std::make_shared<Multi_point>(description);
      else if (d == 1)
        g = std::make_shared<Polyline>(description);
      else
        g = std::make_shared<Polygon>(description);
    }
    kept.push_back(g);
  }
  return std::make_shared<Simple_geometry_cursor>(std::move(kept));
}

std::shared_ptr<Geometry> Operator_intersection_cursor::intersect_points_(const std::shared_ptr<Geometry>& a,
                                                                         const std::shared_ptr<Geometry>& b,
                                                                         const std::shared_ptr<Spatial_reference>& sr)
{
  const double t = tolerance_of(sr, *a, *b, false);
  return Topological_operations::intersection(std::static_pointer_cast<Point>(a), std::static_pointer_cast<Point>(b),
                                              t);
}

const std::shared_ptr<Geometry>& Operator_intersection_cursor::empty_intersector_()
{
  if (!m_empty_intersector)
    m_empty_intersector = std::shared_ptr<Geometry>(m_intersector->create_instance());
  return m_empty_intersector;
}

std::shared_ptr<Geometry> Operator_intersection_cursor::try_native_implementation_(
    const std::shared_ptr<Geometry>& input)
{
  const std::shared_ptr<Geometry>& x = m_intersector;
  const int type_i = input->get_geometry_type(), type_x = x->get_geometry_type();
  const int dim_i = dim(*input), dim_x = dim(*x);

  if (type_i == Geometry::enum_point && type_x == Geometry::enum_point && m_mask != -1) {
    const std::shared_ptr<Geometry> p = intersect_points_(input, x, m_sr);
    auto out = std::make_shared<Multi_point>(p->get_description());
    if (!p->is_empty())
      out->add(static_cast<const Point&>(*p));
    return out;
  }

  const double t = tolerance_of(m_sr, *input, *x, false);
  bool disjoint = input->is_empty() || x->is_empty();
  if (!disjoint) {
    Envelope_2D env_i, env_x;
    input->query_envelope(env_i);
    x->query_envelope(env_x);
    disjoint = !env_i.is_intersecting(env_x.get_inflated(2 * t, 2 * t)) || raster_disjoint(*x, *input) ||
               raster_disjoint(*input, *x);
  }
  if (disjoint) {
    if (dim_i < dim_x || (dim_i == dim_x && dim_i > 0) ||
        (dim_i == 0 && dim_x == 0 && !(type_i == Geometry::enum_multi_point && type_x == Geometry::enum_point)))
      return input->is_empty() ? input : std::shared_ptr<Geometry>(input->create_instance());
    return empty_intersector_();
  }

  // One inside the other, as the area's raster shows it.
  if (dim_x <= dim_i && raster_contains(*input, *x))
    return x;
  if (dim_i <= dim_x && raster_contains(*x, *input))
    return input;

  if ((m_mask == -1 || m_mask == 4) && type_i == Geometry::enum_envelope && type_x == Geometry::enum_envelope) {
    Envelope_2D a, b;
    input->query_envelope(a);
    x->query_envelope(b);
    a.intersect(b);
    std::shared_ptr<Envelope> out(static_cast<Envelope*>(input->clone().release()));
    out->set_envelope(a);
    return out;
  }
  if ((type_i == Geometry::enum_envelope && dim_x == 0) || (type_x == Geometry::enum_envelope && dim_i == 0)) {
    const std::shared_ptr<Geometry>& points = dim_i == 0 ? input : x;
    const std::shared_ptr<Geometry>& rect = dim_i == 0 ? x : input;
    Envelope_2D extent;
    rect->query_envelope(extent);
    return Clipper::clip(points, extent, t, 0.0);
  }
  if ((dim_i == 0) != (dim_x == 0)) {
    const double t2 = Internal_utils::calculate_tolerance_from_geometry(m_sr.get(), *input, false);
    const std::shared_ptr<Geometry>& points = dim_i == 0 ? input : x;
    const std::shared_ptr<Geometry>& other = dim_i == 0 ? x : input;
    if (points->get_geometry_type() == Geometry::enum_multi_point)
      return Topological_operations::intersection(std::static_pointer_cast<Multi_point>(points), other, t2);
    if (points->get_geometry_type() == Geometry::enum_point)
      return Topological_operations::intersection(std::static_pointer_cast<Point>(points), other, t2);
    throw_internal_error_exception("");
  }
  if ((m_mask == -1 || m_mask == 2) &&
      ((type_i == Geometry::enum_polyline && type_x == Geometry::enum_polygon) ||
       (type_x == Geometry::enum_polyline && type_i == Geometry::enum_polygon))) {
    const bool line_first = type_i == Geometry::enum_polyline;
    return try_fast_intersect_polyline_polygon_(std::static_pointer_cast<Polyline>(line_first ? input : x),
                                                std::static_pointer_cast<Polygon>(line_first ? x : input));
  }
  return nullptr;
}

// Every segment classified by the polygon's raster: all of them inside
// gives the polyline itself, all outside an empty polyline. A polyline
// that meets the boundary anywhere is left to the general path, which
// handles the pieces running along the boundary.
std::shared_ptr<Geometry> Operator_intersection_cursor::try_fast_intersect_polyline_polygon_(
    const std::shared_ptr<Polyline>& polyline, const std::shared_ptr<Polygon>& polygon) const
{
  const Rasterized_geometry_2D* raster = raster_of(*polygon);
  if (raster == nullptr || polyline->has_non_linear_segments())
    return nullptr;
  int inside = 0, outside = 0;
  for (int p = 0; p < polyline->get_path_count(); ++p) {
    const int s = polyline->get_path_start(p), e = polyline->get_path_end(p);
    const bool closed = polyline->is_closed_path(p);
    for (int v = s; v < e; ++v) {
      if (v + 1 == e && !closed)
        break;
      const Point_2D a = polyline->get_xy(v), b = polyline->get_xy(v + 1 < e ? v + 1 : s);
      Envelope_2D env;
      env.set_coords(a.x, a.y, a.x, a.y);
      env.merge(b);
      switch (raster->query_envelope_in_geometry(env)) {
      case Rasterized_geometry_2D::inside:
        ++inside;
        break;
      case Rasterized_geometry_2D::outside:
        ++outside;
        break;
      default:
        return nullptr;
      }
    }
  }
  if (outside == 0)
    return polyline;
  if (inside == 0)
    return std::shared_ptr<Geometry>(polyline->create_instance());
  return nullptr;
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
