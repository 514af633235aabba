// The index-based locator over the real address parser and the generated
// search town's index: what it answers for town addresses, checked against
// the town's record table.
#include "locator_test_support.h"
#include "town_grammar_support.h"

#include "engine/halvenn_locator.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

void add_output(Mapping_schema& schema, const std::string& name, Virtual_value* value, std::int32_t source = -1) {
  Mapping_schema::Output_field f;
  f.type = 1;
  f.name = name;
  f.alias = name;
  f.enabled = true;
  f.source_field = source;
  f.value.reset(value);
  f.value->set_host(&schema.record_base);
  schema.output_fields.push_back(std::move(f));
}

TEST(Halvenn_locator_town, geocodes_town_addresses_through_the_parser) {
  parser_test::Town_grammar town;
  Mapping_schema& schema = town.l.config->mapping_schema();
  add_output(schema, "Score", new Virtual_value_component("Score", Variant()));
  add_output(schema, "Match_addr", new Virtual_value_component("Match_addr", Variant()));
  add_output(schema, "Street", new Virtual_value_db(0), 0);
  add_output(schema, "City", new Virtual_value_db(1), 1);
  // What the matcher scored the street component.
  add_output(schema, "Street_score", new Virtual_value_component("component_score.street", Variant()));
  Halvenn_locator locator(town.l.config, town.parser);
  ASSERT_NE(locator.get_spatial_reference(), nullptr);

  const auto& rows = search_test::town_rows();
  std::mt19937 random(142);
  std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
  const std::vector<std::string> wanted{"Street", "City", "Street_score"};
  for (int q = 0; q < 20; ++q) {
    const auto& row = rows[pick(random)];
    if (row.street.empty() || row.city.empty()) {
      --q;
      continue;
    }
    const std::string street(row.street.begin(), row.street.end());
    const std::string city(row.city.begin(), row.city.end());
    SCOPED_TRACE(street + " / " + city);
    std::set<std::pair<double, double>> places;
    for (const auto& r : rows)
      if (r.street == row.street && r.city == row.city) places.insert({r.x, r.y});

    std::vector<Address_candidate> out;
    locator.geocode_address({{"Address", street + " " + city}}, true, false, &wanted, nullptr, nullptr, out);
    ASSERT_FALSE(out.empty());
    // With the default match threshold only the records of that street and
    // city are left, each at one of their places.
    for (const Address_candidate& c : out) {
      EXPECT_GE(c.score, 90.0);
      if (c.score < 100.0) continue;
      EXPECT_EQ(c.attributes.at("Street"), street);
      EXPECT_EQ(c.attributes.at("City"), city);
      EXPECT_EQ(c.attributes.at("Street_score"), "100");
      const auto& at = static_cast<const Geometry::Point&>(*c.location);
      EXPECT_EQ(places.count({at.get_x(), at.get_y()}), 1u);
    }
    EXPECT_EQ(out[0].score, 100.0);
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
