// The forward search over the generated search town: a grammar of an
// address input read as a street and a city, both looked up in the
// index's dictionaries and joined into records by a named search, scored
// against the records and returned best first. Every answer is checked
// against the town's reference table.
#include "town_grammar_support.h"

#include "engine/database_record.h"

#include <gtest/gtest.h>

#include "geometry/envelope.h"
#include "geometry/point.h"

#include <map>
#include <random>
#include <stdexcept>
#include <set>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using parser_test::Town_grammar;

TEST(Parser_forward, street_and_city_of_town_records)
{
  Town_grammar town;
  const auto& rows = search_test::town_rows();
  EXPECT_EQ(town.parser->dictionaries().size(), 3u);
  std::mt19937 random(139);
  std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
  int perfect = 0;
  for (int q = 0; q < 40; ++q) {
    const auto& row = rows[pick(random)];
    // Records without a street or a city cannot be asked for by both.
    if (row.street.empty() || row.city.empty()) {
      --q;
      continue;
    }
    SCOPED_TRACE(std::string(row.street.begin(), row.street.end()) + " / " +
                 std::string(row.city.begin(), row.city.end()));
    // Every record of that street in that city, from the table.
    std::set<std::uint32_t> expected;
    for (std::uint32_t id = 0; id < rows.size(); ++id)
      if (rows[id].street == row.street && rows[id].city == row.city)
        expected.insert(id);
    const Candidate_list found = town.find(row.street, row.city, false);
    ASSERT_FALSE(found.empty());
    EXPECT_DOUBLE_EQ(found[0]->get_score(), 1.0);
    for (std::size_t i = 1; i < found.size(); ++i)
      EXPECT_GE(found[i - 1]->get_score(), found[i]->get_score());
    // The perfect candidates are the records of the table, by place.
    std::set<std::pair<double, double>> places, expected_places;
    for (std::uint32_t id : expected)
      expected_places.insert({rows[id].x, rows[id].y});
    for (const auto& c : found) {
      Variant type;
      ASSERT_TRUE(c->get_properties()->get_property("Addr_type", type));
      EXPECT_EQ(type.get_text(), L"StreetAddress");
      if (c->get_score() == 1.0) {
        const auto& p = static_cast<const Geometry::Point&>(*c->get_geometry());
        places.insert({p.get_x(), p.get_y()});
      }
    }
    EXPECT_EQ(places, expected_places);
    perfect += found[0]->get_score() == 1.0;
    EXPECT_LE(found.size(), town.parser->max_candidates());
  }
  EXPECT_EQ(perfect, 40);
}

TEST(Parser_forward, an_indexed_symbol_tries_its_longer_match_on_backtracking)
{
  // "PARK" and "PARK ROSEROSEROSE" are both streets of the town: the
  // dictionary match of the street gives both ends, the shorter first.
  parser_test::Locator l;
  Symbol& top = l.non_terminal("Top");
  Symbol& a = l.input("Address");
  Symbol& street = l.non_terminal("Street");
  street.indexed = true;
  Symbol& rest = l.pattern(L".+");
  l.config->grammar().start = &top;
  // The street must end at a separator: an end inside a word fails the
  // check after the symbol, and the next end is tried.
  l.alternative(top, {&a, &street, &rest}).states[2].post_separator_mode = 1;
  l.alternative(top, {&a, &street}).states[2].post_separator_mode = 1;
  Mapping_schema& schema = l.config->mapping_schema();
  Mapping_schema::Datasource_field field;
  field.name = "Street";
  field.mapped = true;
  field.symbol = &street;
  schema.datasource_fields.push_back(std::move(field));
  Mapping_schema::Dictionary_info info;
  info.field_index = 0;
  info.indexed = true;
  schema.dictionaries.push_back(info);
  Parser parser(l.config, search_test::open_town());
  const std::vector<std::string> expected = {
      // The shorter street with the rest as text, then, backtracking into
      // the street, the longer one, which leaves no text for the rest.
      "[Top PARK ROSEROSEROSE]",
      // The second alternative: the shorter street leaves text before the
      // end, the longer one is the whole address.
      "[Top PARKROSEROSEROSE]"};
  EXPECT_EQ(parser_test::readings(parser, {{"Address", "PARK ROSEROSEROSE"}}), expected);
}

// A street and city of several records of the town.
const search_test::Town_row& crowded_row(std::size_t at_least)
{
  const auto& rows = search_test::town_rows();
  std::map<std::pair<std::wstring, std::wstring>, std::size_t> counts;
  for (const auto& row : rows)
    if (!row.street.empty() && !row.city.empty())
      ++counts[{row.street, row.city}];
  for (const auto& row : rows)
    if (!row.street.empty() && !row.city.empty() && counts[{row.street, row.city}] >= at_least)
      return row;
  throw std::logic_error("no street with that many records");
}

TEST(Parser_forward, limits_stop_a_named_search)
{
  const auto& row = crowded_row(3);
  Town_grammar all;
  std::size_t perfect = 0;
  for (const auto& c : all.find(row.street, row.city, false))
    perfect += c->get_score() == 1.0;
  ASSERT_GE(perfect, 3u);
  // One perfect candidate and one candidate in all are enough.
  Town_grammar one(1, 1);
  EXPECT_EQ(one.find(row.street, row.city, false).size(), 1u);
  // Two perfect ones are asked for, and at least three candidates.
  Town_grammar two(3, 2);
  EXPECT_GE(two.find(row.street, row.city, false).size(), 2u);
}

TEST(Parser_forward, candidates_outside_the_extent_are_left_out)
{
  const auto& row = crowded_row(2);
  Town_grammar town;
  const Candidate_list everywhere = town.find(row.street, row.city, false);
  ASSERT_GE(everywhere.size(), 2u);
  // A small box around one record of them.
  auto box =
      std::make_shared<Geometry::Envelope>(row.x - 0.5, row.y - 0.5, row.x + 0.5, row.y + 0.5);
  const Candidate_list inside = town.find(row.street, row.city, false, box);
  ASSERT_FALSE(inside.empty());
  EXPECT_LT(inside.size(), everywhere.size());
  for (const auto& c : inside) {
    const auto& p = static_cast<const Geometry::Point&>(*c->get_geometry());
    EXPECT_TRUE(box->contains(p.get_x(), p.get_y()));
  }
  auto far = std::make_shared<Geometry::Envelope>(0, 0, 1, 1);
  EXPECT_TRUE(town.find(row.street, row.city, false, far).empty());
}

TEST(Parser_forward, find_best_only_keeps_the_perfect_candidates)
{
  Town_grammar town;
  const auto& rows = search_test::town_rows();
  std::mt19937 random(1391);
  std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
  for (int q = 0; q < 30; ++q) {
    const auto& row = rows[pick(random)];
    if (row.street.empty() || row.city.empty()) {
      --q;
      continue;
    }
    SCOPED_TRACE(std::string(row.street.begin(), row.street.end()));
    const Candidate_list all = town.find(row.street, row.city, false);
    const Candidate_list best = town.find(row.street, row.city, true);
    ASSERT_FALSE(best.empty());
    std::size_t perfect = 0;
    for (const auto& c : all)
      perfect += c->get_score() == 1.0;
    for (const auto& c : best)
      EXPECT_DOUBLE_EQ(c->get_score(), 1.0);
    EXPECT_LE(best.size(), perfect);
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
