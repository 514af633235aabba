// The landmark recognizers over drawn route parts and stored landmark
// classes: guidance corners by heading, passage sides and positions
// along the stretch, the segments cut from a stretch of records, the
// records and results that give nothing, and the recognizers the factory
// builds from a style and the network's landmark sources.
#include "drawn_route_fixture.h"
#include "landmark_tables_fixture.h"
#include "support/generated_networks.h"

#include "directions_configuration.h"
#include "directions_landmarks.h"

#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace landmark_tables;
using namespace drawn_route;
using Landmark_position = Recognition_result::Landmark_position;
using Recognizer_type = Recognition_result::Recognizer_type;
using Instruction_type = Directions_configuration::Instruction_type;
using Point_2D = geometry::Point_2D;
using Wexo_ostrel::Trevan::Landmark_results;

// The landmark tables and the search contexts use the same reference, so the offsets drawn in
// these tests compare directly with the search tolerance, without a projection between them.
constexpr int mercator = 3857;
// Search distance in meters. Rows meant to be found lie within it of the maneuver point or the
// line, and the "Too far" row lies 30 off the line.
constexpr double tolerance = 10.0;

// Builds a polyline with one path through the points, in order. An empty list gives a polyline
// without a path or vertices.
std::shared_ptr<geometry::Polyline> line(const std::vector<Point_2D>& points)
{
  auto shape = std::make_shared<geometry::Polyline>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A path has to be started before it can be extended, so the first point opens it and each
    // later one adds a segment.
    if (i == 0)
      shape->start_path(points[i]);
    else
      shape->line_to(points[i]);
  }
  return shape;
}

// A maneuver as the recognizers receive it, owned by the caller, who moves it into a result list.
// The defaults make a rule-based turn, a kind that gets a guidance landmark, so a test names a
// type or instruction just where that is what it varies.
std::unique_ptr<Recognition_result>
maneuver(Position from, Position to, Recognizer_type type = Recognizer_type::rule_based,
         Instruction_type instruction = Instruction_type::eITTurn)
{
  auto result = std::make_unique<Recognition_result>(Recognition_result::make_id("turn"),
                                                     Recognition_result::Result_type::maneuver);
  result->set_position(from, to);
  result->instruction_type = instruction;
  // The type is stored among the extras as an int, the form in which extra_int reads it back.
  result->set_extra(Extra::recognizer_type, static_cast<int>(type));
  return result;
}

// Reads an int extra. The value starts at -100, which is no id, level or position used here, and
// keeps it when the result lacks the key, so a test can also check that an extra was not set.
int extra_int(const Recognition_result& result, Extra key)
{
  int value = -100;
  result.get_extra(key, value);
  return value;
}

// The text counterpart of extra_int: an absent key shows up as "(none)" in a failed comparison and
// cannot pass for an empty text.
std::string extra_text(const Recognition_result& result, Extra key)
{
  std::string value = "(none)";
  result.get_extra(key, value);
  return value;
}

class Landmark_recognizers_test : public route_test::Route_network_test {
protected:
  // Stores the rows as the class "Marks" and returns a context that searches it with the shared
  // tolerance. With levels false the context names no level field, so landmark levels play no part
  // in the search.
  trevan::Landmarks_context marks(const std::vector<Landmark_row>& rows, bool levels = true)
  {
    table_ = create_landmark_table(db_, "Marks", mercator, rows);
    return context_of(table_, "Marks", tolerance, mercator, levels);
  }

  // Held by the fixture, so the table outlives the contexts and recognizers that are local to a
  // test body.
  std::shared_ptr<gdb::Table> table_;
};

// The circle is split into four quarters, each including its lower bound and excluding its upper
// one: 89.999 is still the near left corner, 90 is already the far left. Angles outside 0 to 360
// are wrapped first: -450 + 720 = 270 gives near right, 725 - 720 = 5 gives near left. NaN belongs
// to no quarter and gives none.
TEST(Guidance_landmark_position, corners_by_angle_from_the_heading)
{
  const struct {
    double angle;
    Landmark_position position;
  } cases[] = {
      {0.0, Landmark_position::near_corner_left},    {89.999, Landmark_position::near_corner_left},
      {90.0, Landmark_position::far_corner_left},    {180.0, Landmark_position::far_corner_right},
      {270.0, Landmark_position::near_corner_right}, {360.0, Landmark_position::near_corner_left},
      {-90.0, Landmark_position::near_corner_right}, {-450.0, Landmark_position::near_corner_right},
      {725.0, Landmark_position::near_corner_left},  {std::nan(""), Landmark_position::none}};
  for (const auto& c : cases)
    EXPECT_EQ(c.position, trevan::Guidance_landmarks_recognizer::get_position(c.angle)) << c.angle;
}

// Record 1 starts at the maneuver point (1000, 1000) heading as drawn; the
// one landmark nearest to the point is reported with its corner, and the
// result carries what text generation and the conflict step read.
TEST_F(Landmark_recognizers_test, guidance_reports_the_nearest_landmark_with_its_corner)
{
  const Point_2D at(1000.0, 1000.0);
  // The angle runs counterclockwise from the heading to the landmark, that is heading minus
  // bearing. Offset (5, 5) has bearing 45: heading 0 gives -45, or 315, near right; heading 100
  // gives 55, near left; heading 200 gives 155, far left.
  const struct {
    double heading;
    Point_2D offset;
    Landmark_position position;
  } cases[] = {{0.0, {-5, 5}, Landmark_position::near_corner_left},
               {0.0, {-5, -5}, Landmark_position::far_corner_left},
               {0.0, {5, -5}, Landmark_position::far_corner_right},
               {0.0, {5, 5}, Landmark_position::near_corner_right},
               {100.0, {5, 5}, Landmark_position::near_corner_left},
               {200.0, {5, 5}, Landmark_position::far_corner_left}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // One landmark class per case: the case's landmark, and a farther
    // one behind it that never wins.
    const Point_2D o = cases[i].offset;
    // The cases share one database within the test, so each needs a class name of its own. The
    // name is also what landmark_text is compared with below.
    const std::string name = "Case" + std::to_string(i);
    // The case's landmark is about 7.07 from the point and the one behind it about 9.19. Both are
    // within the tolerance of 10, so it is the distance that has to decide between them, and not
    // the search radius.
    const auto table = create_landmark_table(
        db_, name, mercator,
        {{1, Point_2D(at.x + o.x, at.y + o.y), "Mark " + std::to_string(i), 0},
         {2, Point_2D(at.x + 1.3 * o.x, at.y + 1.3 * o.y), "Behind", 0}});
    Drawn_route route(3, {"FROMAZIMUTH"});
    // The edge is drawn due north in each case while FROMAZIMUTH varies, so the expected corners
    // hold only if the heading comes from the evaluator and not from the shape.
    route.key("SHAPE").shapes[1] = line({at, {at.x, at.y + 50}});
    route.key("FROMAZIMUTH").doubles[1] = cases[i].heading;
    const auto& data = route.data();
    trevan::Guidance_landmarks_recognizer recognizer(
        77u, context_of(table, name, tolerance, mercator), "guidanceText");
    // Recognition on a single recognizer is bracketed by start_recognition, which hands it the
    // route's data, and stop_recognition. The landmarks are checked after the stop, so they must
    // not depend on what the recognizer held in between.
    recognizer.start_recognition(data);
    Landmark_results results;
    results.push_back(maneuver(Position(1, 0.0), Position(2, 0.0)));
    Landmark_results landmarks;
    // Asserted together with the size below, since the checks that follow read the first landmark.
    ASSERT_TRUE(recognizer.recognize(results, landmarks));
    recognizer.stop_recognition();
    ASSERT_EQ(1u, landmarks.size());
    const Recognition_result& found = *landmarks[0];
    EXPECT_EQ(77u, found.recognizer_id);
    EXPECT_EQ(Recognition_result::Result_type::event, found.result_type);
    EXPECT_EQ(Instruction_type::eITEvent, found.instruction_type);
    EXPECT_EQ("guidanceText", found.string_id);
    // The event sits at the maneuver's start and has no length: from and to are both the start of
    // record 1, although the maneuver itself runs on to record 2.
    EXPECT_EQ(Position(1, 0.0), found.from);
    EXPECT_EQ(Position(1, 0.0), found.to);
    EXPECT_EQ(static_cast<int>(cases[i].position), extra_int(found, Extra::landmark_position));
    EXPECT_EQ(1, extra_int(found, Extra::landmark_id));
    // Two texts travel with the landmark: landmark_text is the name of its class, landmark_name
    // the label of the feature.
    EXPECT_EQ(name, extra_text(found, Extra::landmark_text));
    EXPECT_EQ("Mark " + std::to_string(i), extra_text(found, Extra::landmark_name));
    EXPECT_EQ(static_cast<int>(Recognizer_type::landmarks_guidance),
              extra_int(found, Extra::recognizer_type));
    // Still the starting value of extra_int: a guidance landmark carries no department type.
    EXPECT_EQ(-100, extra_int(found, Extra::department_type));
  }
}

// Only turn-like maneuvers get a guidance landmark, and only on a record
// with an edge that has a first vertex.
TEST_F(Landmark_recognizers_test, guidance_skips_what_has_no_maneuver_point)
{
  const Point_2D at(1000.0, 1000.0);
  // The landmark is about 4.24 from the point, well within the tolerance, so a case that finds
  // nothing does so because of its maneuver or its record.
  const auto context = marks({{1, Point_2D(at.x + 3, at.y + 3), "Mark", 0}});
  // The recognizer type and the instruction both count: the event case has the same rule-based
  // type as the turn that is accepted and differs from it just in its instruction.
  const struct {
    const char* what;
    Recognizer_type type;
    Instruction_type instruction;
    int record_state; // 0 drawn, 1 no edge, 2 shape without vertices, 3 no shape
    bool found;
  } cases[] = {
      {"rule-based turn", Recognizer_type::rule_based, Instruction_type::eITTurn, 0, true},
      {"sequence", Recognizer_type::sequence, Instruction_type::eITTurn, 0, true},
      {"U-turn", Recognizer_type::uturn, Instruction_type::eITUTurn, 0, true},
      {"turning arc", Recognizer_type::turning_arc, Instruction_type::eITTurn, 0, true},
      {"fork", Recognizer_type::fork, Instruction_type::eITFork, 0, false},
      {"stop", Recognizer_type::stop, Instruction_type::eITArrive, 0, false},
      {"an event", Recognizer_type::rule_based, Instruction_type::eITEvent, 0, false},
      {"a record without an edge", Recognizer_type::rule_based, Instruction_type::eITTurn, 1,
       false},
      {"an edge shape without vertices", Recognizer_type::rule_based, Instruction_type::eITTurn, 2,
       false},
      {"an edge without shape", Recognizer_type::rule_based, Instruction_type::eITTurn, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn_route route(3);
    // States 0 and 1 draw the same shape, so the lack of an edge is the one difference between
    // them. State 3 enters none of these branches and leaves record 1 without a shape.
    if (c.record_state == 0)
      route.key("SHAPE").shapes[1] = line({at, {at.x + 50, at.y}});
    if (c.record_state == 1) {
      route.key("SHAPE").shapes[1] = line({at, {at.x + 50, at.y}});
      route.no_edge(1);
    }
    if (c.record_state == 2)
      route.key("SHAPE").shapes[1] = std::make_shared<geometry::Polyline>();
    trevan::Guidance_landmarks_recognizer recognizer(1u, context, "text");
    recognizer.start_recognition(route.data());
    Landmark_results results;
    results.push_back(maneuver(Position(1, 0.0), Position(2, 0.0), c.type, c.instruction));
    Landmark_results landmarks;
    // The return value says whether a landmark was added, so it has to agree with the size of the
    // list.
    EXPECT_EQ(c.found, recognizer.recognize(results, landmarks));
    EXPECT_EQ(c.found ? 1u : 0u, landmarks.size());
    recognizer.stop_recognition();
  }
}

// Levels are compared only when the data has a LEVEL evaluator and the
// source names its level field; without FROMAZIMUTH the heading is 0.
TEST_F(Landmark_recognizers_test, guidance_levels_and_heading_fall_back)
{
  const Point_2D at(1000.0, 1000.0);
  // The landmark is on level 2. A record on level 0 therefore loses it when levels are compared,
  // and keeps it when either side has no level to offer.
  const std::vector<Landmark_row> rows = {{1, Point_2D(at.x - 3, at.y + 3), "Upstairs", 2}};
  const struct {
    const char* what;
    bool level_key;
    bool level_field;
    int record_level;
    bool found;
  } cases[] = {{"same level", true, true, 2, true},
               {"another level", true, true, 0, false},
               {"no LEVEL evaluator", false, true, 0, true},
               {"no level field", true, false, 0, true}};
  table_ = create_landmark_table(db_, "Marks", mercator, rows);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The LEVEL evaluator exists just in the cases that ask for it, which is why the record's
    // level is set under the same condition further down.
    Drawn_route route(3,
                      c.level_key ? std::vector<std::string>{"LEVEL"} : std::vector<std::string>{});
    route.key("SHAPE").shapes[1] = line({at, {at.x, at.y + 50}});
    if (c.level_key)
      route.key("LEVEL").ints[1] = c.record_level;
    trevan::Guidance_landmarks_recognizer recognizer(
        1u, context_of(table_, "Marks", tolerance, mercator, c.level_field), "text");
    recognizer.start_recognition(route.data());
    Landmark_results results;
    results.push_back(maneuver(Position(1, 0.0), Position(2, 0.0)));
    Landmark_results landmarks;
    EXPECT_EQ(c.found, recognizer.recognize(results, landmarks));
    // The corner can be read only where a landmark was found; the case on another level leaves the
    // list empty.
    if (c.found) {
      ASSERT_EQ(1u, landmarks.size());
      // Heading 0 (no FROMAZIMUTH), landmark to the north-west: angle 45.
      EXPECT_EQ(static_cast<int>(Landmark_position::near_corner_left),
                extra_int(*landmarks[0], Extra::landmark_position));
    }
    recognizer.stop_recognition();
  }
}

TEST(Route_segments_builder, cuts_the_stretch_record_by_record)
{
  Drawn_route route(9);
  // Records are 10 long and laid end to end along the x axis, so a position maps to x = 10 *
  // (record + position): record 3 at 0.4 is x = 34, record 2 at 0.75 is x = 27.5.
  for (int r = 0; r < 9; ++r)
    route.key("SHAPE").shapes[r] = line({{10.0 * r, 0.0}, {10.0 * r + 10.0, 0.0}});
  // A stretch across record 5 leaves a gap instead of an empty segment: the first case goes from
  // record 4, ending at x = 50, straight to record 6, starting at x = 60.
  route.no_edge(5);
  const struct {
    const char* what;
    Position start, end;
    // (record, from, to, first x, last x) per segment.
    std::vector<std::vector<double>> segments;
  } cases[] = {
      {"ending at a record's start: the record before ends it",
       {3, 0.4},
       {8, 0.0},
       {{3, 0.4, 1.0, 34, 40}, {4, 0, 1, 40, 50}, {6, 0, 1, 60, 70}, {7, 0.0, 1.0, 70, 80}}},
      {"one record", {2, 0.25}, {2, 0.75}, {{2, 0.25, 0.75, 22.5, 27.5}}},
      {"two records", {1, 0.5}, {2, 0.5}, {{1, 0.5, 1.0, 15, 20}, {2, 0.0, 0.5, 20, 25}}},
      {"from a record's start to the next one's", {2, 0.0}, {3, 0.0}, {{2, 0, 1, 20, 30}}},
      {"a record without an edge gives nothing", {5, 0.0}, {5, 1.0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trevan::Passage_landmarks_recognizer::Route_segments_builder builder;
    // The invalid key index stands for a route without a level evaluator, which is why each
    // segment's level is expected to be -1.
    const auto segments = builder.get_route_segments(
        route.data(), Recognition_data::s_invalid_key_index, c.start, c.end);
    ASSERT_EQ(c.segments.size(), segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& expected = c.segments[i];
      const auto& shape = static_cast<const geometry::Polyline&>(*segments[i].shape);
      EXPECT_EQ(static_cast<int>(expected[0]), segments[i].record_index);
      // Positions are compared exactly, since they are given bounds or 0 and 1, while the x values
      // come from cutting the shape and get a floating-point comparison.
      EXPECT_EQ(expected[1], segments[i].from_position);
      EXPECT_EQ(expected[2], segments[i].to_position);
      EXPECT_DOUBLE_EQ(expected[3], shape.get_xy(0).x);
      EXPECT_DOUBLE_EQ(expected[4], shape.get_xy(shape.get_point_count() - 1).x);
      EXPECT_EQ(-1, segments[i].level);
    }
  }
}

// Along records 0 (east), 1 (east) and 2 (north): every landmark within
// the tolerance with its side and its position along its record; none at
// either end of the stretch or on the line itself.
TEST_F(Landmark_recognizers_test, passage_lists_the_landmarks_along_the_stretch)
{
  // Rows 3 and 5 are within the tolerance, about 3.6 and 5 away, but their nearest points on the
  // route are its very start and end, so they are not passed. Row 4 lies on the line and has no
  // side. Row 6 is west of a record heading north, hence on the left, at 75 of 100.
  const std::vector<Landmark_row> rows = {
      {1, Point_2D(50, 5), "Left of 0", 0},     {2, Point_2D(150, -5), "Right of 1", 0},
      {3, Point_2D(-2, 3), "At the start", 0},  {4, Point_2D(120, 0), "On the line", 0},
      {5, Point_2D(203, 104), "At the end", 0}, {6, Point_2D(195, 75), "Left of 2", 0},
      {7, Point_2D(150, 30), "Too far", 0}};
  // The route has a LEVEL evaluator but the context names no level field, so levels cannot filter
  // out a landmark here.
  const auto context = marks(rows, false);
  Drawn_route route(3, {"LEVEL"});
  route.key("SHAPE").shapes[0] = line({{0, 0}, {100, 0}});
  route.key("SHAPE").shapes[1] = line({{100, 0}, {200, 0}});
  route.key("SHAPE").shapes[2] = line({{200, 0}, {200, 100}});
  trevan::Passage_landmarks_recognizer recognizer(5u, context, "passageText");
  recognizer.start_recognition(route.data());
  Landmark_results results;
  results.push_back(maneuver(Position(0, 0.0), Position(2, 1.0)));
  Landmark_results landmarks;
  ASSERT_TRUE(recognizer.recognize(results, landmarks));
  recognizer.stop_recognition();

  // Compared index by index, so the order along the route is part of what is expected.
  const struct {
    int id;
    Position at;
    Landmark_position side;
  } expected[] = {{1, {0, 0.5}, Landmark_position::side_left},
                  {2, {1, 0.5}, Landmark_position::side_right},
                  {6, {2, 0.75}, Landmark_position::side_left}};
  ASSERT_EQ(std::size(expected), landmarks.size());
  for (std::size_t i = 0; i < landmarks.size(); ++i) {
    const Recognition_result& found = *landmarks[i];
    EXPECT_EQ(expected[i].id, extra_int(found, Extra::landmark_id));
    EXPECT_NEAR(expected[i].at.feature_position, found.from.feature_position, 1e-12);
    EXPECT_EQ(expected[i].at.record_index, found.from.record_index);
    EXPECT_EQ(found.from, found.to);
    EXPECT_EQ(static_cast<int>(expected[i].side), extra_int(found, Extra::landmark_position));
    EXPECT_EQ(static_cast<int>(Recognizer_type::landmarks_passage),
              extra_int(found, Extra::recognizer_type));
    EXPECT_EQ("passageText", found.string_id);
    EXPECT_EQ(Instruction_type::eITEvent, found.instruction_type);
  }
}

// A list without a maneuver to cover, or whose maneuvers run backwards,
// gives no stretch and nothing is read out of range.
TEST_F(Landmark_recognizers_test, passage_needs_a_forward_stretch)
{
  // The landmark stands beside the middle of record 0, which each maneuver below touches or
  // covers; whether it is found depends on the kind and direction of the maneuvers.
  const auto context = marks({{1, Point_2D(50, 5), "Mark", 0}});
  Drawn_route route(3);
  for (int r = 0; r < 3; ++r)
    route.key("SHAPE").shapes[r] = line({{100.0 * r, 0}, {100.0 * r + 100, 0}});
  // Header and event cover the same positions as the forward maneuver, so they are passed over for
  // their instruction type and not for their place.
  const auto header = [] {
    return maneuver(Position(0, 0.0), Position(1, 0.0), Recognizer_type::stop,
                    Instruction_type::eITHeader);
  };
  const auto event = [] {
    return maneuver(Position(0, 0.0), Position(1, 0.0), Recognizer_type::rule_based,
                    Instruction_type::eITEvent);
  };
  const auto backwards = [] { return maneuver(Position(2, 0.5), Position(0, 0.5)); };
  const auto forwards = [] { return maneuver(Position(0, 0.0), Position(1, 0.0)); };
  const struct {
    const char* what;
    // Results are held by unique_ptr and cannot be copied out of an initializer list, so a case
    // keeps functions that make them, called once per run.
    std::vector<std::function<std::unique_ptr<Recognition_result>()>> results;
    bool found;
  } cases[] = {{"no result", {}, false},
               {"headers and events only", {header, event}, false},
               {"a stretch that runs backwards", {backwards}, false},
               {"a forward stretch", {header, forwards}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trevan::Passage_landmarks_recognizer recognizer(5u, context, "text");
    recognizer.start_recognition(route.data());
    Landmark_results results;
    for (const auto& make : c.results)
      results.push_back(make());
    Landmark_results landmarks;
    EXPECT_EQ(c.found, recognizer.recognize(results, landmarks));
    EXPECT_EQ(c.found ? 1u : 0u, landmarks.size());
    recognizer.stop_recognition();
  }
}

// Two guidance recognizers over one list both add their landmark; a
// passage result of the same feature beside a guidance one goes.
TEST_F(Landmark_recognizers_test, the_landmarks_recognizer_appends_every_survivor)
{
  // The corner where record 0 ends and record 1 starts. Tower and sign are each about 4.24 from
  // it, one on either side.
  const Point_2D at(100.0, 0.0);
  const auto first = create_landmark_table(db_, "Marks", mercator,
                                           {{1, Point_2D(at.x - 3, at.y + 3), "Tower", 0}});
  const auto second =
      create_landmark_table(db_, "Signs", mercator, {{1, Point_2D(at.x + 3, at.y + 3), "Sign", 0}});
  Drawn_route route(3);
  route.key("SHAPE").shapes[0] = line({{0, 0}, at});
  route.key("SHAPE").shapes[1] = line({at, {at.x + 100, 0}});
  route.key("SHAPE").shapes[2] = line({{at.x + 100, 0}, {at.x + 200, 0}});
  // The order of the recognizers is the order in which their landmarks are appended: recognizer
  // 1's comes before recognizer 2's behind the turn.
  trevan::Landmarks_recognizer recognizer({
      std::make_shared<trevan::Guidance_landmarks_recognizer>(
          1u, context_of(first, "Marks", tolerance, mercator), "g"),
      std::make_shared<trevan::Guidance_landmarks_recognizer>(
          2u, context_of(second, "Signs", tolerance, mercator), "g"),
      // The tower passes beside record 0, and is also the turn's landmark.
      std::make_shared<trevan::Passage_landmarks_recognizer>(
          3u, context_of(first, "Marks", tolerance, mercator), "p"),
  });
  // One list of results per record of the route, indexed by record.
  Recognition_results results(3);
  // This stretch reaches x = 99, and the tower at x = 97 projects onto it at 0.97, only 3 away.
  // Its place thus does not rule out a passage landmark, and a list that stays at size 1 shows it
  // giving way to the guidance landmark at the next record.
  results[0].push_back(maneuver(Position(0, 0.0), Position(0, 0.99)));
  results[1].push_back(maneuver(Position(1, 0.0), Position(2, 0.0)));
  ASSERT_TRUE(recognizer.recognize(route.data(), results));
  ASSERT_EQ(1u, results[0].size());
  // The turn itself, still first, followed by the tower and the sign.
  ASSERT_EQ(3u, results[1].size());
  EXPECT_EQ(1u, results[1][1]->recognizer_id);
  EXPECT_EQ(2u, results[1][2]->recognizer_id);
  EXPECT_TRUE(results[2].empty());
}

// The factory over Walks_ND with landmark sources of every kind.
class Landmarks_factory_test : public generated_networks::Generated_networks_test {
protected:
  void SetUp() override
  {
    // The base has to run first: the table and the network below are created in the database it
    // sets up.
    Generated_networks_test::SetUp();
    create_landmark_table(db_, "Marks", mercator, {{1, Point_2D(0, 0), "Mark", 0}});
    using Definition = generated_networks::Definition;
    using Source = Definition::Directions::Landmark_source;
    Definition definition = generated_networks::walks_definition();
    // A copy: the changes to the sources reach the definition only through set_directions, and the
    // network has to be built after that.
    Definition::Directions directions = definition.get_directions();
    // The number is the search tolerance and the last flag tells whether the source is searched.
    // The second source is switched off and must yield no recognizer; the tolerances -1.0 and 0.0
    // are not usable distances and must give way to the default.
    directions.source_directions[0].landmark_maneuver_sources = {
        Source{"Marks", "LABEL", "FLOOR", -1.0, true}, Source{"Marks", "LABEL", "", 25.0, false},
        Source{"Marks", "LABEL", "", 0.0, true}};
    directions.source_directions[0].landmark_event_sources = {
        Source{"Marks", "LABEL", "FLOOR", 12.5, true}};
    directions.source_directions[1].landmark_maneuver_sources = {
        Source{"Marks", "LABEL", "", 40.0, true}};
    definition.set_directions(directions);
    walks_ = std::make_shared<generated_networks::Network>(db_, definition);
  }
};

TEST_F(Landmarks_factory_test, builds_a_recognizer_per_searched_source)
{
  // The factory needs a leg's settings as well as the network, as the contexts take their spatial
  // reference from them.
  const auto settings =
      leg_settings(generated_networks::on_edge(1, 0.5), generated_networks::on_edge(5, 0.5));
  // The network's landmark sources are the same for both styles. This one asks for no landmarks,
  // so its recognizer exists but has no items.
  const auto desktop = trevan::Directions_configuration::create_by_id("TN Desktop");
  EXPECT_TRUE(trevan::Landmarks_recognizer_factory::create(*desktop, walks_, settings)
                  ->get_item_recognizers()
                  .empty());

  const auto campus = trevan::Directions_configuration::create_by_id("TN Campus");
  const auto recognizer = trevan::Landmarks_recognizer_factory::create(*campus, walks_, settings);
  const auto& items = recognizer->get_item_recognizers();
  // The default tolerance for guidance, 0.0019 miles turned into meters, about 3.058.
  const double guidance_default = 0.0019 * 1609.344;
  // Five sources give four recognizers, as the one switched off is skipped. They come source by
  // source, with maneuver sources ahead of event sources: two guidance and one passage for the
  // first, then one guidance for the second.
  const struct {
    bool guidance;
    double tolerance;
    const char* level_field;
  } expected[] = {{true, guidance_default, "FLOOR"},
                  {true, guidance_default, ""},
                  {false, 12.5, "FLOOR"},
                  {true, 40.0, ""}};
  ASSERT_EQ(std::size(expected), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    // The items are held through their common base, so the concrete type is what tells a maneuver
    // source's recognizer from an event source's.
    const bool guidance =
        dynamic_cast<const trevan::Guidance_landmarks_recognizer*>(items[i].get()) != nullptr;
    EXPECT_EQ(expected[i].guidance, guidance);
    const trevan::Landmarks_context& context = items[i]->get_context();
    EXPECT_NEAR(expected[i].tolerance, context.search_tolerance_in_meters, 1e-9);
    EXPECT_EQ("Marks", context.feature_class_name);
    EXPECT_EQ("LABEL", context.label_field_name);
    EXPECT_EQ(expected[i].level_field, context.level_field_name);
    EXPECT_EQ("OBJECTID", context.oid_field_name);
    EXPECT_EQ("SHAPE", context.shape_field_name);
    // Landmarks are searched in the reference the leg's output uses.
    EXPECT_EQ(settings.m_output_spatial_reference, context.spatial_reference);
    EXPECT_NE(nullptr, context.landmarks_table);
  }
}

} // namespace
