// The intersection operator. Most pairs met in practice are settled without
// a topology graph: operands apart or empty, one inside the other by its
// raster, two rectangles, points against anything, a polyline that a
// polygon's raster shows wholly inside or outside. The rest are cut to the
// area where they can meet and overlaid on the graph.
#include "operator_intersection_local.h"

#include "accelerate_helper.h"

#include "overlay/clipper.h"
#include "model/geometry_accelerators.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"
#include "topology/polygon_utils.h"
#include "index/quad_tree_impl.h"
#include "model/rasterized_geometry_2d.h"
#include "overlay/topological_operations.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The result is also used as an index into the three result slots, and as the bit (1 << d) that a
// dimension mask tests.
int dim(const Geometry& g)
{
  return g.get_dimension();
}

// The tolerance is measured over the merged extent of both operands, so it belongs to the pair:
// the same input can get another tolerance against another intersector.
double tolerance_of(const std::shared_ptr<Spatial_reference>& sr, const Geometry& a,
                    const Geometry& b, bool conservative)
{
  return Internal_utils::calculate_tolerance_from_geometry(
      sr.get(), Internal_utils::get_merged_extent(a, b), conservative);
}

// Null when the geometry has no vertex list or has not been accelerated. The type test must come
// first, because the cast below holds only for multi-vertex geometries. The pointer is borrowed
// and not owned by the caller.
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
  // A false answer means "not shown", not "not inside": the test takes the other geometry's whole
  // envelope, and a raster exists only on an accelerated operand.
  if (dim(area) != 2)
    return false;
  const Rasterized_geometry_2D* raster = raster_of(area);
  if (raster == nullptr)
    return false;
  Envelope_2D env;
  other.query_envelope(env);
  return raster->query_envelope_in_geometry(env) == Rasterized_geometry_2D::inside;
}

// There is no dimension test here, unlike in raster_contains: an envelope clear of a line's raster
// is as good a proof as one clear of an area's. False again means "not shown".
bool raster_disjoint(const Geometry& a, const Geometry& b)
{
  const Rasterized_geometry_2D* raster = raster_of(a);
  if (raster == nullptr)
    return false;
  Envelope_2D env;
  b.query_envelope(env);
  return raster->query_envelope_in_geometry(env) == Rasterized_geometry_2D::outside;
}

} // namespace

// Goes through the cursor overload with one geometry on either side and mask -1, which asks for a
// single result of the natural dimension, and takes the first item.
std::shared_ptr<Geometry> Operator_intersection::execute(
    const std::shared_ptr<Geometry>& geometry, const std::shared_ptr<Geometry>& intersector,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker) const
{
  return execute(std::make_shared<Simple_geometry_cursor>(geometry),
                 std::make_shared<Simple_geometry_cursor>(intersector), sr, tracker, -1)
      ->next();
}

// No intersection is computed here. The cursor works one input at a time, as its next() is called.
std::shared_ptr<Geometry_cursor>
Operator_intersection_local::execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                     const std::shared_ptr<Geometry_cursor>& intersector,
                                     const std::shared_ptr<Spatial_reference>& sr,
                                     Progress_tracker* tracker, int mask) const
{
  return std::make_shared<Operator_intersection_cursor>(inputs, intersector, sr, tracker, mask);
}

// Two points need no cursor, so they are answered at once from a tolerance. Both pointers are
// dereferenced here, so neither may be null.
std::shared_ptr<Geometry> Operator_intersection_local::execute(
    const std::shared_ptr<Geometry>& geometry, const std::shared_ptr<Geometry>& intersector,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker) const
{
  if (geometry->get_geometry_type() == Geometry::enum_point &&
      intersector->get_geometry_type() == Geometry::enum_point)
    return Operator_intersection_cursor::intersect_points_(geometry, intersector, sr);
  return Operator_intersection::execute(geometry, intersector, sr, tracker);
}

bool Operator_intersection_local::can_accelerate_geometry(const Geometry& geometry) const
{
  return Accelerate_helper::can_accelerate_geometry(geometry);
}

bool Operator_intersection_local::accelerate_geometry(Geometry& geometry,
                                                      const std::shared_ptr<Spatial_reference>& sr,
                                                      Geometry_acceleration_degree degree)
{
  return Accelerate_helper::accelerate_geometry(geometry, sr, degree);
}

// One geometry is taken from the intersector cursor and serves for all inputs; without one, next()
// ends at once. The mask is -1 for a single result, or a sum of 1 (points), 2 (lines) and 4
// (areas): 5 asks for points and areas, while 0 and 8 throw.
Operator_intersection_cursor::Operator_intersection_cursor(
    const std::shared_ptr<Geometry_cursor>& inputs,
    const std::shared_ptr<Geometry_cursor>& intersector,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker, int mask)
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
  // With a mask, one input can yield several geometries. They are handed out first, and the next
  // input is read when they are used up.
  if (m_pending) {
    if (std::shared_ptr<Geometry> g = m_pending->next())
      return g;
    m_pending.reset();
  }
  std::shared_ptr<Geometry> input = m_input->next();
  if (!input)
    return nullptr;
  // Kept at the moment the input is read, so the several results of one input all go with the same
  // ID.
  m_geometry_id = m_input->get_geometry_ID();
  if (m_mask == -1)
    return intersect_(input);
  m_pending = intersect_ex_(input);
  // Not null: a valid mask has at least one of its three bits set, and prepare_vector_ puts a
  // geometry, if need be an empty one, in the list for a set bit.
  return m_pending->next();
}

// Cuts both operands to the rectangle where they can meet, so that the graph gets fewer vertices.
// The wide last margin keeps the cut edges well away from the real meeting area. With t = 0.001,
// an intersector over x 0..10 and an input over 5..20 give 5..10.002, then 4.9..10.102.
void Operator_intersection_cursor::clip_operands_(
    const std::shared_ptr<Geometry>& input, std::shared_ptr<Geometry>& clipped_input,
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

std::shared_ptr<Geometry>
Operator_intersection_cursor::intersect_(const std::shared_ptr<Geometry>& input)
{
  // Null means "not decided here". An empty intersection comes back as an empty geometry, so it is
  // never mistaken for that.
  if (std::shared_ptr<Geometry> native = try_native_implementation_(input))
    return native;
  std::shared_ptr<Geometry> a, b;
  clip_operands_(input, a, b);
  return Topological_operations::intersection(a, b, m_sr, &m_tracker);
}

std::shared_ptr<Geometry_cursor>
Operator_intersection_cursor::intersect_ex_(const std::shared_ptr<Geometry>& input)
{
  std::vector<std::shared_ptr<Geometry>> slots(3);
  if (std::shared_ptr<Geometry> native = try_native_implementation_(input)) {
    // A native answer is one geometry of one dimension, so the other slots stay null. This is why
    // try_native_implementation_ looks at the mask before a shortcut that could leave out parts of
    // a lower dimension.
    slots[static_cast<std::size_t>(dim(*native))] = native;
  } else {
    std::shared_ptr<Geometry> a, b;
    clip_operands_(input, a, b);
    slots = Topological_operations::intersection_ex(a, b, m_sr, &m_tracker);
    // prepare_vector_ indexes slots 0 to 2 whatever the overlay returned.
    slots.resize(3);
  }
  return prepare_vector_(input->get_description(), m_mask, slots);
}

// Gives one geometry for a set bit, in rising dimension, with an empty one where the slot is null,
// so a caller can tell results by position. Mask 6 gives a polyline, then a polygon; a slot whose
// bit is clear is dropped.
std::shared_ptr<Geometry_cursor>
prepare_vector_(const Vertex_description* description, int mask,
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

std::shared_ptr<Geometry>
Operator_intersection_cursor::intersect_points_(const std::shared_ptr<Geometry>& a,
                                                const std::shared_ptr<Geometry>& b,
                                                const std::shared_ptr<Spatial_reference>& sr)
{
  // The casts below are unchecked: both callers have tested that the two operands are points.
  const double t = tolerance_of(sr, *a, *b, false);
  return Topological_operations::intersection(std::static_pointer_cast<Point>(a),
                                              std::static_pointer_cast<Point>(b), t);
}

// Made on first need and then shared by the inputs that end in an empty result of the
// intersector's type.
const std::shared_ptr<Geometry>& Operator_intersection_cursor::empty_intersector_()
{
  if (!m_empty_intersector)
    m_empty_intersector = std::shared_ptr<Geometry>(m_intersector->create_instance());
  return m_empty_intersector;
}

// Tries the shortcuts from cheap to costly and returns null when none applies. The order matters:
// later branches rely on the operands being neither empty nor shown apart. A result may be one of
// the operands itself, not a copy.
std::shared_ptr<Geometry>
Operator_intersection_cursor::try_native_implementation_(const std::shared_ptr<Geometry>& input)
{
  const std::shared_ptr<Geometry>& x = m_intersector;
  const int type_i = input->get_geometry_type(), type_x = x->get_geometry_type();
  const int dim_i = dim(*input), dim_x = dim(*x);

  // With a mask the answer is wrapped as a multipoint, the type prepare_vector_ also uses for an
  // empty slot 0.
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
    // The envelopes are compared with a margin of 2t, so operands that touch within tolerance are
    // not called apart. The rasters are asked only if the envelopes meet.
    disjoint = !env_i.is_intersecting(env_x.get_inflated(2 * t, 2 * t)) ||
               raster_disjoint(*x, *input) || raster_disjoint(*input, *x);
  }
  // One inside the other, or apart, where no boundary of the area comes
  // near the other's envelope: a pass over the area's vertices instead of
  // a graph. Points have their own tests below.
  int inside = 0; // 1: x within input, 2: input within x
  // A side of 0 means apart and 1 means the envelope lies within the area; other values decide
  // nothing. The second pass runs only if the first settled nothing.
  if (!disjoint && dim_i > 0 && dim_x > 0) {
    Envelope_2D env;
    if (type_i == Geometry::enum_polygon) {
      x->query_envelope(env);
      const int side = Topological_operations::envelope_side_of_area_(
          static_cast<const Polygon&>(*input), env, t);
      disjoint = side == 0;
      inside = side == 1 ? 1 : 0;
    }
    if (!disjoint && inside == 0 && type_x == Geometry::enum_polygon) {
      input->query_envelope(env);
      const int side =
          Topological_operations::envelope_side_of_area_(static_cast<const Polygon&>(*x), env, t);
      disjoint = side == 0;
      inside = side == 1 ? 2 : 0;
    }
  }
  if (disjoint) {
    // The empty result takes the type of the operand of lower dimension, and the input's on a tie,
    // except that a multipoint against a point gives an empty point. A polygon cut by a distant
    // polyline thus gives an empty polyline.
    if (dim_i < dim_x || (dim_i == dim_x && dim_i > 0) ||
        (dim_i == 0 && dim_x == 0 &&
         !(type_i == Geometry::enum_multi_point && type_x == Geometry::enum_point)))
      return input->is_empty() ? input : std::shared_ptr<Geometry>(input->create_instance());
    return empty_intersector_();
  }

  // One inside the other, as the area's raster (or the pass above) shows it.
  if (dim_x <= dim_i && (inside == 1 || raster_contains(*input, *x)))
    return x;
  if (dim_i <= dim_x && (inside == 2 || raster_contains(*x, *input)))
    return input;

  // Rectangles that share just an edge or a corner meet in a line or a point, so other masks are
  // left to the graph. The result is a clone of the input with its rectangle replaced, which keeps
  // the input's other attributes.
  if ((m_mask == -1 || m_mask == 4) && type_i == Geometry::enum_envelope &&
      type_x == Geometry::enum_envelope) {
    Envelope_2D a, b;
    input->query_envelope(a);
    x->query_envelope(b);
    a.intersect(b);
    std::shared_ptr<Envelope> out(static_cast<Envelope*>(input->clone().release()));
    out->set_envelope(a);
    return out;
  }
  if ((type_i == Geometry::enum_envelope && dim_x == 0) ||
      (type_x == Geometry::enum_envelope && dim_i == 0)) {
    const std::shared_ptr<Geometry>& points = dim_i == 0 ? input : x;
    const std::shared_ptr<Geometry>& rect = dim_i == 0 ? x : input;
    Envelope_2D extent;
    rect->query_envelope(extent);
    return Clipper::clip(points, extent, t, 0.0);
  }
  // True when exactly one operand is made of points. Two such operands fall through to the null at
  // the end.
  if ((dim_i == 0) != (dim_x == 0)) {
    const double t2 = Internal_utils::calculate_tolerance_from_geometry(m_sr.get(), *input, false);
    const std::shared_ptr<Geometry>& points = dim_i == 0 ? input : x;
    const std::shared_ptr<Geometry>& other = dim_i == 0 ? x : input;
    if (points->get_geometry_type() == Geometry::enum_multi_point)
      return Topological_operations::intersection(std::static_pointer_cast<Multi_point>(points),
                                                  other, t2);
    if (points->get_geometry_type() == Geometry::enum_point)
      return Topological_operations::intersection(std::static_pointer_cast<Point>(points), other,
                                                  t2);
    throw_internal_error_exception("");
  }
  // The fast walk yields lines alone, so a mask that also wants points where the line touches the
  // polygon must go to the graph. The walk may itself return null, which passes on as "not
  // decided".
  if ((m_mask == -1 || m_mask == 2) &&
      ((type_i == Geometry::enum_polyline && type_x == Geometry::enum_polygon) ||
       (type_x == Geometry::enum_polyline && type_i == Geometry::enum_polygon))) {
    const bool line_first = type_i == Geometry::enum_polyline;
    return try_fast_intersect_polyline_polygon_(
        std::static_pointer_cast<Polyline>(line_first ? input : x),
        std::static_pointer_cast<Polygon>(line_first ? x : input));
  }
  return nullptr;
}

namespace {

// 0 outside, 1 inside, 2 on the boundary.
int point_in_polygon(const Polygon& polygon, const Point_2D& p, double tolerance)
{
  return Polygon_utils::is_point_in_polygon_2D(polygon, p, tolerance);
}

// A piece of the polyline against the polygon: 1 inside, 0 outside, -1
// when its ends disagree or it runs along the boundary.
int analyse_clip_segment(const Polygon& polygon, const Point_2D& a, const Point_2D& b,
                         double tolerance)
{
  // Pieces arrive already cut at the boundary crossings, so their ends normally tell the side.
  // When both ends lie on the boundary the midpoint decides: in a square 0..10, the chord
  // (0,5)-(10,5) has midpoint (5,5) and gives 1, while the edge (0,0)-(10,0) has (5,0) and gives
  // -1.
  const int sa = point_in_polygon(polygon, a, tolerance),
            sb = point_in_polygon(polygon, b, tolerance);
  if ((sa == 1 && sb == 0) || (sa == 0 && sb == 1))
    return -1;
  if (sa == 0 || sb == 0)
    return 0;
  if (sa == 1 || sb == 1)
    return 1;
  const int mid = point_in_polygon(polygon, Point_2D((a.x + b.x) / 2, (a.y + b.y) / 2), tolerance);
  return mid == 0 ? 0 : mid == 1 ? 1 : -1;
}

} // namespace

// Walks the polyline's segments against the polygon without a topology
// graph: whole segments the raster classifies are kept or dropped as runs,
// the others are cut at their crossings with the boundary. Anything it
// cannot decide (a piece on the boundary, a run that does not go on inside,
// too many undecided segments for the polygon's size) makes it give up, and
// the general path answers.
std::shared_ptr<Geometry> Operator_intersection_cursor::try_fast_intersect_polyline_polygon_(
    const std::shared_ptr<Polyline>& polyline, const std::shared_ptr<Polygon>& polygon) const
{
  // Cut pieces are rebuilt from x and y alone.
  if (polyline->has_non_linear_segments() || polygon->has_non_linear_segments() ||
      polyline->get_description()->get_attribute_count() > 1)
    return nullptr;
  const double t = Internal_utils::calculate_tolerance_from_geometry(m_sr.get(), *polygon, false);
  Envelope_2D rect, line_env;
  polygon->query_envelope(rect);
  polyline->query_envelope(line_env);
  // On each side the final rectangle ends 10t beyond the polygon or 12t beyond the line, so an
  // edge made by cutting one does not touch the other. With t = 0.01, a polygon over 0..10 and a
  // line over 4..30 give 3.98..10, then 3.88..10.1.
  rect.intersect(line_env.get_inflated(2 * t, 2 * t));
  rect.inflate(10 * t, 10 * t);
  const auto line = std::static_pointer_cast<Polyline>(Clipper::clip(polyline, rect, 0.0, 0.0));
  if (line->is_empty())
    return line;

  // Whole segments classified by the raster; -1: undecided.
  std::vector<signed char> status;
  // Without a raster every segment counts as undecided and status stays empty, which the code
  // below reads as -1 throughout.
  int undetermined = line->get_segment_count();
  if (const Rasterized_geometry_2D* raster = raster_of(*polygon)) {
    undetermined = 0;
    status.reserve(static_cast<std::size_t>(line->get_segment_count()));
    for (int p = 0; p < line->get_path_count(); ++p) {
      const int s = line->get_path_start(p), e = line->get_path_end(p);
      const int count = line->get_segment_count(p);
      for (int k = 0; k < count; ++k) {
        // The wrap to s serves the last segment of a closed path: with vertices 4 to 6 (s = 4, e =
        // 7) and k = 2, the next index 7 is not below e, so the segment ends at vertex 4.
        const Point_2D a = line->get_xy(s + k), b = line->get_xy(s + k + 1 < e ? s + k + 1 : s);
        Envelope_2D env(a.x, a.y, b.x, b.y);
        const auto hit = raster->query_envelope_in_geometry(env);
        status.push_back(hit == Rasterized_geometry_2D::inside    ? 1
                         : hit == Rasterized_geometry_2D::outside ? 0
                                                                  : -1);
        undetermined += status.back() == -1;
      }
    }
  }
  std::shared_ptr<Polygon> area = polygon;
  if (polygon->get_point_count() > 5)
    area = std::static_pointer_cast<Polygon>(Clipper::clip(polygon, rect, 0.0, 0.0));
  // Weighs the walk's cost, undecided segments times polygon points, against the graph's n log n.
  // With 1000 points on either side the limit is about 60,800, so 60 undecided segments go on and
  // 61 give up. Doubles keep the product from overflowing.
  const double n_p = area->get_point_count(), n = n_p + line->get_point_count();
  if (undetermined * n_p > 4 * n * std::log(n))
    return nullptr;
  if (undetermined == 0 && !status.empty()) {
    bool all_in = true, all_out = true;
    for (signed char v : status) {
      all_in = all_in && v == 1;
      all_out = all_out && v == 0;
    }
    if (all_in)
      return line == polyline ? polyline : line;
    if (all_out)
      return std::shared_ptr<Geometry>(polyline->create_instance());
  }

  // The boundary segments near a segment: from the polygon's quad tree,
  // one built for this call above 20 points, or all of them.
  std::unique_ptr<Quad_tree_impl> own_tree;
  const Quad_tree_impl* tree = nullptr;
  // The tree must be that of area, not of polygon: its elements are used as vertex numbers of
  // area, and clipping may have renumbered them.
  const auto& area_impl = static_cast<const Multi_path_impl&>(*area->get_impl_());
  if (const auto accelerators = area_impl.get_accelerators_())
    tree = accelerators->get_quad_tree();
  if (tree == nullptr && area->get_point_count() > 20) {
    own_tree.reset(Internal_utils::build_quad_tree(area_impl));
    tree = own_tree.get();
  }
  // Maps a vertex to the next one of its ring, and the last to the ring's start, so an edge can be
  // named by its first vertex without knowing its ring.
  std::vector<int> boundary_next(static_cast<std::size_t>(area->get_point_count()));
  for (int p = 0; p < area->get_path_count(); ++p)
    for (int v = area->get_path_start(p), e = area->get_path_end(p); v < e; ++v)
      boundary_next[static_cast<std::size_t>(v)] = v + 1 < e ? v + 1 : area->get_path_start(p);
  std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> iterator;
  std::vector<double> params, found;
  // Leaves in params the sorted positions, from 0 to 1 along the segment, where it meets the
  // boundary. A crossing at a polygon vertex can appear twice, once for either edge; the cutting
  // loop skips the repeat.
  auto crossings = [&](const Line& segment) {
    params.clear();
    auto meet = [&](int v) {
      const Line edge(area->get_xy(v), area->get_xy(boundary_next[static_cast<std::size_t>(v)]));
      found.assign(2, 0.0); // room for an overlap's two ends
      const int c = segment.intersect_(edge, nullptr, &found, nullptr, t);
      // Only the first c entries are answers. The rest is zero filling, which would read as a
      // crossing at the segment's start.
      params.insert(params.end(), found.begin(), found.begin() + c);
    };
    if (tree != nullptr) {
      Envelope_2D env;
      segment.query_envelope(env);
      if (!iterator)
        iterator = tree->get_iterator(env, t);
      else
        iterator->reset_iterator(env, t);
      for (int h = iterator->next(); h != -1; h = iterator->next())
        meet(tree->get_element(h));
    } else {
      for (int v = 0; v < area->get_point_count(); ++v)
        meet(v);
    }
    std::sort(params.begin(), params.end());
  };

  std::shared_ptr<Polyline> result(static_cast<Polyline*>(polyline->create_instance().release()));
  // Runs on across paths in step with status, which was filled in the same path and segment order.
  std::size_t index = 0;
  for (int p = 0; p < line->get_path_count(); ++p) {
    const int first = line->get_path_start(p), end = line->get_path_end(p);
    const int count = line->get_segment_count(p);
    // s: 0 nothing open; 1 an output path is open and ends with a cut
    // piece; 2 a run of whole inside segments goes on with the open path;
    // 3 such a run starts a new output path.
    int s = 0, start = -1, length = 0;
    // Copies the pending run but leaves the state alone, so whoever calls it must set s and length
    // afterwards or the run would be added twice.
    auto flush_run = [&] {
      if (s >= 2 && length > 0)
        result->add_segments_from_path(*line, p, start, length, s == 3);
    };
    // An outside stretch ends whatever is open: a later run must not jump
    // the gap or start from nowhere.
    auto close = [&] {
      flush_run();
      s = 0;
      start = -1;
      length = 0;
    };
    auto begin_run = [&](int k) {
      start = k;
      s = s == 0 ? 3 : 2;
      length = 0;
    };
    for (int k = 0; k < count; ++k, ++index) {
      const int st = status.empty() ? -1 : status[index];
      if (st == 1) {
        if (s < 2)
          begin_run(k);
        ++length;
        continue;
      }
      if (st == 0) {
        close();
        continue;
      }
      const Point_2D a = line->get_xy(first + k),
                     b = line->get_xy(first + k + 1 < end ? first + k + 1 : first);
      const Line segment(a, b);
      crossings(segment);
      // With no crossing the whole segment lies on one side, so testing its first end is enough.
      if (params.empty()) {
        if (point_in_polygon(*area, a, t) == 1) {
          if (s < 2)
            begin_run(k);
          ++length;
        } else {
          close();
        }
        continue;
      }
      // Closes the last piece. Crossings 0.25, 0.25, 0.75 become the pieces 0-0.25, 0.25-0.75 and
      // 0.75-1.
      params.push_back(1.0);
      double from = 0.0;
      // For a square 0..10 and the segment (-5,5)-(15,5), the crossings are 0.25 and 0.75. The
      // first piece is outside, the middle one has both ends on the boundary and its midpoint
      // inside, so it opens a path, and the last is outside and ends it.
      for (double to : params) {
        if (to <= from)
          continue;
        const bool whole = from == 0.0 && to == 1.0;
        const Point_2D pa(a.x + from * (b.x - a.x), a.y + from * (b.y - a.y));
        // The end vertex is taken as it is, since computing it could round differently and leave
        // the next segment starting at a slightly other point.
        const Point_2D pb =
            to == 1.0 ? b : Point_2D(a.x + to * (b.x - a.x), a.y + to * (b.y - a.y));
        const Line piece(pa, pb);
        // The open run ends at this segment's start, so this piece has to continue it inside. If
        // that cannot be shown, the partial result is dropped and the graph decides.
        if (s >= 2) {
          flush_run();
          if (point_in_polygon(*area, pa, t) != 1 && analyse_clip_segment(*area, pa, pb, t) != 1)
            return nullptr;
          result->add_segment(piece, false);
          s = 1;
          length = 0;
        } else {
          const int verdict = analyse_clip_segment(*area, pa, pb, t);
          if (verdict == -1)
            return nullptr;
          // No run can be open here, as s is 0 or 1, so resetting the state is enough and nothing
          // needs flushing.
          if (verdict == 0) {
            s = 0;
            start = -1;
            length = 0;
          } else if (whole) {
            // The boundary was met at the ends at most, so the segment joins a run and is later
            // copied from the line together with its neighbours.
            begin_run(k);
            length = 1;
          } else {
            // A new output path starts only if nothing is open; otherwise the piece extends the
            // path that the previous one ended.
            result->add_segment(piece, s == 0);
            s = 1;
          }
        }
        from = to;
      }
    }
    // A run that lasts to the end of the path is still pending. State is made afresh for the next
    // path, so it would be lost without this.
    flush_run();
  }
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
