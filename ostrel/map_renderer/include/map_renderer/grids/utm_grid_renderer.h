// The zone level ("UTM") of the UTM, MGRS and national grid layers: the
// outline of every visible zone cell with its zone-and-band label, and on a
// polar map the lines through the pole with the polar quadrant letters.
// All geometry comes from the zone grid and the polar grid it is given.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "map_renderer/grids/grid_renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class UPS_grid;
class UTM_grid;

class UTM_grid_renderer : public Grid_renderer {
  struct Private_key {};

public:
  // `ups_grid` may be null (the national grid has no polar area).
  static std::shared_ptr<UTM_grid_renderer> create(const std::string& name,
                                                   std::shared_ptr<UTM_grid> zone_grid,
                                                   std::shared_ptr<UPS_grid> ups_grid,
                                                   const Style& style);
  UTM_grid_renderer(Private_key, const std::string& name, std::shared_ptr<UTM_grid> zone_grid,
                    std::shared_ptr<UPS_grid> ups_grid, const Style& style);
  ~UTM_grid_renderer() override;

  // A new binding also sets the zone grid and the polar grid up for the
  // map's reference.
  void init(const std::shared_ptr<Map>& map,
            const std::shared_ptr<Projection_cache>& cache) override;

  // Zone number in two digits and the band letter ("07W").
  static std::string cell_label(int zone, char band);

protected:
  // The grid is whole when the envelopes together add every cell: a
  // whole-world view of a map centred off Greenwich comes as the two sides
  // of the antimeridian, neither of them the whole grid.
  void calc_intersecting_geographic_(const std::vector<Geometry::Envelope_2D>& envelopes,
                                     bool lines, bool labels, const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines, bool labels,
                                     const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void get_xydomain_(Geometry::Envelope_2D& domain) const override;

private:
  void add_polar_(bool lines, bool labels, Grid_sequences& sequences) const;

  std::shared_ptr<UTM_grid> zone_grid_;
  std::shared_ptr<UPS_grid> ups_grid_;
  // Notes a cell (or one part of it, -1 or 1) given lines or labels: a
  // cell the map's edge runs through counts once both its parts have.
  static void count_cell_(int key, int part, std::set<int>& cells, std::set<int>& parts);
  // The cell (or that part of it) was already given lines or labels by
  // this pulse.
  static bool counted_(int key, int part, const std::set<int>& cells, const std::set<int>& parts);
  // The cell key east of a zone's cell (0 where none is; past the last
  // zone, zone 1's when the world's edges meet at the antimeridian), and
  // whether this pulse drew the side between a cell and the one west of it
  // as that one's east side.
  int east_neighbour_(int zone, char band, bool round_the_edge) const;
  bool west_side_drawn_(int zone, char band, bool round_the_edge) const;

  // The cells (zone * 100 + band) given lines and labels by this pulse's
  // envelopes so far, and the parts drawn of cells the map's edge runs
  // through (the key negated for a west part).
  std::set<int> cells_with_lines_, cells_with_labels_;
  std::set<int> parts_with_lines_, parts_with_labels_;
  // The whole cells whose east sides this pulse drew: the next zone's
  // cell, drawn from another envelope, leaves out its west side there.
  std::set<int> east_sides_;
  // Some envelope reached the zones: the pole's line and letters follow
  // once all are done.
  bool polar_due_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
