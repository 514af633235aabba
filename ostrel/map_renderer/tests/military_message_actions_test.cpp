// Military messages applied: the checks every message passes, a scripted
// run of messages with the layer, geometry and ids expected after each,
// updates that move, restyle or are refused, selection order, removal
// through another type, messages written back from graphics (also under a
// decimal-comma locale), and clients that take the layer changes or make
// the layers themselves.
#include "map_renderer/military_message_names.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/symbol.h"
#include "military_message_test_support.h"

#include "cim_rule_engine_plugin/standard_rule_engines.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cm = Wexo_ostrel::Common;
namespace geo = Wexo_ostrel::Geometry;
using map_renderer_test::Bound_group;
using map_renderer_test::message;
using map_renderer_test::Message_dictionary_folder;
using map_renderer_test::Message_environment;
using map_renderer_test::Pairs;
using M = mr::Military_message_processor;

// Flattens a geometry into x, y, x, y so that a test can compare it with a plain list. A point
// gives two numbers, a multi-vertex geometry two per stored vertex, and anything else, null
// included, an empty list, because both casts then yield null. A polygon does not store its
// closing point: the area sent as "0,0;4,0;4,4;0,0" reads back as 0, 0, 4, 0, 4, 4.
std::vector<double> vertices(const std::shared_ptr<geo::Geometry>& geometry)
{
  std::vector<double> xy;
  if (const auto* point = dynamic_cast<const geo::Point*>(geometry.get()))
    return {point->get_x(), point->get_y()};
  if (const auto* many = dynamic_cast<const geo::Multi_vertex_geometry*>(geometry.get()))
    for (int i = 0; i < many->get_point_count(); ++i) {
      xy.push_back(many->get_xy(i).x);
      xy.push_back(many->get_xy(i).y);
    }
  return xy;
}

// The rule engine's stamp, vertex attribute 7 (three ordinates), ordinate 0
// of vertex 0, read back through the geometry engine.
TEST(Military_message_conversion_type, is_read_from_the_first_vertex_of_lines_areas_and_multipoints)
{
  constexpr auto semantics = geo::Vertex_description::enum_texture_3d;
  // Stamps the geometry it is given and returns that same object, not a copy. Ordinate 1 gets 99
  // so that a reader taking the wrong ordinate returns 99 instead of the kind.
  auto stamped = [&](std::shared_ptr<geo::Multi_vertex_geometry> g, int kind) {
    g->add_attribute(semantics);
    g->set_attribute(semantics, 0, 0, kind);
    g->set_attribute(semantics, 0, 1, 99);
    return g;
  };
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(0, 0);
  line->line_to(1, 1);
  auto area = std::make_shared<geo::Polygon>();
  area->start_path(0, 0);
  area->line_to(1, 0);
  area->line_to(1, 1);
  auto points = std::make_shared<geo::Multi_point>();
  points->add(1, 2);
  points->add(3, 4);
  // Copied before the case table below stamps the line in place; a copy taken after that would
  // carry the stamp 12 too.
  auto unstamped = std::make_shared<geo::Polyline>(*line);
  auto point = std::make_shared<geo::Point>(1, 2);
  // The point carries the attribute with the value 7, yet 0 is expected: the stamp is read from
  // multi-vertex geometries, not from points.
  point->add_attribute(semantics);
  point->set_attribute(semantics, 0, 7.0);
  struct Case {
    const char* what;
    std::shared_ptr<geo::Geometry> geometry;
    int kind;
  };
  // The negative kind shows that the sign survives the trip through the attribute. The empty line
  // has no vertex 0 to read, so it has to give 0 like a geometry without the attribute.
  const Case cases[] = {
      {"line", stamped(line, 12), 12},
      {"area", stamped(area, -3), -3},
      {"multipoint", stamped(points, 5), 5},
      {"no stamp", unstamped, 0},
      {"empty line", std::make_shared<geo::Polyline>(), 0},
      {"a point carries none", point, 0},
      {"an envelope has no vertices", std::make_shared<geo::Envelope>(0, 0, 1, 1), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(M::get_geometry_conversion_type_(*c.geometry), c.kind) << c.what;
}

// The ordinal the standard's own engine stamps is the kind the processor
// reads back, on the derived line or area and on the control points of the
// way back.
TEST(Military_message_conversion_type, reads_what_the_standards_engine_stamps)
{
  namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;
  Message_dictionary_folder folder;
  // Named as the standard's file: its name selects the conversion rows.
  std::filesystem::create_directories(folder.path() + "/rules");
  // SQLite creates a missing database file but not a missing folder, so the folder has to exist
  // before the file is opened.
  const std::string path = folder.path() + "/rules/mil2525c.dat";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  // CLASS refers to CLASSES by ID: 'GFGPOLKA--' is of class 2, a line, and 'GFFPACSR--' of class
  // 3, a polygon. The keys are the first ten characters of the fifteen-character ids used in the
  // cases below.
  sqlite3_exec(
      db,
      "CREATE TABLE DatabaseVersion (Version TEXT); INSERT INTO DatabaseVersion VALUES ('1');"
      "CREATE TABLE CLASSES (ID INTEGER, NAME TEXT);"
      "INSERT INTO CLASSES VALUES (2, 'Line Symbol'), (3, 'Polygon Symbol');"
      "CREATE TABLE ITEMS (ID INTEGER, Key TEXT, CLASS INTEGER, CONTENT TEXT, LabelRules TEXT);"
      "INSERT INTO ITEMS VALUES (1, 'GFGPOLKA--', 2, '', ''), (2, 'GFFPACSR--', 3, '', '');",
      nullptr, nullptr, nullptr);
  // The writing connection is closed before the provider is pointed at the file, so the provider
  // starts from a finished database with no other connection open on it.
  sqlite3_close(db);
  auto provider = std::make_shared<Wexo_ostrel::Cim_rule_engine::Dictionary_data_provider>();
  ASSERT_TRUE(provider->set_database_source(path));
  const auto engine = plugin::Mil2525c_rule_engine::create();
  engine->set_data_provider(provider);

  auto points = std::make_shared<geo::Multi_point>();
  points->add(10.0, 50.0);
  points->add(10.02, 50.01);
  const auto map = geo::Spatial_reference::create(3857);
  const struct {
    const char* sic;
    int kind; // the ordinal of the standard's conversion type
  } cases[] = {{"GFGPOLKA-------", 4}, {"GFFPACSR-------", 19}};
  for (const auto& c : cases) {
    const Wexo_ostrel::Cim_rule_engine::Symbol_attributes attributes{{"sic", std::string(c.sic)}};
    // Points to geometry first, then that geometry back to points. The second call gets the
    // stamped result of the first, and both results must carry the same ordinal, for example 4 for
    // the line symbol. The asserts come before the dereferences because either call may return
    // null.
    const auto geometry = engine->get_derived_geometry_from_control_points(attributes, points, map);
    ASSERT_TRUE(geometry) << c.sic;
    EXPECT_EQ(M::get_geometry_conversion_type_(*geometry), c.kind) << c.sic;
    const auto back = engine->get_control_points_from_geometry(attributes, geometry, map);
    ASSERT_TRUE(back) << c.sic;
    EXPECT_EQ(M::get_geometry_conversion_type_(*back), c.kind) << c.sic;
  }
}

// Under a Turkish locale the C library's upper case of "i" is not "I", so
// reserved names compared through the locale stopped matching.
TEST(Military_message_names, reserved_names_and_actions_match_under_a_turkish_locale)
{
  // Called with null, setlocale only reports the current locale. The text is copied at once
  // because a later setlocale call may overwrite the buffer it points to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale returns null and leaves the locale as it was, so the skip has nothing to
  // restore.
  if (!std::setlocale(LC_ALL, "tr_TR.UTF-8"))
    GTEST_SKIP() << "tr_TR.UTF-8 is not installed";
  // The C library and the C++ streams keep separate ideas of the locale, so both are switched, and
  // the old C++ one is kept for the way back.
  const std::locale previous_global = std::locale::global(std::locale("tr_TR.UTF-8"));
  // The answers are stored and checked only after the locale is restored, so a failed check cannot
  // leave the Turkish locale active for later tests. Both property names contain the letter "i";
  // the action covers mixed case together with the hyphen.
  const bool id = M::is_reserved_property("_id");
  const bool wkid = M::is_reserved_property("_wkid");
  const bool action = M::is_action("Un-Select", M::msg_action_unselect);
  std::locale::global(previous_global);
  // Restored last: setting a named global C++ locale also sets the C locale, which would undo this
  // call if it came first.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_TRUE(id);
  EXPECT_TRUE(wkid);
  EXPECT_TRUE(action);
}

// Shared setup of most tests here. GoogleTest builds a new fixture for each test, so every one
// starts with an empty group and a processor that has seen no message.
class Military_messages : public ::testing::Test {
protected:
  Military_messages()
  {
    // The type files are written before the processor for that folder is created. The two nulls
    // stand for the layer client and the graphic change client, so here the processor makes the
    // layers and applies the changes itself.
    folder.add_types({"unit.json", "route.json"});
    processor = M::create(nullptr, nullptr, bound.group, folder.path(), M::Mil_2525c, 1.0);
  }

  // Null both when the group has no child of that name and when the child is not a graphics layer.
  // Callers that dereference the result rely on an earlier message having made the layer.
  std::shared_ptr<mr::Graphics_layer> layer(const std::string& name) const
  {
    return std::dynamic_pointer_cast<mr::Graphics_layer>(bound.group->get_layer_by_name(name));
  }
  std::int32_t graphic_of(const std::string& id) const
  {
    // The starting value -1 is what callers see for an id the processor does not know; the result
    // of the lookup itself is not looked at.
    std::int32_t graphic = -1;
    processor->get_graphic_id(id, graphic);
    return graphic;
  }
  // A layer that has not been made yet counts as 0, so totals over several layers can be taken
  // before the first message for each of them.
  std::size_t graphics_in(const std::string& name) const
  {
    const auto found = layer(name);
    return found ? found->graphics_count() : 0;
  }
  bool process(const Pairs& pairs) { return processor->process_message(message(pairs)); }
  // Inserts a unit message: true when it was shown.
  bool unit(const std::string& id, const std::string& points, Pairs more = {})
  {
    // The four usual properties go in front of the extra ones. The list is taken by value, so the
    // caller's own is not changed.
    more.insert(
        more.begin(),
        {{"_ID", id}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", points}});
    return process(more);
  }

  // Members are built in this order and destroyed in reverse: the processor goes first, while the
  // group, the folder and the environment it was made with still exist.
  Message_environment environment;
  Message_dictionary_folder folder;
  Bound_group bound;
  std::shared_ptr<M> processor;
};

TEST_F(Military_messages, messages_that_cannot_be_applied_raise_and_change_nothing)
{
  struct Case {
    Pairs properties;
    const char* text;
  };
  // An empty action counts as a missing one. The id "new" is unknown, so its update has to name a
  // type, while an update of a known id may leave it out. In the last case the action and type are
  // accepted and the unknown spatial reference is what stops the message.
  const Case invalid_argument[] = {
      {{{"_ID", "a"}}, "Missing _Action property"},
      {{{"_ID", "a"}, {"_Action", ""}}, "Missing _Action property"},
      {{{"_ID", "new"}, {"_Action", "update"}, {"_control_points", "1,2"}},
       "_Type property is required for update _Action"},
      {{{"_ID", "new"},
        {"_Action", "Update"},
        {"_Type", "Unit"},
        {"_WKID", 999999},
        {"_control_points", "1,2"}},
       "Invalid spatial reference"},
  };
  for (const auto& c : invalid_argument) {
    // Caught by hand instead of with EXPECT_THROW because the text and the component of the
    // exception are checked as well.
    try {
      process(c.properties);
      ADD_FAILURE() << c.text;
    } catch (const cm::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), c.text);
      EXPECT_EQ(e.component(), cm::component_map_renderer);
    }
  }
  // Type values are matched by exact letter case, unlike property names and actions: "unit" is
  // refused where "Unit" is known. The action is spelled "un-select", so "unselect" is refused,
  // and "updates" shows that matching the beginning of a word is not enough.
  const Case internal_error[] = {
      {{{"_ID", "a"}, {"_Action", "update"}, {"_Type", "unit"}, {"_control_points", "1,2"}},
       "Invalid _Type property"},
      {{{"_ID", "a"}, {"_Action", "unselect"}}, "Invalid _Action property"},
      {{{"_ID", "a"}, {"_Action", "updates"}}, "Invalid _Action property"},
  };
  for (const auto& c : internal_error) {
    try {
      process(c.properties);
      ADD_FAILURE() << c.text;
    } catch (const cm::Internal_error_exception& e) {
      EXPECT_STREQ(e.message(), c.text);
    }
  }
  // A number as the action raises a conversion error; it is neither turned into text nor treated
  // as a missing action.
  EXPECT_THROW(process({{"_ID", "a"}, {"_Action", 5}}), cm::Conversion_failed_exception);
  // After all the refused messages the group still has no layer, so the checks come before a layer
  // is made, and the id "new" has not been remembered.
  EXPECT_EQ(bound.group->layer_count(), 0);
  EXPECT_EQ(graphic_of("new"), -1);

  // A group that no map holds.
  const auto unbound = M::create(nullptr, nullptr, mr::Group_layer_2D::create(nullptr),
                                 folder.path(), M::Mil_2525c, 1.0);
  mr::Property_set written;
  // Both calls would fail for another reason too: the message names no type, and graphic 1 is
  // unknown. The error is nevertheless the one about the group, which shows that the binding is
  // checked first.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] {
             unbound->process_message(message({{"_Action", "update"}}));
           },
           [&] { unbound->create_message_from(1, written); }}) {
    try {
      call();
      ADD_FAILURE() << "unbound group accepted";
    } catch (const cm::Internal_error_exception& e) {
      EXPECT_STREQ(e.message(), "Group layer is not bound to map, or map not initialized");
    }
  }
}

TEST_F(Military_messages, messages_that_cannot_be_shown_give_false)
{
  // These messages are well formed enough not to raise, but have nothing to show or act on: the
  // action "none", points that are absent, empty, only separators or a lone ordinate, a symbol the
  // engine draws nothing for, and ids that were never inserted.
  const Pairs cases[] = {
      {{"_ID", "a"}, {"_Action", "none"}, {"_Type", "Unit"}, {"_control_points", "1,2"}},
      {{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Unit"}},
      {{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", ""}},
      {{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", ";,;"}},
      {{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", "7"}},
      {{"_ID", "a"},
       {"_Action", "update"},
       {"_Type", "Unit"},
       {"_control_points", "1,2"},
       {"SIC", "NONE1"}},
      {{"_ID", "a"}, {"_Action", "remove"}},
      {{"_ID", "a"}, {"_Action", "select"}},
      {{"_ID", "a"}, {"_Action", "un-select"}, {"_Type", "Unit"}},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(process(c)) << message(c).property("_Action").value_as_string();
  // The symbol without geometry has a valid type and a valid point, yet it leaves no empty layer
  // behind either.
  EXPECT_EQ(bound.group->layer_count(), 0);
  EXPECT_EQ(graphic_of("a"), -1);
}

TEST_F(Military_messages, a_run_of_messages_leaves_the_expected_graphics)
{
  struct Step {
    const char* what;
    Pairs properties;
    bool result;
    const char* id;    // whose graphic is checked; null: the id is unknown after the step
    const char* layer; // the layer that holds it
    std::vector<double> geometry;
    std::size_t graphics; // in all the processor's layers
  };
  // The steps build on each other, so their order matters. The points choose the layer: one point
  // goes to "Units", an open run to "Routes_Lines", a closed ring to "Units_Areas". The total
  // climbs 1, 1, 2, 3 over the inserts, stays at 3 through the updates and refusals, drops to 2
  // with the removal and returns to 3. Adding "Shape" "arc" would turn the line's kind from 1 to
  // 3, which is why that update is refused.
  const Step steps[] = {
      {"insert a point",
       {{"_ID", "a"},
        {"_Action", "UPDATE"},
        {"_Type", "Unit"},
        {"_control_points", "1,2"},
        {"SIC", "SFGP"}},
       true,
       "a",
       "Units",
       {1, 2},
       1},
      {"the same again updates",
       {{"_ID", "a"},
        {"_Action", "update"},
        {"_Type", "Unit"},
        {"_control_points", "1,2"},
        {"SIC", "SFGP"}},
       true,
       "a",
       "Units",
       {1, 2},
       1},
      {"insert a line",
       {{"_ID", "b"},
        {"_Action", "update"},
        {"_Type", "Route"},
        {"_control_points", "0,0;10,0;10,5"}},
       true,
       "b",
       "Routes_Lines",
       {0, 0, 10, 0, 10, 5},
       2},
      {"insert an area",
       {{"_ID", "c"},
        {"_Action", "update"},
        {"_Type", "Unit"},
        {"_control_points", "0,0;4,0;4,4;0,0"}},
       true,
       "c",
       "Units_Areas",
       {0, 0, 4, 0, 4, 4},
       3},
      {"new control points move the point",
       {{"_ID", "a"}, {"_Action", "update"}, {"_control_points", "3,4"}},
       true,
       "a",
       "Units",
       {3, 4},
       3},
      {"new control points reshape the line",
       {{"_ID", "b"}, {"_Action", "update"}, {"_Type", "Route"}, {"_control_points", "1,1;2,2"}},
       true,
       "b",
       "Routes_Lines",
       {1, 1, 2, 2},
       3},
      {"a change of conversion is refused",
       {{"_ID", "b"}, {"_Action", "update"}, {"Shape", "arc"}},
       false,
       "b",
       "Routes_Lines",
       {1, 1, 2, 2},
       3},
      {"a line cannot become a point",
       {{"_ID", "b"}, {"_Action", "update"}, {"_control_points", "5,5"}},
       false,
       "b",
       "Routes_Lines",
       {1, 1, 2, 2},
       3},
      {"another type is refused",
       {{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Route"}, {"_control_points", "9,9"}},
       false,
       "a",
       "Units",
       {3, 4},
       3},
      {"remove", {{"_ID", "b"}, {"_Action", "Remove"}}, true, nullptr, "Routes_Lines", {}, 2},
      {"an update after removal inserts again",
       {{"_ID", "b"}, {"_Action", "update"}, {"_Type", "Route"}, {"_control_points", "0,1;2,3"}},
       true,
       "b",
       "Routes_Lines",
       {0, 1, 2, 3},
       3},
  };
  // The graphic each id got on its first insert, to compare with later steps.
  std::map<std::string, std::int32_t> first_graphic;
  for (const auto& step : steps) {
    EXPECT_EQ(process(step.properties), step.result) << step.what;
    // Counted over the three layers the steps can fill, so a graphic that landed in the wrong one
    // of them is still counted and is then caught by the check of the holder below.
    const std::size_t total =
        graphics_in("Units") + graphics_in("Units_Areas") + graphics_in("Routes_Lines");
    EXPECT_EQ(total, step.graphics) << step.what;
    if (!step.id) {
      // The id is taken from the first property, so a step without an expected id has to list
      // "_ID" first.
      EXPECT_EQ(graphic_of(step.properties.front().second.value_as_string()), -1) << step.what;
      continue;
    }
    const std::int32_t graphic = graphic_of(step.id);
    ASSERT_NE(graphic, -1) << step.what;
    // The link between id and graphic is checked in both directions, since the processor offers a
    // lookup for each.
    std::string back;
    ASSERT_TRUE(processor->get_message_id(graphic, back)) << step.what;
    EXPECT_EQ(back, step.id) << step.what;
    const auto holder = layer(step.layer);
    // Asserted rather than expected because the next line dereferences the layer.
    ASSERT_TRUE(holder && holder->has_graphic(graphic)) << step.what;
    EXPECT_EQ(vertices(holder->get_geometry(graphic)), step.geometry) << step.what;
    // Updates keep the graphic; only the insert after the removal makes one.
    const auto first = first_graphic.emplace(step.id, graphic);
    // emplace does not overwrite, so the entry still holds the graphic of the first insert. At
    // that first step the comparison is trivially true; at later updates it would fail if the
    // graphic had been replaced.
    if (std::string(step.what) != "an update after removal inserts again") {
      EXPECT_EQ(first.first->second, graphic) << step.what;
    }
  }
  // Attributes are stored as spelled; the action and the points are not.
  const auto units = layer("Units");
  const auto attributes = units->get_attributes(graphic_of("a"));
  EXPECT_EQ(attributes.at("SIC").value_as_string(), "SFGP");
  // Still "Unit" although a later message for this id said "Route": the refused update wrote none
  // of its properties.
  EXPECT_EQ(attributes.at("_Type").value_as_string(), "Unit");
  EXPECT_EQ(attributes.at("_ID").value_as_string(), "a");
  EXPECT_EQ(attributes.count("_Action") + attributes.count("_control_points"), 0u);
}

// The processor keeps what it builds for the rule engine from message to
// message: each message must still reach the engine with its own
// properties only. The test engine stamps lines with kind 3 for a "Shape"
// of "arc" (1 otherwise) and draws nothing for a symbol id starting with
// "NONE", so a property left over from an earlier message shows.
TEST_F(Military_messages, each_message_reaches_the_rule_engine_with_its_own_properties_only)
{
  struct Step {
    const char* what;
    Pairs properties;
    bool result;
    const char* id; // whose line is checked, or null
    int kind;
  };
  // Each step would fail in its own way if something were left over. An "arc" surviving from r1
  // would stamp r2 with 3 instead of 1, and a surviving "NONE-1" would leave the unit "u" undrawn.
  // Moving r1 without its shape derives kind 1 against the stored 3 and is refused. "Shade" has
  // the value of the earlier "Shape" under another name, so a slot that kept its old name would
  // show as kind 3.
  const Step steps[] = {
      {"an arc",
       {{"_ID", "r1"},
        {"_Action", "update"},
        {"_Type", "Route"},
        {"_control_points", "0,0;1,1"},
        {"Shape", "arc"}},
       true,
       "r1",
       3},
      {"a plain line after it",
       {{"_ID", "r2"}, {"_Action", "update"}, {"_Type", "Route"}, {"_control_points", "0,0;2,2"}},
       true,
       "r2",
       1},
      {"moving the plain line keeps its kind",
       {{"_ID", "r2"}, {"_Action", "update"}, {"_control_points", "0,0;3,3;4,4"}},
       true,
       "r2",
       1},
      {"a symbol without geometry",
       {{"_ID", "n"},
        {"_Action", "update"},
        {"_Type", "Unit"},
        {"_control_points", "1,1"},
        {"SIC", "NONE-1"}},
       false,
       nullptr,
       0},
      {"a unit without a symbol id after it",
       {{"_ID", "u"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", "5,5"}},
       true,
       nullptr,
       0},
      {"moving the arc without its shape is refused",
       {{"_ID", "r1"}, {"_Action", "update"}, {"_control_points", "1,1;2,2"}},
       false,
       "r1",
       3},
      {"the arc again with its shape",
       {{"_ID", "r1"}, {"_Action", "update"}, {"_control_points", "1,1;2,2"}, {"Shape", "arc"}},
       true,
       "r1",
       3},
      {"another key where the shape was",
       {{"_ID", "r3"},
        {"_Action", "update"},
        {"_Type", "Route"},
        {"_control_points", "0,0;5,5"},
        {"Shade", "arc"}},
       true,
       "r3",
       1},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(process(step.properties), step.result) << step.what;
    // Steps without an id are judged by their result alone; they put no line in the layer.
    if (!step.id)
      continue;
    const auto lines = layer("Routes_Lines");
    ASSERT_TRUE(lines) << step.what;
    const auto geometry = lines->get_geometry(graphic_of(step.id));
    ASSERT_TRUE(geometry) << step.what;
    EXPECT_EQ(M::get_geometry_conversion_type_(*geometry), step.kind) << step.what;
  }
  // The end positions show that the refused move changed nothing, that the repeated one with the
  // shape was applied, and that r2 kept its own three vertices throughout.
  EXPECT_EQ(vertices(layer("Routes_Lines")->get_geometry(graphic_of("r1"))),
            (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(vertices(layer("Routes_Lines")->get_geometry(graphic_of("r2"))),
            (std::vector<double>{0, 0, 3, 3, 4, 4}));
  EXPECT_EQ(graphic_of("n"), -1);
  EXPECT_EQ(vertices(layer("Units")->get_geometry(graphic_of("u"))), (std::vector<double>{5, 5}));
}

// An update without a symbol id hands the engine the one stored on the
// graphic, as text whatever its kind; one the message brings wins. The test
// engine draws nothing for a symbol id starting with "NONE", so a refused
// move shows which id it saw.
TEST_F(Military_messages, an_update_without_a_symbol_id_takes_the_stored_one)
{
  ASSERT_TRUE(unit("u", "1,1", {{"SIC", "SFGP"}}));
  const auto units = layer("Units");
  const std::int32_t graphic = graphic_of("u");
  // Each case writes a stored id, then sends a move and sees whether the graphic follows. The
  // stored number 7 has to reach the engine as usable text, and an id in the message wins in both
  // directions, whether it draws or not.
  const struct {
    const char* what;
    mr::Variant stored;
    Pairs more;
    bool moved;
  } cases[] = {
      {"a stored id the engine draws nothing for", mr::Variant("NONE-2"), {}, false},
      {"a stored id it draws", mr::Variant("SFGP"), {}, true},
      {"a stored number", mr::Variant(7), {}, true},
      {"a stored number, the message's id drawing nothing",
       mr::Variant(7),
       {{"SIC", "NONE-3"}},
       false},
      {"a stored id drawing nothing, the message's drawn",
       mr::Variant("NONE-4"),
       {{"SIC", "SFGP"}},
       true},
  };
  double x = 1;
  for (const auto& c : cases) {
    // Written straight to the layer, past the processor, so the stored id is one that no message
    // brought.
    units->set_attribute(graphic, "SIC", c.stored, mr::Graphics_container::symbology_may_change);
    // Each case tries to move one unit to the right of the last accepted x. From 1 the first case
    // is refused and x stays 1; the next two move to 2 and 3; the fourth tries 4 and stays at 3;
    // the fifth reaches 4.
    const double next = x + 1;
    Pairs pairs = {
        {"_ID", "u"}, {"_Action", "update"}, {"_control_points", std::to_string(next) + ",1"}};
    pairs.insert(pairs.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(process(pairs), c.moved) << c.what;
    if (c.moved)
      x = next;
    EXPECT_EQ(vertices(units->get_geometry(graphic)), (std::vector<double>{x, 1})) << c.what;
  }
}

// An engine that reads the message's properties in place, and checks on
// every call that what it finds by name is what the map it may ask for
// holds: a text under exactly its spelling, nothing for a value of another
// kind, for another letter case or for an absent name. It keeps each map,
// its values as texts, and draws as the message engine does.
class Viewing_rule_engine final : public Wexo_ostrel::Cim_rule_engine::Rule_engine {
public:
  using Attributes = Wexo_ostrel::Cim_rule_engine::Symbol_attributes;
  using View = Wexo_ostrel::Cim_rule_engine::Symbol_attribute_view;
  using Sr = std::shared_ptr<geo::Spatial_reference>;
  using Seen = std::map<std::string, std::string>;

  // The records are static because the engines are made by the factory registered with the
  // dictionary and the test holds none of them. They outlive an engine, so a test has to clear
  // them before use.
  static std::vector<Seen>& seen()
  {
    static std::vector<Seen> calls;
    return calls;
  }
  static std::vector<std::string>& mismatches()
  {
    static std::vector<std::string> found;
    return found;
  }

  std::shared_ptr<geo::Geometry>
  derive_geometry(const View& view, const std::shared_ptr<geo::Geometry>& control_points,
                  const Sr& sr) override
  {
    // The map and the in-place lookup come from the same view, so any difference between them is a
    // mismatch of the view itself.
    const Attributes& attributes = view.attributes();
    Seen texts;
    for (const auto& [name, value] : attributes) {
      // Given a pointer, any_cast returns null for a value of another type instead of throwing.
      const auto* text = boost::any_cast<std::string>(&value);
      texts[name] = text ? *text : "(no text)";
      const std::string* found = view.find_text(name);
      // For a text the lookup must find the same text; for any other value it must find nothing.
      if (text ? !found || *found != *text : found != nullptr)
        mismatches().push_back(name);
      // The longer name catches a lookup that compares only the beginning, the other two catch one
      // that ignores letter case. A variant the map really holds is skipped: "_ID" in upper case
      // is "_ID" itself. For "sIc" both "SIC" and "sic" are tried and must not be found.
      for (std::string other : {name + "x", upper(name), lower(name)})
        if (attributes.count(other) == 0 && view.find_text(other))
          mismatches().push_back(other);
    }
    if (view.find_text("absent"))
      mismatches().push_back("absent");
    // One entry per call, so the number of entries also tells how often the engine was asked.
    seen().push_back(texts);
    return engine_.derive_geometry(view, control_points, sr);
  }
  std::shared_ptr<geo::Geometry>
  get_derived_geometry_from_control_points(const Attributes& attributes,
                                           const std::shared_ptr<geo::Geometry>& control_points,
                                           const Sr& sr) override
  {
    // Calls that pass a map are forwarded without being recorded or checked; the record covers the
    // in-place route alone.
    return engine_.get_derived_geometry_from_control_points(attributes, control_points, sr);
  }
  std::shared_ptr<geo::Multi_point>
  get_control_points_from_geometry(const Attributes& attributes,
                                   const std::shared_ptr<geo::Geometry>& geometry,
                                   const Sr& sr) override
  {
    return engine_.get_control_points_from_geometry(attributes, geometry, sr);
  }
  std::vector<std::string> get_symbol_names(const Attributes&) override { return {}; }
  std::vector<std::string> symbol_attributes_to_label_ids(const Attributes&) override { return {}; }
  geo::Geometry::Geometry_type get_geometry_type(const Attributes& attributes) override
  {
    return engine_.get_geometry_type(attributes);
  }
  // The wrapped engine is not given the provider, so the symbols drawn here do not depend on a
  // dictionary database.
  void set_data_provider(
      const std::shared_ptr<Wexo_ostrel::Cim_rule_engine::Dictionary_data_provider>&) override
  {
  }

private:
  static std::string upper(std::string text)
  {
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values other than EOF, which a plain char above 127 can be.
    for (char& c : text)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
  static std::string lower(std::string text)
  {
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  map_renderer_test::Message_rule_engine engine_;
};

// The engine reads a message's properties where the message holds them;
// what it finds is what the map of them it was handed before held, the
// symbol id an update takes from its graphic among them.
TEST(Military_message_attributes, an_engine_finds_in_place_what_the_map_holds)
{
  // Not built on the fixture, whose constructor creates a processor straight away: here the
  // viewing engine is registered first, so it is in place when the processor comes to need an
  // engine.
  Message_environment environment;
  Message_dictionary_folder folder;
  folder.add_types({"unit.json"});
  Wexo_ostrel::Cim_rule_engine::Symbol_dictionary::register_rule_engine(
      "mil2525c", [] { return std::make_shared<Viewing_rule_engine>(); });
  // Static records would otherwise carry over when the tests are repeated in one process.
  Viewing_rule_engine::seen().clear();
  Viewing_rule_engine::mismatches().clear();
  Bound_group bound;
  const auto processor = M::create(nullptr, nullptr, bound.group, folder.path(), M::Mil_2525c, 1.0);
  using Seen = Viewing_rule_engine::Seen;
  // The engine sees the whole message, the action and the points included. The insert stores its
  // symbol id under the spelling "sIc", so the following update, which has none, shows it under
  // that spelling. The third message brings "SIC", which counts as the same key in other letters,
  // so the stored one is not added beside it. Without an id, the last message has no graphic to
  // take anything from.
  const struct {
    const char* what;
    Pairs message;
    Seen seen;
  } cases[] = {
      {"an insert with a text, a number and a mixed-case symbol key",
       {{"_ID", "u"},
        {"_Action", "update"},
        {"_Type", "Unit"},
        {"_control_points", "1,2"},
        {"sIc", "SFGP"},
        {"Name", "Alpha"},
        {"Count", 3}},
       {{"Count", "(no text)"},
        {"Name", "Alpha"},
        {"_Action", "update"},
        {"_ID", "u"},
        {"_Type", "Unit"},
        {"_control_points", "1,2"},
        {"sIc", "SFGP"}}},
      {"an update without a symbol id takes the stored one",
       {{"_ID", "u"}, {"_Action", "update"}, {"_control_points", "3,4"}},
       {{"_Action", "update"}, {"_ID", "u"}, {"_control_points", "3,4"}, {"sIc", "SFGP"}}},
      {"an update with its own id under another spelling",
       {{"_ID", "u"}, {"_Action", "update"}, {"_control_points", "5,6"}, {"SIC", "SFGPX"}},
       {{"SIC", "SFGPX"}, {"_Action", "update"}, {"_ID", "u"}, {"_control_points", "5,6"}}},
      {"an untracked insert with a null value",
       {{"_Action", "update"},
        {"_Type", "Unit"},
        {"_control_points", "7,8"},
        {"Note", mr::Variant(mr::Variant::Null())}},
       {{"Note", "(no text)"},
        {"_Action", "update"},
        {"_Type", "Unit"},
        {"_control_points", "7,8"}}},
  };
  for (const auto& c : cases) {
    Viewing_rule_engine::seen().clear();
    EXPECT_TRUE(processor->process_message(message(c.message))) << c.what;
    // Exactly one call per message is expected; the assert also guards the index in the next line.
    ASSERT_EQ(Viewing_rule_engine::seen().size(), 1u) << c.what;
    EXPECT_EQ(Viewing_rule_engine::seen()[0], c.seen) << c.what;
  }
  // Compared with an empty list instead of testing for emptiness, so a failure prints the names
  // that differed.
  EXPECT_EQ(Viewing_rule_engine::mismatches(), std::vector<std::string>());
  const auto units =
      std::dynamic_pointer_cast<mr::Graphics_layer>(bound.group->get_layer_by_name("Units"));
  ASSERT_TRUE(units);
  std::int32_t graphic = -1;
  ASSERT_TRUE(processor->get_graphic_id("u", graphic));
  // The last message had no id, so its point 7, 8 became a graphic of its own and "u" stays where
  // its last update put it.
  EXPECT_EQ(vertices(units->get_geometry(graphic)), (std::vector<double>{5, 6}));
}

TEST_F(Military_messages, a_message_without_an_id_is_shown_but_not_tracked)
{
  // An empty id counts as none: the second message does not update the first graphic but adds
  // another.
  ASSERT_TRUE(unit("", "1,2"));
  ASSERT_TRUE(unit("", "3,4"));
  const auto units = layer("Units");
  ASSERT_EQ(units->graphics_count(), 2u);
  for (const int graphic : units->get_graphics_ids()) {
    std::string id = "x";
    EXPECT_FALSE(processor->get_message_id(graphic, id));
  }
  EXPECT_EQ(graphic_of(""), -1);
}

// A type's messages go to the group's first child under the type's layer
// name whatever happened to the child list or the names since the last
// message: the layer used last is taken again only while it is that child.
TEST_F(Military_messages, each_insert_finds_the_layer_the_group_names_now)
{
  const auto graphics_layer = [](const std::string& name) {
    auto made = mr::Graphics_layer::create(nullptr);
    made->initialize(nullptr, nullptr, nullptr);
    made->set_name(name);
    return made;
  };
  // The group removes and moves children by index, so this finds the position of the child a name
  // lookup returns, comparing pointers. It gives -1 when the name is not found, since null equals
  // no child.
  const auto index_of = [&](const std::string& name) {
    const auto children = bound.group->get_layers();
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i] == bound.group->get_layer_by_name(name))
        return static_cast<int>(i);
    return -1;
  };
  // The cases share one group, and each starts from the children the earlier ones left. When "Old
  // units" becomes "uNITS" it stands behind the current layer, so inserts must still go to the
  // current one; once that is moved to the end, "uNITS" comes first and must receive the next
  // unit, even though the last used layer is still in the group.
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing changed", [] {}},
      {"the layer renamed", [&] { layer("Units")->set_name("Old units"); }},
      {"a layer of the name in other letters put first",
       [&] { bound.group->insert_layer(graphics_layer("UNITS"), 0); }},
      {"the first of the name renamed away",
       [&] { bound.group->get_layer_by_name("Units")->set_name("Units before"); }},
      {"the layer of the name removed", [&] { bound.group->remove_layer(index_of("Units")); }},
      {"an old layer renamed back, after the current one",
       [&] { bound.group->get_layer_by_name("Old units")->set_name("uNITS"); }},
      {"the current one moved behind it",
       [&] { bound.group->move_layer(index_of("Units"), bound.group->layer_count() - 1); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    c.change();
    // The increment comes before the point is written, so "u0" goes to 1, 1 and "u1" to 1, 2.
    const std::string id = "u" + std::to_string(n++);
    ASSERT_TRUE(unit(id, "1," + std::to_string(n))) << c.what;
    // Looked up after the insert, because in some cases it is the insert that makes the layer.
    const auto expected = layer("Units");
    ASSERT_TRUE(expected) << c.what;
    EXPECT_TRUE(expected->has_graphic(graphic_of(id))) << c.what;
    // The graphic must be in the expected layer and in no other. This relies on graphic ids not
    // repeating between layers, or a different graphic with the same number would fail the check.
    for (const auto& child : bound.group->get_layers()) {
      const auto other = std::dynamic_pointer_cast<mr::Graphics_layer>(child);
      if (other && other != expected) {
        EXPECT_FALSE(other->has_graphic(graphic_of(id))) << c.what << ": also in " << other->name();
      }
    }
  }
}

TEST_F(Military_messages, moving_keeps_the_symbol_and_a_user_attribute_clears_it)
{
  ASSERT_TRUE(unit("a", "1,2", {{"SIC", "SFGP"}}));
  const auto units = layer("Units");
  const std::int32_t graphic = graphic_of("a");
  const std::shared_ptr<mr::Symbol> symbol = mr::Simple_marker_symbol::create(
      mr::Simple_marker_symbol::Style::circle, 8, {0, 0, 255, 255});
  // Set by hand, so there is a symbol whose survival or loss can be seen after each update.
  units->set_symbol(graphic, symbol);

  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "update"}, {"_control_points", "5,6"}}));
  EXPECT_EQ(graphic_of("a"), graphic);
  EXPECT_EQ(vertices(units->get_geometry(graphic)), (std::vector<double>{5, 6}));
  EXPECT_TRUE(units->graphic(graphic)->symbol());

  // Reserved properties are no user attributes: the symbol stays.
  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_WKID", 3857}}));
  EXPECT_TRUE(units->graphic(graphic)->symbol());

  // The message has no control points: the attribute is stored and the symbol dropped, while the
  // geometry keeps its place.
  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "update"}, {"Name", "Alpha"}}));
  EXPECT_EQ(units->get_attribute(graphic, "Name").value_as_string(), "Alpha");
  EXPECT_EQ(units->graphic(graphic)->symbol(), nullptr);
  EXPECT_EQ(vertices(units->get_geometry(graphic)), (std::vector<double>{5, 6}));
}

// Whether a property is stored and whether it is a user attribute is
// told by its name in any letter case, wherever it stands in the message:
// among the first 64 properties and past them, with the keys the processor
// reads before or after many others (keys sort without regard to case, so
// "a.." comes before "_" and "~.." after it).
TEST_F(Military_messages, every_property_is_stored_or_left_out_by_name_wherever_it_stands)
{
  struct Case {
    std::size_t fillers;
    const char* prefix;
  };
  // With the five named properties, 58 fillers make 63, 59 make exactly 64 and 60 make 65. With
  // the prefix "a" the fillers sort ahead of the reserved names, so at 60 the last of those,
  // "_TYPE", is the 65th. With "~" the reserved names come first and it is the fillers that pass
  // the limit.
  const Case cases[] = {{0, "a"},  {58, "a"}, {59, "a"}, {60, "a"}, {64, "a"},
                        {70, "a"}, {59, "~"}, {62, "~"}, {70, "~"}};
  std::size_t n = 0;
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.fillers) + " fillers " + c.prefix;
    const std::string id = "p" + std::to_string(n++);
    Pairs pairs = {{"_ID", id},
                   {"_action", "update"},
                   {"_TYPE", "Unit"},
                   {"_CONTROL_points", "1,2"},
                   {"sic", "SFGP"}};
    // Numbering from 100 keeps the suffixes at three digits, so the fillers sort in the order they
    // are made.
    for (std::size_t i = 0; i < c.fillers; ++i)
      pairs.emplace_back(c.prefix + std::to_string(100 + i), "v" + std::to_string(i));
    ASSERT_TRUE(process(pairs)) << what;
    const auto units = layer("Units");
    const std::int32_t graphic = graphic_of(id);
    std::map<std::string, std::string> expected;
    // The two exclusions are compared in the exact spelling used above; everything else, "_TYPE"
    // included, has to be stored as it is spelled.
    for (const auto& pair : pairs)
      if (pair.first != "_action" && pair.first != "_CONTROL_points")
        expected[pair.first] = pair.second.value_as_string();
    std::map<std::string, std::string> stored;
    for (const auto& entry : units->get_attributes(graphic))
      stored[entry.first] = entry.second.value_as_string();
    // Whole maps are compared, so a property that is missing and one stored by mistake both fail.
    EXPECT_EQ(stored, expected) << what;

    // Only reserved names and the action: the symbol stays, the graphic
    // moves. The first message again, its symbol id a user attribute,
    // clears it.
    const std::shared_ptr<mr::Symbol> symbol = mr::Simple_marker_symbol::create(
        mr::Simple_marker_symbol::Style::circle, 8, {0, 0, 255, 255});
    units->set_symbol(graphic, symbol);
    ASSERT_TRUE(process({{"_id", id},
                         {"_ACTION", "update"},
                         {"_TYPE", "Unit"},
                         {"_wkid", 4326},
                         {"_Control_Points", "3,4"}}))
        << what;
    EXPECT_TRUE(units->graphic(graphic)->symbol()) << what;
    EXPECT_EQ(vertices(units->get_geometry(graphic)), (std::vector<double>{3, 4})) << what;
    // Index 3 is "_CONTROL_points" in the list above; reordering that list would change a
    // different property here.
    pairs[3].second = "5,6";
    ASSERT_TRUE(process(pairs)) << what;
    EXPECT_EQ(units->graphic(graphic)->symbol(), nullptr) << what;
    EXPECT_EQ(vertices(units->get_geometry(graphic)), (std::vector<double>{5, 6})) << what;
    // Attributes keep the spelling of the message, so "_id" is stored beside "_ID" instead of
    // replacing it. "_TYPE" came in the same spelling as before and adds nothing.
    expected["_id"] = expected["_ID"];
    expected["_wkid"] = "4326";
    // Cleared because the loop only adds or overwrites, and an attribute that has disappeared
    // would otherwise still seem present.
    stored.clear();
    for (const auto& entry : units->get_attributes(graphic))
      stored[entry.first] = entry.second.value_as_string();
    EXPECT_EQ(stored, expected) << what;
  }
}

TEST_F(Military_messages, selection_draws_the_latest_on_top)
{
  ASSERT_TRUE(unit("A", "1,2"));
  ASSERT_TRUE(unit("B", "3,4"));
  const auto units = layer("Units");
  struct Step {
    const char* id;
    const char* action;
    int draw_index_a;
    int draw_index_b;
    bool selected_a;
  };
  // Each select takes an index one above the highest in use, even for a graphic already selected:
  // A gets 1, B gets 2, then A again gets 3 and passes B. Un-selecting returns A to 0 and leaves B
  // at 2; the indices are not closed up.
  const Step steps[] = {
      {"A", "select", 1, 0, true},
      {"B", "Select", 1, 2, true},
      {"A", "select", 3, 2, true},
      {"A", "un-select", 0, 2, false},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(process({{"_ID", step.id}, {"_Action", step.action}})) << step.id << step.action;
    EXPECT_EQ(units->graphic_draw_index(graphic_of("A")), step.draw_index_a)
        << step.id << step.action;
    EXPECT_EQ(units->graphic_draw_index(graphic_of("B")), step.draw_index_b)
        << step.id << step.action;
    EXPECT_EQ(units->is_graphic_selected(graphic_of("A")), step.selected_a)
        << step.id << step.action;
  }
  EXPECT_TRUE(units->is_graphic_selected(graphic_of("B")));
}

TEST_F(Military_messages, removing_through_another_type_forgets_the_id_and_leaves_the_graphic)
{
  ASSERT_TRUE(unit("a", "1,2"));
  ASSERT_TRUE(process(
      {{"_ID", "b"}, {"_Action", "update"}, {"_Type", "Route"}, {"_control_points", "1,2"}}));
  // Succeeds although the graphic stays in "Units": the id is dropped even when the layers of the
  // named type do not hold the graphic.
  EXPECT_TRUE(process({{"_ID", "a"}, {"_Action", "remove"}, {"_Type", "Route"}}));
  EXPECT_EQ(graphic_of("a"), -1);
  EXPECT_EQ(graphics_in("Units"), 1u);
  // With the id forgotten, the same message is an insert again, so "Units" goes from one graphic
  // to two.
  ASSERT_TRUE(unit("a", "1,2"));
  EXPECT_EQ(graphics_in("Units"), 2u);
  // Selecting through another type finds no layer but still succeeds.
  EXPECT_TRUE(process({{"_ID", "a"}, {"_Action", "select"}, {"_Type", "Route"}}));
  EXPECT_FALSE(layer("Units")->is_graphic_selected(graphic_of("a")));
}

TEST_F(Military_messages, a_message_is_written_back_from_its_graphic)
{
  ASSERT_TRUE(process({{"_ID", "r"},
                       {"_Action", "update"},
                       {"_Type", "Route"},
                       {"_control_points", "0,0;10,0;10,5.5"},
                       {"sic", "GFGP"},
                       {"Name", "Road"},
                       {"_WKID", 4326}}));
  mr::Property_set written;
  ASSERT_TRUE(processor->create_message_from(std::string("r"), written));
  // The seven are the id, type, points, action, symbol id, name and spatial reference. The action
  // is not stored on the graphic, so it is written as "None".
  EXPECT_EQ(written.count(), 7u);
  EXPECT_EQ(written.property("_ID").value_as_string(), "r");
  EXPECT_EQ(written.property("_Type").value_as_string(), "Route");
  EXPECT_EQ(written.property("_control_points").value_as_string(), "0,0;10,0;10,5.5");
  EXPECT_EQ(written.property("_Action").value_as_string(), "None");
  // The lookup ignores letter case but returns the spelling that was stored.
  EXPECT_EQ(written.name("SIC"), "sic");
  EXPECT_EQ(written.property("Name").value_as_string(), "Road");
  EXPECT_EQ(written.property("_WKID").value_as_int32(), 4326);

  // An area comes back as its closed ring.
  ASSERT_TRUE(unit("c", "0,0;4,0;4,4;0,0"));
  // This call takes the graphic's number where the one above took the message id. The ring is
  // stored with three vertices, so the first is written again at the end to close it.
  ASSERT_TRUE(processor->create_message_from(graphic_of("c"), written));
  EXPECT_EQ(written.property("_control_points").value_as_string(), "0,0;4,0;4,4;0,0");

  // A graphic no message made.
  const auto units = layer("Units_Areas");
  // Added straight to the layer, so the processor has no message id for it although it stands in
  // one of the processor's own layers.
  const int stranger =
      units->add_graphic(mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(1, 1)));
  EXPECT_FALSE(processor->create_message_from(stranger, written));
  // The set still held the area's message from the call above; a failed call leaves it empty
  // rather than with old contents.
  EXPECT_EQ(written.count(), 0u);
}

TEST_F(Military_messages, control_points_read_and_write_the_same_under_a_decimal_comma_locale)
{
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::locale previous_global = std::locale::global(std::locale("de_DE.UTF-8"));
  // Read by the rules of this locale, "1.5" would stop at the point and give 1. The exponent form
  // is included as well: "4e2" is read as 400 and written back as plain "400".
  const bool shown = process({{"_ID", "r"},
                              {"_Action", "update"},
                              {"_Type", "Route"},
                              {"_control_points", "1.5,2.25;-3.75,4e2"}});
  mr::Property_set written;
  // Both the reading and the writing run while the locale is switched; nothing is checked until it
  // is restored, so a failure cannot leave it active. Writing is skipped when the message was not
  // shown.
  const bool written_back = shown && processor->create_message_from(std::string("r"), written);
  std::locale::global(previous_global);
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(shown);
  EXPECT_EQ(vertices(layer("Routes_Lines")->get_geometry(graphic_of("r"))),
            (std::vector<double>{1.5, 2.25, -3.75, 400}));
  ASSERT_TRUE(written_back);
  EXPECT_EQ(written.property("_control_points").value_as_string(), "1.5,2.25;-3.75,400");
}

// A client that applies the graphic changes itself, recording them.
class Recording_client : public mr::Message_processor::Update_graphic_request_callback {
public:
  // The meaning of the two numbers depends on the kind: for an update, kind 1, the graphic comes
  // first and 0 second, while for removal 2, select 3 and un-select 4 the first is -1 and the
  // graphic comes second.
  void request_graphic_change(std::int32_t kind, const std::shared_ptr<mr::Graphics_layer>& layer,
                              std::int32_t first, std::int32_t second) override
  {
    calls.push_back(std::to_string(kind) + " " + layer->name() + " " + std::to_string(first) + " " +
                    std::to_string(second));
  }
  // The client has to add the graphic and return the id the layer gave it, because that is the id
  // the processor then ties to the message.
  std::int32_t request_graphic_add(const std::shared_ptr<mr::Graphics_layer>& layer,
                                   const std::shared_ptr<mr::Graphic>& graphic) override
  {
    const int id = layer->add_graphic(graphic);
    calls.push_back("add " + layer->name() + " " + std::to_string(id));
    return id;
  }
  std::vector<std::string> calls;
};

TEST_F(Military_messages, a_client_with_an_update_callback_applies_the_changes)
{
  auto client = std::make_shared<Recording_client>();
  // Replaces the fixture's processor with one on the same group that has a client for graphic
  // changes and still makes the layers itself.
  processor = M::create(nullptr, client, bound.group, folder.path(), M::Mil_2525c, 1.0);
  ASSERT_TRUE(unit("a", "1,2"));
  // Taken while the message is known; after the removal below the lookup would give -1.
  const std::string g = std::to_string(graphic_of("a"));
  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "update"}, {"_control_points", "3,4"}}));
  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "select"}}));
  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "un-select"}}));
  ASSERT_TRUE(process({{"_ID", "a"}, {"_Action", "remove"}}));
  const std::vector<std::string> expected = {"add Units " + g, "1 Units " + g + " 0",
                                             "3 Units -1 " + g, "4 Units -1 " + g,
                                             "2 Units -1 " + g};
  EXPECT_EQ(client->calls, expected);
  // The update's geometry is set by the processor, the rest left to the client.
  const auto units = layer("Units");
  EXPECT_EQ(vertices(units->get_geometry(std::stoi(g))), (std::vector<double>{3, 4}));
  EXPECT_FALSE(units->is_graphic_selected(std::stoi(g)));
  // The remove message succeeded, but the client only noted it, so the graphic is still in the
  // layer.
  EXPECT_EQ(units->graphics_count(), 1u);
}

// Makes each requested layer at the requested index, as the public group does.
class Layer_making_client : public mr::Message_processor::Add_graphics_layer_request_callback {
public:
  explicit Layer_making_client(std::shared_ptr<mr::Group_layer> group) : group_(std::move(group)) {}
  // Nothing is returned, so the new layer reaches the processor only through the group, under the
  // requested name. It therefore has to be named and added before this call ends.
  void request_graphics_layer(const std::string& name, int index, std::string renderer) override
  {
    requests.push_back(name + "@" + std::to_string(index) +
                       (renderer.empty() ? "" : " with renderer"));
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->initialize(nullptr, nullptr, nullptr);
    layer->set_name(name);
    // An index at or past the end is appended. In the test below "Styled" is asked for at 2 while
    // the group holds two layers, so it takes this second way.
    if (index < group_->layer_count())
      group_->insert_layer(layer, index);
    else
      group_->add_layer(layer);
  }
  std::vector<std::string> requests;

private:
  std::shared_ptr<mr::Group_layer> group_;
};

TEST_F(Military_messages, a_client_may_make_the_layers)
{
  // The fixture's processor was created before this type file was added, so a new one is made for
  // the folder as it now stands.
  folder.add_types({"styled.json"});
  auto client = std::make_shared<Layer_making_client>(bound.group);
  processor = M::create(client, nullptr, bound.group, folder.path(), M::Mil_2525c, 1.0);
  ASSERT_TRUE(unit("a", "1,2"));
  ASSERT_TRUE(unit("b", "0,0;1,1"));
  ASSERT_TRUE(process(
      {{"_ID", "s"}, {"_Action", "update"}, {"_Type", "Styled"}, {"_control_points", "1,2"}}));
  // The point layer and the line layer are each asked for at index 0, so the lines end up in front
  // of the points; the styled layer goes behind both. Of the three requests, only the one for the
  // type with a renderer carries one.
  EXPECT_EQ(client->requests,
            (std::vector<std::string>{"Units@0", "Units_Lines@0", "Styled@2 with renderer"}));
  EXPECT_TRUE(layer("Units")->has_graphic(graphic_of("a")));
  EXPECT_TRUE(layer("Units_Lines")->has_graphic(graphic_of("b")));
  // The processor applies the type's renderer to the client's layer.
  ASSERT_TRUE(layer("Styled")->renderer());
  EXPECT_EQ(layer("Styled")->geometry_type(), M::geometry_point);
}

} // namespace
