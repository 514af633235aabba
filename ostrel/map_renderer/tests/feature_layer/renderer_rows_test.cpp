// Renderers choosing the symbols and rotations of geodatabase rows: each
// column kind a row can hold, fields the cursor lacks, nulls, and the same
// choice a graphic of the same values gets where the two forms agree.
#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"
#include "map_renderer/row_fields.h"
#include "map_renderer/symbol.h"

#include "../graphics_pipeline/attribute_graphic.h"

#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/catalog_database.h"

#include <gtest/gtest.h>

#include <boost/uuid/uuid.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <list>

namespace {

namespace gdb = Wexo_ostrel::Geodatabase;
namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

// One table with a column of each kind; rows by their id.
class Renderer_rows : public ::testing::Test {
protected:
  void SetUp() override
  {
    static std::atomic<int> made{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("renderer_rows_" + std::to_string(::getpid()) + "_" + std::to_string(made++));
    std::filesystem::create_directories(folder_);
    db_ = gdb::create_database((folder_ / "rows.geodatabase").string());
    db_->create_command(
           "CREATE TABLE r (id integer primary key, Kind int32, Small int16, Big int64, "
           "Ratio float32, Size float64, Name text, Tag uuidtext, Seen realdate, "
           "Raw blob, Heading float64, Total float64)")
        .execute();
    // 2020-01-01T00:00:00Z as a Julian day: ms / 86,400,000 + 2,440,587.5.
    db_->create_command(
           "INSERT INTO r VALUES "
           "(1, 1, 7, 5000000000, 0.5, 2.5, 'a', '{11111111-2222-4333-8444-555555555501}', "
           " 2458849.5, x'00ff', 370, 50),"
           "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
           "(3, 2, 8, 6, 1.5, 15, 'b', NULL, NULL, NULL, -30, 0)")
        .execute();
  }
  void TearDown() override
  {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // A cursor standing on the row.
  gdb::Cursor row_(int id)
  {
    gdb::Cursor cursor = db_->query("SELECT * FROM r WHERE id = " + std::to_string(id));
    EXPECT_TRUE(cursor.next());
    return cursor;
  }
  std::unordered_set<std::string> fields_ = {"id",   "kind", "small", "big", "ratio",   "size",
                                             "name", "tag",  "seen",  "raw", "heading", "total"};
  std::filesystem::path folder_;
  std::shared_ptr<gdb::Database> db_;
};

mr::Unique_value_info info(std::vector<std::string> values, std::shared_ptr<mr::Symbol> symbol)
{
  mr::Unique_value_info made;
  made.values = std::move(values);
  made.symbol = std::move(symbol);
  return made;
}

TEST_F(Renderer_rows, unique_values_key_every_column_kind_and_never_throw)
{
  const auto fallback = mr::Simple_marker_symbol::create();
  struct Case {
    const char* field;
    int id;
    std::string key; // the info the row must find
  } cases[] = {
      {"Kind", 1, "1"},
      {"Small", 1, "7"},
      {"Big", 1, "5000000000"},
      {"Name", 1, "a"},
      {"Ratio", 1, "0.50"}, // floating-point: numeric within the written precision
      {"Size", 3, "15"},
      // A row's null is "<Null>" (a graphic's null keys as the empty text).
      {"Kind", 2, "<Null>"},
      {"Name", 2, "<Null>"},
      {"Tag", 2, "<Null>"},
      // Blobs have no attribute form and count as null; nothing throws.
      {"Raw", 1, "<Null>"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // A GUID keys by its text, as a graphic holding it does.
  boost::uuids::uuid tag{};
  const unsigned char bytes[16] = {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x43, 0x33,
                                   0x84, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01};
  std::copy(std::begin(bytes), std::end(bytes), tag.begin());
  all.push_back({"Tag", 1, mr::Variant(tag).value_as_string()});
  for (const Case& c : all) {
    auto renderer = mr::Unique_value_renderer::create();
    const auto wanted = mr::Simple_marker_symbol::create();
    renderer->set_default_symbol(fallback);
    renderer->set_attribute_fields({c.field});
    renderer->add_unique_value_info(info({c.key}, wanted));
    renderer->add_unique_value_info(info({"other"}, mr::Simple_marker_symbol::create()));
    const gdb::Cursor cursor = row_(c.id);
    EXPECT_EQ(renderer->get_symbol(cursor, fields_), wanted) << c.field << " of row " << c.id;
  }
}

TEST_F(Renderer_rows, unique_values_of_several_fields_and_the_default)
{
  auto renderer = mr::Unique_value_renderer::create();
  const auto fallback = mr::Simple_marker_symbol::create();
  const auto a1 = mr::Simple_marker_symbol::create();
  renderer->set_default_symbol(fallback);
  renderer->set_attribute_fields({"NAME", "kind"});
  renderer->add_unique_value_info(info({"a", "1"}, a1));
  const gdb::Cursor first = row_(1);
  // Field names match the cursor's whatever their case; the reference is
  // the renderer's own symbol.
  const std::shared_ptr<mr::Symbol>& chosen = renderer->get_symbol(first, fields_);
  EXPECT_EQ(chosen, a1);
  EXPECT_EQ(renderer->get_symbol(row_(3), fields_), fallback);
  EXPECT_EQ(&renderer->get_symbol(row_(3), fields_), &renderer->default_symbol());
  // A field the cursor lacks gives the default symbol without reading.
  EXPECT_EQ(renderer->get_symbol(first, {"name"}), fallback);

  // A date row chooses as a graphic holding the same moment does.
  auto by_date = mr::Unique_value_renderer::create();
  by_date->set_default_symbol(fallback);
  by_date->set_attribute_fields({"Seen"});
  const mr::Variant moment(mr::Variant::Date_wrapper{1577836800000.0});
  by_date->add_unique_value_info(info({moment.value_as_string()}, a1));
  EXPECT_EQ(by_date->get_symbol(Attribute_graphic::make({{"Seen", moment}})), a1);
  EXPECT_EQ(by_date->get_symbol(first, fields_), a1);
}

TEST_F(Renderer_rows, unique_values_choose_for_a_row_what_a_graphic_of_its_values_gets)
{
  const auto fallback = mr::Simple_marker_symbol::create();
  for (const char* field :
       {"Kind", "Small", "Big", "Ratio", "Size", "Name", "Tag", "Seen", "Raw", "Heading"})
    for (int id : {1, 3}) {
      const gdb::Cursor cursor = row_(id);
      const gdb::Bound_row_value& column = cursor[field];
      if (column.is_null())
        continue; // the forms key nulls apart ("<Null>" and "")
      const mr::Variant value = mr::variant_of_row_value(column.snapshot_());
      const auto graphic = Attribute_graphic::make({{field, value}});
      auto renderer = mr::Unique_value_renderer::create();
      const auto wanted = mr::Simple_marker_symbol::create();
      renderer->set_default_symbol(fallback);
      renderer->set_attribute_fields({field});
      renderer->add_unique_value_info(
          info({value.is_unknown() ? "<Null>" : value.value_as_string()}, wanted));
      EXPECT_EQ(renderer->get_symbol(graphic), wanted) << field << " of row " << id;
      EXPECT_EQ(renderer->get_symbol(cursor, fields_), wanted) << field << " of row " << id;
    }
}

TEST_F(Renderer_rows, class_breaks_read_the_value_and_the_normalisation_field)
{
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  auto renderer = mr::Class_breaks_renderer::create();
  const auto fallback = mr::Simple_marker_symbol::create();
  const auto s10 = mr::Simple_marker_symbol::create();
  const auto s20 = mr::Simple_marker_symbol::create();
  renderer->set_attribute_field("Size");
  renderer->set_default_symbol(fallback);
  renderer->set_min_value(0);
  renderer->set_class_break_infos({{nan, 10, s10, "", ""}, {nan, 20, s20, "", ""}});
  EXPECT_EQ(renderer->get_symbol(row_(1), fields_), s10);       // 2.5
  EXPECT_EQ(renderer->get_symbol(row_(3), fields_), s20);       // 15
  EXPECT_EQ(renderer->get_symbol(row_(2), fields_), fallback);  // null
  EXPECT_EQ(renderer->get_symbol(row_(3), {"name"}), fallback); // no such field
  // Integer columns are read as numbers too.
  renderer->set_attribute_field("Small");
  EXPECT_EQ(renderer->get_symbol(row_(1), fields_), s10);

  // Normalised by a field: a row lacking it gets the default symbol (a
  // graphic lacking it is normalised by 0), a null one by 0.
  renderer->set_attribute_field("Size");
  renderer->set_normalization_type(mr::Class_breaks_renderer::Normalization_type::by_field);
  renderer->set_normalization_field("Total");
  const gdb::Cursor first = row_(1);
  EXPECT_EQ(renderer->get_symbol(first, fields_), renderer->choose(2.5, 50));
  EXPECT_EQ(renderer->get_symbol(first, {"size"}), fallback);
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"Size", 2.5}})),
            renderer->choose(2.5, 0));
}

TEST_F(Renderer_rows, class_breaks_choose_for_a_row_what_a_graphic_of_its_values_gets)
{
  // Breaks apart enough that a date read as a Julian day (about 2.46e6)
  // and as Unix milliseconds (about 1.58e12) fall in different classes.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  auto renderer = mr::Class_breaks_renderer::create();
  const auto fallback = mr::Simple_marker_symbol::create();
  std::list<mr::Class_break_info> breaks;
  for (double max : {1.0, 10.0, 100.0, 1e4, 1e7, 1e13})
    breaks.push_back({nan, max, mr::Simple_marker_symbol::create(), "", ""});
  renderer->set_default_symbol(fallback);
  renderer->set_min_value(-100);
  renderer->set_class_break_infos(breaks);
  for (const char* field :
       {"Kind", "Small", "Big", "Ratio", "Size", "Name", "Tag", "Seen", "Raw", "Heading"})
    for (int id : {1, 3}) {
      const gdb::Cursor cursor = row_(id);
      const gdb::Bound_row_value& column = cursor[field];
      if (column.is_null())
        continue; // a null row value gives the default symbol, a null attribute counts as 0
      renderer->set_attribute_field(field);
      const auto graphic =
          Attribute_graphic::make({{field, mr::variant_of_row_value(column.snapshot_())}});
      EXPECT_EQ(renderer->get_symbol(cursor, fields_), renderer->get_symbol(graphic))
          << field << " of row " << id;
    }
  // The date of row 1 (2020-01-01) in the class of its milliseconds, the
  // blob in none.
  renderer->set_attribute_field("Seen");
  EXPECT_EQ(renderer->get_symbol(row_(1), fields_), breaks.back().symbol);
  renderer->set_attribute_field("Raw");
  EXPECT_EQ(renderer->get_symbol(row_(1), fields_), fallback);
  // A date normalised by a number: the milliseconds are divided.
  renderer->set_attribute_field("Seen");
  renderer->set_normalization_type(mr::Class_breaks_renderer::Normalization_type::by_field);
  renderer->set_normalization_field("Total");
  EXPECT_EQ(renderer->get_symbol(row_(1), fields_), renderer->choose(1577836800000.0, 50));
}

TEST_F(Renderer_rows, simple_temporal_and_dictionary_kinds)
{
  auto simple = mr::Simple_renderer::create();
  const auto marker = mr::Simple_marker_symbol::create();
  simple->set_symbol(marker);
  const gdb::Cursor first = row_(1);
  EXPECT_EQ(simple->get_symbol(first, fields_), marker);
  EXPECT_EQ(simple->get_symbol(first, {}), marker);
  for (const auto& kind : {mr::Renderer::create(mr::Renderer_type::temporal),
                           mr::Renderer::create(mr::Renderer_type::dictionary)})
    EXPECT_EQ(kind->get_symbol(first, fields_), nullptr);
}

TEST_F(Renderer_rows, rotations_come_from_the_first_rotation_field_of_the_row)
{
  auto renderer = mr::Simple_renderer::create();
  EXPECT_EQ(renderer->evaluate_rotation_expression(row_(1)), 0.0f); // no expression
  renderer->set_rotation_expression("[Heading] * 2");
  EXPECT_FLOAT_EQ(renderer->evaluate_rotation_expression(row_(1)), 10.0f);  // 370
  EXPECT_FLOAT_EQ(renderer->evaluate_rotation_expression(row_(3)), 330.0f); // -30
  EXPECT_EQ(renderer->evaluate_rotation_expression(row_(2)), 0.0f);         // null
  renderer->set_rotation_type(mr::Renderer::Rotation_type::arithmetic);
  EXPECT_FLOAT_EQ(renderer->evaluate_rotation_expression(row_(1)), 80.0f); // 90 - 370
  // The same value from a graphic rotates alike.
  EXPECT_FLOAT_EQ(
      renderer->evaluate_rotation_expression(Attribute_graphic::make({{"Heading", 370.0}})), 80.0f);
  // A rotation field the row lacks turns nothing.
  renderer->set_rotation_expression("[missing]");
  EXPECT_EQ(renderer->evaluate_rotation_expression(row_(1)), 0.0f);
}

} // namespace
