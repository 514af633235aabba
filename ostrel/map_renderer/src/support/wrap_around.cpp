// Envelopes and geometries across the wrap-around boundary. Shifts are
// whole worlds computed in double: far coordinates would overflow a 32-bit
// world count, and NaN has no integer value at all.
#include <algorithm>
#include <cmath>

#include "geometry/multi_vertex_geometry.h"
#include "geometry/transformation_2d.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

bool is_null_or_empty(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  return !geometry || geometry->is_empty();
}

bool has_finite_bounds(const Geometry::Envelope_2D& e)
{
  return std::isfinite(e.xmin) && std::isfinite(e.ymin) && std::isfinite(e.xmax) &&
         std::isfinite(e.ymax);
}

double to_central_world(double x, double world_width)
{
  const double w = world_width;
  if (!(w > 0.0))
    return x;
  const double h = w / 2.0;
  if (x > h)
    return x - w * std::floor((x + h) / w);
  if (x < -h)
    return x + w * std::floor((x - h) / -w);
  return x;
}

std::vector<Geometry::Envelope_2D> normalize_envelope(const Geometry::Envelope_2D& envelope,
                                                      double world_width)
{
  const double w = world_width;
  if (!(w > 0.0) || envelope.is_empty())
    return {envelope};
  const double h = w / 2.0;
  Geometry::Envelope_2D e = envelope;
  const double shift = -std::floor((e.xmin + h) / w) * w;
  e.xmin += shift;
  e.xmax += shift;
  if (w <= e.xmax - e.xmin)
    return {Geometry::Envelope_2D(-h, e.ymin, h, e.ymax)};
  if (e.xmax > h)
    return {Geometry::Envelope_2D(-h, e.ymin, e.xmax - w, e.ymax),
            Geometry::Envelope_2D(e.xmin, e.ymin, h, e.ymax)};
  return {e};
}

namespace {

// A geometry reaching a coordinate like 1e300 or an infinity spans more
// worlds than memory holds copies (one each); real data spans a few, an
// unwrapped track of many orbits some tens. The copies of one geometry stop
// at 1,024, and at fewer for large ones so that they hold at most about
// 16 M points, but never below 16.
constexpr std::size_t fewest_world_copies = 16;

std::size_t world_copy_limit(const Geometry::Geometry& geometry)
{
  constexpr std::size_t most_copies = 1024;
  constexpr std::size_t most_points = std::size_t{1} << 24;
  const auto* vertices = dynamic_cast<const Geometry::Multi_vertex_geometry*>(&geometry);
  const std::size_t points =
      vertices ? static_cast<std::size_t>(std::max(vertices->get_point_count(), 1)) : 1;
  return std::max(fewest_world_copies, std::min(most_copies, most_points / points));
}

} // namespace

bool normalize_geometry(std::vector<std::shared_ptr<Geometry::Geometry>>& out,
                        const std::shared_ptr<Geometry::Geometry>& geometry, double world_width,
                        const Geometry::Envelope_2D& view_extent,
                        const Geometry::Envelope_2D& symbol_margin)
{
  if (!geometry)
    return !out.empty();
  Geometry::Envelope_2D e;
  geometry->query_envelope(e);
  if (e.is_empty() || view_extent.is_empty())
    return !out.empty();
  if (symbol_margin.xmax > symbol_margin.xmin && symbol_margin.ymax > symbol_margin.ymin) {
    e.xmin += symbol_margin.xmin;
    e.ymin += symbol_margin.ymin;
    e.xmax += symbol_margin.xmax;
    e.ymax += symbol_margin.ymax;
  }
  if (e.is_intersecting(view_extent))
    out.push_back(geometry);
  const double w = world_width;
  if (w > 0.0) {
    const double h = w / 2.0;
    // The limit is looked up only for a geometry past the fewest copies.
    std::size_t copies_left = fewest_world_copies;
    bool limit_known = false;
    // Copy i is the envelope moved by -i·w. Of the copies the envelope
    // spans, only those from the first reaching the view's right edge to
    // the last reaching its left edge can meet it.
    double first = std::floor((h + e.xmin) / w);
    double last = std::floor((h + e.xmax) / w);
    first = std::fmax(first, std::ceil((e.xmin - view_extent.xmax) / w));
    last = std::fmin(last, std::floor((e.xmax - view_extent.xmin) / w));
    // Beyond 2^53 adding one no longer moves i; there the loop stops after
    // one pass.
    for (double i = first; i <= last; i = i + 1.0 == i ? HUGE_VAL : i + 1.0) {
      if (i == 0.0)
        continue;
      if (copies_left == 0) {
        if (limit_known)
          break;
        copies_left = world_copy_limit(*geometry) - fewest_world_copies;
        limit_known = true;
        if (copies_left == 0)
          break;
      }
      const double dx = -i * w;
      Geometry::Envelope_2D moved = e;
      moved.xmin += dx;
      moved.xmax += dx;
      if (!moved.is_intersecting(view_extent))
        continue;
      std::shared_ptr<Geometry::Geometry> copy(geometry->clone());
      Geometry::Transformation_2D t;
      t.set_shift(dx, 0.0);
      copy->apply_transformation(t);
      out.push_back(std::move(copy));
      --copies_left;
    }
  }
  return !out.empty();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
