// One square level of the military grid ("100KM" to "100M"): the lattice of
// eastings and northings at the level's spacing inside every visible zone
// cell, each lattice line shared with a coarser level drawn in that level's
// style. Labels and the polar lattice are not drawn yet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map_renderer/grids/grid_renderer.h"
#include "map_renderer/grids/mgrs_lattice.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Grid_cell;
class UPS_grid;
class UTM_grid;

class MGRS_grid_renderer : public Grid_renderer {
  struct Private_key {};

public:
  // `coarser` is the next coarser square level, null for "100KM".
  static std::shared_ptr<MGRS_grid_renderer> create(const std::string& name,
                                                    std::shared_ptr<UTM_grid> zone_grid,
                                                    std::shared_ptr<UPS_grid> ups_grid,
                                                    const Style& style, std::int32_t spacing,
                                                    std::shared_ptr<MGRS_grid_renderer> coarser);
  MGRS_grid_renderer(Private_key, const std::string& name, std::shared_ptr<UTM_grid> zone_grid,
                     std::shared_ptr<UPS_grid> ups_grid, const Style& style, std::int32_t spacing,
                     std::shared_ptr<MGRS_grid_renderer> coarser);
  ~MGRS_grid_renderer() override;

  // A coarser level's style change redraws this level in it.
  bool calculate(const std::shared_ptr<Display_properties>& d, Grid_sequences& sequences) override;

  std::int32_t spacing() const { return spacing_; }
  const std::shared_ptr<MGRS_grid_renderer>& coarser() const { return coarser_; }
  // The last level of a layer's chain.
  bool finest_level() const { return finest_level_; }
  void set_finest_level(bool finest) { finest_level_ = finest; }

protected:
  void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines, bool labels,
                                     const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void get_xydomain_(Geometry::Envelope_2D& domain) const override;

private:
  // The coarsest visible level's style for lattice line `index`, else ours.
  const Style& select_style_(int index, const Mgrs_lattice::Phases& phases) const;
  void clip_and_add_to_buffer_(Geometry::Point_2D a, Geometry::Point_2D b, const Grid_cell& cell,
                               const Style& style, Grid_sequences& sequences) const;
  // The lattice of `zone` over `visible` (degrees) projected into the map,
  // one row per northing; false when the zone is skipped.
  bool zone_points_(int zone, const Geometry::Envelope_2D& visible,
                    std::vector<std::vector<Geometry::Point_2D>>& rows,
                    Mgrs_lattice::Zone_lattice& lattice) const;
  void add_lattice_(const std::vector<std::vector<Geometry::Point_2D>>& rows,
                    const Mgrs_lattice::Zone_lattice& lattice, const Grid_cell& cell,
                    Grid_sequences& sequences) const;

  std::shared_ptr<MGRS_grid_renderer> coarser_;
  std::vector<Mgrs_lattice::Previous_level> previous_levels_;
  std::shared_ptr<UTM_grid> zone_grid_;
  std::shared_ptr<UPS_grid> ups_grid_;
  std::int32_t spacing_;
  bool finest_level_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
