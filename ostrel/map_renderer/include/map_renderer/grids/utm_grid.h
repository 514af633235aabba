// The UTM zones and latitude bands as geographic cells: which exist (the
// Norway and Svalbard exceptions), which a geographic envelope touches, and
// the cells projected into the map, cached per grid object because
// projecting a cell's four densified sides is the costly step.
//
// Zones 1 to 60 run east from 180° W, 6° each; bands C to X (no I, O) run
// north from 80° S, 8° each, X being 12°.
//
// Threads: one static mutex guards every grid's cache; cached cells are
// never removed while the map binding that made them lasts, so references
// to them stay valid after the lock is released.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "geometry/envelope_2d.h"
#include "map_renderer/grids/grid_cell.h"
#include "map_renderer/grids/grid_util.h"

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
namespace Map_renderer {

class Projection_cache;

class UTM_grid {
protected:
  struct Private_key {};

public:
  static constexpr double c_min_lon_degrees = Grid_util::min_lon_degrees;
  static constexpr double c_max_lon_degrees = Grid_util::max_lon_degrees;

  static std::shared_ptr<UTM_grid> create();
  explicit UTM_grid(Private_key) {}
  virtual ~UTM_grid() = default;
  UTM_grid(const UTM_grid&) = delete;
  UTM_grid& operator=(const UTM_grid&) = delete;

  // The zones and bands an envelope (degrees) touches; false when none.
  virtual bool intersecting_cells(double west, double south, double east, double north,
                                  int& zone_min, int& zone_max, char& band_min,
                                  char& band_max) const;
  // The same for an envelope (west, south, east, north in degrees), as one
  // range of zones and bands.
  struct Cell_range {
    int zone_min = 0, zone_max = 0;
    char band_min = 0, band_max = 0;
  };
  bool cells_in(const Geometry::Envelope_2D& degrees, Cell_range& out) const
  {
    return intersecting_cells(degrees.xmin, degrees.ymin, degrees.xmax, degrees.ymax, out.zone_min,
                              out.zone_max, out.band_min, out.band_max);
  }
  // Whether the bands of a zone can be drawn as one joined cell.
  virtual bool can_coalesce_bands(int zone, char band_from, char band_to) const;
  // False for cells that do not exist or whose projection failed.
  virtual bool is_valid(int zone, char band) const;
  // True on each side where no valid neighbour follows.
  virtual void is_edge(int zone, char band, bool& west, bool& south, bool& north, bool& east) const;
  // The number of valid cells before any is projected.
  virtual int cell_count() const;

  // Where a wrap-around map's own edge runs through a cell (a map whose
  // central meridian is no multiple of 6°, as 3° E), the cell is drawn as
  // its two parts either side of the edge, each kept off it: a whole one
  // would reach round the world. Which part an envelope of longitudes (on
  // one side of the edge, as a view's are) is in: -1 the west part, 1 the
  // east part, 0 where the edge does not run through the cell.
  static int seam_part(int zone, char band, const Geometry::Envelope_2D& degrees,
                       Projection_cache& cache);
  // The longitudes of a cell's part, as the cell's for part 0.
  static void part_longitudes(int zone, char band, int part, Projection_cache& cache, double& west,
                              double& east);

  // The cached cell (or part of one) in the map; the empty cell when not
  // valid.
  const Grid_cell& get_projected_cell(int zone, char band, Projection_cache& cache,
                                      int part = 0) const;
  // The valid bands' cells (or parts) joined; false (output unchanged) when
  // the bands cannot be joined.
  bool get_coalesced_cell(int zone, char band_from, char band_to, Projection_cache& cache,
                          Grid_cell& out, int part = 0) const;
  // The map-coordinate domain of the zones on a wrap-around map, else empty.
  void get_projected_xydomain(Geometry::Envelope_2D& out, Projection_cache& cache) const;

  // A grid bound to a map in another spatial reference forgets the cells
  // projected for the one before.
  void use_reference(const std::shared_ptr<Geometry::Spatial_reference>& reference);

  // The band of a latitude (C below 80° S, X above 72° N).
  static char band_of_latitude(double latitude);
  // The band's south and north edges in degrees; false for no band.
  static bool band_latitudes(char band, double& south, double& north);
  // The band after and before in the sequence (H and J, N and P adjacent);
  // outside C..X for the ends.
  static char next_band(char band);
  static char previous_band(char band);
  // The cell's longitudes with the exceptions, clamped off the antimeridian.
  static void cell_longitudes(int zone, char band, double& west, double& east);

protected:
  // Whether the cache holds this cell empty (its projection failed).
  bool cached_empty_(int zone, char band) const;

private:
  static int key_(int zone, char band) { return zone * 100 + band; }
  // How near the seam a cell side counts as on it (degrees): the seam comes
  // from the map's own numbers, some ulps off the whole degree.
  static constexpr double seam_tolerance = 1e-7;
  // A cell's longitudes on a wrap-around map whose edge is not the
  // antimeridian, kept off that edge.
  static void keep_off_seam_(double& west, double& east, Projection_cache& cache);
  // Cut to one side of the seam where it runs through them (part -1 or 1).
  static void cut_at_seam_(double& west, double& east, int part, Projection_cache& cache);

  static std::mutex cache_mutex_;
  mutable std::map<int, Grid_cell> cells_;
  std::shared_ptr<Geometry::Spatial_reference> reference_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
