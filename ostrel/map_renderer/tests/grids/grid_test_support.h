// What the grid tests share: real spatial references, views of a given
// centre, resolution and size, a level bound to a map without a window
// (its buffers need the map's vector pipeline), one pulse's computation of
// a level, and the projected positions PROJ gave (tests/data/grids).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../map_test_support.h"
#include "geometry/spatial_reference.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/grid_renderer.h"
#include "map_renderer/grids/projection_cache.h"
#include "test_data_dir.h"

namespace grid_test {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

constexpr double inches_per_metre = 39.37;

inline std::shared_ptr<geo::Spatial_reference> sr(int wkid)
{
  return geo::Spatial_reference::create(wkid);
}

// A north-up (unless turned) view of width x height pixels at `upp` map
// units per pixel around `centre`, in metres unless told otherwise.
inline std::shared_ptr<mr::Display_properties> view(const geo::Point_2D& centre, double upp,
                                                    int width, int height, double rotation = 0,
                                                    double inches_per_unit = inches_per_metre)
{
  return mr::Display_properties::create(inches_per_unit, centre, upp * 96.0 * inches_per_unit,
                                        rotation, width, height, 96);
}

// The same view moved to `centre` at `upp`, keeping its world origin as a
// map does for moves of under 16384 pixels.
inline std::shared_ptr<mr::Display_properties>
moved(const std::shared_ptr<mr::Display_properties>& d, const geo::Point_2D& centre, double upp)
{
  auto m = d->copy();
  m->update_transform(centre, geo::Point_2D(d->width() / 2.0, d->height() / 2.0),
                      upp * 96.0 * d->inches_per_map_unit(), d->rotation(), false);
  return m;
}

inline std::shared_ptr<mr::Display_properties> wrapping(std::shared_ptr<mr::Display_properties> d,
                                                        double world_width)
{
  d->set_wrap_around(true);
  d->set_wrap_around_boundary(world_width);
  return d;
}

// A bare cache over `wkid` that projects from WGS 84, as a level's init
// leaves it.
inline std::shared_ptr<mr::Projection_cache>
cache_over(const std::shared_ptr<geo::Spatial_reference>& reference)
{
  auto cache = mr::Projection_cache::create(reference);
  cache->get_or_create_transformation_(sr(4326));
  return cache;
}
inline std::shared_ptr<mr::Projection_cache> cache_over(int wkid)
{
  return cache_over(sr(wkid));
}

constexpr double mercator_world = 2 * 20037508.342789244;

// Web Mercator in closed form, both ways (degrees).
inline geo::Point_2D mercator(double lon, double lat)
{
  constexpr double r = 6378137.0, rad = M_PI / 180.0;
  return geo::Point_2D(r * lon * rad, r * std::log(std::tan(M_PI / 4 + lat * rad / 2)));
}
inline geo::Point_2D inverse_mercator(const geo::Point_2D& p)
{
  constexpr double r = 6378137.0, deg = 180.0 / M_PI;
  return geo::Point_2D(p.x / r * deg, (2 * std::atan(std::exp(p.y / r)) - M_PI / 2) * deg);
}

// A level bound to a map (no window) with a cache over `wkid`.
struct Bound_level {
  Bound_level(std::shared_ptr<mr::Grid_renderer> r, int wkid) : Bound_level(std::move(r), sr(wkid))
  {
  }
  Bound_level(std::shared_ptr<mr::Grid_renderer> r,
              const std::shared_ptr<geo::Spatial_reference>& reference)
      : renderer(std::move(r)), map(map_renderer_test::make_map()),
        cache(mr::Projection_cache::create(reference))
  {
    renderer->init(map, cache);
  }
  // Not handed to the map: it never draws, so nothing would release them.
  ~Bound_level() { renderer->uninitialize(nullptr); }

  // Empty sequences of the level's buffer, as a pulse hands it.
  std::unique_ptr<mr::Grid_renderer::Grid_sequences> sequences(double world, double upp) const
  {
    return std::make_unique<mr::Grid_renderer::Grid_sequences>(
        renderer->lines_buffer()->create_sequence_factory(mr::Sequence_factory_mode::all, world,
                                                          upp));
  }
  // One pulse's computation: what calculate answered and what it added.
  std::pair<bool, std::unique_ptr<mr::Grid_renderer::Grid_sequences>>
  calculate(const std::shared_ptr<mr::Display_properties>& d)
  {
    auto q =
        sequences(d->is_wrap_around() ? d->wrap_around_boundary() : -1.0, d->units_per_pixel());
    const bool redraw = renderer->calculate(d, *q);
    return {redraw, std::move(q)};
  }
  // A draw without a device does not exist; what draw records about the
  // loaded computation is marked here instead.
  std::shared_ptr<mr::Grid_renderer> renderer;
  std::shared_ptr<mr::Map> map;
  std::shared_ptr<mr::Projection_cache> cache;
};

// PROJ's coordinates by (wkid, lon, lat) as written in the fixture.
inline const std::map<std::tuple<int, double, double>, geo::Point_2D>& projected_points()
{
  static const auto table = [] {
    std::map<std::tuple<int, double, double>, geo::Point_2D> t;
    std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/grids/projected_points.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string wkid, lon, lat, x, y;
      std::getline(row, wkid, ',');
      std::getline(row, lon, ',');
      std::getline(row, lat, ',');
      std::getline(row, x, ',');
      std::getline(row, y, ',');
      t[{std::stoi(wkid), std::stod(lon), std::stod(lat)}] =
          geo::Point_2D(std::stod(x), std::stod(y));
    }
    return t;
  }();
  return table;
}

inline geo::Point_2D proj(int wkid, double lon, double lat)
{
  const auto& t = projected_points();
  const auto found = t.find({wkid, lon, lat});
  EXPECT_NE(found, t.end()) << "no fixture point " << wkid << " " << lon << " " << lat;
  return found == t.end() ? geo::Point_2D(NAN, NAN) : found->second;
}

// GeographicLib's lattice points, square names and polar limits
// (tests/data/grids/lattice_points.csv).
struct Lattice_point {
  std::string kind; // "utm", "square" or "ups"
  int zone = 0;
  double easting = 0, northing = 0, lat = 0, lon = 0;
  std::string name;
};

inline const std::vector<Lattice_point>& lattice_points()
{
  static const auto table = [] {
    std::vector<Lattice_point> t;
    std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/grids/lattice_points.csv");
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    const auto number = [](const std::string& s) { return s.empty() ? 0.0 : std::stod(s); };
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string f[7];
      for (auto& field : f)
        std::getline(row, field, ',');
      t.push_back(
          {f[0], std::stoi(f[1]), number(f[2]), number(f[3]), number(f[4]), number(f[5]), f[6]});
    }
    return t;
  }();
  return table;
}

// A lattice point's Web Mercator position with the longitude carried on
// past the antimeridian for the points of zones 1 and 60 beyond it, as the
// zone's own lattice lines run on, instead of wrapped to the world's other
// edge.
inline geo::Point_2D unwrapped_mercator(const Lattice_point& p)
{
  double lon = p.lon;
  if (p.zone == 60 && lon < 0)
    lon += 360;
  else if (p.zone == 1 && lon > 0)
    lon -= 360;
  return mercator(lon, p.lat);
}

} // namespace grid_test
