// The zone level ("UTM") of the UTM, MGRS and national grid layers: the
// outline of every visible zone cell with its zone-and-band label, and on a
// polar map the lines through the pole with the polar quadrant letters.
// All geometry comes from the zone grid and the polar grid it is given.
#pragma once

#include <memory>
#include <string>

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
  void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines, bool labels,
                                     const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void get_xydomain_(Geometry::Envelope_2D& domain) const override;

private:
  void add_polar_(bool lines, bool labels, Grid_sequences& sequences) const;

  std::shared_ptr<UTM_grid> zone_grid_;
  std::shared_ptr<UPS_grid> ups_grid_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
