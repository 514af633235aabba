// The military grid's lattice arithmetic: a zone's lattice covers the whole
// visible rectangle on either side of the equator and the central meridian,
// an impossible line count skips the zone instead of overflowing, and a
// lattice line shared with coarser levels belongs to the coarsest visible one.
#include "map_renderer/grids/mgrs_lattice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "map_renderer/grids/utm_series.h"

namespace {

using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
namespace ml = Wexo_ostrel::Map_renderer::Mgrs_lattice;
namespace us = Wexo_ostrel::Map_renderer::Utm_series;

Envelope_2D degrees(double west, double south, double east, double north)
{
  Envelope_2D e;
  e.set_coords(west, south, east, north);
  return e;
}

TEST(Mgrs_lattice, zone_lattice_covers_the_visible_rectangle)
{
  struct Case {
    const char* what;
    int zone;
    Envelope_2D visible;
    int spacing;
  };
  const Case cases[] = {
      {"north, across the meridian", 31, degrees(0, 60, 6, 63), 100000},
      {"north, west of the meridian", 31, degrees(0.5, 40, 2.5, 41), 10000},
      {"north, east of the meridian", 32, degrees(9.5, 10, 12, 11), 10000},
      // Towards the pole the side nearer the meridian comes nearer it, past
      // the first column at the southern edge (100 km from it there, 93 km
      // at 64° N).
      {"north, east of the meridian, 5° tall", 59, degrees(172.9, 58.8, 174, 64), 100000},
      {"south, west of the meridian, 5° tall", 26, degrees(-30, -64, -28.8, -58.8), 100000},
      {"south, across the meridian", 33, degrees(12, -45, 18, -40), 100000},
      {"south, east of the meridian", 1, degrees(-176.5, -20, -174.2, -19.5), 1000},
      {"across the equator", 60, degrees(174, -3, 180, 2), 100000},
      {"touching the equator from the south", 31, degrees(2, -1, 4, 0), 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ml::Zone_lattice lattice;
    ASSERT_TRUE(ml::zone_lattice(c.zone, c.visible, c.spacing, lattice));
    EXPECT_EQ(std::fmod(lattice.base.x, c.spacing), 0.0);
    EXPECT_EQ(std::fmod(lattice.base.y, c.spacing), 0.0);
    const double x0 = lattice.base.x + double(lattice.column_first) * c.spacing;
    const double x1 = lattice.base.x + double(lattice.column_last) * c.spacing;
    const double y0 = lattice.base.y + double(lattice.row_first) * c.spacing;
    const double y1 = lattice.base.y + double(lattice.row_last) * c.spacing;
    // Every corner and edge midpoint of the rectangle inside the lattice;
    // rows are counted along one meridian, so away from it the converging
    // northings may fall short by up to one spacing.
    const double slack = c.spacing;
    for (double lon : {c.visible.xmin, 0.5 * (c.visible.xmin + c.visible.xmax), c.visible.xmax})
      for (double lat : {c.visible.ymin, c.visible.ymax}) {
        const Point_2D p = us::lat_lon_to_utm(c.zone, lat, lon);
        EXPECT_LE(x0, p.x) << lon << ' ' << lat;
        EXPECT_GE(x1, p.x) << lon << ' ' << lat;
        EXPECT_LE(y0, p.y + slack) << lon << ' ' << lat;
        EXPECT_GE(y1 + slack, p.y) << lon << ' ' << lat;
      }
    // The origin is the first lattice point within its 100 km square.
    const double ox = std::fmod(std::fmod(std::trunc(x0), 100000.0) + 100000.0, 100000.0);
    const double oy = std::fmod(std::fmod(std::trunc(y0), 100000.0) + 100000.0, 100000.0);
    EXPECT_EQ(lattice.origin_x, static_cast<int>(ox));
    EXPECT_EQ(lattice.origin_y, static_cast<int>(oy));
  }
}

TEST(Mgrs_lattice, impossible_line_counts_skip_the_zone)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Envelope_2D visible;
    int spacing;
  };
  Envelope_2D half_nan = degrees(0, 60, 6, 63);
  half_nan.ymax = nan;
  const Case cases[] = {
      {"a whole zone column at 100 m", degrees(0, 0, 6, 84), 100},
      {"a NaN edge", half_nan, 10000},
      {"the far side of the world", degrees(-177, 0, -176, 10), 1000},
      {"empty", Envelope_2D{}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ml::Zone_lattice lattice;
    lattice.row_last = 77;
    EXPECT_FALSE(ml::zone_lattice(31, c.visible, c.spacing, lattice));
    EXPECT_EQ(lattice.row_last, 77);
  }
  // The bound counts lines, so the same zone at a coarser level draws.
  ml::Zone_lattice lattice;
  EXPECT_TRUE(ml::zone_lattice(31, degrees(0, 0, 6, 84), 10000, lattice));
}

std::vector<ml::Previous_level> one_km_chain(bool hundred_km_visible)
{
  // Nearest first: 10 km, then 100 km.
  std::vector<ml::Previous_level> levels(2);
  levels[0].spacing = 10000;
  levels[0].ratio = 10;
  levels[1].spacing = 100000;
  levels[1].ratio = 100;
  levels[1].style.lines_visible = hundred_km_visible;
  return levels;
}

TEST(Mgrs_lattice, shared_lines_take_the_coarsest_visible_level)
{
  struct Case {
    const char* what;
    int origin;
    bool hundred_km_visible;
    int index;
    int level;
  };
  const Case cases[] = {
      // First line at 37 km: 10 km lines at 40, 50, ... km, the 100 km line at 100 km.
      {"a 10 km line", 37000, true, 3, 0},
      {"the next 10 km line", 37000, true, 13, 0},
      {"a 1 km line", 37000, true, 4, -1},
      {"the 100 km line", 37000, true, 63, 1},
      {"the 100 km line with that level hidden", 37000, false, 63, 0},
      // A southern northing of -37 km lies 63 km into its square.
      {"south: a 10 km line", ml::origin_in_square(-37000.0), true, 7, 0},
      {"south: the 100 km line", ml::origin_in_square(-37000.0), true, 37, 1},
      {"origin on a 100 km line", 0, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto levels = one_km_chain(c.hundred_km_visible);
    const ml::Phases phases = ml::phases(c.origin, levels, 1000);
    EXPECT_EQ(ml::select_level(c.index, phases, levels), c.level);
  }
}

} // namespace
