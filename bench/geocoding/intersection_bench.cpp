// The intersection plugins at locator scale. Intersection joins two streets
// of 10,000 segments each whose ends lie on a shared grid, through its
// plugin interface (reading the candidates' geometries, sorting, joining,
// making the answer), beside GEOS building an STRtree over the second
// street's end points and querying it with every end point of the first
// (over points made beforehand, and starting from the same candidates).
// ReverseGeocodeIntersections runs one session over 100,000 named segments
// all within 500 m of the location, fed in random order: over records that
// hold their polylines (and the ends kept with them), and over records that
// read them from a geometry storage as the index's records do.
#include "engine/candidate.h"
#include "engine/database_record.h"
#include "engine/plugins/intersection_plugin.h"
#include "engine/plugins/reverse_intersection_plugin.h"
#include "engine/index/geometry_storage.h"
#include "storage/bit_stream.h"

#include "index_encoding.h"

#include "geocoding/property_set.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

namespace {

class Bench_record final : public Database_record {
public:
  Bench_record(std::wstring name, std::shared_ptr<Geometry::Geometry> geometry)
      : geometry_(std::move(geometry)), name_(std::move(name))
  {
  }
  std::uint32_t get_id() override { return 1; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    if (field != 0)
      return false;
    text = name_;
    return true;
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    out = geometry_.get();
    return true;
  }
  // Kept once read, with its ends, as the index's records keep theirs.
  const std::shared_ptr<Geometry::Geometry>*
  get_geometry_view(std::shared_ptr<Geometry::Geometry>&) override
  {
    return &geometry_.get();
  }
  bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    return geometry_.get_path_ends(first, last);
  }
  bool get_kept_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    return geometry_.get_path_ends(first, last);
  }

private:
  Held_geometry geometry_;
  std::wstring name_;
};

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

// The feature the reverse search hands over, evaluated on request.
struct One_value final : Value_buffer {
  const Variant* value = nullptr;
  std::uint32_t size() const override { return 1; }
  bool get_value(std::uint32_t, Variant& out) override
  {
    out = *value;
    return true;
  }
  const Variant& get_value_ex(std::uint32_t) const override { return *value; }
};

std::shared_ptr<Candidate> segment(const Geometry::Point_2D& a, const Geometry::Point_2D& b,
                                   const std::wstring& name)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(a);
  line->line_to(b);
  auto c = std::make_shared<Candidate>();
  c->set_record(std::make_shared<Bench_record>(name, std::move(line)));
  c->set_text(name);
  c->set_score(90);
  return c;
}

// Two streets of 10,000 segments each; their ends lie on a 300 x 300 grid
// (metres), so about one end in five meets an end of the other street.
struct Two_streets {
  std::vector<Geometry::Point_2D> ends[2];
  Variant streets[2];
  Two_streets()
  {
    std::mt19937 rng(150);
    std::uniform_int_distribution<int> cell(0, 299);
    for (int s = 0; s < 2; ++s) {
      std::vector<Variant> segments;
      for (int i = 0; i < 10000; ++i) {
        const Geometry::Point_2D a(500000.0 + cell(rng) * 10.0, 4000000.0 + cell(rng) * 10.0);
        const Geometry::Point_2D b(500000.0 + cell(rng) * 10.0, 4000000.0 + cell(rng) * 10.0);
        ends[s].push_back(a);
        ends[s].push_back(b);
        segments.emplace_back(segment(a, b, s == 0 ? L"MAIN ST" : L"OAK AVE"));
      }
      streets[s] = Variant(std::move(segments));
    }
  }
};

const Two_streets& two_streets()
{
  static const Two_streets data;
  return data;
}

void BM_intersection_plugin_10000_by_10000(benchmark::State& state)
{
  const Two_streets& data = two_streets();
  Plugin_intersection plugin;
  Values values({data.streets[0], data.streets[1]});
  std::size_t pairs = 0;
  for (auto _ : state) {
    Variant result;
    plugin.calculate(&values, nullptr, result);
    pairs = result.get_array().size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_intersection_plugin_10000_by_10000)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
// The end points of a street's segments as GEOS points.
std::vector<GEOSGeometry*> geos_ends(GEOSContextHandle_t context, const Variant& street)
{
  std::vector<GEOSGeometry*> points;
  for (const Variant& v : street.get_array()) {
    const auto& path = static_cast<const Geometry::Multi_path&>(*v.get_candidate()->get_geometry());
    for (const int i : {0, path.get_point_count() - 1}) {
      const Geometry::Point_2D p = path.get_xy(i);
      points.push_back(GEOSGeom_createPointFromXY_r(context, p.x, p.y));
    }
  }
  return points;
}

std::size_t geos_join(GEOSContextHandle_t context, const std::vector<GEOSGeometry*>& first,
                      const std::vector<GEOSGeometry*>& second)
{
  GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
  for (GEOSGeometry* g : second)
    GEOSSTRtree_insert_r(context, tree, g, g);
  std::size_t found = 0;
  for (GEOSGeometry* g : first)
    GEOSSTRtree_query_r(
        context, tree, g,
        [](void* item, void* user) {
          benchmark::DoNotOptimize(item);
          ++*static_cast<std::size_t*>(user);
        },
        &found);
  GEOSSTRtree_destroy_r(context, tree);
  return found;
}

void destroy(GEOSContextHandle_t context, std::vector<GEOSGeometry*>& points)
{
  for (GEOSGeometry* g : points)
    GEOSGeom_destroy_r(context, g);
  points.clear();
}

// The tree built and queried over end points made once beforehand.
void BM_geos_strtree_end_points_10000_by_10000(benchmark::State& state)
{
  const Two_streets& data = two_streets();
  GEOSContextHandle_t context = GEOS_init_r();
  std::vector<GEOSGeometry*> first = geos_ends(context, data.streets[0]);
  std::vector<GEOSGeometry*> second = geos_ends(context, data.streets[1]);
  std::size_t pairs = 0;
  for (auto _ : state)
    pairs = geos_join(context, first, second);
  state.counters["pairs"] = static_cast<double>(pairs);
  destroy(context, first);
  destroy(context, second);
  GEOS_finish_r(context);
}
BENCHMARK(BM_geos_strtree_end_points_10000_by_10000)->Unit(benchmark::kMillisecond);

// The same, starting as the plugin does from the street candidates: their
// end points are read and made into GEOS points on every call.
void BM_geos_strtree_from_candidates_10000_by_10000(benchmark::State& state)
{
  const Two_streets& data = two_streets();
  GEOSContextHandle_t context = GEOS_init_r();
  std::size_t pairs = 0;
  for (auto _ : state) {
    std::vector<GEOSGeometry*> first = geos_ends(context, data.streets[0]);
    std::vector<GEOSGeometry*> second = geos_ends(context, data.streets[1]);
    pairs = geos_join(context, first, second);
    destroy(context, first);
    destroy(context, second);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  GEOS_finish_r(context);
}
BENCHMARK(BM_geos_strtree_from_candidates_10000_by_10000)->Unit(benchmark::kMillisecond);
#endif

// 100,000 segments of 40 streets within 500 m (0.0045 degrees of latitude)
// of the location, on a grid of 5 m, in random order.
struct Neighbourhood {
  std::vector<Variant> features;
  Neighbourhood()
  {
    std::mt19937 rng(151);
    const double step = 0.0000449;
    std::uniform_int_distribution<int> cell(-70, 70);
    std::uniform_int_distribution<int> street(0, 39);
    while (features.size() < 100000) {
      const int i = cell(rng);
      const int j = cell(rng);
      const Geometry::Point_2D a(-122.4 + i * step / 0.79, 37.7 + j * step);
      const Geometry::Point_2D b = (rng() & 1) ? Geometry::Point_2D(a.x + step / 0.79, a.y)
                                               : Geometry::Point_2D(a.x, a.y + step);
      features.emplace_back(segment(a, b, L"STREET " + std::to_wstring(street(rng))));
    }
  }
};

// One neighbourhood for the session and the reading floors beside it, so
// that they read the same objects wherever they lie in memory.
const Neighbourhood& neighbourhood()
{
  static const Neighbourhood data;
  return data;
}

// One plugin set up for the neighbourhood's search: the location and the
// distance of 500 m, and a whole session over the features given.
struct Reverse_search {
  Plugin_reverse_intersection plugin;
  Values start{{Variant(std::shared_ptr<Geometry::Geometry>(
                    std::make_shared<Geometry::Point>(-122.40001, 37.70002))),
                Variant(0.0045)}};
  Reverse_search()
  {
    Property_set_impl settings;
    settings.set_property("FeatureNameFields", Variant(L"Name"));
    plugin.initialize(settings, nullptr, {{"Name", 0}});
  }
  Variant run(const std::vector<Variant>& features)
  {
    plugin.start_session(&start);
    One_value feature;
    Variant unused;
    for (const Variant& f : features) {
      feature.value = &f;
      plugin.calculate(&feature, nullptr, unused);
    }
    Variant result;
    plugin.finish_session(nullptr, result);
    return result;
  }
};

void BM_reverse_intersection_100000_within_500m(benchmark::State& state)
{
  const Neighbourhood& data = neighbourhood();
  Reverse_search search;
  for (auto _ : state) {
    Variant result = search.run(data.features);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_reverse_intersection_100000_within_500m)->Unit(benchmark::kMillisecond);

// The neighbourhood again as a geometry storage: the same cells on a grid
// of 79 units per 5 m of latitude, 100 blocks of 1,000 segments.
struct Stored_neighbourhood {
  std::vector<std::int32_t> xy;
  std::vector<std::wstring> names;
  std::vector<unsigned char> bytes;
  Stored_neighbourhood()
  {
    std::mt19937 rng(151);
    const double step = 0.0000449;
    const double unit = step / 79;
    std::uniform_int_distribution<int> cell(-70, 70);
    std::uniform_int_distribution<int> street(0, 39);
    while (names.size() < 100000) {
      const std::int32_t x = (cell(rng) + 71) * 100;
      const std::int32_t y = (cell(rng) + 71) * 79;
      const bool east = rng() & 1;
      xy.insert(xy.end(), {x, y, east ? x + 100 : x, east ? y : y + 79});
      names.push_back(L"STREET " + std::to_wstring(street(rng)));
    }
    bytes = index_encoding::geometry_storage_bytes(
        {xy, 100000, 2, 1000, unit, -122.4 - 71 * 100 * unit, 37.7 - 71 * 79 * unit, 6});
  }
};

const Stored_neighbourhood& stored_neighbourhood()
{
  static const Stored_neighbourhood data;
  return data;
}

// A record as the record cursor makes it: the name at hand, the segment
// read from the storage once asked for, and its ends told from the
// storage's decoded points while it is not.
class Stored_record final : public Database_record {
public:
  Stored_record(Geometry_storage& storage, std::uint32_t id, const std::wstring& name,
                std::size_t& made)
      : storage_(storage), id_(id), name_(name), made_(made)
  {
  }
  std::uint32_t get_id() override { return id_; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    if (field != 0)
      return false;
    text = name_;
    return true;
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    out = *get_geometry_view(out);
    return true;
  }
  const std::shared_ptr<Geometry::Geometry>*
  get_geometry_view(std::shared_ptr<Geometry::Geometry>&) override
  {
    if (!geometry_) {
      geometry_ = storage_.get_geometry(id_);
      ++made_;
    }
    return &geometry_;
  }
  bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    if (!geometry_ && storage_.get_polyline_ends(id_, first, last))
      return true;
    return Database_record::get_path_ends(first, last);
  }

private:
  Geometry_storage& storage_;
  std::uint32_t id_;
  const std::wstring& name_;
  std::size_t& made_;
  std::shared_ptr<Geometry::Geometry> geometry_;
};

// Every search reads new records, made here outside the timing, in the
// storage's order as the cursor hands them out.
void BM_reverse_intersection_100000_within_500m_from_storage(benchmark::State& state)
{
  const Stored_neighbourhood& data = stored_neighbourhood();
  Geometry_storage_impl storage;
  storage.initialize(
      std::make_shared<Bit_stream>(std::make_shared<index_encoding::Memory_stream>(data.bytes)),
      {0});
  Reverse_search search;
  std::vector<Variant> features;
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    features.clear();
    for (std::uint32_t i = 0; i < data.names.size(); ++i) {
      auto c = std::make_shared<Candidate>();
      c->set_record(std::make_shared<Stored_record>(storage, i, data.names[i], made));
      features.emplace_back(std::move(c));
    }
    state.ResumeTiming();
    Variant result = search.run(features);
    benchmark::DoNotOptimize(result);
    if (result.type() != Variant_type::candidate)
      state.SkipWithError("no intersection found");
  }
  const double searches = static_cast<double>(state.iterations());
  state.counters["decoded_per_search"] = static_cast<double>(storage.records_decoded()) / searches;
  state.counters["made_per_search"] = static_cast<double>(made) / searches;
}
BENCHMARK(BM_reverse_intersection_100000_within_500m_from_storage)->Unit(benchmark::kMillisecond);

// The floor under the session: taking each feature from its buffer and
// reading its record's geometry and two end points, nothing more.
void BM_reading_ends_of_100000_segments(benchmark::State& state)
{
  const Neighbourhood& data = neighbourhood();
  One_value feature;
  for (auto _ : state) {
    double sum = 0.0;
    for (const Variant& f : data.features) {
      feature.value = &f;
      Variant v;
      feature.get_value(0, v);
      std::shared_ptr<Geometry::Geometry> g;
      v.get_candidate()->get_record()->get_geometry(g);
      const auto& path = static_cast<const Geometry::Multi_path&>(*g);
      sum += path.get_xy(0).x + path.get_xy(path.get_point_count() - 1).y;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_reading_ends_of_100000_segments)->Unit(benchmark::kMillisecond);

// The same reads without touching a reference count: the feature where
// the buffer stores it and the geometry where the record keeps it.
void BM_reading_ends_in_place_of_100000_segments(benchmark::State& state)
{
  const Neighbourhood& data = neighbourhood();
  One_value feature;
  for (auto _ : state) {
    double sum = 0.0;
    for (const Variant& f : data.features) {
      feature.value = &f;
      std::shared_ptr<Geometry::Geometry> scratch;
      const auto& path = static_cast<const Geometry::Multi_path&>(
          **feature.get_value_ex(0).get_candidate()->get_record()->get_geometry_view(scratch));
      sum += path.get_xy(0).x + path.get_xy(path.get_point_count() - 1).y;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_reading_ends_in_place_of_100000_segments)->Unit(benchmark::kMillisecond);

} // namespace
