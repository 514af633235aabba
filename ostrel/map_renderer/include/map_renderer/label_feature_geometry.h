// How label data sources hand a feature's geometry to the label engine:
// points that lie in the view, or whose copy one or more world widths away
// does, and paths (lines or rings) with each of their wrap-around copies in
// the view as parts of their own. Every data source of the map's layers
// shares these, so that labels of graphics and of features cross the
// wrap-around line alike.
#pragma once

#include "labeling/extent.h"
#include "labeling/feature_data.h"
#include "map_renderer/label_extent_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Map_renderer {

class Symbol;

// The width in pixels the engine keeps labels clear of: the larger side of
// the symbol's extent around its anchor.
double label_symbol_width_pixel(const Symbol& symbol);

// The query's view with each part's bounds in order, whichever way round
// the view handed them over; no part for an extent of another kind.
Label_extent_2D normalized_label_view(const Labeling::Extent& extent);

// Adds the point when it lies in the view; otherwise, with a wrap-around
// width, the point is first moved (in place) into the central world.
bool add_label_point(const Label_extent_2D& view, Labeling::Feature_data<2>& out,
                     Geometry::Point_2D& p);

// Adds the path geometry and its wrap-around copies that meet the view's
// first part, one part each. A copy that is not of the accepted type, is
// empty, curved or shorter than two points ends the call with false; the
// parts added before stay.
bool add_label_path_copies(const Label_extent_2D& view, Labeling::Feature_data<2>& out,
                           const std::shared_ptr<Geometry::Geometry>& geometry, int accepted_type);

} // namespace Map_renderer
} // namespace Wexo_ostrel
