// Field evaluators over the source feature classes of a real town
// geodatabase: a style's source attributes become directed evaluators
// with typed defaults, a getter's field per source becomes a simple one
// ("CROSSADMINBORDER"), and what each answers for records along and
// against their features, on other sources, on junctions and for nulls.
#include "directions_names_fixture.h"

#include "directions_field_evaluators.h"

#include <stdexcept>

namespace {

using namespace names_test;
using trevan::Field_evaluator_factory;

std::int32_t int_at(const trevan::Evaluator_observer& evaluator, std::int32_t record)
{
  std::int32_t value = 12345;
  evaluator.get_edge_info(record, value);
  return value;
}

std::string text_at(const trevan::Evaluator_observer& evaluator, std::int32_t record)
{
  std::string value = "preset";
  evaluator.get_edge_info(record, value);
  return value;
}

TEST_F(Directions_names_test, source_attributes_become_directed_evaluators_with_typed_defaults)
{
  const std::vector<Attribute> attributes{
      Attribute("LEVEL", "-1", "Level", Origin::source),
      Attribute("NAME", ""),
      Attribute("FROM_FLOOR_NAME", "", "FromFloorName", Origin::source),
      Attribute("ROADGROUP", "0", "RoadClass", Origin::network),
      Attribute("FROMVALENCY", "7", "Small", Origin::source),
      Attribute("TURNANGLE", "12.5", "Nowhere", Origin::source)};
  const auto evaluators =
      Field_evaluator_factory::create_mapping_fields(attributes, town_source_directions());
  ASSERT_EQ(4u, evaluators.size());
  const std::pair<const char*, gdb::Value_type> expected[] = {
      {"LEVEL", gdb::Value_type::int32},
      {"FROM_FLOOR_NAME", gdb::Value_type::text},
      {"FROMVALENCY", gdb::Value_type::int32},
      {"TURNANGLE", gdb::Value_type::float64}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i].first, evaluators[i]->get_name());
    EXPECT_EQ(expected[i].second, evaluators[i]->get_value_type()) << expected[i].first;
  }
  const auto& level = *evaluators[0];
  const auto& floor = *evaluators[1];
  const auto& valency = *evaluators[2];

  set_row("Street_lines", 4,
          {{"LEVEL_AL", "2"}, {"LEVEL_AG", "-3"}, {"SMALL", "5"}, {"FLOOR", "'Mezzanine'"}});
  set_row("Junction_points", 5, {{"FLOOR", "'Lobby'"}});
  const Settings settings =
      route({street(4), street(4, 100.0, false), avenue(4), street(6), no_edge()});
  for (const auto& evaluator : evaluators)
    evaluator->update(settings);

  struct Case {
    const char* what;
    std::int32_t record;
    std::int32_t level;
    std::string floor;
  };
  const Case cases[] = {
      {"along the digitized direction", 0, 2, "Mezzanine"},
      {"against it", 1, -3, "Mezzanine"},
      {"a source without the mapping", 2, -1, ""},
      {"null fields", 3, -1, ""},
      {"no edge", 4, -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.level, int_at(level, c.record)) << c.what;
    EXPECT_EQ(c.floor, text_at(floor, c.record)) << c.what;
  }
  // An int16 field where the default is an int32: the default.
  EXPECT_EQ(7, int_at(valency, 0));

  std::string junction;
  floor.get_to_junction_info(0, junction);
  EXPECT_EQ("Lobby", junction);
  floor.get_to_junction_info(4, junction);
  EXPECT_EQ("", junction);

  // The other type's question fails in the value's conversion; other
  // kinds of question are not answered at all.
  EXPECT_THROW(text_at(level, 0), std::exception);
  EXPECT_THROW(int_at(floor, 0), std::exception);
  double angle = 0.0;
  EXPECT_THROW(evaluators[3]->get_edge_info(0, angle), std::runtime_error);
}

TEST_F(Directions_names_test, a_getter_field_per_source_becomes_a_simple_evaluator)
{
  const std::vector<Attribute> attributes{Attribute("CROSSADMINBORDER", "outside")};
  auto sources = town_source_directions();
  const auto border =
      Field_evaluator_factory::create("CROSSADMINBORDER", trevan::Cross_admin_border_field(),
                                      trevan::String_field(), attributes, sources);
  ASSERT_TRUE(border);
  EXPECT_EQ("CROSSADMINBORDER", border->get_name());
  EXPECT_EQ(gdb::Value_type::text, border->get_value_type());

  set_row("Street_lines", 4, {{"ADMIN", "'North'"}});
  border->update(route({street(4), avenue(4), street(6)}));
  EXPECT_EQ("North", text_at(*border, 0));
  EXPECT_EQ("outside", text_at(*border, 1));
  // A null read as it comes (the traversal reads it as an empty text).
  EXPECT_EQ("", text_at(*border, 2));

  const auto integer = Field_evaluator_factory::create(
      "CROSSADMINBORDER", trevan::Cross_admin_border_field(), trevan::Int32_field(),
      {Attribute("CROSSADMINBORDER", "42abc")}, sources);
  ASSERT_TRUE(integer);
  EXPECT_EQ(gdb::Value_type::int32, integer->get_value_type());

  // No attribute of that name, or no source with an admin-area field.
  EXPECT_FALSE(
      Field_evaluator_factory::create("CROSSADMINBORDER", trevan::Cross_admin_border_field(),
                                      trevan::String_field(), {Attribute("NAME", "")}, sources));
  sources[streets].admin_area_field_name.clear();
  EXPECT_FALSE(Field_evaluator_factory::create("CROSSADMINBORDER",
                                               trevan::Cross_admin_border_field(),
                                               trevan::String_field(), attributes, sources));
  EXPECT_FALSE(Field_evaluator_factory::create("CROSSADMINBORDER",
                                               trevan::Cross_admin_border_field(),
                                               trevan::String_field(), attributes, {}));
}

// A text may name a field after a maneuver that ends the route, which
// asks for the record past the last: no such record has a source, so
// every question about it answers the default instead of failing the
// whole generation.
TEST_F(Directions_names_test, records_outside_the_route_answer_the_default)
{
  const std::vector<Attribute> attributes{
      Attribute("LEVEL", "-1", "Level", Origin::source),
      Attribute("FROM_FLOOR_NAME", "", "FromFloorName", Origin::source)};
  const auto directed =
      Field_evaluator_factory::create_mapping_fields(attributes, town_source_directions());
  ASSERT_EQ(2u, directed.size());
  const auto border = Field_evaluator_factory::create(
      "CROSSADMINBORDER", trevan::Cross_admin_border_field(), trevan::String_field(),
      {Attribute("CROSSADMINBORDER", "outside")}, town_source_directions());
  ASSERT_TRUE(border);
  set_row("Street_lines", 4, {{"LEVEL_AL", "2"}, {"FLOOR", "'Mezzanine'"}, {"ADMIN", "'North'"}});
  set_row("Junction_points", 5, {{"FLOOR", "'Lobby'"}});

  for (const Outside_record& c : records_outside_the_route()) {
    const Settings settings = route(c.records);
    for (const auto& evaluator : directed)
      evaluator->update(settings);
    border->update(settings);
    EXPECT_EQ(-1, int_at(*directed[0], c.record)) << c.record;
    EXPECT_EQ("", text_at(*directed[1], c.record)) << c.record;
    EXPECT_EQ("outside", text_at(*border, c.record)) << c.record;
    for (const auto* evaluator : {directed[1].get(), border.get()}) {
      std::string junction = "preset";
      evaluator->get_to_junction_info(c.record, junction);
      EXPECT_EQ(evaluator == border.get() ? "outside" : "", junction) << c.record;
      std::string adjacent = "preset";
      evaluator->get_adjacent_info(c.record, 0, adjacent);
      EXPECT_EQ(evaluator == border.get() ? "outside" : "", adjacent) << c.record;
    }
  }
  // The last record itself keeps its values.
  const Settings settings = route({street(4), street(4)});
  for (const auto& evaluator : directed)
    evaluator->update(settings);
  border->update(settings);
  EXPECT_EQ(2, int_at(*directed[0], 1));
  EXPECT_EQ("Mezzanine", text_at(*directed[1], 1));
  EXPECT_EQ("North", text_at(*border, 1));
  std::string junction;
  directed[1]->get_to_junction_info(1, junction);
  EXPECT_EQ("Lobby", junction);
}

TEST(Field_defaults, texts_become_values_of_the_field_type)
{
  EXPECT_EQ(42, static_cast<int>(trevan::Int32_field()("42abc")));
  EXPECT_EQ(0, static_cast<int>(trevan::Int32_field()("none")));
  EXPECT_EQ(-7, static_cast<int>(trevan::Int32_field()("-7")));
  const auto text = trevan::String_field()(" as is ");
  EXPECT_EQ(gdb::Value_type::text, text.get_type());
  EXPECT_EQ(" as is ", static_cast<std::string>(text));
}

} // namespace
