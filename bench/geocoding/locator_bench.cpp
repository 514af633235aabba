// The locators' own work once the parser has answered:
// - the index-based locator's post-processing of 100,000 scripted
//   candidates (thresholds, every attribute for "*", each location
//   reprojected to web Mercator) beside its floor in one loop: PROJ's
//   proj_trans_generic over the same points and the same answer made
//   straight from the candidates (see Post_processing_floor);
// - a composite of three such locators against calling the three in turn
//   and naming each candidate's locator by hand.
#include "engine/address_search.h"
#include "engine/candidate.h"
#include "engine/composite_locator.h"
#include "engine/configuration.h"
#include "engine/halvenn_locator.h"
#include "storage/plain_file.h"

#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include "common/string_utils.h"

#include "../paired_timing.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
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

#ifdef GAVLIN_BENCH_HAVE_PROJ
// A number's text as the locator's values give it: six significant digits.
std::string six_digits(double value)
{
  char buffer[32];
  const auto written =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
  return std::string(buffer, written.ptr);
}

// The floor under the locator's post-processing: exactly what its answer
// requires of each candidate, written for this locator's four output
// fields. The candidates under the threshold are dropped; the locations
// are projected in one proj_trans_generic call; each kept candidate
// becomes an Address_candidate with its address, score, a location point
// of its own and its attributes: the score's and X's texts, the address
// text and the "Side" property, all read from the candidate and made
// UTF-8.
// It leaves out what serves any locator rather than this one: reading the
// schema's output fields (their visibility, the wanted names, the value
// sources and formatters) and asking each value source by field name.
// Its six-digit texts are the library's exact rounding (std::to_chars);
// the locator's values reach the same texts a shorter way
// (engine/six_digit_text.h), which the answers' check compares.
class Post_processing_floor {
public:
  Post_processing_floor()
  {
    context_ = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(context_, "EPSG:4326", "EPSG:3857", nullptr);
    projection_ = proj_normalize_for_visualization(context_, raw);
    proj_destroy(raw);
  }
  ~Post_processing_floor()
  {
    proj_destroy(projection_);
    proj_context_destroy(context_);
  }
  Post_processing_floor(const Post_processing_floor&) = delete;
  Post_processing_floor& operator=(const Post_processing_floor&) = delete;

  void run(const Scripted& s, std::vector<Address_candidate>& out)
  {
    kept_.clear();
    buffer_.clear();
    for (const auto& candidate : s.candidates)
      if (candidate->get_score() * 100.0 >= 10.0) {
        kept_.push_back(candidate.get());
        buffer_.push_back(point_of(*candidate).get_xy());
      }
    proj_trans_generic(projection_, PJ_FWD, &buffer_[0].x, sizeof(Geometry::Point_2D),
                       buffer_.size(), &buffer_[0].y, sizeof(Geometry::Point_2D), buffer_.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    out.clear();
    out.reserve(kept_.size());
    Variant side;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      const Candidate& candidate = *kept_[i];
      Address_candidate c;
      c.score = candidate.get_score() * 100.0;
      c.location = std::make_shared<Geometry::Point>(buffer_[i]);
      Common::String_utils::wstring_to_string(candidate.get_text(), c.address);
      candidate.get_property("Side", side);
      c.attributes.reserve(4);
      c.attributes.emplace("X", six_digits(point_of(candidate).get_x()));
      c.attributes.emplace("Side", side.utf8_text());
      c.attributes.emplace("Match_addr", c.address);
      c.attributes.emplace("Score", six_digits(c.score));
      out.push_back(std::move(c));
    }
  }

private:
  const Geometry::Point& point_of(const Candidate& candidate)
  {
    return static_cast<const Geometry::Point&>(*candidate.get_geometry_view(scratch_));
  }

  PJ_CONTEXT* context_ = nullptr;
  PJ* projection_ = nullptr;
  std::vector<const Candidate*> kept_;
  std::vector<Geometry::Point_2D> buffer_;
  std::shared_ptr<Geometry::Geometry> scratch_;
};

bool same_candidates(const std::vector<Address_candidate>& a,
                     const std::vector<Address_candidate>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto* p = dynamic_cast<const Geometry::Point*>(a[i].location.get());
    const auto* q = dynamic_cast<const Geometry::Point*>(b[i].location.get());
    if (a[i].address != b[i].address || a[i].score != b[i].score ||
        a[i].attributes != b[i].attributes || !p || !q ||
        std::abs(p->get_x() - q->get_x()) > 1e-6 || std::abs(p->get_y() - q->get_y()) > 1e-6)
      return false;
  }
  return true;
}

// The locator's post-processing of the scripted candidates, every field
// asked for and each location reprojected to web Mercator, beside its
// floor in one loop; both answers are checked equal first.
void BM_locator_candidates_to_3857(benchmark::State& state)
{
  const Scripted s = scripted(candidate_count, 142);
  const auto locator = locator_over(s.candidates);
  const auto mercator = Geometry::Spatial_reference::create(3857);
  Post_processing_floor floor;
  std::vector<Address_candidate> ours, theirs;
  locator->geocode_address({{"Street", "1 Main"}}, false, false, &every_field, nullptr, mercator,
                           ours);
  floor.run(s, theirs);
  if (!same_candidates(ours, theirs)) {
    state.SkipWithError("the locator's candidates differ from the floor's");
    return;
  }
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    pair.run(
        [&] {
          locator->geocode_address({{"Street", "1 Main"}}, false, false, &every_field, nullptr,
                                   mercator, ours);
          benchmark::DoNotOptimize(ours.data());
        },
        [&] {
          floor.run(s, theirs);
          benchmark::DoNotOptimize(theirs.data());
        });
  }
  pair.report(state, static_cast<double>(candidate_count));
}
BENCHMARK(BM_locator_candidates_to_3857)->Unit(benchmark::kMillisecond);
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
