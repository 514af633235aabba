// The UTM cells of the national grid's area: zones 1 to 22 and bands P to
// W, with the cells of each band that cover the country and its states.
//
// Threads: as UTM_grid.
#pragma once

#include "map_renderer/grids/utm_grid.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class USN_grid : public UTM_grid {
public:
  static std::shared_ptr<USN_grid> create();
  explicit USN_grid(Private_key key) : UTM_grid(key) {}

  bool intersecting_cells(double west, double south, double east, double north, int& zone_min,
                          int& zone_max, char& band_min, char& band_max) const override;
  bool can_coalesce_bands(int zone, char band_from, char band_to) const override;
  bool is_valid(int zone, char band) const override;
  int cell_count() const override;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
