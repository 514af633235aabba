// The national grid's cells: bands P to U are a fixed table of the zones
// over land; V and W (Alaska) count in every zone 1 to 22 unless their
// projection failed.
#include "map_renderer/grids/usn_grid.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

struct Zone_range {
  int first, last;
};

// The zones of bands P to U, as ranges.
const std::vector<Zone_range>& zones_of_band(char band)
{
  static const std::vector<Zone_range> table[6] = {
      {{12, 12}, {14, 21}}, // P
      {{2, 5}, {11, 20}},   // Q
      {{1, 3}, {11, 18}},   // R
      {{10, 20}},           // S
      {{9, 22}},            // T
      {{1, 5}, {8, 22}},    // U
  };
  return table[band - 'P'];
}

} // namespace

std::shared_ptr<USN_grid> USN_grid::create()
{
  return std::make_shared<USN_grid>(Private_key{});
}

bool USN_grid::is_valid(int zone, char band) const
{
  if (zone < 1 || zone > 22 || band < 'P' || band > 'W')
    return false;
  if (band <= 'U') {
    const auto& ranges = zones_of_band(band);
    return std::any_of(ranges.begin(), ranges.end(),
                       [zone](const Zone_range& r) { return zone >= r.first && zone <= r.last; });
  }
  return !cached_empty_(zone, band);
}

bool USN_grid::can_coalesce_bands(int zone, char band_from, char band_to) const
{
  for (char band = band_from; band <= band_to; ++band)
    if (!is_valid(zone, band))
      return false;
  return true;
}

bool USN_grid::intersecting_cells(double west, double south, double east, double north,
                                  int& zone_min, int& zone_max, char& band_min,
                                  char& band_max) const
{
  UTM_grid::intersecting_cells(west, south, east, north, zone_min, zone_max, band_min, band_max);
  if (zone_min > 22 || band_min > 'W' || band_max < 'P')
    return false;
  zone_min = std::max(zone_min, 1);
  zone_max = std::clamp(zone_max, 1, 22);
  band_min = std::clamp(band_min, 'P', 'W');
  band_max = std::clamp(band_max, 'P', 'W');
  return true;
}

int USN_grid::cell_count() const
{
  return 123;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
