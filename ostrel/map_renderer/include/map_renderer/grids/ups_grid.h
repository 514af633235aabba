// The polar grid north of 84° N and south of 80° S: whether the map is a
// polar stereographic map of one pole, the matching UPS projection, the
// two lines through the pole that split the polar quadrants, and the UTM
// limit line that bounds the polar area. Inactive on other maps.
//
// Threads: the levels of one layer use it from the pulse thread; it is set
// up on their binding.
#pragma once

#include <memory>
#include <vector>

#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
namespace Map_renderer {

class Projection_cache;
class UTM_grid;

class UPS_grid {
  struct Private_key {};

public:
  // The UPS easting and northing of the pole.
  static constexpr int c_ups_pole_x = 2000000;
  static constexpr int c_ups_pole_y = 2000000;

  static std::shared_ptr<UPS_grid> create();
  explicit UPS_grid(Private_key) {}
  virtual ~UPS_grid() = default;
  UPS_grid(const UPS_grid&) = delete;
  UPS_grid& operator=(const UPS_grid&) = delete;

  // 1 none, 2 north polar, 3 south polar, by the reference's well-known ID.
  static int pole_type_from_sr(const std::shared_ptr<Geometry::Spatial_reference>& sr);

  // Sets the pole once: a later call only replaces "none".
  void initialize(const std::shared_ptr<Geometry::Spatial_reference>& sr);
  // Back to "none" for a new map binding, which may show the other pole.
  void reset();

  int pole_type() const { return pole_type_; }
  // 84 or -80; NaN without a pole.
  double limit_latitude() const;
  // The quadrant letters west and east of the pole ('Y', 'Z' or 'A', 'B').
  char west_letter() const { return pole_type_ == 2 ? 'Y' : 'A'; }
  char east_letter() const { return pole_type_ == 2 ? 'Z' : 'B'; }
  const std::shared_ptr<Projection_cache>& ups_projection() const { return ups_; }

  // The ends of the 0°-180° and 90° W-90° E lines at the limit latitude,
  // in the cache's reference (UPS coordinates without one); NaN without a
  // pole.
  void get_0_180_line(Geometry::Point_2D& p1, Geometry::Point_2D& p2,
                      const std::shared_ptr<Projection_cache>& cache) const;
  void get_90_90_line(Geometry::Point_2D& p1, Geometry::Point_2D& p2,
                      const std::shared_ptr<Projection_cache>& cache) const;
  // The limit line west to east along the zone cells, built on the first
  // call after the pole is set; empty without a pole.
  const std::vector<Geometry::Point_2D>& get_projected_extent(const UTM_grid& utm_grid,
                                                              Projection_cache& cache);

private:
  void line_(double lon1, double lon2, Geometry::Point_2D& p1, Geometry::Point_2D& p2,
             const std::shared_ptr<Projection_cache>& cache) const;

  int pole_type_ = 1;
  std::shared_ptr<Projection_cache> ups_;
  std::vector<Geometry::Point_2D> extent_;
  bool extent_built_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
