// Label geometry of features in the label view, with wrap-around copies.
#include "map_renderer/label_feature_geometry.h"

#include "geometry/multi_path.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/support.h"
#include "map_renderer/symbol.h"

#include <algorithm>

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Prepares features for labelling: it sizes a symbol in pixels, rebuilds a label view with
// normalised envelopes, and puts points and paths into the engine's feature data. Points are
// shifted into the view by whole wrap-around widths, while paths go through normalize_geometry(),
// which may yield several copies.
Geometry::Envelope_2D normalized(Geometry::Envelope_2D e)
{
  if (!e.is_empty())
    e.normalize();
  return e;
}

bool in_view(const Label_extent_2D& view, const Geometry::Point_2D& q)
{
  if (view.part_count() < 1)
    return false;
  if (view.part(0).contains(q.x, q.y))
    return true;
  return view.part_count() > 1 && view.part(1).contains(q.x, q.y);
}

} // namespace

// Takes the longer side, so a symbol of 12 by 8 points counts as 12 points before the conversion
// to pixels.
double label_symbol_width_pixel(const Symbol& symbol)
{
  const Geometry::Envelope_2D inflate = symbol.get_inflate_envelope();
  const double size_points = std::max(inflate.get_width(), inflate.get_height());
  return size_points * static_cast<double>(pixels_per_inch() / points_conversion_factor());
}

Label_extent_2D normalized_label_view(const Labeling::Extent& extent)
{
  const auto* view = dynamic_cast<const Label_extent_2D*>(&extent);
  if (!view || view->part_count() < 1)
    return Label_extent_2D();
  // The constructor counts parts by whether this envelope is empty, so an empty second part is
  // dropped from the result.
  const Geometry::Envelope_2D second =
      view->part_count() > 1 ? normalized(view->part(1)) : Geometry::Envelope_2D();
  return Label_extent_2D(normalized(view->part(0)), second, view->get_scale(),
                         view->get_units_per_pixel(), view->get_orientation_deg(),
                         view->get_wrap_around_width());
}

// p is changed in place, and keeps its shifted x even when the result is false.
bool add_label_point(const Label_extent_2D& view, Labeling::Feature_data<2>& out,
                     Geometry::Point_2D& p)
{
  bool inside = in_view(view, p);
  const double w = view.get_wrap_around_width();
  if (!inside && w > 0.0) {
    // With w 360, x 350 becomes -10 (one width off) and x -190 becomes 170. An x of exactly 180
    // stays.
    if (p.x > w / 2)
      p.x -= w * std::floor((p.x + w / 2) / w);
    else if (p.x < -w / 2)
      p.x += w * std::floor((w / 2 - p.x) / w);
    inside = in_view(view, p);
  }
  return inside && out.add_point(p);
}

bool add_label_path_copies(const Label_extent_2D& view, Labeling::Feature_data<2>& out,
                           const std::shared_ptr<Geometry::Geometry>& geometry, int accepted_type)
{
  std::vector<std::shared_ptr<Geometry::Geometry>> copies;
  if (view.part_count() < 1 || !normalize_geometry(copies, geometry, view.get_wrap_around_width(),
                                                   view.part(0), Geometry::Envelope_2D()))
    return false;
  bool added = false;
  for (const auto& copy : copies) {
    // Must come before the static_cast, which checks nothing itself; accepted_type therefore has
    // to be a Multi_path type.
    if (copy->get_geometry_type() != accepted_type || copy->is_empty())
      return false;
    const auto& path = static_cast<const Geometry::Multi_path&>(*copy);
    if (path.has_non_linear_segments() || path.get_point_count() < 2)
      return false;
    std::vector<Geometry::Point_2D> points;
    points.reserve(static_cast<std::size_t>(path.get_point_count()));
    for (int i = 0; i < path.get_point_count(); ++i)
      points.push_back(path.get_xy(i));
    // add_geometry() stands first so that the short circuit cannot skip a copy once one was added.
    added = out.add_geometry(points) || added;
  }
  return added;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
