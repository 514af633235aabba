// The locators' own work once the parser has answered:
// - the index-based locator's post-processing of 100,000 scripted
//   candidates (thresholds, every attribute for "*", each location
//   reprojected to web Mercator) against PROJ's proj_trans_generic over
//   the same points plus a plain loop copying the same attribute maps,
//   which is what any locator must at least do with them;
// - a composite of three such locators against calling the three in turn
//   and naming each candidate's locator by hand;
// - the floor under the first: the peer's work plus making the candidates
//   locators hand out (address, score, a location point, the attributes).
#include "engine/address_search.h"
#include "engine/composite_locator.h"
#include "engine/configuration.h"
#include "engine/halvenn_locator.h"
#include "storage/plain_file.h"

#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

namespace {

constexpr std::size_t candidate_count = 100000;

// Answers every request with the same candidates.
class Fixed_search final : public Address_search {
public:
  explicit Fixed_search(Candidate_list answer) : answer_(std::move(answer)) {}
  void find_address(const Address&, bool, bool, const std::shared_ptr<Geometry::Envelope>&,
                    Candidate_list& out) override
  {
    out = answer_;
  }
  void find_location(const Geometry::Point&, double, double, const std::string&,
                     Candidate_list& out) override
  {
    out = answer_;
  }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return reference_;
  }

private:
  Candidate_list answer_;
  std::shared_ptr<Geometry::Spatial_reference> reference_ =
      Geometry::Spatial_reference::create(4326);
};

struct Scripted {
  std::vector<Geometry::Point_2D> points;
  Candidate_list candidates;
};

// Scores from 0.05 to 1, so that the candidate threshold drops about one
// in twenty; points anywhere Web Mercator reaches.
Scripted scripted(std::size_t count, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lon(-179.9, 179.9), lat(-84.0, 84.0), score(0.05, 1.0);
  Scripted s;
  for (std::size_t i = 0; i < count; ++i) {
    auto c = std::make_shared<Candidate>();
    const Geometry::Point_2D p(lon(random), lat(random));
    c->set_score(score(random));
    c->set_text(L"1" + std::to_wstring(i) + L" MAIN ST, SPRINGFIELD");
    c->set_geometry(std::make_shared<Geometry::Point>(p));
    c->set_property("Side", Variant(i % 2 ? L"R" : L"L"));
    s.points.push_back(p);
    s.candidates.push_back(std::move(c));
  }
  return s;
}

std::shared_ptr<Halvenn_locator> locator_over(Candidate_list answer)
{
  auto stream = std::make_shared<Plain_file>();
  stream->initialize(std::string(GAVLIN_GEOCODING_TEST_DATA) + "/locb_plain_locator.locb");
  auto configuration = std::make_shared<Halvenn_configuration>(stream, nullptr);
  return std::make_shared<Halvenn_locator>(configuration,
                                           std::make_shared<Fixed_search>(std::move(answer)));
}

const std::vector<std::string> every_field{"*"};

void BM_locator_candidates_to_3857(benchmark::State& state)
{
  const Scripted s = scripted(candidate_count, 142);
  const auto locator = locator_over(s.candidates);
  const auto mercator = Geometry::Spatial_reference::create(3857);
  std::vector<Address_candidate> out;
  for (auto _ : state) {
    locator->geocode_address({{"Street", "1 Main"}}, false, false, &every_field, nullptr, mercator,
                             out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(candidate_count));
}
BENCHMARK(BM_locator_candidates_to_3857)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
void BM_peer_proj_trans_generic_and_attribute_copies(benchmark::State& state)
{
  const Scripted s = scripted(candidate_count, 142);
  // The attribute maps a locator hands out, made beforehand.
  std::vector<std::unordered_map<std::string, std::string>> maps;
  for (const auto& c : s.candidates) {
    maps.push_back({{"Score", std::to_string(c->get_score() * 100)},
                    {"Match_addr", "1 MAIN ST, SPRINGFIELD"},
                    {"Side", "R"},
                    {"X", "12.5"}});
  }
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:3857", nullptr);
  PJ* p = proj_normalize_for_visualization(context, raw);
  proj_destroy(raw);
  std::vector<Geometry::Point_2D> buffer(s.points.size());
  std::vector<std::unordered_map<std::string, std::string>> copies;
  for (auto _ : state) {
    buffer = s.points;
    proj_trans_generic(p, PJ_FWD, &buffer[0].x, sizeof(Geometry::Point_2D), buffer.size(),
                       &buffer[0].y, sizeof(Geometry::Point_2D), buffer.size(), nullptr, 0, 0,
                       nullptr, 0, 0);
    copies.clear();
    for (std::size_t i = 0; i < maps.size(); ++i)
      if (s.candidates[i]->get_score() >= 0.1)
        copies.push_back(maps[i]);
    benchmark::DoNotOptimize(copies.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(candidate_count));
  proj_destroy(p);
  proj_context_destroy(context);
}
BENCHMARK(BM_peer_proj_trans_generic_and_attribute_copies)->Unit(benchmark::kMillisecond);

// The peer's work plus what every answer of a locator is made of: each
// candidate kept becomes an Address_candidate with its address text, its
// score and a location point of its own, the attribute copy moved in.
// Nothing is looked up or converted; this is the floor under
// BM_locator_candidates_to_3857 for the candidate type locators hand out.
void BM_floor_proj_trans_generic_and_candidates_made(benchmark::State& state)
{
  const Scripted s = scripted(candidate_count, 142);
  std::vector<std::unordered_map<std::string, std::string>> maps;
  std::vector<std::string> addresses;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    maps.push_back({{"Score", std::to_string(s.candidates[i]->get_score() * 100)},
                    {"Match_addr", "1 MAIN ST, SPRINGFIELD"},
                    {"Side", "R"},
                    {"X", "12.5"}});
    addresses.push_back("1" + std::to_string(i) + " MAIN ST, SPRINGFIELD");
  }
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:3857", nullptr);
  PJ* p = proj_normalize_for_visualization(context, raw);
  proj_destroy(raw);
  std::vector<Geometry::Point_2D> buffer(s.points.size());
  std::vector<Address_candidate> out;
  for (auto _ : state) {
    buffer = s.points;
    proj_trans_generic(p, PJ_FWD, &buffer[0].x, sizeof(Geometry::Point_2D), buffer.size(),
                       &buffer[0].y, sizeof(Geometry::Point_2D), buffer.size(), nullptr, 0, 0,
                       nullptr, 0, 0);
    out.clear();
    for (std::size_t i = 0; i < maps.size(); ++i) {
      const double score = s.candidates[i]->get_score();
      if (score < 0.1)
        continue;
      Address_candidate c;
      c.address = addresses[i];
      c.score = score * 100;
      c.location = std::make_shared<Geometry::Point>(buffer[i]);
      c.attributes = maps[i];
      out.push_back(std::move(c));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(candidate_count));
  proj_destroy(p);
  proj_context_destroy(context);
}
BENCHMARK(BM_floor_proj_trans_generic_and_candidates_made)->Unit(benchmark::kMillisecond);
#endif

constexpr std::size_t participant_candidates = 2000;

struct Three {
  std::vector<std::shared_ptr<Halvenn_locator>> locators;
  std::unique_ptr<Composite_locator> composite;

  Three()
  {
    std::vector<Composite_locator::Participant> participants;
    for (unsigned i = 0; i < 3; ++i) {
      locators.push_back(locator_over(scripted(participant_candidates, 200 + i).candidates));
      Composite_locator::Participant p;
      p.locator = locators.back();
      p.inputs = {"Street", "City"};
      p.name = "Part" + std::to_string(i);
      participants.push_back(std::move(p));
    }
    composite = std::make_unique<Composite_locator>(Description_entries{}, std::move(participants));
  }
};

void BM_composite_of_three(benchmark::State& state)
{
  Three three;
  std::vector<Address_candidate> out;
  for (auto _ : state) {
    three.composite->geocode_address({{"Street", "1 Main"}, {"City", "Springfield"}}, false, false,
                                     &every_field, nullptr, nullptr, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_composite_of_three)->Unit(benchmark::kMillisecond);

void BM_three_locators_in_turn(benchmark::State& state)
{
  Three three;
  std::vector<Address_candidate> out, one;
  const char* names[] = {"Part0", "Part1", "Part2"};
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < 3; ++i) {
      three.locators[i]->geocode_address({{"Street", "1 Main"}, {"City", "Springfield"}}, false,
                                         false, &every_field, nullptr, nullptr, one);
      for (Address_candidate& c : one) {
        c.attributes["Loc_name"] = names[i];
        out.push_back(std::move(c));
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_three_locators_in_turn)->Unit(benchmark::kMillisecond);

} // namespace
