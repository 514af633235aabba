// Handing gathered vertex numbers to a geometry's attribute streams.
#include "vertex_gatherer.h"

#include "geometry/attribute_stream.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

void throw_too_many_vertices()
{
  throw_invalid_argument_exception("too many vertices");
}

namespace {

std::shared_ptr<Attribute_stream_base> make_stream(const std::vector<double>& values)
{
  auto stream = Attribute_stream_base::create_double_stream(static_cast<int>(values.size()));
  if (!values.empty())
    stream->write_range(0, static_cast<int>(values.size()), values.data(), true, 1);
  return stream;
}

} // namespace

void install_attributes(Multi_vertex_geometry& g, const Vertex_gatherer& v, bool has_z, bool has_m)
{
  auto* impl = static_cast<Multi_vertex_geometry_impl*>(g.get_impl_());
  if (has_z) {
    g.add_attribute(Vertex_description::enum_z);
    if (v.has_third && v.size() > 0)
      impl->set_attribute_stream_ref(Vertex_description::enum_z, make_stream(v.third));
  }
  if (has_m) {
    g.add_attribute(Vertex_description::enum_m);
    bool exists = has_z ? v.has_fourth : v.has_third;
    if (exists && v.size() > 0)
      impl->set_attribute_stream_ref(Vertex_description::enum_m,
                                     make_stream(has_z ? v.fourth : v.third));
  }
  // The paths told the geometry of their vertices; only streams put in
  // afterwards need telling.
  if (v.size() > 0 && (has_z || has_m))
    impl->notify_modified(0xFFFFFF);
}

std::shared_ptr<Multi_path> make_multi_path(bool polygon, const Vertex_gatherer& v,
                                            const std::vector<int>& starts, bool has_z, bool has_m)
{
  const int n = v.size();
  // A polygon of x and y alone, every vertex in a ring: one allocation for
  // the polygon, its storage and, where they fit, its vertices.
  if (polygon && !has_z && !has_m && n > 0 && !starts.empty() && starts[0] == 0)
    return Polygon::make_shared_polygon(v.xy.data(), n, starts.data(),
                                        static_cast<int>(starts.size()));
  std::shared_ptr<Multi_path> mp;
  if (polygon)
    mp = std::make_shared<Polygon>();
  else
    mp = std::make_shared<Polyline>();
  if (n > 0 && !starts.empty() && starts[0] == 0) {
    // Every vertex lies in a path: the whole structure in one step.
    static_cast<Multi_path_impl*>(mp->get_impl_())
        ->set_paths(v.xy.data(), n, starts.data(), static_cast<int>(starts.size()));
  } else if (n > 0) {
    mp->reserve(n);
    for (std::size_t i = 0; i < starts.size(); ++i) {
      int start = starts[i];
      int end = i + 1 < starts.size() ? starts[i + 1] : n;
      mp->add_path(v.xy.data() + start, end - start, true);
    }
  }
  install_attributes(*mp, v, has_z, has_m);
  return mp;
}

namespace {

// Whether a ring of the given role is stored against the engine's
// orientation and must be reversed. An infinite coordinate gives a ring no
// orientation: the exact test cannot take it, and the quick one decides by
// the order the vertices come in, so the ring written back would read as
// another one. Such a ring is refused on every reading alike. The ring's
// box, when asked for, is merged from the second vertex on in the same
// pass, its first vertex already in it: the vertices are read once.
template <class Vertex>
__attribute__((always_inline)) inline bool ring_needs_reversal_(int count, Vertex vertex,
                                                                bool exterior, Envelope_2D* box)
{
  if (count <= 0)
    return false;
  // One pass finds the highest vertex, as the writers' test would, and the
  // greatest magnitude of any coordinate, which is infinite exactly when a
  // coordinate is (a NaN never wins the comparison). The ring is read once.
  Point_2D top = vertex(0);
  std::size_t h = 0;
  double largest = 0.0;
  const auto take = [&largest](const Point_2D& q) {
    const double ax = std::fabs(q.x), ay = std::fabs(q.y);
    largest = ax > largest ? ax : largest;
    largest = ay > largest ? ay : largest;
  };
  take(top);
  const auto n = static_cast<std::size_t>(count);
  for (std::size_t v = 1; v < n; ++v) {
    const Point_2D q = vertex(static_cast<int>(v));
    take(q);
    if (box != nullptr)
      merge_into_number_box(*box, q.x, q.y);
    if (q.y > top.y || (q.y == top.y && q.x > top.x)) {
      top = q;
      h = v;
    }
  }
  if (largest == std::numeric_limits<double>::infinity())
    throw_invalid_argument_exception("infinite coordinate in a polygon ring");
  // Fewer than three vertices have no orientation to set.
  if (count < 3)
    return false;
  // The writers' test, so that a ring read back keeps the role it was
  // written with.
  return exterior != Internal_utils::is_clockwise_ring_from_top(count, vertex, static_cast<int>(h));
}

bool ring_needs_reversal(const Point_2D* ring, int count, bool exterior)
{
  return ring_needs_reversal_(
      count, [ring](int i) { return ring[i]; }, exterior, nullptr);
}

} // namespace

void orient_rings(Vertex_gatherer& v, const std::vector<int>& starts,
                  const std::vector<bool>& exterior)
{
  Point_2D* const xy = v.xy.data();
  const std::size_t rings = starts.size();
  for (std::size_t r = 0; r < rings; ++r) {
    const auto start = static_cast<std::size_t>(starts[r]);
    const std::size_t end = r + 1 < rings ? static_cast<std::size_t>(starts[r + 1]) : v.xy.size();
    if (!ring_needs_reversal(xy + start, static_cast<int>(end - start), exterior[r]))
      continue;
    std::reverse(v.xy.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                 v.xy.begin() + static_cast<std::ptrdiff_t>(end));
    if (v.has_third)
      std::reverse(v.third.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                   v.third.begin() + static_cast<std::ptrdiff_t>(end));
    if (v.has_fourth)
      std::reverse(v.fourth.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                   v.fourth.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

void orient_rings(Point_2D* xy, int count, const int* starts, const bool* exterior, int rings)
{
  const auto ring_count = static_cast<std::size_t>(rings);
  for (std::size_t r = 0; r < ring_count; ++r) {
    const auto start = static_cast<std::size_t>(starts[r]);
    const std::size_t end = r + 1 < ring_count ? static_cast<std::size_t>(starts[r + 1])
                                               : static_cast<std::size_t>(count);
    if (ring_needs_reversal(xy + start, static_cast<int>(end - start), exterior[r]))
      std::reverse(xy + start + 1, xy + end);
  }
}

bool orient_exterior_ring(double* xy, int count, Envelope_2D& box)
{
  const auto vertex = [xy](int i) {
    const double* const p = xy + 2 * static_cast<std::ptrdiff_t>(i);
    return Point_2D(p[0], p[1]);
  };
  // The box starts at the first vertex, as the one taken from the
  // vertices does when its x is a number; with a NaN x there it is left
  // to that, and what was merged is dropped. It is merged in a local: the
  // caller's box could be the vertices' memory as far as the compiler
  // knows.
  const bool boxed = count > 0 && !std::isnan(xy[0]);
  Envelope_2D merged;
  if (count > 0) {
    merged.xmin = merged.xmax = xy[0];
    merged.ymin = merged.ymax = xy[1];
  }
  const bool reversed = ring_needs_reversal_(count, vertex, true, &merged);
  if (boxed)
    box = merged;
  if (!reversed)
    return boxed;
  // The first vertex stays first, as orient_rings keeps it.
  for (int i = 1, j = count - 1; i < j; ++i, --j) {
    std::swap(xy[2 * i], xy[2 * j]);
    std::swap(xy[2 * i + 1], xy[2 * j + 1]);
  }
  // The box merged in the old order may differ in the sign of a zero.
  return false;
}

void mark_imported_polygon(Polygon& polygon, int import_flags)
{
  if ((import_flags & import_leave_simplicity_unknown) == 0)
    static_cast<Multi_vertex_geometry_impl*>(polygon.get_impl_())->set_weak_simple_unshared_();
}

std::shared_ptr<Multi_point> make_multi_point(const Vertex_gatherer& v, bool has_z, bool has_m)
{
  auto mp = v.size() > 0 ? std::make_shared<Multi_point>(v.xy.data(), v.size())
                         : std::make_shared<Multi_point>();
  install_attributes(*mp, v, has_z, has_m);
  return mp;
}

} // namespace Geometry
} // namespace Wexo_ostrel
