// Clipping to a rectangle. Polygons are cut in a linked copy of their rings,
// since collapsing outside stretches and removing doubled boundary stretches
// relink vertices across rings; polylines are rebuilt segment by segment.
#include "overlay/clipper.h"
#include "model/vertex_curves.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "geometry/vertex_description.h"

#include "index/envelope_2d_intersector_impl.h"
#include "model/geometry_accelerators.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"
#include "model/rasterized_geometry_2d.h"
#include "topology/point_in_polygon_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The status of a segment from its extent [mn, mx] on the side's axis.
inline int segment_status(double mn, double mx, int side, double v)
{
  switch (side) {
  case 0:
  case 1:
    if (v > mn && v >= mx)
      return 0;
    return v <= mn ? 1 : -1;
  case 2:
  case 3:
    if (v <= mn && v < mx)
      return 0;
    return v >= mx ? 1 : -1;
  default:
    return 0;
  }
}

} // namespace

int check_segment_intersection_(const Envelope_2D& segment_envelope, int side, double clip_value)
{
  const bool horizontal = side == 1 || side == 3;
  return segment_status(horizontal ? segment_envelope.ymin : segment_envelope.xmin,
                        horizontal ? segment_envelope.ymax : segment_envelope.xmax, side,
                        clip_value);
}

namespace {

bool is_horizontal_side(int side)
{
  return side == 1 || side == 3;
}

double clip_value_of(const Envelope_2D& e, int side)
{
  switch (side) {
  case 0:
    return e.xmin;
  case 1:
    return e.ymin;
  case 2:
    return e.xmax;
  default:
    return e.ymax;
  }
}

// Whether the envelope reaches the side's line: only such sides can cut.
bool intersects_plane(const Envelope_2D& e, int side, double clip_value)
{
  return is_horizontal_side(side) ? e.ymin <= clip_value && clip_value <= e.ymax
                                  : e.xmin <= clip_value && clip_value <= e.xmax;
}

double tested(const Point_2D& p, bool horizontal)
{
  return horizontal ? p.y : p.x;
}

void set_tested(Point_2D& p, bool horizontal, double value)
{
  (horizontal ? p.y : p.x) = value;
}

// Split parameters that would coincide with a segment's end are pulled in by
// one rounding step, so that a split always inserts a vertex.
double inner_parameter(double t)
{
  constexpr double eps = 2.220446049250313e-16;
  if (t == 0.0)
    return eps;
  if (t == 1.0)
    return 1.0 - eps;
  return t;
}

// A set of positions 0 .. size - 1 as bits, with a bit per word of them
// above, so that the first member from a position is found in a few steps
// however many of the run's vertices lie between.
class Position_set {
public:
  void reset(int size)
  {
    m_words.assign(static_cast<std::size_t>(size + 63) / 64, 0);
    m_summary.assign((m_words.size() + 63) / 64, 0);
  }
  void insert(int r)
  {
    m_words[r >> 6] |= bit(r);
    m_summary[r >> 12] |= bit(r >> 6);
  }
  void erase(int r)
  {
    std::uint64_t& w = m_words[r >> 6];
    w &= ~bit(r);
    if (w == 0)
      m_summary[r >> 12] &= ~bit(r >> 6);
  }
  // The smallest member not below r, or -1.
  int first_from(int r) const
  {
    int w = r >> 6;
    if (w >= static_cast<int>(m_words.size()))
      return -1;
    const std::uint64_t here = m_words[w] & (~std::uint64_t(0) << (r & 63));
    if (here != 0)
      return (w << 6) + __builtin_ctzll(here);
    ++w;
    // The summary's first word is masked to the words from w on.
    std::uint64_t from = ~std::uint64_t(0) << (w & 63);
    for (int s = w >> 6; s < static_cast<int>(m_summary.size()); ++s, from = ~std::uint64_t(0)) {
      const std::uint64_t m = m_summary[s] & from;
      if (m != 0) {
        const int word = (s << 6) + __builtin_ctzll(m);
        return (word << 6) + __builtin_ctzll(m_words[word]);
      }
    }
    return -1;
  }

private:
  static std::uint64_t bit(int r) { return std::uint64_t(1) << (r & 63); }

  std::vector<std::uint64_t> m_words;
  std::vector<std::uint64_t> m_summary;
};

// Where the rings of a clipped polygon are to go so that each hole follows
// the exterior ring that holds it, before the next exterior ring: empty when
// they are in such an order already. Otherwise the exterior rings keep their
// order, each followed by its holes in theirs; a hole that no exterior ring
// is found to hold stays behind the exterior ring it followed.
std::vector<int> nesting_order(const Polygon& polygon)
{
  const auto& impl = *static_cast<const Multi_path_impl*>(polygon.get_impl_());
  const int n = impl.get_path_count();
  std::vector<char> exterior(static_cast<std::size_t>(n));
  std::vector<Envelope_2D> boxes(static_cast<std::size_t>(n));
  std::vector<int> exteriors;
  for (int r = 0; r < n; ++r) {
    exterior[r] = impl.is_exterior_ring(r) ? 1 : 0;
    impl.query_path_envelope(r, boxes[r]);
    if (exterior[r])
      exteriors.push_back(r);
  }
  if (static_cast<int>(exteriors.size()) == n)
    return {};
  // The rings do not cross, so a hole lies inside an exterior ring when its
  // first vertex off that ring's boundary does; one that lies along it
  // everywhere is taken as held.
  auto holds = [&impl](int e, int hole) {
    for (int v = impl.get_path_start(hole), end = impl.get_path_end(hole); v < end; ++v) {
      const int at = PointInPolygonHelper::IsPointInRing(impl, e, impl.get_xy(v), 0.0);
      if (at != -1)
        return at == 1;
    }
    return true;
  };
  // The exterior rings whose boxes hold each hole's, as (hole, exterior
  // ring) in ring order: a sweep over the boxes finds them, where a test of
  // every exterior ring for every hole took the most of a clip of many
  // holed parts.
  std::vector<std::pair<int, int>> held;
  if (!exteriors.empty()) {
    Envelope_2D_intersector_impl pairs;
    pairs.set_tolerance(0.0);
    pairs.start_red_construction();
    for (int e : exteriors)
      pairs.add_red_envelope(e, boxes[e]);
    pairs.end_red_construction();
    pairs.start_blue_construction();
    for (int r = 0; r < n; ++r)
      if (!exterior[r])
        pairs.add_blue_envelope(r, boxes[r]);
    pairs.end_blue_construction();
    while (pairs.next()) {
      const int e = pairs.get_red_element(pairs.get_handle_a());
      const int r = pairs.get_blue_element(pairs.get_handle_b());
      if (boxes[e].contains(boxes[r]))
        held.emplace_back(r, e);
    }
    std::sort(held.begin(), held.end());
  }
  std::vector<int> holder(static_cast<std::size_t>(n), -1);
  std::vector<int> candidates;
  bool ordered = true;
  int last = -1;
  auto next_held = held.cbegin();
  for (int r = 0; r < n; ++r) {
    if (exterior[r]) {
      last = r;
      continue;
    }
    candidates.clear();
    for (; next_held != held.cend() && next_held->first == r; ++next_held)
      candidates.push_back(next_held->second);
    // Most holes fit in one exterior ring's box only, which then holds
    // them; of nested exterior rings that hold one, the innermost has the
    // least area.
    int found = candidates.size() == 1 ? candidates[0] : -1;
    if (candidates.size() > 1) {
      double least = 0.0;
      for (int e : candidates) {
        const double area = impl.calculate_ring_area_2D(e);
        if ((found == -1 || area < least) && holds(e, r)) {
          found = e;
          least = area;
        }
      }
    }
    holder[r] = found != -1 ? found : last;
    ordered = ordered && holder[r] == last;
  }
  if (ordered)
    return {};
  // The holes by their holders, which come in ring order as the exterior
  // rings do, and in ring order under each.
  std::vector<std::pair<int, int>> by_holder;
  for (int r = 0; r < n; ++r)
    if (!exterior[r])
      by_holder.emplace_back(holder[r], r);
  std::sort(by_holder.begin(), by_holder.end());
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  auto hole = by_holder.cbegin();
  for (; hole != by_holder.cend() && hole->first == -1; ++hole)
    order.push_back(hole->second);
  for (int e : exteriors) {
    order.push_back(e);
    for (; hole != by_holder.cend() && hole->first == e; ++hole)
      order.push_back(hole->second);
  }
  return order;
}

} // namespace

// Vertices live in parallel arrays and are never moved; a removed vertex is
// unlinked and flagged. Curves are kept per vertex as the edit shape keeps
// them (the curve from a vertex to its next, null for a straight line), in
// a column that only a polygon with curves fills.
class Clipper::Ring_store {
public:
  struct Ring {
    int first = -1;
    int last = -1;
    int count = 0;
  };

  explicit Ring_store(const Vertex_description* description) : m_description(description)
  {
    for (int i = 1; i < description->get_attribute_count(); ++i) {
      const Vertex_description::Semantics s = description->get_semantics(i);
      for (int k = 0, n = Vertex_description::get_component_count(s); k < n; ++k)
        m_components.emplace_back(s, k);
    }
  }

  void load(const Polygon& polygon)
  {
    // Vertex i of the polygon becomes vertex i of the store.
    const int n = polygon.get_point_count();
    reserve(n + n / 8 + 16);
    m_xy.resize(static_cast<std::size_t>(n));
    // The positions are copied block by block from their stream; a read
    // per vertex would cost as much as a side's whole pass.
    static_assert(sizeof(Point_2D) == 2 * sizeof(double), "Point_2D is an x, y pair");
    const std::shared_ptr<const Attribute_stream_base> positions =
        static_cast<const Multi_vertex_geometry_impl*>(polygon.get_impl_())
            ->get_attribute_stream_ref(Vertex_description::enum_xy);
    static_cast<const Attribute_stream_of_dbl&>(*positions)
        .read_range(0, 2 * n, reinterpret_cast<double*>(m_xy.data()), true, 1);
    m_next.resize(static_cast<std::size_t>(n));
    m_prev.resize(static_cast<std::size_t>(n));
    m_path.resize(static_cast<std::size_t>(n));
    m_removed.assign(static_cast<std::size_t>(n), 0);
    m_attributes.resize(static_cast<std::size_t>(n) * m_components.size());
    for (int i = 0; i < n; ++i)
      for (std::size_t a = 0; a < m_components.size(); ++a)
        m_attributes[i * m_components.size() + a] =
            polygon.get_attribute_as_dbl(m_components[a].first, i, m_components[a].second);
    if (polygon.has_non_linear_segments()) {
      m_curves.resize(static_cast<std::size_t>(n));
      Segment_buffer buffer;
      for (int i = 0; i < n; ++i)
        if (polygon.is_non_linear_segment(i))
          m_curves[i].reset(
              static_cast<Segment*>(polygon.get_segment(i, buffer, false)->clone().release()));
    }
    for (int path = 0, c = polygon.get_path_count(); path < c; ++path) {
      const int start = polygon.get_path_start(path), end = polygon.get_path_end(path);
      if (end == start)
        continue;
      const int ring = new_ring();
      for (int i = start; i < end; ++i) {
        m_next[i] = i + 1 < end ? i + 1 : start;
        m_prev[i] = i > start ? i - 1 : end - 1;
        m_path[i] = ring;
      }
      m_rings[ring].first = start;
      m_rings[ring].last = end - 1;
      m_rings[ring].count = end - start;
    }
  }

  std::shared_ptr<Polygon> to_polygon(Polygon::Fill_rule rule) const
  {
    auto out = std::make_shared<Polygon>(m_description);
    out->set_fill_rule(rule);
    std::vector<Point_2D> xy;
    std::vector<int> order;
    std::vector<Vertex_curve> curves;
    int k = 0;
    for (int r : m_ring_order) {
      const Ring& ring = m_rings[r];
      if (ring.first == -1)
        continue;
      xy.clear();
      int v = ring.first;
      for (int i = 0; i < ring.count; ++i, ++k, v = m_next[v]) {
        xy.push_back(m_xy[v]);
        if (!m_components.empty())
          order.push_back(v);
        if (const Segment* c = curve(v))
          curves.push_back({k, c});
      }
      out->add_path(xy.data(), static_cast<int>(xy.size()), true);
    }
    install_vertex_curves(*out, curves);
    if (!m_components.empty()) {
      for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t a = 0; a < m_components.size(); ++a)
          out->set_attribute(m_components[a].first, static_cast<int>(i), m_components[a].second,
                             m_attributes[order[i] * m_components.size() + a]);
    }
    return out;
  }

  int new_ring()
  {
    m_rings.emplace_back();
    const int r = static_cast<int>(m_rings.size()) - 1;
    m_ring_order.push_back(r);
    return r;
  }

  // Inserts count vertices after v along the line to its next vertex, at the
  // ascending parameters ts in (0, 1); attributes are interpolated linearly.
  int split_segment(int v, const double* ts, int count)
  {
    if (curve(v) != nullptr)
      return split_curve(v, ts, count);
    const int n = m_next[v];
    const Point_2D a = m_xy[v], b = m_xy[n];
    int prev = v;
    for (int i = 0; i < count; ++i) {
      const double t = ts[i];
      prev =
          add_split_vertex(v, n, prev, Point_2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t), t);
    }
    return end_split(v, n, prev, count);
  }

  // The curve case of split_segment: each piece becomes the curve of the
  // vertex it starts at, the new vertices lie on the curve, and attributes
  // are interpolated by length along it.
  int split_curve(int v, const double* ts, int count)
  {
    const std::shared_ptr<Segment> whole = m_curves[v];
    const int n = m_next[v];
    const double length = whole->calculate_length_2D();
    int prev = v;
    double t0 = 0.0;
    for (int i = 0; i < count; ++i) {
      std::shared_ptr<Segment> piece = whole->cut(t0, ts[i]);
      piece->set_start_xy(m_xy[prev]);
      const int w = add_split_vertex(v, n, prev, piece->get_end_xy(),
                                     length > 0.0 ? whole->t_to_length(ts[i]) / length : 0.0);
      m_curves[prev] = std::move(piece);
      prev = w;
      t0 = ts[i];
    }
    std::shared_ptr<Segment> last = whole->cut(t0, 1.0);
    last->set_start_xy(m_xy[prev]);
    last->set_end_xy(m_xy[n]);
    m_curves[prev] = std::move(last);
    return end_split(v, n, prev, count);
  }

  // A vertex at p after prev on the segment from v to n, its attributes
  // at the ratio between theirs.
  int add_split_vertex(int v, int n, int prev, const Point_2D& p, double ratio)
  {
    const int w = new_vertex(p);
    const std::size_t k = m_components.size();
    for (std::size_t c = 0; c < k; ++c) {
      const double va = m_attributes[v * k + c], vb = m_attributes[n * k + c];
      m_attributes[w * k + c] = va + (vb - va) * ratio;
    }
    m_path[w] = m_path[v];
    link(prev, w);
    return w;
  }

  // Links the last new vertex of a split of v's segment to n and counts
  // the new vertices in v's ring.
  int end_split(int v, int n, int prev, int count)
  {
    link(prev, n);
    if (m_path[v] >= 0) {
      Ring& ring = m_rings[m_path[v]];
      ring.count += count;
      if (ring.last == v)
        ring.last = prev;
    }
    return count;
  }

  // Unlinks v, joining its neighbours, and keeps its ring's record right;
  // the predecessor takes over v's outgoing segment.
  void remove_vertex(int v)
  {
    const int r = m_path[v];
    const int p = m_prev[v], n = m_next[v];
    remove_vertex_internal(v);
    if (r < 0)
      return;
    Ring& ring = m_rings[r];
    if (--ring.count <= 0) {
      ring.first = ring.last = -1;
      ring.count = 0;
      return;
    }
    if (ring.first == v)
      ring.first = n;
    if (ring.last == v)
      ring.last = p;
  }

  // Unlinks v without touching any ring record. The predecessor takes over
  // v's outgoing segment, its start moved to the predecessor, or with
  // keep_predecessor_curve keeps its own, its end moved to v's successor.
  void remove_vertex_internal(int v, bool keep_predecessor_curve = false)
  {
    const int p = m_prev[v], n = m_next[v];
    if (!m_curves.empty() && p != -1 && p != v) {
      if (keep_predecessor_curve) {
        if (Segment* c = curve(p))
          c->set_end_xy(m_xy[n]);
      } else {
        if (Segment* c = curve(v))
          c->set_start_xy(m_xy[p]);
        m_curves[p] = std::move(m_curves[v]);
      }
    }
    if (p != -1 && p != v)
      m_next[p] = n;
    if (n != -1 && n != v)
      m_prev[n] = p;
    m_next[v] = m_prev[v] = -1;
    m_removed[v] = 1;
  }

  // Unlinks the count vertices strictly between from and to, none of them
  // the ring's first or last vertex.
  void remove_run(int from, int to, int count)
  {
    for (int v = m_next[from]; v != to;) {
      const int n = m_next[v];
      m_next[v] = m_prev[v] = -1;
      m_removed[v] = 1;
      v = n;
    }
    link(from, to);
    if (m_path[from] >= 0)
      m_rings[m_path[from]].count -= count;
  }

  void remove_ring(int r)
  {
    Ring& ring = m_rings[r];
    int v = ring.first;
    for (int i = 0; i < ring.count && v != -1; ++i) {
      const int n = m_next[v];
      m_next[v] = m_prev[v] = -1;
      m_removed[v] = 1;
      v = n;
    }
    ring = Ring();
  }

  void link(int a, int b)
  {
    m_next[a] = b;
    m_prev[b] = a;
  }

  int vertex_count() const { return static_cast<int>(m_xy.size()); }
  const Point_2D& xy(int v) const { return m_xy[v]; }
  // Moving a vertex moves the start of its curve and the end of its
  // predecessor's.
  void set_xy(int v, const Point_2D& p)
  {
    m_xy[v] = p;
    if (m_curves.empty())
      return;
    if (Segment* c = curve(v))
      c->set_start_xy(p);
    if (m_prev[v] != -1)
      if (Segment* c = curve(m_prev[v]))
        c->set_end_xy(p);
  }
  bool has_curves() const { return !m_curves.empty(); }
  Segment* curve(int v) const { return m_curves.empty() ? nullptr : m_curves[v].get(); }
  void clear_curve(int v)
  {
    if (!m_curves.empty())
      m_curves[v].reset();
  }
  // Whether the segment from v is a straight line: only those can run
  // along a side's line.
  bool is_straight(int v) const { return curve(v) == nullptr; }
  // A ring of fewer than three vertices encloses nothing unless one of its
  // segments is a curve (an arc and its chord, a full circle).
  bool is_degenerate_ring(int first, int count) const
  {
    if (count >= 3)
      return false;
    if (m_curves.empty())
      return true;
    for (int i = 0, v = first; i < count; ++i, v = m_next[v])
      if (m_curves[v] != nullptr)
        return false;
    return true;
  }
  int next(int v) const { return m_next[v]; }
  int prev(int v) const { return m_prev[v]; }
  void set_next(int v, int n) { m_next[v] = n; }
  void set_prev(int v, int p) { m_prev[v] = p; }
  int path(int v) const { return m_path[v]; }
  void set_path(int v, int r) { m_path[v] = r; }
  bool removed(int v) const { return m_removed[v] != 0; }
  Ring& ring(int r) { return m_rings[r]; }
  const Ring& ring(int r) const { return m_rings[r]; }
  const std::vector<int>& ring_order() const { return m_ring_order; }
  std::vector<int>& ring_order() { return m_ring_order; }

private:
  void reserve(int n)
  {
    m_xy.reserve(n);
    m_next.reserve(n);
    m_prev.reserve(n);
    m_path.reserve(n);
    m_removed.reserve(n);
    m_attributes.reserve(static_cast<std::size_t>(n) * m_components.size());
  }

  int new_vertex(const Point_2D& p)
  {
    m_xy.push_back(p);
    m_next.push_back(-1);
    m_prev.push_back(-1);
    m_path.push_back(-1);
    m_removed.push_back(0);
    m_attributes.resize(m_attributes.size() + m_components.size(), 0.0);
    if (!m_curves.empty())
      m_curves.emplace_back();
    return static_cast<int>(m_xy.size()) - 1;
  }

  const Vertex_description* m_description;
  std::vector<std::pair<Vertex_description::Semantics, int>> m_components;
  std::vector<Point_2D> m_xy;
  std::vector<int> m_next;
  std::vector<int> m_prev;
  std::vector<int> m_path;
  std::vector<unsigned char> m_removed;
  std::vector<double> m_attributes;
  std::vector<std::shared_ptr<Segment>> m_curves; // by vertex; empty without curves
  std::vector<Ring> m_rings;
  std::vector<int> m_ring_order;
};

Clipper::Clipper(const Envelope_2D& extent) : m_extent(extent) {}

Clipper::~Clipper() = default;

std::shared_ptr<Geometry> Clipper::clip(const std::shared_ptr<Geometry>& geometry,
                                        const Envelope_2D& extent, double tolerance,
                                        double densify_dist)
{
  if (geometry->is_empty())
    return geometry;
  if (extent.is_empty())
    return std::shared_ptr<Geometry>(geometry->create_instance());
  const Geometry::Geometry_type type = geometry->get_geometry_type();
  if (type == Geometry::enum_point) {
    const Point_2D p = static_cast<const Point&>(*geometry).get_xy();
    if (extent.contains(p))
      return geometry;
    return std::shared_ptr<Geometry>(geometry->create_instance());
  }
  if (type == Geometry::enum_envelope) {
    Envelope_2D box;
    geometry->query_envelope(box);
    if (!box.intersect(extent))
      return std::shared_ptr<Geometry>(geometry->create_instance());
    std::shared_ptr<Geometry> out(geometry->clone());
    static_cast<Envelope&>(*out).set_envelope(box);
    return out;
  }
  if (type != Geometry::enum_multi_point && type != Geometry::enum_polyline &&
      type != Geometry::enum_polygon)
    throw_internal_error_exception("");

  Envelope_2D loose;
  geometry->query_loose_envelope(loose);
  if (extent.contains(loose))
    return geometry;
  if (!extent.is_intersecting(loose))
    return std::shared_ptr<Geometry>(geometry->create_instance());

  // An accelerated input's raster can answer without a vertex read.
  if (const std::shared_ptr<Geometry_accelerators> accelerators =
          static_cast<const Multi_vertex_geometry_impl*>(geometry->get_impl_())
              ->get_accelerators_()) {
    if (const Rasterized_geometry_2D* raster = accelerators->get_rasterized_geometry()) {
      const Rasterized_geometry_2D::Hit_type hit = raster->query_envelope_in_geometry(extent);
      if (hit == Rasterized_geometry_2D::outside)
        return std::shared_ptr<Geometry>(geometry->create_instance());
      if (hit == Rasterized_geometry_2D::inside) {
        if (type != Geometry::enum_polygon)
          throw_internal_error_exception("");
        std::shared_ptr<Polygon> out(static_cast<Polygon*>(geometry->create_instance().release()));
        out->add_envelope(extent, false);
        return out;
      }
    }
  }

  if (type == Geometry::enum_multi_point) {
    const Multi_point& points = static_cast<const Multi_point&>(*geometry);
    std::shared_ptr<Multi_point> out;
    int from = 0;
    for (int i = 0, n = points.get_point_count(); i < n; ++i) {
      if (extent.contains(points.get_xy(i)))
        continue; // NaN coordinates fail the test and count as outside
      if (!out)
        out.reset(static_cast<Multi_point*>(points.create_instance().release()));
      if (i > from)
        out->add(points, from, i);
      from = i + 1;
    }
    if (!out)
      return geometry;
    if (from < points.get_point_count())
      out->add(points, from, -1);
    return out;
  }
  return clip_multi_path_(std::static_pointer_cast<Multi_path>(geometry), extent, tolerance,
                          densify_dist);
}

std::shared_ptr<Multi_path> Clipper::clip_multi_path_(const std::shared_ptr<Multi_path>& multi_path,
                                                      const Envelope_2D& extent, double tolerance,
                                                      double densify_dist)
{
  Clipper clipper(extent);
  return clipper.clip_multi_path_2_(multi_path, tolerance, densify_dist);
}

std::shared_ptr<Multi_path>
Clipper::clip_multi_path_2_(const std::shared_ptr<Multi_path>& multi_path, double tolerance,
                            double densify_dist)
{
  if (multi_path->get_geometry_type() == Geometry::enum_polygon)
    return clip_polygon_2_(std::static_pointer_cast<Polygon>(multi_path), tolerance, densify_dist);
  return clip_polyline_(std::static_pointer_cast<Polyline>(multi_path), tolerance);
}

std::shared_ptr<Polyline> Clipper::clip_polyline_(const std::shared_ptr<Polyline>& polyline, double)
{
  if (!polyline->has_non_linear_segments())
    return clip_straight_polyline_(polyline);
  Envelope_2D orig;
  polyline->query_loose_envelope(orig);
  std::shared_ptr<Polyline> current = polyline;
  Segment_buffer buffer;
  double values[10], parameters[10];
  std::pair<double, double> crossings[10];
  for (int side = 0; side < 4; ++side) {
    const double clip_value = clip_value_of(m_extent, side);
    if (!intersects_plane(orig, side, clip_value))
      continue;
    const bool horizontal = is_horizontal_side(side);
    std::shared_ptr<Polyline> out(static_cast<Polyline*>(polyline->create_instance().release()));
    Multi_path::Segment_iterator it = current->query_segment_iterator();
    Envelope_2D box;
    while (it.next_path()) {
      bool new_path = true;
      while (it.has_next_segment()) {
        const Segment& segment = *it.next_segment();
        segment.query_envelope(box);
        const int status = check_segment_intersection_(box, side, clip_value);
        if (status == 1) {
          out->add_segment(segment, new_path);
          new_path = false;
          continue;
        }
        if (status == 0) {
          new_path = true;
          continue;
        }
        const int k =
            segment.intersection_with_axis_2D_impl_(horizontal, clip_value, values, parameters);
        if (k <= 0) {
          // No crossing found for a segment that straddles the line: it is
          // dropped, and what follows must not be joined across the gap.
          new_path = true;
          continue;
        }
        for (int i = 0; i < k; ++i)
          crossings[i] = {parameters[i], values[i]};
        std::sort(crossings, crossings + k);
        double t0 = 0.0;
        Point_2D start = segment.get_start_xy();
        for (int i = 0; i <= k; ++i) {
          const double t1 = i < k ? crossings[i].first : 1.0;
          if (t1 == t0)
            continue;
          Segment* piece = segment.cut(t0, t1, buffer);
          piece->set_start_xy(start);
          if (i < k) {
            Point_2D end;
            set_tested(end, horizontal, clip_value);
            set_tested(end, !horizontal, crossings[i].second);
            piece->set_end_xy(end);
          }
          piece->query_envelope(box);
          int s = check_segment_intersection_(box, side, clip_value);
          if (s == -1) {
            // Rounding left the piece across the line: its end nearer the
            // line is put on it.
            const double ds = std::fabs(tested(piece->get_start_xy(), horizontal) - clip_value);
            const double de = std::fabs(tested(piece->get_end_xy(), horizontal) - clip_value);
            Point_2D p = ds < de ? piece->get_start_xy() : piece->get_end_xy();
            set_tested(p, horizontal, clip_value);
            if (ds < de)
              piece->set_start_xy(p);
            else
              piece->set_end_xy(p);
            piece->query_envelope(box);
            s = check_segment_intersection_(box, side, clip_value);
          }
          if (s == 1) {
            out->add_segment(*piece, new_path);
            new_path = false;
          } else {
            new_path = true;
          }
          start = piece->get_end_xy();
          t0 = t1;
        }
      }
    }
    current = out;
  }
  return current;
}

// Straight segments are clipped against all four sides at once: a run of
// segments inside the extent is copied as a run, a crossing segment is cut
// to its parameter interval inside (Liang-Barsky), and the cut ends are put
// exactly on the side they cross, as the side-by-side form puts them.
std::shared_ptr<Polyline>
Clipper::clip_straight_polyline_(const std::shared_ptr<Polyline>& polyline)
{
  const Envelope_2D& r = m_extent;
  std::shared_ptr<Polyline> out(static_cast<Polyline*>(polyline->create_instance().release()));
  const auto& impl = *static_cast<const Multi_vertex_geometry_impl*>(polyline->get_impl_());
  Segment_buffer buffer, piece_buffer;
  for (int p = 0; p < polyline->get_path_count(); ++p) {
    const int first = polyline->get_path_start(p), end = polyline->get_path_end(p);
    const int count = polyline->get_segment_count(p);
    int run_start = -1, run_length = 0;
    bool open = false; // the output path can be continued
    auto flush = [&] {
      if (run_length > 0)
        out->add_segments_from_path(*polyline, p, run_start, run_length, !open);
      open = open || run_length > 0;
      run_start = -1;
      run_length = 0;
    };
    // Segment k, from a to b.
    auto clip_segment = [&](int k, const Point_2D& a, const Point_2D& b) {
      if (r.contains(a) && r.contains(b)) {
        if (run_start == -1)
          run_start = k;
        ++run_length;
        return;
      }
      flush();
      // Both ends beyond one side: nothing to cut.
      if ((a.x < r.xmin && b.x < r.xmin) || (a.x > r.xmax && b.x > r.xmax) ||
          (a.y < r.ymin && b.y < r.ymin) || (a.y > r.ymax && b.y > r.ymax)) {
        open = false;
        return;
      }
      // The parameter interval inside, and the side each end was cut at
      // (-1: not cut).
      double t0 = 0.0, t1 = 1.0;
      int side0 = -1, side1 = -1;
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double p_[4] = {-dx, -dy, dx, dy};
      const double q_[4] = {a.x - r.xmin, a.y - r.ymin, r.xmax - a.x, r.ymax - a.y};
      bool outside = false;
      for (int side = 0; side < 4 && !outside; ++side) {
        if (p_[side] == 0.0) {
          outside = q_[side] < 0.0;
          continue;
        }
        const double t = q_[side] / p_[side];
        if (p_[side] < 0.0) {
          if (t > t0) {
            t0 = t;
            side0 = side;
          }
        } else if (t < t1) {
          t1 = t;
          side1 = side;
        }
        outside = t0 > t1;
      }
      // A segment that only touches the extent at a point is dropped.
      if (outside || !(t0 < t1)) {
        open = false;
        return;
      }
      Segment* piece = polyline->get_segment(first + k, buffer, false)->cut(t0, t1, piece_buffer);
      auto snap = [&](Point_2D q, int side) {
        if (side == 0)
          q.x = r.xmin;
        else if (side == 1)
          q.y = r.ymin;
        else if (side == 2)
          q.x = r.xmax;
        else
          q.y = r.ymax;
        // Keep the other coordinate within the extent too.
        q.x = std::min(std::max(q.x, r.xmin), r.xmax);
        q.y = std::min(std::max(q.y, r.ymin), r.ymax);
        return q;
      };
      if (side0 != -1)
        piece->set_start_xy(snap(piece->get_start_xy(), side0));
      if (side1 != -1)
        piece->set_end_xy(snap(piece->get_end_xy(), side1));
      // A segment that passes a corner within rounding is cut to a sliver
      // whose ends both snap to the corner: no length, so only a touch,
      // and dropped as one.
      if (piece->get_start_xy() == piece->get_end_xy()) {
        open = false;
        return;
      }
      out->add_segment(*piece, !open || side0 != -1);
      open = side1 == -1;
    };
    // The positions are read where they lie, run by run: a virtual read or
    // a copy per vertex would cost more than the clipping itself. Stretches
    // that stay inside, or stay beyond the side the stretch starts beyond,
    // are passed over with one test per vertex; they are what clip_segment
    // would keep whole or drop. A closed path's last segment ends at its
    // first vertex.
    if (count > 0) {
      Point_2D a = impl.get_xy(first);
      int k = 0; // the segment that starts at a
      for (int v = first + 1, n; v < end; v += n) {
        const double* run = impl.xy_run(v, end - v, n);
        for (int i = 0; i < n;) {
          int j = i;
          const bool inside = r.contains(a);
          if (inside) {
            while (j < n && r.contains(run[2 * j], run[2 * j + 1]))
              ++j;
          } else if (a.x < r.xmin) {
            while (j < n && run[2 * j] < r.xmin)
              ++j;
          } else if (a.x > r.xmax) {
            while (j < n && run[2 * j] > r.xmax)
              ++j;
          } else if (a.y < r.ymin) {
            while (j < n && run[2 * j + 1] < r.ymin)
              ++j;
          } else if (a.y > r.ymax) {
            while (j < n && run[2 * j + 1] > r.ymax)
              ++j;
          }
          if (j > i) {
            if (inside) {
              if (run_start == -1)
                run_start = k;
              run_length += j - i;
            } else {
              flush();
              open = false;
            }
            k += j - i;
            a = Point_2D(run[2 * j - 2], run[2 * j - 1]);
            i = j;
            continue;
          }
          const Point_2D b(run[2 * i], run[2 * i + 1]);
          clip_segment(k++, a, b);
          a = b;
          ++i;
        }
      }
      if (count == end - first)
        clip_segment(k, a, impl.get_xy(first));
    }
    flush();
  }
  return out;
}

std::shared_ptr<Polygon> Clipper::clip_polygon_2_(const std::shared_ptr<Polygon>& polygon, double,
                                                  double densify_dist)
{
  if (m_extent.get_width() == 0.0 || m_extent.get_height() == 0.0)
    return std::shared_ptr<Polygon>(static_cast<Polygon*>(polygon->create_instance().release()));
  Envelope_2D orig;
  polygon->query_loose_envelope(orig);
  m_shape.reset(new Ring_store(polygon->get_description()));
  m_shape->load(*polygon);
  for (int side = 0; side < 4; ++side) {
    const double clip_value = clip_value_of(m_extent, side);
    if (!intersects_plane(orig, side, clip_value))
      continue;
    bool kept;
    // Straight rings take the walk specialised per side, which passes over
    // whole runs on one side of the line at once.
    switch (m_shape->has_curves() ? -1 : side) {
    case -1:
      kept = clip_curved_rings_at_side_(side, clip_value);
      break;
    case 0:
      kept = clip_rings_at_side_<0>(clip_value);
      break;
    case 1:
      kept = clip_rings_at_side_<1>(clip_value);
      break;
    case 2:
      kept = clip_rings_at_side_<2>(clip_value);
      break;
    default:
      kept = clip_rings_at_side_<3>(clip_value);
      break;
    }
    if (!kept)
      return std::shared_ptr<Polygon>(static_cast<Polygon*>(polygon->create_instance().release()));
  }
  resolve_boundary_overlaps_();
  if (densify_dist > 0.0)
    densify_along_clip_extent_(densify_dist);
  std::shared_ptr<Polygon> out = m_shape->to_polygon(polygon->get_fill_rule());
  // The rings come in the order of the records that kept them, then those
  // walked anew from the extent; an exterior ring whose start was cut away
  // comes later than its holes, or under the record of a hole it took in.
  if (out->get_path_count() > 1) {
    const std::vector<int> order = nesting_order(*out);
    if (!order.empty()) {
      std::vector<int>& rings = m_shape->ring_order();
      GEOMETRY_RELEASE_ASSERT(order.size() == rings.size());
      std::vector<int> reordered;
      reordered.reserve(rings.size());
      for (int k : order)
        reordered.push_back(rings[static_cast<std::size_t>(k)]);
      rings.swap(reordered);
      out = m_shape->to_polygon(polygon->get_fill_rule());
    }
  }
  return out;
}

template <int Side>
bool Clipper::clip_rings_at_side_(double clip_value)
{
  constexpr bool horizontal = Side == 1 || Side == 3;
  Ring_store& shape = *m_shape;
  bool all_outside = true;
  Dynamic_array<int, 10> removal;
  double values[10], parameters[10];
  Line line;
  auto coordinate = [&shape](int v) { return horizontal ? shape.xy(v).y : shape.xy(v).x; };
  auto status_between = [clip_value](double a, double b) {
    return a < b ? segment_status(a, b, Side, clip_value) : segment_status(b, a, Side, clip_value);
  };
  auto status_of = [&](int v) { return status_between(coordinate(v), coordinate(shape.next(v))); };
  // Strictly on the outer side of the line, or strictly on the kept side.
  auto beyond = [clip_value](double c) { return Side < 2 ? c < clip_value : c > clip_value; };
  auto within = [clip_value](double c) { return Side < 2 ? c > clip_value : c < clip_value; };
  const std::vector<int> rings = shape.ring_order();
  for (int r : rings) {
    if (shape.ring(r).first == -1)
      continue;
    int prev_status = -1, first_status = -1;
    removal.clear();
    auto apply = [&](int w, int s) {
      if (first_status == -1)
        first_status = s;
      if (s == 0 && prev_status == 0)
        removal.add(w);
      if (s == 1)
        all_outside = false;
      prev_status = s;
    };
    const int first = shape.ring(r).first;
    int v = first;
    double at_v = coordinate(v);
    do {
      const int after = shape.next(v);
      const double at_after = coordinate(after);
      const int status = status_between(at_v, at_after);
      if (status != -1) {
        apply(v, status);
        // Most vertices of a large ring lie in long runs wholly on one side
        // of the line. A run beyond it collapses: each vertex whose next
        // vertex is beyond too lies between two outside segments and goes
        // at once. A run on the kept side is only passed over, its segments
        // all keeping the status just applied. Either run stops before the
        // ring's first vertex, where the walk ends.
        int last = after;
        double at_last = at_after;
        if (status == 0 ? beyond(at_after) : within(at_after)) {
          int removed = 0;
          for (int n = shape.next(last); last != first && n != first; n = shape.next(last)) {
            const double at_n = coordinate(n);
            if (status == 0 ? !beyond(at_n) : !within(at_n))
              break;
            last = n;
            at_last = at_n;
            ++removed;
          }
          if (status == 0 && removed > 0)
            shape.remove_run(v, last, removed);
        }
        v = last;
        at_v = at_last;
        continue;
      }
      line.set_start_xy(shape.xy(v));
      line.set_end_xy(shape.xy(after));
      const int k =
          line.intersection_with_axis_2D_impl_(horizontal, clip_value, values, parameters);
      int pieces = 1;
      if (k >= 1) {
        // A straight segment crosses the line once.
        parameters[0] = inner_parameter(parameters[0]);
        pieces += shape.split_segment(v, parameters, 1);
      }
      int w = v;
      for (int i = 0; i < pieces; ++i) {
        int s = status_of(w);
        if (s == -1) {
          // Rounding left the piece across the line: its end nearer the
          // line is put on it.
          const int n = shape.next(w);
          const double ds = std::fabs(coordinate(w) - clip_value);
          const double de = std::fabs(coordinate(n) - clip_value);
          const int moved = ds < de ? w : n;
          Point_2D p = shape.xy(moved);
          set_tested(p, horizontal, clip_value);
          shape.set_xy(moved, p);
          s = status_of(w);
        }
        apply(w, s);
        w = shape.next(w);
      }
      v = after;
      at_v = coordinate(after);
    } while (v != first);
    if (prev_status == 0 && first_status == 0)
      removal.add(first);
    for (int i = 0; i < removal.size(); ++i)
      shape.remove_vertex(removal[i]);
    if (shape.ring(r).first != -1 && shape.ring(r).count < 3)
      shape.remove_ring(r);
  }
  return !all_outside;
}

bool Clipper::clip_curved_rings_at_side_(int side, double clip_value)
{
  // The side's cut segment by segment, for rings holding curves: a curve's
  // status comes from its envelope and its crossings from the curve itself.
  const bool horizontal = is_horizontal_side(side);
  Ring_store& shape = *m_shape;
  bool all_outside = true;
  Dynamic_array<int, 10> removal;
  // The vertices that start a run of outside segments: what remains of the
  // run after its inner vertices are removed is the segment from such a
  // vertex to where the ring comes back, both on the line.
  Dynamic_array<int, 10> run_starts;
  double values[10], parameters[10];
  std::pair<double, double> crossings[10];
  double ts[10];
  Line line;
  Envelope_2D box;
  auto segment_of = [&](int v) -> const Segment& {
    if (const Segment* c = shape.curve(v))
      return *c;
    line.set_start_xy(shape.xy(v));
    line.set_end_xy(shape.xy(shape.next(v)));
    return line;
  };
  auto status_of = [&](int v) {
    segment_of(v).query_envelope(box);
    return check_segment_intersection_(box, side, clip_value);
  };
  auto beyond = [&](double c) { return side < 2 ? c < clip_value : c > clip_value; };
  const std::vector<int> rings = shape.ring_order();
  for (int r : rings) {
    if (shape.ring(r).first == -1)
      continue;
    int prev_status = -1, first_status = -1;
    removal.clear();
    run_starts.clear();
    auto apply = [&](int w, int s) {
      if (first_status == -1)
        first_status = s;
      if (s == 0)
        (prev_status == 0 ? removal : run_starts).add(w);
      if (s == 1)
        all_outside = false;
      prev_status = s;
    };
    const int first = shape.ring(r).first;
    int v = first;
    do {
      const int after = shape.next(v);
      const int status = status_of(v);
      if (status != -1) {
        apply(v, status);
        v = after;
        continue;
      }
      const int k =
          segment_of(v).intersection_with_axis_2D_impl_(horizontal, clip_value, values, parameters);
      int pieces = 1;
      if (k >= 1) {
        int m = 0;
        for (int i = 0; i < k && i < 10; ++i)
          crossings[i] = {inner_parameter(parameters[i]), values[i]};
        // At most ten crossings: an insertion sort (std::sort's unrolled
        // tail for longer ranges trips the compiler's bounds warning here).
        const int n = std::min(k, 10);
        for (int i = 1; i < n; ++i)
          std::rotate(std::upper_bound(crossings, crossings + i, crossings[i]), crossings + i,
                      crossings + i + 1);
        for (int i = 0; i < k && i < 10; ++i)
          if (m == 0 || crossings[i].first != crossings[m - 1].first)
            crossings[m++] = crossings[i];
        for (int i = 0; i < m; ++i)
          ts[i] = crossings[i].first;
        const int inserted = shape.split_segment(v, ts, m);
        // The new vertices go exactly onto the line, at the crossings.
        for (int i = 0, w = shape.next(v); i < inserted; ++i, w = shape.next(w)) {
          Point_2D p;
          set_tested(p, horizontal, clip_value);
          set_tested(p, !horizontal, crossings[i].second);
          shape.set_xy(w, p);
        }
        pieces += inserted;
      }
      int w = v;
      for (int i = 0; i < pieces; ++i) {
        int s = status_of(w);
        if (s == -1) {
          // Rounding left the piece across the line: its end nearer the
          // line is put on it.
          const int n = shape.next(w);
          const double ds = std::fabs(tested(shape.xy(w), horizontal) - clip_value);
          const double de = std::fabs(tested(shape.xy(n), horizontal) - clip_value);
          const int moved = ds < de ? w : n;
          Point_2D p = shape.xy(moved);
          set_tested(p, horizontal, clip_value);
          shape.set_xy(moved, p);
          s = status_of(w);
          if (s == -1) {
            // A crossing the curve's own search missed: the middle of the
            // piece decides on which side it counts.
            Point_2D mid;
            segment_of(w).query_coord_2D(0.5, mid);
            s = beyond(tested(mid, horizontal)) ? 0 : 1;
          }
        }
        apply(w, s);
        w = shape.next(w);
      }
      v = after;
    } while (v != first);
    if (prev_status == 0 && first_status == 0)
      removal.add(first);
    for (int i = 0; i < removal.size(); ++i)
      shape.remove_vertex(removal[i]);
    // Removing the run's vertices hands its last segment, a curve perhaps,
    // to the run's start: the collapsed stretch must run along the line,
    // so it becomes the straight segment between its two ends on it.
    for (int i = 0; i < run_starts.size(); ++i)
      if (!shape.removed(run_starts[i]))
        shape.clear_curve(run_starts[i]);
    if (shape.ring(r).first != -1 &&
        shape.is_degenerate_ring(shape.ring(r).first, shape.ring(r).count))
      shape.remove_ring(r);
  }
  return !all_outside;
}

bool Clipper::on_line_(int vertex, bool horizontal, double clip_value) const
{
  return tested(m_shape->xy(vertex), horizontal) == clip_value;
}

bool Clipper::sorts_before_(int a, int b) const
{
  const Point_2D& pa = m_shape->xy(a);
  const Point_2D& pb = m_shape->xy(b);
  return pa.y < pb.y || (pa.y == pb.y && pa.x < pb.x);
}

void Clipper::sort_vertices_(Dynamic_array<int, 256>& vertices) const
{
  int* data = &vertices[0];
  std::sort(data, data + vertices.size(), [this](int a, int b) { return sorts_before_(a, b); });
}

void Clipper::resolve_boundary_overlaps_()
{
  {
    Dynamic_array<int, 256> along[4];
    collect_segments_along_lines_(along);
    m_forward.assign(static_cast<std::size_t>(m_shape->vertex_count()), -1);
    m_backward.assign(static_cast<std::size_t>(m_shape->vertex_count()), -1);
    split_segments_(false, m_extent.xmin, along[0]);
    split_segments_(false, m_extent.xmax, along[1]);
    split_segments_(true, m_extent.ymin, along[2]);
    split_segments_(true, m_extent.ymax, along[3]);
  }

  Ring_store& shape = *m_shape;
  m_sort_index.assign(static_cast<std::size_t>(shape.vertex_count()), -1);
  m_vertices_on_extent.clear();
  m_vertices_on_extent.set_capacity(100);
  m_on_extent_position.assign(static_cast<std::size_t>(shape.vertex_count()), -1);
  for (int r : shape.ring_order()) {
    const Ring_store::Ring& ring = shape.ring(r);
    int v = ring.first;
    for (int i = 0; i < ring.count; ++i, v = shape.next(v)) {
      const Point_2D& p = shape.xy(v);
      if (p.x == m_extent.xmin || p.x == m_extent.xmax || p.y == m_extent.ymin ||
          p.y == m_extent.ymax) {
        m_on_extent_position[v] = m_vertices_on_extent.size();
        m_vertices_on_extent.add(v);
      }
    }
  }

  resolve_overlaps_(false, m_extent.xmin);
  resolve_overlaps_(false, m_extent.xmax);
  resolve_overlaps_(true, m_extent.ymin);
  resolve_overlaps_(true, m_extent.ymax);
  fix_paths_();
}

void Clipper::collect_segments_along_lines_(Dynamic_array<int, 256> (&lines)[4]) const
{
  // One walk serves the four lines: a split along one line joins two
  // distinct points of that line through its new vertex, so no segment it
  // makes or breaks lies along another line, and each list is what a walk
  // of its own just before its line's splits would collect.
  const Ring_store& shape = *m_shape;
  const double values[4] = {m_extent.xmin, m_extent.xmax, m_extent.ymin, m_extent.ymax};
  // The lines a point lies on, one bit each; a segment lies along the
  // lines that both its ends lie on.
  auto lines_of = [&values](const Point_2D& p) {
    return (p.x == values[0] ? 1u : 0u) | (p.x == values[1] ? 2u : 0u) |
           (p.y == values[2] ? 4u : 0u) | (p.y == values[3] ? 8u : 0u);
  };
  std::vector<unsigned char> collected(static_cast<std::size_t>(shape.vertex_count()), 0);
  for (int r : shape.ring_order()) {
    const Ring_store::Ring& ring = shape.ring(r);
    if (ring.count == 0)
      continue;
    int v = ring.first;
    unsigned on_v = lines_of(shape.xy(v));
    for (int i = 0; i < ring.count; ++i) {
      const int n = shape.next(v);
      const unsigned on_n = lines_of(shape.xy(n));
      if (const unsigned along = shape.is_straight(v) ? on_v & on_n : 0u) {
        for (int line = 0; line < 4; ++line) {
          const unsigned char bit = static_cast<unsigned char>(1u << line);
          if ((along & bit) == 0)
            continue;
          for (int u : {v, n}) {
            if ((collected[u] & bit) == 0) {
              collected[u] |= bit;
              lines[line].add(u);
            }
          }
        }
      }
      v = n;
      on_v = on_n;
    }
  }
}

void Clipper::split_segments_(bool horizontal, double clip_value, Dynamic_array<int, 256>& sorted)
{
  Ring_store& shape = *m_shape;
  if (sorted.size() < 3)
    return;
  sort_vertices_(sorted);

  // The flags are -1 between calls; the vertices flagged here are listed
  // and reset at the end. Vertices added while splitting lie past the end
  // of the arrays and grow them.
  std::vector<int>& forward = m_forward;
  std::vector<int>& backward = m_backward;
  std::vector<int> flagged;
  auto flag = [&flagged](std::vector<int>& f, int v) -> int& {
    if (v >= static_cast<int>(f.size()))
      f.resize(static_cast<std::size_t>(v) + 1, -1);
    flagged.push_back(v);
    return f[v];
  };
  std::vector<int> current, carried;
  auto process_run = [&](int from, int to, const Point_2D& c, const Point_2D& next_point) {
    for (int i = from; i < to; ++i) {
      const int w = sorted[i];
      const int n = shape.next(w), p = shape.prev(w);
      // Each vertex is listed once and the carried ones are new, so w is
      // in the current list only when its forward segment just put it
      // there: no search of the list, which holds every segment spanning
      // the point.
      bool listed = false;
      if (sorts_before_(w, n) && on_line_(n, horizontal, clip_value) && shape.is_straight(w)) {
        current.push_back(w);
        listed = true;
        flag(forward, w) = 1;
      }
      if (sorts_before_(w, p) && on_line_(p, horizontal, clip_value) && shape.is_straight(p)) {
        if (!listed)
          current.push_back(w);
        flag(backward, w) = 1;
      }
    }
    // Splits the segment after from at t, puts the new vertex exactly on
    // the next point and carries it there, running the way the split
    // segment did.
    auto split_to_next_point = [&](int from, double t, bool runs_forward) {
      t = inner_parameter(t);
      shape.split_segment(from, &t, 1);
      const int n = shape.next(from);
      shape.set_xy(n, next_point);
      carried.push_back(n);
      flag(forward, n) = runs_forward ? 1 : -1;
      flag(backward, n) = runs_forward ? -1 : 1;
    };
    for (int w : current) {
      if (flag(backward, w) == 1) {
        const int p = shape.prev(w);
        if (!(shape.xy(p) == next_point))
          split_to_next_point(
              p, Point_2D::distance(shape.xy(p), next_point) / Point_2D::distance(shape.xy(p), c),
              false);
      }
      if (flag(forward, w) == 1) {
        const int q = shape.next(w);
        if (!(shape.xy(q) == next_point))
          split_to_next_point(
              w, Point_2D::distance(c, next_point) / Point_2D::distance(c, shape.xy(q)), true);
      }
    }
    current.swap(carried);
    carried.clear();
  };

  Point_2D c(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
  int run_start = -1;
  for (int i = 0; i < sorted.size(); ++i) {
    const Point_2D p = shape.xy(sorted[i]);
    if (p == c)
      continue;
    if (run_start != -1)
      process_run(run_start, i, c, p);
    run_start = i;
    c = p;
  }
  for (int v : flagged)
    forward[v] = backward[v] = -1;
}

void Clipper::resolve_overlaps_(bool horizontal, double clip_value)
{
  Ring_store& shape = *m_shape;
  // All -1 between calls: only the collected vertices are set, and reset
  // again before returning, so no call pays for the whole shape.
  std::vector<int>& sort_index = m_sort_index;
  Dynamic_array<int, 256> sorted;
  for (int i = 0; i < m_vertices_on_extent.size(); ++i) {
    const int v = m_vertices_on_extent[i];
    if (v == -1 || !on_line_(v, horizontal, clip_value))
      continue;
    const int n = shape.next(v);
    if (!on_line_(n, horizontal, clip_value) || !shape.is_straight(v))
      continue;
    for (int u : {v, n}) {
      if (sort_index[u] != -2) {
        sort_index[u] = -2;
        sorted.add(u);
      }
    }
  }
  if (sorted.size() == 0)
    return;
  sort_vertices_(sorted);
  std::vector<int> collected(&sorted[0], &sorted[0] + sorted.size());
  for (int i = 0; i < sorted.size(); ++i)
    sort_index[sorted[i]] = i;

  auto fwd = [&](int u) {
    const int n = shape.next(u);
    return n != -1 && sorts_before_(u, n) && on_line_(n, horizontal, clip_value) &&
                   shape.is_straight(u)
               ? n
               : -1;
  };
  auto bwd = [&](int u) {
    const int p = shape.prev(u);
    return p != -1 && sorts_before_(u, p) && on_line_(p, horizontal, clip_value) &&
                   shape.is_straight(p)
               ? p
               : -1;
  };
  auto remove_spike = [&](int u, int f) {
    before_remove_vertex_(u, sorted, sort_index);
    shape.remove_vertex(u);
    before_remove_vertex_(f, sorted, sort_index);
    shape.remove_vertex(f);
  };

  // A run's vertices by what leaves them along the line: only a forward
  // segment, only a backward one, or both (a spike). Each removal changes
  // the links of a few vertices only, whose kinds are then looked at again.
  Position_set only_forward, only_backward, spikes;
  auto kind_of = [&](int u) { return (fwd(u) != -1 ? 1 : 0) | (bwd(u) != -1 ? 2 : 0); };
  auto place = [&](int r, int u) {
    switch (kind_of(u)) {
    case 1:
      only_forward.insert(r);
      break;
    case 2:
      only_backward.insert(r);
      break;
    case 3:
      spikes.insert(r);
      break;
    default:
      break;
    }
  };

  // At each point the first vertex (in sorted order) that is a spike, or
  // that has a later vertex to pair with, is resolved with the first such
  // later vertex, and the search starts over: a spike found later in the
  // run is removed first, else a forward segment cancels the first later
  // backward one or a backward segment the first later forward one. The
  // sets find that pair without walking the run again each time.
  auto process_run = [&](int a, int b) {
    const int size = b - a;
    // A lone vertex, as most are, has nothing to pair with: it can only be
    // a spike.
    if (size == 1) {
      const int v = sorted[a];
      if (v != -1 && fwd(v) != -1 && bwd(v) != -1)
        remove_spike(v, fwd(v));
      return;
    }
    // The last vertex of a run of several is never the first of a pair.
    const int last = size - 1;
    only_forward.reset(size);
    only_backward.reset(size);
    spikes.reset(size);
    for (int pos = a; pos < b; ++pos)
      if (sorted[pos] != -1)
        place(pos - a, sorted[pos]);
    // The first position after r holding a segment of the wanted way (1
    // forward, 2 backward), spikes included.
    auto next_with = [&](int way, int r) {
      const int x = (way == 1 ? only_forward : only_backward).first_from(r + 1);
      const int y = spikes.first_from(r + 1);
      return x == -1 ? y : y == -1 ? x : std::min(x, y);
    };
    for (;;) {
      int pos = spikes.first_from(0);
      if (pos >= last)
        pos = -1;
      const int lone_forward = only_forward.first_from(0);
      if (lone_forward != -1 && lone_forward < last && (pos == -1 || lone_forward < pos) &&
          next_with(2, lone_forward) != -1)
        pos = lone_forward;
      const int lone_backward = only_backward.first_from(0);
      if (lone_backward != -1 && lone_backward < last && (pos == -1 || lone_backward < pos) &&
          next_with(1, lone_backward) != -1)
        pos = lone_backward;
      if (pos == -1)
        return;
      const int v = sorted[a + pos];
      const int f = fwd(v), bk = bwd(v);
      // The vertices whose links the removal changes, to be placed again.
      int touched[6];
      int touched_count = 0;
      auto spike_at = [&](int u) {
        const int uf = fwd(u);
        touched[touched_count++] = u;
        touched[touched_count++] = shape.prev(u);
        touched[touched_count++] = shape.next(uf);
        remove_spike(u, uf);
      };
      if (f != -1 && bk != -1) {
        spike_at(v);
      } else {
        const int gpos = next_with(f != -1 ? 2 : 1, pos);
        const int g = sorted[a + gpos];
        const int fg = fwd(g), bg = bwd(g);
        if (fg != -1 && bg != -1) {
          spike_at(g);
        } else {
          const int from = f != -1 ? v : g, from_next = f != -1 ? f : fg;
          const int to = f != -1 ? g : v, to_prev = f != -1 ? bg : bk;
          touched[touched_count++] = from;
          touched[touched_count++] = from_next;
          touched[touched_count++] = to;
          touched[touched_count++] = to_prev;
          touched[touched_count++] = shape.next(to);
          touched[touched_count++] = shape.prev(to_prev);
          remove_overlap_(sorted, from, from_next, to, to_prev, sort_index);
        }
      }
      for (int k = 0; k < touched_count; ++k) {
        const int u = touched[k];
        if (u < 0 || u >= static_cast<int>(sort_index.size()))
          continue;
        const int at = sort_index[u];
        if (at < a || at >= b)
          continue;
        only_forward.erase(at - a);
        only_backward.erase(at - a);
        spikes.erase(at - a);
        if (sorted[at] != -1)
          place(at - a, sorted[at]);
      }
    }
  };

  Point_2D c(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
  int run_start = -1;
  for (int i = 0; i < sorted.size(); ++i) {
    if (sorted[i] == -1)
      continue;
    const Point_2D p = shape.xy(sorted[i]);
    if (p == c)
      continue;
    if (run_start != -1)
      process_run(run_start, i);
    run_start = i;
    c = p;
  }
  for (int v : collected)
    sort_index[v] = -1;
}

void Clipper::remove_overlap_(Dynamic_array<int, 256>& sorted, int v, int nextv, int v_1,
                              int prevv_1, std::vector<int>& sort_index)
{
  Ring_store& shape = *m_shape;
  shape.set_next(v, v_1);
  shape.set_prev(v_1, v);
  shape.set_prev(nextv, prevv_1);
  shape.set_next(prevv_1, nextv);
  before_remove_vertex_(v_1, sorted, sort_index);
  shape.remove_vertex_internal(v_1);
  before_remove_vertex_(prevv_1, sorted, sort_index);
  shape.remove_vertex_internal(prevv_1, true);
}

void Clipper::before_remove_vertex_(int vertex, Dynamic_array<int, 256>& sorted,
                                    std::vector<int>& sort_index)
{
  if (vertex < static_cast<int>(sort_index.size()) && sort_index[vertex] >= 0)
    sorted[sort_index[vertex]] = -1;
  if (vertex < static_cast<int>(m_on_extent_position.size()) && m_on_extent_position[vertex] >= 0)
    m_vertices_on_extent[m_on_extent_position[vertex]] = -1;
  const int r = m_shape->path(vertex);
  if (r >= 0 && m_shape->ring(r).first == vertex) {
    m_shape->ring(r).first = -1;
    m_shape->ring(r).last = -1;
  }
}

void Clipper::fix_paths_()
{
  Ring_store& shape = *m_shape;
  auto forget = [&](int v) {
    if (v < static_cast<int>(m_on_extent_position.size()) && m_on_extent_position[v] >= 0)
      m_vertices_on_extent[m_on_extent_position[v]] = -1;
  };
  // Removes the one or two vertices of a ring too short to keep.
  auto drop_short = [&](int first, int count) {
    const int other = count == 2 ? shape.next(first) : -1;
    forget(first);
    shape.set_path(first, -1);
    shape.remove_vertex_internal(first);
    if (other != -1) {
      forget(other);
      shape.set_path(other, -1);
      shape.remove_vertex_internal(other);
    }
  };
  for (int i = 0; i < m_vertices_on_extent.size(); ++i)
    if (m_vertices_on_extent[i] != -1)
      shape.set_path(m_vertices_on_extent[i], -1);

  const int limit = shape.vertex_count();
  // Gives every vertex of the ring through start the ring r; its size.
  auto claim_ring = [&](int start, int r) {
    int count = 0, v = start;
    do {
      shape.set_path(v, r);
      ++count;
      v = shape.next(v);
    } while (v != start && count <= limit);
    GEOMETRY_RELEASE_ASSERT(v == start);
    return count;
  };
  std::vector<int> kept;
  for (int r : shape.ring_order()) {
    Ring_store::Ring& ring = shape.ring(r);
    const int f = ring.first;
    if (f == -1 || shape.removed(f) || shape.path(f) != r) {
      ring = Ring_store::Ring();
      continue;
    }
    const int i = claim_ring(f, r);
    if (!shape.is_degenerate_ring(f, i)) {
      ring.last = shape.prev(f);
      ring.count = i;
      kept.push_back(r);
    } else {
      drop_short(f, i);
      ring = Ring_store::Ring();
    }
  }
  for (int s = 0; s < m_vertices_on_extent.size(); ++s) {
    const int start = m_vertices_on_extent[s];
    if (start == -1 || shape.removed(start) || shape.path(start) != -1)
      continue;
    const int r = shape.new_ring();
    const int j = claim_ring(start, r);
    Ring_store::Ring& ring = shape.ring(r);
    if (!shape.is_degenerate_ring(start, j)) {
      ring.first = start;
      ring.last = shape.prev(start);
      ring.count = j;
      kept.push_back(r);
    } else {
      drop_short(start, j);
    }
  }
  shape.ring_order() = kept;
}

void Clipper::densify_along_clip_extent_(double densify_dist)
{
  Ring_store& shape = *m_shape;
  constexpr int max_pieces = 2048;
  std::vector<double> ts;
  ts.reserve(max_pieces);
  const std::vector<int> rings = shape.ring_order();
  for (int r : rings) {
    const int first = shape.ring(r).first;
    int v = first;
    do {
      const int n = shape.next(v);
      const Point_2D a = shape.xy(v), b = shape.xy(n);
      const bool along =
          shape.is_straight(v) && ((a.x == b.x && (a.x == m_extent.xmin || a.x == m_extent.xmax)) ||
                                   (a.y == b.y && (a.y == m_extent.ymin || a.y == m_extent.ymax)));
      if (along) {
        const double pieces = std::ceil(Point_2D::distance(a, b) / densify_dist);
        const int num = pieces < max_pieces ? static_cast<int>(pieces) : max_pieces;
        if (num > 1) {
          ts.clear();
          for (int i = 1; i < num; ++i)
            ts.push_back(static_cast<double>(i) / num);
          shape.split_segment(v, ts.data(), num - 1);
        }
      }
      v = n;
    } while (v != first);
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
