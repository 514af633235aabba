// The UTM and national grid zones: which cells exist and which an envelope
// touches (the exceptions checked against GeographicLib's zone of points
// just inside each cell edge), cells cached once and empty where the
// projection fails, joined band columns, the wrap-around domain, and a
// rebound grid forgetting the cells of the map before.
#include "map_renderer/grids/utm_grid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "grid_test_support.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/usn_grid.h"
#include "test_data_dir.h"

namespace {

using grid_test::cache_over;
using grid_test::sr;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

const std::string all_bands = "CDEFGHIJKLMNOPQRSTUVWX";

TEST(UTM_grid, envelopes_touch_the_zones_and_bands_of_their_corners)
{
  struct Case {
    double west, south, east, north;
    int zone_min, zone_max;
    char band_min, band_max;
  };
  // Outside the exceptions a longitude's zone is floor((lon + 180) / 6) + 1, so -120 gives 11 and
  // -100 gives 14. In band X the range is widened outwards to zones that exist: 7 and 30 fall in
  // 32 and 36 by that rule, and 31 and 37 are expected, although 30° E itself lies in 35X. The
  // result is thus a range to search, not a list of touched cells. Longitudes past 180 are held to
  // zones 1 and 60.
  const Case cases[] = {
      {0, 60, 5, 63, 31, 32, 'V', 'V'}, // east of 3° E lies in the widened 32V
      {4, 60, 5, 63, 32, 32, 'V', 'V'},       {0, 60, 2, 63, 31, 31, 'V', 'V'},
      {7, 75, 30, 80, 31, 37, 'X', 'X'},  // no 32X, 34X, 36X
      {10, 85, 20, 89, 31, 35, 'X', 'X'}, // above 84° N is band X
      {-185, -89, 185, -81, 1, 60, 'C', 'C'}, {-120, -5, -100, 5, 11, 14, 'M', 'N'},
      {-20, 30, 10, 55, 27, 32, 'R', 'U'}, // 32 by its own floor: 10° E is zone 32
  };
  const auto grid = mr::UTM_grid::create();
  for (const Case& c : cases) {
    int zmin = 0, zmax = 0;
    char bmin = 0, bmax = 0;
    // An assertion, because the four outputs mean something only when the call reports an
    // intersection.
    ASSERT_TRUE(grid->intersecting_cells(c.west, c.south, c.east, c.north, zmin, zmax, bmin, bmax));
    EXPECT_EQ(zmin, c.zone_min) << c.west << " " << c.south;
    EXPECT_EQ(zmax, c.zone_max) << c.west << " " << c.south;
    EXPECT_EQ(bmin, c.band_min) << c.west << " " << c.south;
    EXPECT_EQ(bmax, c.band_max) << c.west << " " << c.south;
  }
}

TEST(UTM_grid, valid_cells_number_the_cell_count)
{
  struct Case {
    int zone;
    char band;
    bool utm, usng;
  };
  const Case cases[] = {
      {32, 'X', false, false}, {34, 'X', false, false}, {36, 'X', false, false},
      {0, 'C', false, false},  {61, 'C', false, false}, {10, 'I', false, false},
      {31, 'X', true, false},  {1, 'C', true, false},   {60, 'X', true, false},
      {12, 'P', true, true},   {13, 'P', true, false},  {22, 'T', true, true},
      {23, 'T', true, false},  {6, 'U', true, false},   {1, 'W', true, true},
      {10, 'O', false, false},
  };
  const auto utm = mr::UTM_grid::create();
  const auto usng = mr::USN_grid::create();
  for (const Case& c : cases) {
    EXPECT_EQ(utm->is_valid(c.zone, c.band), c.utm) << c.zone << c.band;
    EXPECT_EQ(usng->is_valid(c.zone, c.band), c.usng) << c.zone << c.band;
  }
  // The two create calls return different types, and a braced list in a range-for needs one
  // element type, hence the casts to the common base.
  for (const mr::UTM_grid* grid : {static_cast<const mr::UTM_grid*>(utm.get()),
                                   static_cast<const mr::UTM_grid*>(usng.get())}) {
    int valid = 0;
    // The loops overshoot the real zones and bands at both ends, so a cell wrongly accepted
    // outside them would raise the sum above cell_count.
    for (int zone = -1; zone <= 62; ++zone)
      for (char band = 'A'; band <= 'Z'; ++band)
        valid += grid->is_valid(zone, band) ? 1 : 0;
    EXPECT_EQ(valid, grid->cell_count());
  }
  // 60 zones of 20 bands make 1200, less 32X, 34X and 36X.
  EXPECT_EQ(utm->cell_count(), 1197);
  EXPECT_EQ(usng->cell_count(), 123);
}

TEST(UTM_grid, each_point_lies_in_the_one_cell_geographiclib_names)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/grids/zone_points.csv");
  std::string line;
  std::getline(in, line); // the command
  std::getline(in, line); // the header
  const auto grid = mr::UTM_grid::create();
  int rows = 0;
  // If the data file cannot be opened, this loop does not run and no expectation in it fails; the
  // row count checked after it is what catches that.
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string lon, lat, zone, band;
    std::getline(row, lon, ',');
    std::getline(row, lat, ',');
    std::getline(row, zone, ',');
    std::getline(row, band, ',');
    const Point_2D p(std::stod(lon), std::stod(lat));
    int found_zone = 0, found = 0;
    char found_band = 0;
    for (int z = 1; z <= 60; ++z)
      for (char b : all_bands) {
        double w = 0, s = 0, e = 0, n = 0;
        if (!grid->is_valid(z, b) || !mr::UTM_grid::band_latitudes(b, s, n))
          continue;
        mr::UTM_grid::cell_longitudes(z, b, w, e);
        // The comparisons are strict, so a point exactly on a shared side would count for no cell.
        // The data therefore has to keep off the sides.
        if (p.x > w && p.x < e && p.y > s && p.y < n) {
          ++found;
          found_zone = z;
          found_band = b;
        }
      }
    // Zero would mean a gap between cells, two an overlap, such as 31V not narrowed where 32V is
    // widened.
    EXPECT_EQ(found, 1) << line;
    EXPECT_EQ(found_zone, std::stoi(zone)) << line;
    EXPECT_EQ(found_band, band[0]) << line;
    // The envelope of the point alone touches its cell.
    int zmin = 0, zmax = 0;
    char bmin = 0, bmax = 0;
    // An envelope of no width or height is valid input. Its range need only contain the cell,
    // since near the missing X zones it may be wider.
    grid->intersecting_cells(p.x, p.y, p.x, p.y, zmin, zmax, bmin, bmax);
    EXPECT_TRUE(zmin <= found_zone && found_zone <= zmax) << line;
    EXPECT_TRUE(bmin <= found_band && found_band <= bmax) << line;
    ++rows;
  }
  EXPECT_GT(rows, 700);
}

TEST(UTM_grid, neighbours_follow_the_band_sequence)
{
  struct Case {
    int zone;
    char band;
    bool west, south, north, east;
  };
  // A flag is true where the cell has no neighbour on that side. The grid's edge does not wrap
  // here: zone 1 has no western neighbour and zone 60 no eastern one.
  const Case cases[] = {
      {10, 'H', false, false, false, false}, // J follows H
      {10, 'P', false, false, false, false}, // N before P
      {1, 'C', true, true, false, false},    {60, 'X', false, false, true, true},
      {33, 'X', true, false, true, true}, // 32X and 34X do not exist
  };
  const auto grid = mr::UTM_grid::create();
  for (const Case& c : cases) {
    bool w = false, s = false, n = false, e = false;
    grid->is_edge(c.zone, c.band, w, s, n, e);
    EXPECT_EQ(w, c.west) << c.zone << c.band;
    EXPECT_EQ(s, c.south) << c.zone << c.band;
    EXPECT_EQ(n, c.north) << c.zone << c.band;
    EXPECT_EQ(e, c.east) << c.zone << c.band;
  }
}

TEST(UTM_grid, national_grid_keeps_to_its_area)
{
  const auto usng = mr::USN_grid::create();
  int zmin = 0, zmax = 0;
  char bmin = 0, bmax = 0;
  // This one is refused by longitude, the next by latitude alone, as its longitudes do lie within
  // the grid's zones.
  EXPECT_FALSE(usng->intersecting_cells(-10, 35, 30, 60, zmin, zmax, bmin, bmax)); // Europe
  EXPECT_FALSE(usng->intersecting_cells(-120, -40, -60, -10, zmin, zmax, bmin, bmax));
  // The range is cut to the grid's own area: -40° would be zone 24 and 84° N band X, but 22 and W
  // come back.
  ASSERT_TRUE(usng->intersecting_cells(-180, 0, -40, 84, zmin, zmax, bmin, bmax));
  EXPECT_EQ(zmin, 1);
  EXPECT_EQ(zmax, 22);
  EXPECT_EQ(bmin, 'P');
  EXPECT_EQ(bmax, 'W');
  EXPECT_TRUE(usng->can_coalesce_bands(15, 'P', 'W'));
  EXPECT_FALSE(usng->can_coalesce_bands(2, 'P', 'W')); // no 2P
  EXPECT_TRUE(usng->can_coalesce_bands(2, 'Q', 'R'));
}

TEST(UTM_grid, cells_are_projected_once_and_failures_stay_invalid)
{
  // A transverse Mercator map centred on 3° E cannot reach the far zones.
  auto cache = cache_over(32631);
  const auto utm = mr::UTM_grid::create();
  const auto& near = utm->get_projected_cell(31, 'U', *cache);
  ASSERT_FALSE(near.empty());
  // Comparing addresses shows that the second call returned the stored cell, where comparing
  // values would also pass for one projected again.
  EXPECT_EQ(&utm->get_projected_cell(31, 'U', *cache), &near);
  // is_valid changes its answer here: a failure is found only when the cell is projected, and from
  // then on the cell counts as missing.
  EXPECT_TRUE(utm->is_valid(1, 'U'));
  EXPECT_TRUE(utm->get_projected_cell(1, 'U', *cache).empty());
  EXPECT_FALSE(utm->is_valid(1, 'U'));
  EXPECT_TRUE(utm->get_projected_cell(32, 'X', *cache).empty());

  const auto usng = mr::USN_grid::create();
  for (char band : {'V', 'W'}) {
    EXPECT_TRUE(usng->is_valid(1, band));
    EXPECT_TRUE(usng->get_projected_cell(1, band, *cache).empty());
    EXPECT_FALSE(usng->is_valid(1, band)) << band;
  }
  // Only failed cells in the column: the joined cell is empty.
  mr::Grid_cell joined = near;
  // joined starts as a copy of a filled cell, so finding it empty shows that the call cleared it.
  // The call still returns true, so a caller must test for an empty cell as well as the result.
  ASSERT_TRUE(utm->get_coalesced_cell(1, 'C', 'H', *cache, joined));
  EXPECT_TRUE(joined.empty());
}

TEST(UTM_grid, band_columns_join_where_no_exception_splits_them)
{
  auto cache = cache_over(3857);
  const auto grid = mr::UTM_grid::create();
  mr::Grid_cell joined;
  // I drops out: H and J are joined directly.
  ASSERT_TRUE(grid->get_coalesced_cell(10, 'H', 'J', *cache, joined));
  const auto& h = grid->get_projected_cell(10, 'H', *cache);
  const auto& j = grid->get_projected_cell(10, 'J', *cache);
  EXPECT_EQ(joined.envelope.ymin, h.envelope.ymin);
  EXPECT_EQ(joined.envelope.ymax, j.envelope.ymax);
  EXPECT_TRUE(joined.is_rectangle);
  // A range of one band is allowed and gives that band's own outline.
  ASSERT_TRUE(grid->get_coalesced_cell(10, 'J', 'J', *cache, joined));
  EXPECT_EQ(joined.points.size(), j.points.size());

  struct Case {
    int zone;
    char from, to;
    bool joins;
  };
  // A column joins while its sides stay on the same meridians. Zone 31 breaks at V, which ends at
  // 3° E instead of 6° E, and zone 33 at X, which spans 9° to 21° E instead of 12° to 18° E; 38X
  // keeps the usual 42° to 48° E.
  for (const Case& c :
       {Case{31, 'C', 'U', true}, Case{31, 'C', 'V', false}, Case{33, 'C', 'W', true},
        Case{33, 'C', 'X', false}, Case{38, 'C', 'X', true}}) {
    mr::Grid_cell out;
    EXPECT_EQ(grid->get_coalesced_cell(c.zone, c.from, c.to, *cache, out), c.joins) << c.zone;
    EXPECT_EQ(out.empty(), !c.joins) << c.zone;
  }
}

TEST(UTM_grid, the_domain_spans_the_zones_on_wrap_around_maps_only)
{
  const auto grid = mr::UTM_grid::create();
  Envelope_2D domain;
  grid->get_projected_xydomain(domain, *cache_over(3857));
  // The zones stop 0.0001° short of the antimeridian, about 11 m on this map, which the 1e-3
  // tolerance tells apart from 180° itself.
  const Point_2D sw = grid_test::proj(3857, -179.9999, 0);
  const Point_2D ne = grid_test::proj(3857, 179.9999, 0);
  EXPECT_NEAR(domain.xmin, sw.x, 1e-3);
  EXPECT_NEAR(domain.xmax, ne.x, 1e-3);
  EXPECT_NEAR(domain.ymin, grid_test::proj(3857, 0, -80).y, 1e-3);
  EXPECT_NEAR(domain.ymax, grid_test::proj(3857, 0, 84).y, 1e-3);
  // domain still holds the Mercator result, so this also checks that the call empties it.
  grid->get_projected_xydomain(domain, *cache_over(32661));
  EXPECT_TRUE(domain.is_empty());
}

TEST(UTM_grid, a_grid_bound_to_another_reference_forgets_its_cells)
{
  const auto grid = mr::UTM_grid::create();
  auto mercator = cache_over(3857);
  auto polar = cache_over(32661);
  grid->use_reference(mercator->spatial_reference());
  const Envelope_2D before = grid->get_projected_cell(31, 'X', *mercator).envelope;
  // The same reference again keeps them.
  grid->use_reference(sr(3857));
  // The polar cache is passed on purpose: the Mercator cell comes back all the same, so stored
  // cells are not checked against the cache given. Changing the map takes a call to use_reference
  // first.
  EXPECT_TRUE(grid->get_projected_cell(31, 'X', *polar).envelope.equals(before));
  grid->use_reference(polar->spatial_reference());
  const Envelope_2D after = grid->get_projected_cell(31, 'X', *polar).envelope;
  EXPECT_FALSE(after.equals(before));
  Point_2D corner;
  ASSERT_TRUE(mr::Grid_util::from_wgs84(0, 72, corner, *polar));
  // The cell runs from 0° to 9° E, and on this polar map x grows eastwards from the 0° meridian,
  // so its south-west corner gives xmin.
  EXPECT_NEAR(after.xmin, corner.x, 1.0);
  // Failed cells of the first reference are valid again in the second.
  auto tm = cache_over(32631);
  grid->use_reference(tm->spatial_reference());
  EXPECT_TRUE(grid->get_projected_cell(1, 'U', *tm).empty());
  EXPECT_FALSE(grid->is_valid(1, 'U'));
  grid->use_reference(mercator->spatial_reference());
  // The failure mark went with the old reference, before the cell is projected again.
  EXPECT_TRUE(grid->is_valid(1, 'U'));
}

} // namespace
