// The renderer's name and type tables: exact look-ups, the case-blind rules of
// the military message processor, and that the tables can be read while other
// files' statics are still being initialised.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "map_renderer/feature_cache_tables.h"
#include "map_renderer/graphics_pipeline_constants.h"
#include "map_renderer/message_processor_keys.h"
#include "map_renderer/military_message_names.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Feature_cache = mr::Feature_cache_tables;
using mr::Military_message_processor;
using Gt = Wexo_ostrel::Geometry::Geometry;

// Read during this file's static initialisation, whose order relative to the
// library's files is not defined: a table built at run time could still be
// empty here.
const std::optional<int> g_integer_at_load = Feature_cache::find_field_type("wexoFieldTypeInteger");
const std::optional<Gt::Geometry_type> g_polygon_at_load =
    Feature_cache::find_geometry_type("wexoGeometryPolygon");
const std::string g_layer_at_load = Military_message_processor::layer_name(
    "Unit", Military_message_processor::Message_geometry::area);

TEST(Constant_tables, ReadableDuringStaticInitialisation)
{
  EXPECT_EQ(g_integer_at_load, 2);
  EXPECT_EQ(g_polygon_at_load, Gt::enum_polygon);
  EXPECT_EQ(g_layer_at_load, "Unit_Areas");
}

TEST(Feature_cache_tables, FieldTypeLookups)
{
  struct Case {
    const char* name;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"wexoFieldTypeInteger", 2},
      {"wexoFieldTypeGUID", 4},
      {"wexoFieldTypeSmallInteger", 1},
      {"wexoFieldTypeGeometry", Feature_cache::geometry_value_type},
      {"wexoFieldTypeXML", 14},
      {"wexoFieldTypeBlob", 11},
      {"wexoFieldTypeinteger", std::nullopt},
      {"WEXOFIELDTYPEGUID", std::nullopt},
      {"wexoFieldTypeGuid", std::nullopt},
      {"", std::nullopt},
      {"wexoFieldTypeIntegerX", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Feature_cache::find_field_type(c.name), c.expected) << c.name;
}

TEST(Feature_cache_tables, GeometryTypeLookups)
{
  struct Case {
    const char* name;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"wexoGeometryMultipoint", 8710},   {"wexoGeometryPoint", 513},
      {"wexoGeometryEnvelope", 0xC05},    {"wexoGeometryPolyline", 0x6407},
      {"wexoGeometryPolygon", 27656},     {"wexoGeometryMultiPoint", std::nullopt},
      {"wexoGeometryLine", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = Feature_cache::find_geometry_type(c.name);
    EXPECT_EQ(found ? std::optional<int>(*found) : std::nullopt, c.expected) << c.name;
  }
}

TEST(Feature_cache_tables, RowsAreCompleteAndInNameOrder)
{
  EXPECT_EQ(std::distance(Feature_cache::field_types_begin(), Feature_cache::field_types_end()),
            13);
  EXPECT_EQ(
      std::distance(Feature_cache::geometry_types_begin(), Feature_cache::geometry_types_end()), 5);
  // Bisection and map-order iteration both rely on this.
  for (auto* r = Feature_cache::field_types_begin(); r + 1 != Feature_cache::field_types_end(); ++r)
    EXPECT_LT(std::strcmp(r->name, (r + 1)->name), 0) << r->name;
  for (auto* r = Feature_cache::geometry_types_begin();
       r + 1 != Feature_cache::geometry_types_end(); ++r)
    EXPECT_LT(std::strcmp(r->name, (r + 1)->name), 0) << r->name;
  EXPECT_STREQ(Feature_cache::ms_service_info_table_name, "GDB_ServiceItems");
}

TEST(Military_message_names, ReservedPropertiesIgnoreCase)
{
  struct Case {
    const char* name;
    bool reserved;
  };
  const Case cases[] = {
      {"_ID", true},
      {"_id", true},
      {"_Type", true},
      {"_TYPE", true},
      {"_control_points", true},
      {"_Control_Points", true},
      {"_WKID", true},
      {"_wkid", true},
      {"_WKT", true},
      {"_wkt", true},
      {"_Action", false},
      {"_action", false},
      {"SIC", false},
      {"_IDs", false},
      {"", false},
      // Only letters fold: '_' and DEL differ by the case bit alone.
      {"\x7FID", false},
      {"_iD", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Military_message_processor::is_reserved_property(c.name), c.reserved) << c.name;
}

TEST(Military_message_names, ActionsIgnoreCase)
{
  using M = Military_message_processor;
  struct Case {
    const char* value;
    const char* action;
    bool matches;
  };
  const Case cases[] = {
      {"UPDATE", M::msg_action_update, true},          {"update", M::msg_action_update, true},
      {"Remove", M::msg_action_remove, true},          {"SELECT", M::msg_action_select, true},
      {"Un-Select", M::msg_action_unselect, true},     {"none", M::msg_action_none, true},
      {"select", M::msg_action_unselect, false},       {"unselect", M::msg_action_unselect, false},
      {"updates", M::msg_action_update, false},        {"", M::msg_action_none, false},
      {"Un\x0DSelect", M::msg_action_unselect, false}, {"uN-sELECT", M::msg_action_unselect, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(M::is_action(c.value, c.action), c.matches) << c.value << " vs " << c.action;
}

TEST(Military_message_names, LayerNamesCarryTheGeometrySuffix)
{
  using G = Military_message_processor::Message_geometry;
  EXPECT_EQ(Military_message_processor::layer_name("Unit", G::point), "Unit");
  EXPECT_EQ(Military_message_processor::layer_name("Unit", G::line), "Unit_Lines");
  EXPECT_EQ(Military_message_processor::layer_name("Unit", G::area), "Unit_Areas");
}

TEST(Message_keys, ValuesAsMessagesSpellThem)
{
  EXPECT_STREQ(mr::Message_processor::msg_id, "_ID");
  EXPECT_STREQ(mr::Message_processor::msg_action, "_Action");
  EXPECT_STREQ(mr::Message_processor::msg_sr_WKID, "_WKID");
  EXPECT_STREQ(mr::Message_processor::msg_sr_WKT, "_WKT");
  EXPECT_STREQ(Military_message_processor::msg_controlpoints, "_control_points");
  EXPECT_STREQ(Military_message_processor::msg_action_unselect, "un-select");
}

TEST(Graphics_pipeline_constants, ColoursAndNames)
{
  // Low byte red: the selection colour is opaque cyan.
  EXPECT_EQ(mr::default_selection_color & 0xFFu, 0u);
  EXPECT_EQ((mr::default_selection_color >> 8) & 0xFFu, 255u);
  EXPECT_EQ((mr::default_selection_color >> 16) & 0xFFu, 255u);
  EXPECT_EQ(mr::default_selection_color >> 24, 255u);
  EXPECT_EQ(mr::sequence_default_color, 0xFFFFFFFFu);
  EXPECT_STREQ(mr::unique_value_null_text, "<Null>");
  EXPECT_STREQ(mr::draw_runs_name, "draw");
  namespace la = mr::Label_attribute_names;
  EXPECT_EQ(std::size(la::move_names), 5u);
  EXPECT_EQ(std::size(la::rotate_names), 3u);
  EXPECT_STREQ(la::move_start, "mf");
  EXPECT_STREQ(la::rotate_to, "na");
  EXPECT_EQ(la::visible_flag, 0x40000000u);
}

} // namespace
