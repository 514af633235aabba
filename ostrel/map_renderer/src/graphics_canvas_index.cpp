// The graphics' envelopes in Boost.Geometry's R-tree (quadratic split, 16
// entries a node), with the envelope stored by id so that an entry can be
// found again to be removed.
#include "graphics_canvas_index.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, int>;

// Defined here so that the Boost headers stay out of the class's header. The two members must hold
// the same entries: the R-tree finds ids by place, and boxes remembers the exact box each id went
// in with, which the tree needs to remove it.
struct Graphics_canvas_index::Tree {
  bgi::rtree<Value, bgi::quadratic<16>> rtree;
  std::unordered_map<int, Box> boxes;
};

namespace {

Box box_of(const Geometry::Envelope_2D& e)
{
  return Box(Point(e.xmin, e.ymin), Point(e.xmax, e.ymax));
}

} // namespace

Graphics_canvas_index::Graphics_canvas_index() : tree_(std::make_unique<Tree>()) {}

// Defaulted here, where Tree is complete; unique_ptr could not delete it from the header.
Graphics_canvas_index::~Graphics_canvas_index() = default;

void Graphics_canvas_index::set(int id, const Geometry::Envelope_2D& envelope)
{
  // Taking the old entry out first makes set() a replacement. It also means that an empty or
  // non-finite envelope leaves the id out of the index instead of at its former place.
  remove(id);
  if (envelope.is_empty() || !std::isfinite(envelope.xmin) || !std::isfinite(envelope.ymin) ||
      !std::isfinite(envelope.xmax) || !std::isfinite(envelope.ymax))
    return;
  const Box b = box_of(envelope);
  tree_->rtree.insert(Value(b, id));
  tree_->boxes.emplace(id, b);
}

void Graphics_canvas_index::remove(int id)
{
  const auto it = tree_->boxes.find(id);
  if (it == tree_->boxes.end())
    return;
  tree_->rtree.remove(Value(it->second, id));
  tree_->boxes.erase(it);
}

void Graphics_canvas_index::clear()
{
  tree_->rtree.clear();
  tree_->boxes.clear();
}

std::size_t Graphics_canvas_index::size() const
{
  return tree_->boxes.size();
}

bool Graphics_canvas_index::query(const Geometry::Envelope_2D& area, double world_width,
                                  int max_shifts, std::vector<int>& ids) const
{
  // An empty tree has no usable bounds to work out shifts from.
  if (area.is_empty() || tree_->rtree.empty())
    return true;
  long first = 0, last = 0;
  if (world_width > 0) {
    const Box bounds = tree_->rtree.bounds();
    // The whole-world shifts that can bring the area onto the tree's bounds. With a world 360
    // wide, bounds from 170 to 190 and an area from -185 to -175, f is floor(345 / 360) = 0 and l
    // is ceil(375 / 360) = 2; shift 1 moves the area to 175..185, where it meets them.
    const double f = std::floor((bounds.min_corner().get<0>() - area.xmax) / world_width);
    const double l = std::ceil((bounds.max_corner().get<0>() - area.xmin) / world_width);
    if (!std::isfinite(f) || !std::isfinite(l) || l - f > max_shifts)
      return false;
    // Converted only after the check above, since a double that is not finite or too large has no
    // defined value as a long.
    first = long(f), last = long(l);
  }
  for (long k = first; k <= last; ++k) {
    const double d = double(k) * world_width;
    const Box b(Point(area.xmin + d, area.ymin), Point(area.xmax + d, area.ymax));
    for (auto it = tree_->rtree.qbegin(bgi::intersects(b)); it != tree_->rtree.qend(); ++it)
      ids.push_back(it->second);
  }
  // A graphic may meet several shifted copies of the area and be pushed once for each. The sort
  // covers the whole vector, including ids the caller had in it; a single pass leaves the tree's
  // order.
  if (first != last) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
