// The polar grid. The pole is told by the map's well-known ID rather than
// by probing the projection: the polar stereographic references named here
// are the ones the UPS grid is drawn on.
#include "map_renderer/grids/ups_grid.h"

#include <algorithm>
#include <cmath>

#include "geometry/spatial_reference.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/utm_grid.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {

// These two IDs also stand in the lists below, so a map already drawn in either UPS reference is
// recognised as polar.
constexpr int ups_north_wkid = 32661;
constexpr int ups_south_wkid = 32761;
constexpr int south_polar_wkids[] = {3031,   3409,   3412,   32761, 102019,
                                     102020, 102021, 102036, 102037};
constexpr int north_polar_wkids[] = {3408,   3411,   3413,   32661, 102016,
                                     102017, 102018, 102034, 102035};

} // namespace

std::shared_ptr<UPS_grid> UPS_grid::create()
{
  return std::make_shared<UPS_grid>(Private_key{});
}

// Returns 2 for north, 3 for south and 1 for no pole. Only an exact ID match counts, so a null
// reference or any unlisted one gives 1.
int UPS_grid::pole_type_from_sr(const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  if (!sr)
    return 1;
  const int id = sr->get_ID();
  if (std::find(std::begin(south_polar_wkids), std::end(south_polar_wkids), id) !=
      std::end(south_polar_wkids))
    return 3;
  if (std::find(std::begin(north_polar_wkids), std::end(north_polar_wkids), id) !=
      std::end(north_polar_wkids))
    return 2;
  return 1;
}

void UPS_grid::initialize(const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  // A pole once found is kept, whatever reference comes next, so a rebinding must call reset()
  // first, as the zone renderer's init does. A result of 1 is tried again.
  if (pole_type_ == 2 || pole_type_ == 3)
    return;
  pole_type_ = pole_type_from_sr(sr);
  if (pole_type_ == 1)
    return;
  // This cache projects into the UPS reference, not the map's; line_ makes the second step onto
  // the map.
  ups_ = Projection_cache::create(
      Geometry::Spatial_reference::create(pole_type_ == 2 ? ups_north_wkid : ups_south_wkid));
  ups_->get_or_create_transformation_(Geometry::Spatial_reference::create(Grid_util::wgs84_wkid));
}

void UPS_grid::reset()
{
  pole_type_ = 1;
  ups_.reset();
  extent_.clear();
  // Must fall together with extent_, or the next map would be handed the emptied extent as
  // finished.
  extent_built_ = false;
}

double UPS_grid::limit_latitude() const
{
  // The outer limits of bands X and C, where the zone cells stop.
  return pole_type_ == 2 ? 84.0 : pole_type_ == 3 ? -80.0 : NAN;
}

void UPS_grid::line_(double lon1, double lon2, Point_2D& p1, Point_2D& p2,
                     const std::shared_ptr<Projection_cache>& cache) const
{
  // NaN in both points is how callers learn of failure, so each failing path leaves the pair NaN,
  // never one good point.
  p1.set_NAN();
  p2.set_NAN();
  if (pole_type_ == 1 || !ups_)
    return;
  const double lat = limit_latitude();
  if (!ups_->project_to(Grid_util::wgs84_wkid, Point_2D(lon1, lat), p1) ||
      !ups_->project_to(Grid_util::wgs84_wkid, Point_2D(lon2, lat), p2)) {
    p1.set_NAN();
    p2.set_NAN();
    return;
  }
  // Without a cache the points stay in UPS coordinates.
  if (cache) {
    const Point_2D u1 = p1, u2 = p2;
    if (!cache->project_to(ups_->spatial_reference(), u1, p1) ||
        !cache->project_to(ups_->spatial_reference(), u2, p2)) {
      p1.set_NAN();
      p2.set_NAN();
    }
  }
}

void UPS_grid::get_0_180_line(Point_2D& p1, Point_2D& p2,
                              const std::shared_ptr<Projection_cache>& cache) const
{
  line_(0.0, 180.0, p1, p2, cache);
}

void UPS_grid::get_90_90_line(Point_2D& p1, Point_2D& p2,
                              const std::shared_ptr<Projection_cache>& cache) const
{
  // The order matters: the renderer sets the west letter a quarter of the way from p1 to p2.
  line_(-90.0, 90.0, p1, p2, cache);
}

const std::vector<Point_2D>& UPS_grid::get_projected_extent(const UTM_grid& utm_grid,
                                                            Projection_cache& cache)
{
  if (pole_type_ == 1 || extent_built_)
    return extent_;
  // Set before the loop, so even an empty result is kept until reset(), and later calls ignore
  // their arguments.
  extent_built_ = true;
  const bool north = pole_type_ == 2;
  const char band = north ? 'X' : 'C';
  for (int zone = 1; zone <= 60; ++zone) {
    if (!utm_grid.is_valid(zone, band))
      continue;
    const Grid_cell& cell = utm_grid.get_projected_cell(zone, band, cache);
    // A cell the map cannot show has no side to follow.
    if (cell.empty())
      continue;
    if (north) {
      const auto first = cell.points.begin() + cell.edge_first(1);
      extent_.insert(extent_.end(), first, first + cell.edge_size(1));
    } else {
      // Sides run west, north, east, south round the cell, so the south side is read backwards to
      // go west to east, in step with the rising zones.
      for (std::int32_t i = cell.edge_last(3), n = 0; n < cell.edge_size(3); --i, ++n)
        extent_.push_back(cell.points[std::size_t(i)]);
    }
  }
  return extent_;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
