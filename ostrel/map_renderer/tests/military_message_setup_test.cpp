// The military processor's set-up: what creation refuses, the message types
// read from a dictionary folder's files (and the files it leaves alone), the
// layers each type gets and where they go in the group, the dictionary
// renderer's scale, and the default spatial reference taken from the map.
#include "map_renderer/military_message_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "common/exception.h"
#include "common/runtime_environment.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "military_message_test_support.h"
#include "test_tile_provider.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cm = Wexo_ostrel::Common;
using map_renderer_test::Bound_group;
using map_renderer_test::message;
using map_renderer_test::Message_dictionary_folder;
using map_renderer_test::Message_environment;
using M = mr::Military_message_processor;

// Only the group and path are required. The defaults are accepted values, so a test that passes
// one bad argument is refused for that argument alone.
std::shared_ptr<M> make_processor(const std::shared_ptr<mr::Group_layer>& group,
                                  const std::string& path, double scale = 1.0,
                                  M::Processor_type type = M::Mil_2525c)
{
  return M::create(nullptr, nullptr, group, path, type, scale);
}

// The vector starts with a stale entry, so a get_message_types that appended to the caller's list
// instead of replacing it would fail every comparison made through here.
std::vector<std::string> types_of(const M& processor)
{
  std::vector<std::string> types{"left over"};
  processor.get_message_types(types);
  return types;
}

// Joins the names in get_layers order, each closed by a bar, so one string comparison checks
// count, names and order together. An empty group gives an empty string.
std::string child_names(const mr::Group_layer& group)
{
  std::string names;
  for (const auto& layer : group.get_layers())
    names += layer->name() + "|";
  return names;
}

// GoogleTest builds a new fixture for each test, so folder contents, log lines and group start
// afresh. Members are destroyed in reverse order: the environment, declared first, keeps its log
// hook and spatial reference source until the folder and group are gone.
class Military_message_setup : public ::testing::Test {
protected:
  // Fails the test unless the call raises the class with the text.
  template <class Exception, class Call>
  void expect_refusal(Call call, const std::string& text)
  {
    // The failure line is reached only when the call returns normally. An exception of another
    // class is not caught here and goes on to GoogleTest, which fails the test as well.
    try {
      call();
      ADD_FAILURE() << "no exception; expected " << text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), text);
      EXPECT_EQ(e.component(), cm::component_map_renderer);
    }
  }

  Message_environment environment;
  Message_dictionary_folder folder;
  // This group belongs to no map. Tests that process messages use a Bound_group instead, whose
  // group sits in a running map.
  std::shared_ptr<mr::Group_layer_2D> group = mr::Group_layer_2D::create(nullptr);
};

TEST_F(Military_message_setup, creation_checks_its_arguments_in_order)
{
  // Both the group and the scale are bad here. Getting the null error shows that the group is
  // checked before the scale.
  expect_refusal<cm::Null_ptr_exception>([&] { make_processor(nullptr, folder.path(), 0.01); },
                                         "Group_layer is NULL");
  // NaN compares false with everything, so a check written as "below the minimum or above the
  // maximum" would let it through. It needs its own case beside the values just outside the range.
  for (const double scale : {0.09, 10.5, -1.0, std::numeric_limits<double>::quiet_NaN()})
    expect_refusal<cm::Out_of_range_exception>([&] { make_processor(group, folder.path(), scale); },
                                               "Global scale factor value out of range");
  // Both ends of the range are accepted, so the limits are inclusive.
  for (const double scale : {0.1, 10.0})
    EXPECT_TRUE(make_processor(group, folder.path(), scale)) << scale;

  const std::string missing = folder.path() + "/absent";
  expect_refusal<cm::File_not_found_exception>([&] { make_processor(group, missing); },
                                               "Bad Military resource path: " + missing);
  // The same path now exists but holds no dictionary file, so creation gets past the path check
  // and fails at the dictionary instead.
  std::filesystem::create_directory(missing);
  expect_refusal<cm::Internal_error_exception>([&] { make_processor(group, missing); },
                                               "Failed to create_ military symbol dictionary");
  // Neither the refused creations nor the two that succeeded put a layer in the group; layers come
  // with messages.
  EXPECT_EQ(group->layer_count(), 0);
}

TEST_F(Military_message_setup, an_empty_path_means_the_runtime_folder_of_the_dictionary)
{
  auto environment_paths = cm::Runtime_environment::query_instance();
  // This refusal can be provoked only where no default dictionary path is configured. On a machine
  // that has one, the check is passed over and the test goes on with its own folder.
  if (environment_paths->default_symbol_dictionary_path().empty())
    expect_refusal<cm::Not_found_exception>(
        [&] { make_processor(group, ""); },
        "Bad military resource path - resource and install path are empty");
  // The resource path is set on an object obtained from the runtime environment, not owned by this
  // test, so the old value is saved here and put back once both processors exist.
  const std::string previous = environment_paths->resource_path();
  environment_paths->set_resource_path(folder.path());
  for (const auto& name : {"mil2525c", "app6b"}) {
    const std::string dictionary = folder.path() + "/symbols/" + name;
    std::filesystem::create_directories(dictionary);
    map_renderer_test::Message_rule_engine::write_dictionary(dictionary, name);
  }
  // The two calls differ only in processor type, so the type alone must choose between the two
  // subfolders of symbols. Each processor keeps the path it resolved, which is why it can be
  // compared after the resource path is restored.
  const auto mil = make_processor(group, "", 1.0, M::Mil_2525c);
  const auto app = make_processor(group, "", 1.0, M::App_6b);
  environment_paths->set_resource_path(previous);
  EXPECT_EQ(mil->data().dictionary_path, folder.path() + "/symbols/mil2525c");
  EXPECT_EQ(app->data().dictionary_path, folder.path() + "/symbols/app6b");
  std::filesystem::remove_all(folder.path() + "/symbols");
}

TEST_F(Military_message_setup, a_folder_without_message_types_gives_none)
{
  EXPECT_TRUE(types_of(*make_processor(group, folder.path())).empty());
  // The factory of the base makes the same processor.
  const auto base =
      mr::Message_processor::create(M::App_6b, nullptr, nullptr, group, folder.path(), 1.0);
  // The checked cast must succeed first: the static cast on the next line would be undefined
  // behaviour on an object of another class.
  ASSERT_TRUE(std::dynamic_pointer_cast<M>(base));
  EXPECT_EQ(std::static_pointer_cast<M>(base)->data().processor_type, M::App_6b);
}

TEST_F(Military_message_setup, message_types_come_from_the_json_files_of_the_folder_only)
{
  folder.add_types({"Units.JSON", "units.json.bak", "nested/inner.json", "broken.json", "list.json",
                    "extra.json", "first.json", "second.json"});

  const auto processor = make_processor(group, folder.path());
  // Eight files yield four names in sorted order. An empty name counts as a type, a name given by
  // two files is listed once, and an upper-case extension is accepted.
  EXPECT_EQ(types_of(*processor), (std::vector<std::string>{"", "Extra", "Twice", "Units"}));

  // The broken file costs only its own type.
  const auto lines = environment.lines();
  // Exactly one line means that the files which add no type for other reasons are passed over
  // without a log entry.
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // reason after the colon is left open.
  EXPECT_EQ(lines[0].rfind("Ostrel: Message type file " + folder.path() +
                               "/messagetypes/broken.json skipped: ",
                           0),
            0u)
      << lines[0];

  // Of the two files naming one type, the one listed last counts.
  std::string last;
  // The order of a directory iterator is unspecified, so the test finds out which of the two files
  // comes last rather than assuming alphabetical order. Each match overwrites the previous one.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() + "/messagetypes")) {
    const auto name = entry.path().filename().string();
    if (name == "first.json" || name == "second.json")
      last = name;
  }
  // Declared before the processor so that it is destroyed after it; its destructor then waits for
  // the graphics layers to finish.
  Bound_group bound;
  const auto shown = make_processor(bound.group, folder.path());
  ASSERT_TRUE(shown->process_message(message(
      {{"_ID", "t"}, {"_Action", "update"}, {"_Type", "Twice"}, {"_control_points", "1,2"}})));
  // The layer name tells which definition won: One belongs to first.json, Two to second.json.
  EXPECT_EQ(child_names(*bound.group), last == "first.json" ? "One|" : "Two|");

  // The renderer is kept as its text and applied to the type's layers.
  ASSERT_TRUE(shown->process_message(message(
      {{"_ID", "u"}, {"_Action", "update"}, {"_Type", "Units"}, {"_control_points", "1,2"}})));
  const auto units =
      std::dynamic_pointer_cast<mr::Graphics_layer>(bound.group->get_layer_by_name("UnitLayer"));
  ASSERT_TRUE(units);
  ASSERT_TRUE(units->renderer());
  EXPECT_EQ(units->renderer()->renderer_type(), mr::Renderer_type::simple);
}

TEST_F(Military_message_setup, a_type_gets_a_layer_per_geometry_made_by_its_first_message)
{
  folder.add_types({"tracks.json"});
  Bound_group bound;
  const auto processor = make_processor(bound.group, folder.path());
  struct Step {
    const char* id;
    const char* points;
    const char* children;
    const char* layer;
    mr::Geometry_type kind;
  };
  // The steps build on each other in one group. One coordinate pair gives a point, two a line, and
  // a ring that returns to 0,0 an area. The second point and second line must reuse the existing
  // layers, so their child lists do not grow.
  const Step steps[] = {
      {"p1", "1,2", "Tracks|", "Tracks", M::geometry_point},
      {"l1", "1,2;3,4", "Tracks_Lines|Tracks|", "Tracks_Lines", M::geometry_line},
      {"p2", "5,6", "Tracks_Lines|Tracks|", "Tracks", M::geometry_point},
      {"a1", "0,0;4,0;4,4;0,0", "Tracks_Areas|Tracks_Lines|Tracks|", "Tracks_Areas",
       M::geometry_area},
      {"l2", "7,8;9,9", "Tracks_Areas|Tracks_Lines|Tracks|", "Tracks_Lines", M::geometry_line},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(processor->process_message(message({{"_ID", step.id},
                                                    {"_Action", "update"},
                                                    {"_Type", "Track"},
                                                    {"_control_points", step.points}})))
        << step.id;
    EXPECT_EQ(child_names(*bound.group), step.children) << step.id;
    const auto layer =
        std::dynamic_pointer_cast<mr::Graphics_layer>(bound.group->get_layer_by_name(step.layer));
    ASSERT_TRUE(layer) << step.id;
    std::int32_t graphic = -1;
    ASSERT_TRUE(processor->get_graphic_id(step.id, graphic));
    // A graphic id alone would not show where the graphic went, so the layer expected for the step
    // is asked for it.
    EXPECT_TRUE(layer->has_graphic(graphic)) << step.id;
    EXPECT_EQ(layer->geometry_type(), step.kind) << step.id;
    EXPECT_EQ(layer->selection_color(), 0xFFFF00FFu) << step.id;
  }
}

TEST_F(Military_message_setup, line_and_area_layers_go_above_the_kinds_drawn_below_them)
{
  folder.add_types({"t.json"});
  // Makes a layer with no map behind it; its geometry type is what the cases below vary to test
  // placement.
  auto graphics = [](const char* name, mr::Geometry_type kind) {
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->initialize(nullptr, nullptr, nullptr);
    layer->set_name(name);
    layer->set_geometry_type(kind);
    return layer;
  };
  struct Case {
    const char* what;
    const char* points;
    bool tile_only;
    const char* children;
  };
  // Later names are drawn higher. With P, A, Q present, a new line or area layer goes straight
  // after A, the last layer it must cover, and stays under the points of Q. A point layer goes to
  // the end. With only a tile layer there is nothing to follow, so lines and areas go to the
  // front.
  const Case cases[] = {
      {"line", "1,2;3,4", false, "P|A|T_Lines|Q|"},
      {"area", "0,0;4,0;4,4;0,0", false, "P|A|T_Areas|Q|"},
      {"point", "1,2", false, "P|A|Q|T|"},
      {"line below a tile layer", "1,2;3,4", true, "T_Lines|tiles|"},
      {"area below a tile layer", "0,0;4,0;4,4;0,0", true, "T_Areas|tiles|"},
  };
  // Each case has its own group, so a layer made by one case cannot shift the positions expected
  // in the next.
  for (const auto& c : cases) {
    Bound_group bound;
    if (c.tile_only) {
      auto tiles = map_renderer_test::empty_tile_layer_2d();
      tiles->set_name("tiles");
      bound.group->add_layer(tiles);
    } else {
      bound.group->add_layer(graphics("P", M::geometry_point));
      bound.group->add_layer(graphics("A", M::geometry_area));
      bound.group->add_layer(graphics("Q", M::geometry_point));
    }
    const auto processor = make_processor(bound.group, folder.path());
    ASSERT_TRUE(processor->process_message(message(
        {{"_ID", "x"}, {"_Action", "update"}, {"_Type", "T"}, {"_control_points", c.points}})))
        << c.what;
    EXPECT_EQ(child_names(*bound.group), c.children) << c.what;
  }
}

TEST_F(Military_message_setup, a_dictionary_renderer_is_scaled_by_the_processor)
{
  folder.add_types({"d.json"});
  Bound_group bound;
  const auto processor = make_processor(bound.group, folder.path(), 1.5);
  ASSERT_TRUE(processor->process_message(
      message({{"_ID", "d"}, {"_Action", "update"}, {"_Type", "D"}, {"_control_points", "1,2"}})));
  const auto layer =
      std::dynamic_pointer_cast<mr::Graphics_layer>(bound.group->get_layer_by_name("D"));
  ASSERT_TRUE(layer);
  const auto renderer = std::dynamic_pointer_cast<mr::Dictionary_renderer>(layer->renderer());
  ASSERT_TRUE(renderer);
  // The scales multiply: the processor's 1.5 times a factor of 2 from the type's renderer gives
  // 3.0. Replacing one by the other would give 1.5 or 2.
  EXPECT_DOUBLE_EQ(renderer->symbol_scale_factor(), 3.0);
  EXPECT_TRUE(renderer->dictionary());
}

TEST_F(Military_message_setup, the_default_spatial_reference_is_the_maps_once_it_has_one)
{
  // A map without layers has no spatial reference yet.
  auto map = map_renderer_test::make_map();
  map->add_layer(group);
  const auto processor = make_processor(group, folder.path());
  EXPECT_EQ(processor->get_default_spatial_reference(), nullptr);
  const auto client = map_renderer_test::fake_sr(4326, "client's");
  processor->set_default_spatial_reference(client);
  // Comparing shared pointers compares addresses, so the processor must return the very object it
  // was given, not an equal one.
  EXPECT_EQ(processor->get_default_spatial_reference(), client);

  Bound_group bound;
  const auto from_map = make_processor(bound.group, folder.path());
  EXPECT_EQ(from_map->get_default_spatial_reference(), bound.running.map->spatial_reference());
  // Two null pointers would satisfy the comparison above, so this rules them out and also guards
  // the dereference that follows.
  ASSERT_TRUE(from_map->get_default_spatial_reference());
  EXPECT_EQ(from_map->get_default_spatial_reference()->get_ID(), 3857);
  // A reference the client set before is kept.
  Bound_group other;
  const auto kept = make_processor(other.group, folder.path());
  // Set before the first query, on a group whose map does have a spatial reference, so the
  // client's choice must win over the map's.
  kept->set_default_spatial_reference(client);
  EXPECT_EQ(kept->get_default_spatial_reference(), client);
}

} // namespace
