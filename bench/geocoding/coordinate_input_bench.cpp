// Military grid references through the plugins, per reference: CreatePointMGRS
// reading a typed reference of four elements into a point candidate and
// ReverseMGRS giving a point its reference, beside GeographicLib's MGRS and
// UTMUPS doing the same conversions on the same 1,000 random points (those
// in the UTM area).
#include "engine/plugins/mgrs_plugins.h"

#include "geocoding/property_set.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#endif

#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

namespace {

// The smallest buffer a plugin can read its inputs from: it owns the values in memory. Neither
// accessor checks the index, so callers have to stay below size().
class Values final : public Value_buffer {
public:
  explicit Values(std::vector<Variant> values) : values_(std::move(values)) {}
  std::uint32_t size() const override { return static_cast<std::uint32_t>(values_.size()); }
  bool get_value(std::uint32_t index, Variant& out) override
  {
    out = values_[index];
    return true;
  }
  const Variant& get_value_ex(std::uint32_t index) const override { return values_[index]; }

private:
  std::vector<Variant> values_;
};

// Points and their references in parallel: texts[i] is the reference of points[i], and both
// plugins and peers work from this one set.
struct References {
  std::vector<Geometry::Point_2D> points;
  std::vector<std::string> texts; // as the project writes them, without spaces
  References()
  {
    // A fixed seed gives the same points in every run.
    std::mt19937 rng(153);
    // Longitude is x and latitude is y. The latitudes stay between 80 degrees south and 84 north,
    // the limits of UTM, so the polar grid is not involved.
    std::uniform_real_distribution<double> lon(-179.9, 179.9);
    std::uniform_real_distribution<double> lat(-79.9, 83.9);
    for (int i = 0; i < 1000; ++i)
      points.emplace_back(lon(rng), lat(rng));
    const auto sr = Geometry::Spatial_reference::create(4326);
    // All points are converted in one call, and the texts are kept in the order they come back.
    for (const std::string& t :
         sr->to_military_grid(Geometry::Spatial_reference::mgrs_automatic, 5, true, false, points))
      texts.push_back(t);
  }
};

const References& references()
{
  static const References data;
  return data;
}

void BM_mgrs_plugin_reference_to_point(benchmark::State& state)
{
  const References& data = references();
  std::vector<Values> inputs;
  for (const std::string& t : data.texts) {
    const std::wstring w(t.begin(), t.end());
    // Cut at fixed places: two digits of zone, the band letter, two letters of the 100 km square,
    // and the rest as the digits. 31UDQ4825111932 gives 31, U, DQ and 4825111932. A zone of one
    // digit would shift every cut.
    inputs.emplace_back(std::vector<Variant>{Variant(w.substr(0, 2)), Variant(w.substr(2, 1)),
                                             Variant(w.substr(3, 2)), Variant(w.substr(5))});
  }
  Plugin_MGRS plugin;
  Property_set_impl settings;
  // Has to be set before initialize, which is handed the settings.
  settings.set_property("GZDand100kmIDOption", Variant(3));
  plugin.initialize(settings, nullptr, {});
  // One reference per iteration, going round the 1,000 inputs, so the time reported is that of a
  // single conversion.
  std::size_t i = 0;
  for (auto _ : state) {
    Variant result;
    plugin.calculate(&inputs[i], nullptr, result);
    benchmark::DoNotOptimize(result);
    if (++i == inputs.size())
      i = 0;
  }
}
BENCHMARK(BM_mgrs_plugin_reference_to_point);

void BM_mgrs_reverse_plugin_point_to_reference(benchmark::State& state)
{
  const References& data = references();
  std::vector<Values> inputs;
  // The point is passed as a shared pointer to its base class, and the second input is left empty.
  // Building them here keeps the allocations out of the loop.
  for (const auto& p : data.points)
    inputs.emplace_back(std::vector<Variant>{
        Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(p))),
        Variant()});
  Plugin_MGRS_reverse plugin;
  std::size_t i = 0;
  for (auto _ : state) {
    Variant result;
    plugin.calculate(&inputs[i], nullptr, result);
    benchmark::DoNotOptimize(result);
    if (++i == inputs.size())
      i = 0;
  }
}
BENCHMARK(BM_mgrs_reverse_plugin_point_to_reference);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
void BM_geographiclib_mgrs_reference_to_point(benchmark::State& state)
{
  const References& data = references();
  std::size_t i = 0;
  for (auto _ : state) {
    int zone;
    bool north;
    double x, y, lat, lon;
    int precision;
    // Two steps: the text gives zone, hemisphere and metres on the grid, and only the second call
    // turns those into latitude and longitude.
    GeographicLib::MGRS::Reverse(data.texts[i], zone, north, x, y, precision);
    GeographicLib::UTMUPS::Reverse(zone, north, x, y, lat, lon);
    benchmark::DoNotOptimize(lat);
    benchmark::DoNotOptimize(lon);
    if (++i == data.texts.size())
      i = 0;
  }
}
BENCHMARK(BM_geographiclib_mgrs_reference_to_point);

void BM_geographiclib_mgrs_point_to_reference(benchmark::State& state)
{
  const References& data = references();
  std::size_t i = 0;
  for (auto _ : state) {
    int zone;
    bool north;
    double x, y;
    // The library takes latitude first, so y is passed before x.
    GeographicLib::UTMUPS::Forward(data.points[i].y, data.points[i].x, zone, north, x, y);
    std::string text;
    // Passing the latitude lets the library pick the band letter from it. A precision of 5 means
    // five digits each for easting and northing, one metre.
    GeographicLib::MGRS::Forward(zone, north, x, y, data.points[i].y, 5, text);
    benchmark::DoNotOptimize(text);
    if (++i == data.points.size())
      i = 0;
  }
}
BENCHMARK(BM_geographiclib_mgrs_point_to_reference);
#endif

} // namespace
