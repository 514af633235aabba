// A compiled built-in directions rule evaluated over 100,000 record pairs,
// beside the same expression written by hand in C++ over the same
// evaluators (the tree may cost at most 1.5 times the hand code). Both
// sides count the pairs where the rule holds, checked equal before timing.
#include "directions_rule.h"
#include "recognition_data.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using Value_type = Wexo_ostrel::Geodatabase::Value_type;

// One more than the 100,000 pairs, because pair i joins records i - 1 and i and i starts at 1; the
// item counts below therefore use record_count - 1.
constexpr int record_count = 100001;

// Per-record values, as the recognition data's evaluators give them.
class Array_evaluator : public Recognition_data::Evaluator_base {
public:
  Array_evaluator(std::string name, Value_type type) : Evaluator_base(std::move(name), type) {}
  using Evaluator_base::get_edge_info;
  void get_table_info(std::int32_t& value) const override { value = record_count; }
  // Route fills one vector per evaluator, so an evaluator must be asked for the type it was filled
  // with: NAME as text, ROADGROUP as int, the two angles as double. Another overload would index
  // an empty vector, and the index is not checked.
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    value = ints[record];
  }
  void get_edge_info(std::int32_t record, double& value) const override { value = doubles[record]; }
  void get_edge_info(std::int32_t record, std::string& value) const override
  {
    value = texts[record];
  }

  std::vector<std::int32_t> ints;
  std::vector<double> doubles;
  std::vector<std::string> texts;
};

struct Route {
  Route()
  {
    // The fixed seed gives both benchmarks the same records.
    std::mt19937 random(194);
    for (int i = 0; i < record_count; ++i) {
      // Long stretches of one highway, with changes of name and class.
      if (i == 0 || random() % 12 == 0)
        name_text = random() % 10 == 0 ? "" : "Highway " + std::to_string(random() % 50);
      // Of the four classes, 2 and 6 pass the rule's last test and 1 and 3 fail it.
      if (i == 0 || random() % 15 == 0)
        road_class = std::vector<int>{2, 6, 1, 3}[random() % 4];
      name.texts.push_back(name_text);
      road.ints.push_back(road_class);
      // About three turns in four shrink to within 9 degrees of straight on, so the turn test is
      // passed over quickly for most pairs but still gets real turns.
      turn.doubles.push_back(std::uniform_real_distribution<double>(-180.0, 180.0)(random) *
                             (random() % 4 == 0 ? 1.0 : 0.05));
      curve.doubles.push_back(std::uniform_real_distribution<double>(-10.0, 10.0)(random));
    }
    // This order is a contract: Evaluator_places picks the evaluators by index, with NAME at 1 and
    // CURVE_ANGLE at 4.
    for (Array_evaluator* e : {&count, &name, &road, &turn, &curve})
      evaluators.emplace_back(*e);
  }

  Array_evaluator count{"RECORDS_COUNT", Value_type::int32};
  Array_evaluator name{"NAME", Value_type::text};
  Array_evaluator road{"ROADGROUP", Value_type::null};
  Array_evaluator turn{"TURNANGLE", Value_type::float64};
  Array_evaluator curve{"CURVE_ANGLE", Value_type::float64};
  Recognition_data::Evaluators evaluators;
  std::string name_text;
  int road_class = 2;
};

const Route& route()
{
  // Built on the first call, which both benchmarks make while compiling the rule, so filling the
  // records stays out of the timed loops.
  static const Route r;
  return r;
}

// by_hand repeats this logic with its own constants, so a change here needs the same change there,
// or the hand benchmark stops with an error.
const char* const rule_text =
    "Not (changed(NAME) Or checkValue(NAME, eNull) Or changed(ROADGROUP) Or "
    "checkTurnAngle(90, 270)) And (checkValue(ROADGROUP, wexoRCHighway) Or "
    "checkValue(ROADGROUP, wexoRCMajorRoad))";

// Brings a finite angle into [0, 360): -90 becomes 270 and 725 becomes 5. The second loop must
// follow the first, since a tiny negative angle plus 360 can round to exactly 360, which then
// becomes 0.
double normalize(double angle)
{
  while (angle < 0.0)
    angle += 360.0;
  while (angle >= 360.0)
    angle -= 360.0;
  return angle;
}

// The evaluators as the recognition data hands them out, by place.
struct Evaluator_places {
  explicit Evaluator_places(const Recognition_data::Evaluators& list)
      : name(list[1].get()), road(list[2].get()), turn(list[3].get()), curve(list[4].get())
  {
  }
  const Recognition_data::Evaluator_base& name;
  const Recognition_data::Evaluator_base& road;
  const Recognition_data::Evaluator_base& turn;
  const Recognition_data::Evaluator_base& curve;
};

// The rule by hand, asking the evaluators in the same order as the tree.
bool by_hand(const Evaluator_places& r, int from, int to)
{
  std::string a;
  std::string b;
  r.name.get_edge_info(from, a);
  r.name.get_edge_info(to, b);
  if (a != b)
    return false;
  // Read again although b already holds it, to match the tree's separate checkValue call.
  std::string last;
  r.name.get_edge_info(to, last);
  if (last.empty())
    return false;
  int ra = 0;
  int rb = 0;
  r.road.get_edge_info(from, ra);
  r.road.get_edge_info(to, rb);
  if (ra != rb)
    return false;
  auto angle = [&](const Recognition_data::Evaluator_base& e, int i) {
    double v = 0.0;
    e.get_edge_info(i, v);
    return v;
  };
  double sum = 0.0;
  // Sums turn and curve over the records after from, then takes off the last record's curve. For
  // neighbours 4 and 5 that leaves just the turn of 5. An empty or overlong span keeps the sum at
  // 0, which is no turn.
  if (from + 1 <= to && to < record_count) {
    for (int i = from + 1; i <= to; ++i)
      sum += angle(r.turn, i) + angle(r.curve, i);
    sum -= angle(r.curve, to);
  }
  sum = normalize(sum);
  bool turned = false;
  if (sum >= 90.0 && sum <= 270.0) {
    // A sum in range counts at once when to is one of the last two records. Otherwise it must stay
    // in range with from's own angles and the next turn added: 100 + 5 + 3 - 30 = 78 is no turn.
    if (to + 1 >= record_count - 1) {
      turned = true;
    } else {
      const double e =
          normalize(sum + angle(r.turn, from) + angle(r.curve, from) + angle(r.turn, to + 1));
      turned = e >= 90.0 && e <= 270.0;
    }
  }
  if (turned)
    return false;
  int c = 0;
  r.road.get_edge_info(to, c);
  if (c == 2)
    return true;
  r.road.get_edge_info(to, c);
  return c == 6;
}

long long count_by_rule(const Directions_rule& rule)
{
  long long holds = 0;
  for (int i = 1; i < record_count; ++i)
    holds += rule.evaluate(Directions_rule::Context(i - 1, i));
  return holds;
}

long long count_by_hand(const Route& route)
{
  const Evaluator_places r(route.evaluators);
  long long holds = 0;
  for (int i = 1; i < record_count; ++i)
    holds += by_hand(r, i - 1, i);
  return holds;
}

void BM_rule_tree(benchmark::State& state)
{
  Directions_rule rule;
  if (!rule.create(rule_text, route().evaluators)) {
    state.SkipWithError("the rule did not compile");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(count_by_rule(rule));
  state.SetItemsProcessed(state.iterations() * (record_count - 1));
  // Runs one more pass after the timed loop, so the counter adds nothing to the measured time.
  state.counters["holds"] = static_cast<double>(count_by_rule(rule));
}

void BM_rule_by_hand(benchmark::State& state)
{
  Directions_rule rule;
  rule.create(rule_text, route().evaluators);
  if (count_by_hand(route()) != count_by_rule(rule)) {
    state.SkipWithError("the hand code and the tree differ");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(count_by_hand(route()));
  state.SetItemsProcessed(state.iterations() * (record_count - 1));
}

} // namespace

BENCHMARK(BM_rule_tree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rule_by_hand)->Unit(benchmark::kMillisecond);
