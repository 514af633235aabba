// The parser end to end over the generated address town (50,000 houses):
// a grammar of house number, prefix, street name, street type, city and
// postal code built in code over the town's index, geocoding queries with
// misspelled names and cities, and reverse geocoding points to the nearest
// house segment. The answers come from a brute-force geocoder and a
// brute-force nearest-segment scan over the same table
// (tools/address_town.py).
#include "parser_test_support.h"

#include "engine/database_record.h"
#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"
#include "index_test_support.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

std::shared_ptr<Data_manager_impl> open_address_town()
{
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = index_test::data_path("address_town.lox");
  p.field_positions = {{"Name", 0}, {"Prefix", 1}, {"Type", 2}, {"City", 3},
                       {"Zip", 4},  {"House", 5},  {"Shape", 6}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  return dm;
}

const char* const component_names[] = {"House", "Prefix", "Name", "Type", "City", "Zip"};
const double component_weights[] = {1.0, 0.5, 2.0, 0.5, 1.0, 1.0};

// "house prefix name type city zip" read by one alternative: the house
// number as digits scored against the House field, the other five looked
// up in the index's dictionaries and joined by the named search "S".
struct Address_town {
  parser_test::Locator l;
  std::shared_ptr<Parser> parser;

  // fuzzy: a search table lets every letter or digit stand for any other,
  // be dropped or be inserted, at one penalised edit per word at most.
  explicit Address_town(bool fuzzy = false)
  {
    l.set("MaxCandidates", Variant(200));
    l.set("MaxPerfectCandidates", Variant(20));
    Symbol& top = l.non_terminal("Top");
    Symbol& input = l.input("Address");
    Symbol& address = l.non_terminal("Addr");
    Symbol& house = l.pattern(L"[0-9]+");
    house.name = "House";
    Symbol& prefix = l.non_terminal("Prefix");
    Symbol& name = l.non_terminal("Name");
    Symbol& type = l.non_terminal("Type");
    Symbol& city = l.non_terminal("City");
    Symbol& zip = l.non_terminal("Zip");
    for (Symbol* s : {&prefix, &name, &type, &city, &zip})
      s->indexed = true;
    l.config->grammar().start = &top;
    Alternative& parts = l.alternative(address, {&house, &prefix, &name, &type, &city, &zip});
    for (int i = 0; i < 6; ++i)
      parts.states[i + 1].weight = component_weights[i];
    Alternative& whole = l.alternative(top, {&input, &address});
    whole.states[2].search_name = "S";
    parser_test::Locator::evaluate(whole, new Virtual_value_search("S", false), "StreetAddress");

    Mapping_schema& schema = l.config->mapping_schema();
    const char* names[] = {"Name", "Prefix", "Type", "City", "Zip", "House", "Shape"};
    Symbol* symbols[] = {&name, &prefix, &type, &city, &zip, &house, nullptr};
    for (int i = 0; i < 7; ++i) {
      Mapping_schema::Datasource_field field;
      field.name = names[i];
      field.mapped = true;
      field.symbol = symbols[i];
      schema.datasource_fields.push_back(std::move(field));
    }
    for (std::uint32_t f = 0; f < 5; ++f) {
      Mapping_schema::Dictionary_info info;
      info.field_index = f;
      info.indexed = true;
      schema.dictionaries.push_back(info);
    }
    schema.reverse_geocodings["Address"].searches_index = true;
    if (fuzzy) {
      const std::wstring any = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      auto table = std::make_unique<Equivalency_table>();
      table->name = "default";
      Transition_item each;
      each.from = each.to = any;
      each.type = Transition_item::character_transition;
      each.level = 100;
      each.cost = 1;
      table->transitions.push_back(each);
      table->insignificant_characters.push_back({any, 100, 1, false});
      table->last_skip_characters.push_back({any, 100, 1, false});
      table->penalties.push_back({{1}, 100});
      l.config->equivalency_tables().push_back(std::move(table));
    }
    parser = std::make_shared<Parser>(l.config, open_address_town());
  }
};

std::vector<std::string> split(const std::string& line, char by)
{
  std::vector<std::string> out;
  std::stringstream cut(line);
  for (std::string cell; std::getline(cut, cell, by);)
    out.push_back(cell);
  return out;
}

std::string trim(const std::string& s)
{
  const auto a = s.find_first_not_of(' ');
  const auto b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

struct Forward_case {
  std::string query, marks;
  std::vector<std::pair<std::uint32_t, double>> expected; // record, score
  // Per expected record, the q of house, prefix, name, type, city, zip.
  std::vector<std::string> components;
};

std::vector<Forward_case> forward_cases(const char* file = "address_town_forward.txt")
{
  std::vector<Forward_case> out;
  std::ifstream in(index_test::data_path(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto cells = split(line, '|');
    Forward_case c;
    c.query = trim(cells.at(0));
    c.marks = trim(cells.at(1));
    for (const std::string& hit : split(trim(cells.size() > 2 ? cells[2] : std::string()), ' ')) {
      const auto fields = split(hit, ':');
      c.expected.emplace_back(static_cast<std::uint32_t>(std::stoul(fields.at(0))),
                              std::stod(fields.at(1)));
      c.components.push_back(fields.at(2));
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string render(const std::vector<std::pair<std::uint32_t, double>>& list)
{
  std::ostringstream s;
  for (const auto& e : list)
    s << e.first << ':' << e.second << ' ';
  return s.str();
}

using Hits = std::vector<std::pair<std::uint32_t, double>>;

// The candidates of a query as (record, score), in the parser's order.
Hits geocode(Address_town& town, const std::string& query, Candidate_list& out)
{
  town.parser->find_address({{"Address", query}}, false, false, nullptr, out);
  Hits got;
  for (const auto& candidate : out)
    got.emplace_back(candidate->get_original_record()->get_id(), candidate->get_score());
  return got;
}

// Whether the list is the expected one; the first differences are shown,
// all are counted.
bool as_expected(const Forward_case& c, const Hits& got, int& differing)
{
  if (got == c.expected)
    return true;
  if (differing++ < 5)
    ADD_FAILURE() << c.query << "\n  got      " << render(got) << "\n  expected "
                  << render(c.expected);
  return false;
}

// Each candidate, in the expected order, lists what every component gave:
// the symbol, the text read from the query, q and the weight, in grammar
// order.
void expect_components(const Forward_case& c, const Candidate_list& out)
{
  const auto words = split(c.query, ' ');
  ASSERT_EQ(out.size(), c.components.size()) << c.query;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto& scores = out[k]->get_component_scores();
    ASSERT_EQ(scores.size(), 6u) << c.query;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_STREQ(scores[i].name, component_names[i]);
      EXPECT_EQ(scores[i].text, std::wstring(words[i].begin(), words[i].end()));
      EXPECT_EQ(scores[i].score, c.components[k][i] == '1' ? 1.0 : 0.0)
          << c.query << " " << component_names[i];
      EXPECT_EQ(scores[i].weight, component_weights[i]);
    }
  }
}

TEST(Address_town, geocodes_queries_as_the_brute_force_geocoder)
{
  Address_town town;
  const auto cases = forward_cases();
  ASSERT_EQ(cases.size(), 2000u);
  int clean = 0, differing = 0;
  for (const Forward_case& c : cases) {
    Candidate_list out;
    const Hits got = geocode(town, c.query, out);
    if (c.marks.empty()) {
      // Every house of the street, the asked one first, the others in
      // record order: scores and order exactly as the brute force gives.
      ++clean;
      ASSERT_FALSE(c.expected.empty()) << c.query;
      if (as_expected(c, got, differing))
        expect_components(c, out);
      continue;
    }
    // A misspelled name or city: without a search table the index matches
    // words exactly, so whatever comes back must still be a record the
    // brute force admits, with its score (the fuzzy lookup is checked
    // below).
    for (const auto& hit : got) {
      const auto at = std::find_if(c.expected.begin(), c.expected.end(),
                                   [&hit](const auto& e) { return e.first == hit.first; });
      ASSERT_NE(at, c.expected.end()) << c.query << ": record " << hit.first;
      EXPECT_EQ(at->second, hit.second) << c.query << ": record " << hit.first;
    }
  }
  EXPECT_EQ(differing, 0);
  // The generator's rates: 15 % misspelled names, 10 % cities.
  EXPECT_GT(clean, 1400);
  EXPECT_LT(clean, 1700);
}

TEST(Address_town, misspellings_are_found_through_the_index)
{
  Address_town town(true);
  const auto cases = forward_cases("address_town_fuzzy.txt");
  ASSERT_GT(cases.size(), 400u);
  int differing = 0, found = 0;
  for (const Forward_case& c : cases) {
    Candidate_list out;
    const Hits got = geocode(town, c.query, out);
    found += !got.empty();
    if (as_expected(c, got, differing))
      expect_components(c, out);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(found, 0);
}

TEST(Address_town, reverse_geocodes_to_the_nearest_house_segment)
{
  Address_town town;
  std::ifstream in(index_test::data_path("address_town_reverse.txt"));
  int queries = 0, answered = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    ++queries;
    const auto cells = split(line, '|');
    std::istringstream point(cells.at(0));
    double x = 0, y = 0, distance = 0;
    point >> x >> y >> distance;
    const double best = std::stod(cells.at(1));
    std::vector<std::uint32_t> nearest;
    std::istringstream ids(cells.at(2));
    for (std::uint32_t id = 0; ids >> id;)
      nearest.push_back(id);
    Candidate_list out;
    town.parser->find_location(Geometry::Point(x, y), distance, distance, "Address", out);
    if (best > distance) {
      EXPECT_TRUE(out.empty()) << line;
      continue;
    }
    ++answered;
    ASSERT_EQ(out.size(), 1u) << line;
    const std::uint32_t id = out[0]->get_record()->get_id();
    EXPECT_NE(std::find(nearest.begin(), nearest.end(), id), nearest.end())
        << line << ": record " << id;
    // The candidate stands at the nearest point of that segment.
    const auto& at = static_cast<const Geometry::Point&>(*out[0]->get_geometry());
    EXPECT_NEAR(std::hypot(at.get_x() - x, at.get_y() - y), best, 1e-6) << line;
  }
  EXPECT_EQ(queries, 2000);
  EXPECT_GT(answered, 1000);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
