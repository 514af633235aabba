// The index-based locator over the real address parser and the generated
// search town's index: what it answers for town addresses, checked against
// the town's record table.
#include "locator_test_support.h"
#include "town_grammar_support.h"

#include "engine/halvenn_locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <set>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Takes ownership of the raw value pointer, so callers pass a fresh object and never delete it. A
// source of -1 marks a value that does not come from a datasource field.
void add_output(Mapping_schema& schema, const std::string& name, Virtual_value* value,
                std::int32_t source = -1)
{
  Mapping_schema::Output_field f;
  f.type = 1;
  f.name = name;
  f.alias = name;
  f.enabled = true;
  f.source_field = source;
  // The field must own the value before the next line, which reaches it through the field to set
  // its host.
  f.value.reset(value);
  f.value->set_host(&schema.record_base);
  schema.output_fields.push_back(std::move(f));
}

TEST(Halvenn_locator_town, geocodes_town_addresses_through_the_parser)
{
  parser_test::Town_grammar town;
  Mapping_schema& schema = town.l.config->mapping_schema();
  add_output(schema, "Score", new Virtual_value_component("Score", Variant()));
  add_output(schema, "Match_addr", new Virtual_value_component("Match_addr", Variant()));
  // The column the value reads and the source index have to agree: 0 is the street and 1 the city.
  add_output(schema, "Street", new Virtual_value_db(0), 0);
  add_output(schema, "City", new Virtual_value_db(1), 1);
  // What the matcher scored the street component.
  add_output(schema, "Street_score",
             new Virtual_value_component("component_score.street", Variant()));
  // Built only after all the outputs are in the schema. The town's parser serves as the address
  // search, so a query passes through real parsing and index lookup.
  Halvenn_locator locator(town.l.config, town.parser);
  ASSERT_NE(locator.get_spatial_reference(), nullptr);

  const auto& rows = search_test::town_rows();
  // A fixed seed, so that a failing query comes up again on the next run with the same standard
  // library.
  std::mt19937 random(142);
  std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
  const std::vector<std::string> wanted{"Street", "City", "Street_score"};
  for (int q = 0; q < 20; ++q) {
    const auto& row = rows[pick(random)];
    // Rows without a street or city cannot form the query. Taking one back from the counter keeps
    // the number of real queries at 20, so the table must have at least one complete row for the
    // loop to end.
    if (row.street.empty() || row.city.empty()) {
      --q;
      continue;
    }
    const std::string street(row.street.begin(), row.street.end());
    const std::string city(row.city.begin(), row.city.end());
    SCOPED_TRACE(street + " / " + city);
    // Several records can share a street and city, so every place they have is collected and a
    // result may lie at any of them.
    std::set<std::pair<double, double>> places;
    for (const auto& r : rows)
      if (r.street == row.street && r.city == row.city)
        places.insert({r.x, r.y});

    std::vector<Address_candidate> out;
    // Street and city go in as one field, so the parser has to find out where the one ends and the
    // other begins.
    locator.geocode_address({{"Address", street + " " + city}}, true, false, &wanted, nullptr,
                            nullptr, out);
    ASSERT_FALSE(out.empty());
    // With the default match threshold only the records of that street and
    // city are left, each at one of their places.
    for (const Address_candidate& c : out) {
      EXPECT_GE(c.score, 90.0);
      // A result from 90 up to just below 100 may be a near match with another name, so beyond the
      // threshold only the perfect ones are checked.
      if (c.score < 100.0)
        continue;
      EXPECT_EQ(c.attributes.at("Street"), street);
      EXPECT_EQ(c.attributes.at("City"), city);
      EXPECT_EQ(c.attributes.at("Street_score"), "100");
      const auto& at = static_cast<const Geometry::Point&>(*c.location);
      // An exact comparison of coordinates works here because no output reference was given and
      // nothing is projected.
      EXPECT_EQ(places.count({at.get_x(), at.get_y()}), 1u);
    }
    // The perfect match has to lead the answer, not merely be somewhere in it.
    EXPECT_EQ(out[0].score, 100.0);
  }
}

TEST(Halvenn_locator_town, reverse_geocodes_the_nearest_town_record)
{
  parser_test::Town_grammar town;
  Mapping_schema& schema = town.l.config->mapping_schema();
  // The brackets create the Address mode if the configuration has none; its output fields are
  // separate from those for forward geocoding.
  Mapping_schema::Reverse_geocoding& mode = schema.reverse_geocodings["Address"];
  mode.searches_index = true;
  std::vector<Mapping_schema::Output_field>& outputs = mode.output_fields;
  for (std::uint32_t f : {0u, 1u}) {
    Mapping_schema::Output_field field;
    field.type = 1;
    field.name = f == 0 ? "Street" : "City";
    field.enabled = true;
    field.source_field = static_cast<std::int32_t>(f);
    field.value = std::make_unique<Virtual_value_db>(f);
    // As in add_output, the value needs the schema's record as its host before the field is moved
    // into the list.
    field.value->set_host(&schema.record_base);
    outputs.push_back(std::move(field));
  }
  Halvenn_locator locator(town.l.config, town.parser);

  const auto& rows = search_test::town_rows();
  std::ifstream in(index_test::data_path("search_town_reverse.txt"));
  std::string line;
  int answered = 0;
  const std::vector<std::string> wanted{"*"};
  for (int q = 0; q < 60 && std::getline(in, line); ++q) {
    std::istringstream query(line);
    double x = 0, y = 0, radius = 0;
    query >> x >> y >> radius;
    // Measures the distance to every row. This slow answer is the yardstick for the index search.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& row : rows)
      best = std::min(best, std::hypot(row.x - x, row.y - y));
    std::vector<Address_candidate> out;
    locator.reverse_geocode(Geometry::Point(x, y), radius, false, &wanted, nullptr, out);
    // Nothing within the radius means an empty answer and not an error. A record exactly at the
    // radius is expected to be found.
    if (best > radius) {
      EXPECT_TRUE(out.empty()) << line;
      continue;
    }
    ++answered;
    // One result is expected even where several records share the nearest place.
    ASSERT_EQ(out.size(), 1u) << line;
    EXPECT_EQ(out[0].score, 100.0);
    const auto& at = static_cast<const Geometry::Point&>(*out[0].location);
    // Compares distances and not places, so either of two equally near records is accepted.
    EXPECT_DOUBLE_EQ(std::hypot(at.get_x() - x, at.get_y() - y), best) << line;
    // The attributes are those of a record at that place.
    bool matches = false;
    // Records can share a place, so one whose coordinates, street and city all agree is enough.
    for (const auto& row : rows)
      matches =
          matches ||
          (row.x == at.get_x() && row.y == at.get_y() &&
           out[0].attributes.at("Street") == std::string(row.street.begin(), row.street.end()) &&
           out[0].attributes.at("City") == std::string(row.city.begin(), row.city.end()));
    EXPECT_TRUE(matches) << line;
  }
  // Keeps the test from passing without proving anything: if the query file could not be read or
  // no query had a record in range, the count would still be 0.
  EXPECT_GT(answered, 0);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
