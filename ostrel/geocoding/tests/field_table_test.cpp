// The index field table read from compound files the test-data writer
// made: which item is the table, how names find configuration fields, the
// value types, and the names the configuration lacks.
#include "engine/index/field_table.h"

#include "geocoding/geocode_exceptions.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using index_test::data_path;

const std::unordered_map<std::string, std::uint32_t> configuration = {
    {"STREET", 0}, {"City", 1}, {"Zone", 2}, {"Zip", 3}, {"House", 4}, {"Unused", 5}};

TEST(Field_table, maps_field_numbers_to_configuration_positions_with_their_types)
{
  // Records: " Street " string, City Int, Zone int, STREET float, Zi<D800>p
  // oid, "\tHouse\r\n" geometry; in an item named CITY.fld, before a
  // second table LATER.FLD.
  auto storage = Stream_factory::open_stream_factory(data_path("fields.lox"));
  std::vector<std::uint32_t> field_map;
  Field_types types;
  load_fields_info(storage, configuration, field_map, types);
  EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 0, 3, 4}), field_map);
  const struct {
    std::uint32_t position;
    Value_type type;
  } expected[] = {
      {0, Value_type::real}, // named twice: the later record counts
      {1, Value_type::integer},  {2, Value_type::unknown}, {3, Value_type::oid},
      {4, Value_type::geometry}, {5, Value_type::unknown}, {99, Value_type::unknown},
  };
  for (const auto& e : expected)
    EXPECT_EQ(e.type, types.get_field_type(e.position)) << e.position;
}

TEST(Field_table, type_names_keep_their_letter_case)
{
  const struct {
    const char* name;
    Value_type type;
  } cases[] = {{"string", Value_type::string},
               {"Int", Value_type::integer},
               {"int", Value_type::unknown},
               {"float", Value_type::real},
               {"dateTime", Value_type::date_time},
               {"datetime", Value_type::unknown},
               {"oid", Value_type::oid},
               {"uuid", Value_type::uuid},
               {"geometry", Value_type::geometry},
               {"String", Value_type::unknown},
               {"", Value_type::unknown}};
  for (const auto& c : cases)
    EXPECT_EQ(c.type, value_type_of(c.name)) << c.name;
}

TEST(Field_table, a_name_the_configuration_lacks_is_refused)
{
  auto storage = Stream_factory::open_stream_factory(data_path("fields_unknown.lox"));
  std::vector<std::uint32_t> field_map;
  Field_types types;
  try {
    load_fields_info(storage, configuration, field_map, types);
    FAIL() << "no error";
  } catch (const Invalid_locator_properties_exception& e) {
    EXPECT_EQ(5u, e.component());
    EXPECT_STREQ("", e.message());
  }
}

TEST(Field_table, a_count_the_item_cannot_hold_is_a_malformed_file)
{
  auto storage = Stream_factory::open_stream_factory(data_path("fields_huge_count.lox"));
  std::vector<std::uint32_t> field_map;
  Field_types types;
  EXPECT_THROW(load_fields_info(storage, configuration, field_map, types),
               Unsupported_file_format_exception);
}

TEST(Field_table, a_file_without_a_field_table_leaves_the_map_empty)
{
  auto storage = Stream_factory::open_stream_factory(data_path("compound_mixed.lox"));
  std::vector<std::uint32_t> field_map;
  Field_types types;
  load_fields_info(storage, configuration, field_map, types);
  EXPECT_TRUE(field_map.empty());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
