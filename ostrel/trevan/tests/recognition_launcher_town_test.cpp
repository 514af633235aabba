// The launcher end to end over the evaluators manager's data for legs of
// the generated town, with each built-in style: the recognizers the style
// builds, its conflict rules and its instructions, as directions
// generation runs them. The evaluated lists are compared with the files
// tests/data/recognition/town_<style>_<leg>.txt; with
// GAVLIN_WRITE_RECOGNITION_GOLDEN=1 the test writes them instead, to be
// reviewed line by line before they are committed.
#include "directions_evaluators_fixture.h"
#include "recognition_launcher.h"
#include "recognition_stages_fixture.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace evaluators_test;
namespace stages = recognition_stages;
using trevan::Recognition_launcher;
using trevan::Recognition_results;

class Recognition_over_the_town : public Directions_evaluators_test {
protected:
  // A street record against its digitized direction, from junction k + 1
  // back to k.
  static Record leg_back(std::int64_t object_id, double minutes, double metres)
  {
    Record record = leg_street(object_id, minutes, metres);
    record.edge.eid = 2 * (380 + object_id);
    record.edge_source.from_position = 1.0;
    record.edge_source.to_position = 0.0;
    record.junction = object_id;
    record.junction_source = {junctions, object_id};
    return record;
  }

  // One result a line, after the index of its record's list.
  std::string recognized(const std::string& style_id, const std::vector<Record>& records)
  {
    const auto style = trevan::Directions_configuration::create_by_id(style_id);
    EXPECT_NE(nullptr, style);
    if (style == nullptr)
      return "";
    trevan::Route_settings settings = two_stops();
    manager_ = Evaluators_manager::create(*style, network_, settings);
    edit(records);
    manager_->update(*traversal_, settings, 0, 1, {0, 1}, 0.0, 0.0, false);
    const Recognition_data data(manager_->get_evaluators(), manager_->get_road_names(), {});
    Recognition_launcher launcher;
    launcher.set_style(*style, data, Units::meters);
    Recognition_results lists;
    launcher.execute(data, lists);

    stages::Names names;
    for (const auto& recognizer : style->recognizers)
      names.id(recognizer.id);
    for (const auto& conflict : style->conflicts)
      names.id(conflict.result);
    std::string text;
    for (std::size_t i = 0; i < lists.size(); ++i)
      for (const auto& result : lists[i])
        text += std::to_string(i) + " | " + stages::text_of(*result, names) + '\n';
    return text;
  }

  static void compare_with_golden(const std::string& name, const std::string& text)
  {
    const std::string path = GAVLIN_TEST_DATA_DIR "/recognition/town_" + name + ".txt";
    const char* write = std::getenv("GAVLIN_WRITE_RECOGNITION_GOLDEN");
    if (write != nullptr && std::string(write) == "1") {
      std::ofstream(path) << text;
      return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), text) << name;
  }
};

TEST_F(Recognition_over_the_town, each_built_in_style_recognizes_the_legs)
{
  open(length_directions());
  // Along one row of streets; then two streets out and back, turning at
  // the end of the second, with a violated restriction on the way back.
  const std::vector<Record> along{leg_street(3, 1.0, 30.0), leg_street(4, 2.0, 40.0),
                                  leg_street(5, 1.0, 30.0)};
  Record restricted = leg_back(3, 1.0, 30.0);
  restricted.edge_restrictions = {"Oneway"};
  const std::vector<Record> turning{leg_street(3, 1.0, 30.0), leg_street(4, 2.0, 40.0),
                                    leg_back(4, 2.0, 40.0), restricted};
  const std::pair<const char*, const char*> styles[] = {
      {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};
  for (const auto& [style, file] : styles) {
    compare_with_golden(std::string(file) + "_along", recognized(style, along));
    compare_with_golden(std::string(file) + "_turning", recognized(style, turning));
  }
}

} // namespace
