// The road names of a 2,000-record route: the name generator's update
// (component evaluators, duplicate test, fix-unnamed plugin and names
// sort) beside a hand-written loop that reads the same five fields per
// record through the traversal result and joins the components with
// std::string. Both sides read every field once per record; their names
// are checked equal before timing. The two sides run in one loop, in
// turns (bench/paired_timing.h), and the ratio counter is the hand loop's
// time over the generator's. The table is a feature class of 2,000
// named streets (prefix direction, street name, suffix type, language,
// one alternate) in a new geodatabase under the city network's index.
//
// The hand loop is the peer: what a user would write to name a route's
// records. A second pair, labelled "checked", times the generator beside
// a wider hand loop that also makes the checks every route's names need
// whatever their values: blanks at a component's ends, an alternate that
// repeats the primary, the preferred language, and whether a record's
// primary or alternate goes on as the next record's primary (which the
// names sort and the plugin decide on). Even that one leaves out the
// plugin's walk over unnamed gaps, the sort's backward pass and the
// components' presence, which names compare by.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Names --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "../paired_timing.h"
#include "directions_name_generator.h"
#include "directions_plugins.h"
#include "streets_network_file.h"
#include "traversal_result.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gdb = trevan_bench::gdb;
namespace trevan = Wexo_ostrel::Trevan;
using Definition = trevan_bench::Definition;
using Traversal_result = trevan::Details::Traversal_result;
using Name = trevan::Directions_name_generator::Name;

namespace {

constexpr int record_count = 2000;
constexpr int streets_source = 1;

// The streets' names and the route over every street, made once.
class Named_streets {
public:
  Named_streets() : file_("Names_ND", "Named_streets", fields_(), fill_sql_(), name_sets_())
  {
    traversal_ = std::make_unique<Traversal_result>(file_.view());
    traversal_->start_editing({"Minutes"});
    for (int id = 1; id <= record_count; ++id) {
      Traversal_result::Traversal_result_record record;
      record.edge_source = {{streets_source, id}, 0.0, 1.0};
      record.edge_costs = {100.0};
      traversal_->add_record(record);
    }
    traversal_->stop_editing({1.0});
  }
  ~Named_streets() { traversal_.reset(); }

  const Traversal_result& traversal() const { return *traversal_; }
  const std::vector<Definition::Directions::Source_directions>& sources() const
  {
    return file_.sources();
  }

private:
  static std::vector<std::string> fields_() { return {"PRE", "STREET", "STYPE", "LANG", "ALT"}; }
  static std::string fill_sql_()
  {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
           std::to_string(record_count) +
           ") INSERT INTO Named_streets (OBJECTID, PRE, STREET, STYPE, LANG, ALT) "
           "SELECT x, 'N', 'Street ' || x, 'St', 'en', 'Road ' || x FROM c";
  }
  static std::vector<Definition::Directions::Street_name_fields> name_sets_()
  {
    Definition::Directions::Street_name_fields primary;
    primary.prefix_direction_field_name = "PRE";
    primary.street_name_field_name = "STREET";
    primary.suffix_type_field_name = "STYPE";
    primary.language_field_name = "LANG";
    Definition::Directions::Street_name_fields alternate;
    alternate.street_name_field_name = "ALT";
    return {primary, alternate};
  }

  trevan_bench::Streets_network_file file_;
  std::unique_ptr<Traversal_result> traversal_;
};

Named_streets& streets()
{
  static Named_streets file;
  return file;
}

// A record's length from its first edge cost, as the plugin asks it.
class Record_length : public trevan::Traversal_result_access_evaluator {
public:
  Record_length() : Traversal_result_access_evaluator("LENGTH", gdb::Value_type::float64) {}
  void get_edge_info(std::int32_t record, double& value) const override
  {
    value = traversal_result_().get_record(record).edge_costs[0];
  }
  using Traversal_result_access_evaluator::get_edge_info;
};

// The peer: the five fields of each record, the primary's components
// joined with blanks, the alternate as read.
std::vector<std::pair<std::string, std::string>>
hand_written_names(const Traversal_result& traversal)
{
  std::vector<std::pair<std::string, std::string>> names(
      static_cast<std::size_t>(traversal.get_record_count()));
  for (std::int32_t r = 0; r < traversal.get_record_count(); ++r) {
    const auto& source = traversal.get_record(r).edge_source.source_object;
    std::string full;
    for (const char* field : {"PRE", "STREET", "STYPE"}) {
      const std::string part = static_cast<std::string>(traversal.get_field_value(source, field));
      if (part.empty())
        continue;
      if (!full.empty())
        full += ' ';
      full += part;
    }
    const std::string language =
        static_cast<std::string>(traversal.get_field_value(source, "LANG"));
    benchmark::DoNotOptimize(language.data());
    names[static_cast<std::size_t>(r)] = {
        std::move(full), static_cast<std::string>(traversal.get_field_value(source, "ALT"))};
  }
  return names;
}

// Whether a component has blanks at an end, which the names drop.
bool has_outer_blanks(const std::string& part)
{
  return !part.empty() && (std::isspace(static_cast<unsigned char>(part.front())) != 0 ||
                           std::isspace(static_cast<unsigned char>(part.back())) != 0);
}

// The wider loop: the peer's reads and joins with the checks above.
std::vector<std::pair<std::string, std::string>>
hand_written_checked_names(const Traversal_result& traversal)
{
  std::vector<std::pair<std::string, std::string>> names(
      static_cast<std::size_t>(traversal.get_record_count()));
  std::string previous_street;
  for (std::int32_t r = 0; r < traversal.get_record_count(); ++r) {
    const auto& source = traversal.get_record(r).edge_source.source_object;
    std::string full;
    std::string street;
    const char* const fields[] = {"PRE", "STREET", "STYPE"};
    for (const char* field : fields) {
      std::string part = static_cast<std::string>(traversal.get_field_value(source, field));
      if (has_outer_blanks(part))
        std::abort();
      if (part.empty())
        continue;
      if (!full.empty())
        full += ' ';
      full += part;
      if (field == fields[1])
        street = std::move(part);
    }
    const std::string language =
        static_cast<std::string>(traversal.get_field_value(source, "LANG"));
    // The preferred language comes first: here every name is English.
    if (language.compare(0, 2, "en") != 0 || has_outer_blanks(language))
      std::abort();
    std::string alternate = static_cast<std::string>(traversal.get_field_value(source, "ALT"));
    if (has_outer_blanks(alternate) || alternate == street)
      std::abort();
    // No road goes on from one record to the next in this table.
    if (r > 0 && (street == previous_street || alternate == previous_street))
      std::abort();
    previous_street = street;
    names[static_cast<std::size_t>(r)] = {std::move(full), std::move(alternate)};
  }
  return names;
}

struct Generator_side {
  Record_length length;
  trevan::Fix_unnamed_plugin plugin{0.5, length, Definition::Attribute_units::meters};
  std::unique_ptr<trevan::Directions_name_generator> generator;

  Generator_side()
  {
    using Attribute = trevan::Directions_configuration::Attribute;
    generator = trevan::Directions_name_generator::create(
        {Attribute("NAME", ""), Attribute("ALT_NAME", "")}, streets().sources(), &plugin);
    generator->set_language("en");
  }
  void update()
  {
    const trevan::Evaluators_manager::Evaluators_settings settings{streets().traversal()};
    plugin.update(settings);
    generator->update(settings);
  }
};

// The generator and both hand loops name every record alike.
void check_equal_names()
{
  Generator_side side;
  side.update();
  const auto& names = side.generator->get_road_names();
  for (const auto& expected : {hand_written_names(streets().traversal()),
                               hand_written_checked_names(streets().traversal())}) {
    if (names.size() != expected.size())
      std::abort();
    for (std::size_t r = 0; r < names.size(); ++r)
      if (names[r][0].get_component(Name::eCTFullName) != expected[r].first ||
          names[r][1].get_component(Name::eCTFullName) != expected[r].second)
        std::abort();
  }
}

// The generator's update and a hand loop timed in one loop, in turns,
// on the same route: the ratio counter is the hand loop's time over the
// generator's (above 1 the generator leads).
template <class Loop>
void time_pair(benchmark::State& state, Loop loop)
{
  check_equal_names();
  Generator_side side;
  bench_pair::Paired_timing pair;
  for (auto _ : state)
    pair.run(
        [&side] {
          side.update();
          benchmark::DoNotOptimize(side.generator->get_road_names().data());
        },
        [&loop] {
          auto names = loop(streets().traversal());
          benchmark::DoNotOptimize(names.data());
        });
  pair.report(state, record_count);
}

void Names_update_beside_hand_loop_2000_records(benchmark::State& state)
{
  time_pair(state, hand_written_names);
}
BENCHMARK(Names_update_beside_hand_loop_2000_records)->Unit(benchmark::kMicrosecond);

// The labelled second pair: the same generator beside the checked loop.
void Names_checked_update_beside_checked_hand_loop_2000_records(benchmark::State& state)
{
  time_pair(state, hand_written_checked_names);
}
BENCHMARK(Names_checked_update_beside_checked_hand_loop_2000_records)
    ->Unit(benchmark::kMicrosecond);

} // namespace
