// Path: contours and points as the map core builds them, and the verb walk
// with its implicit closing lines.
#include "platform/sk_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

struct Step {
  SkPath::Verb verb;
  SkPoint end;
  bool close_line;
};

std::vector<Step> walk(const SkPath& path)
{
  std::vector<Step> steps;
  SkPath::Iter iter(path);
  SkPoint pts[4];
  for (SkPath::Verb verb; (verb = iter.next(pts)) != SkPath::kDone_Verb;) {
    SkPoint end = pts[0];
    if (verb == SkPath::kLine_Verb)
      end = pts[1];
    else if (verb == SkPath::kQuad_Verb)
      end = pts[2];
    else if (verb == SkPath::kCubic_Verb)
      end = pts[3];
    steps.push_back({verb, end, iter.isCloseLine()});
  }
  return steps;
}

TEST(Sk_path, walk_reports_the_closing_line_of_an_open_ended_contour)
{
  SkPath path;
  path.moveTo(0, 0);
  path.lineTo(4, 0);
  path.lineTo(4, 3);
  path.close();
  path.moveTo(10, 10);
  path.lineTo(11, 10);
  path.lineTo(10, 10);
  path.close();            // ends where it started: no extra line
  path.quadTo(1, 1, 2, 2); // after a close: a contour starts at the last move point

  const auto steps = walk(path);
  const Step expected[] = {
      {SkPath::kMove_Verb, {0, 0}, false},    {SkPath::kLine_Verb, {4, 0}, false},
      {SkPath::kLine_Verb, {4, 3}, false},    {SkPath::kLine_Verb, {0, 0}, true},
      {SkPath::kClose_Verb, {0, 0}, false},   {SkPath::kMove_Verb, {10, 10}, false},
      {SkPath::kLine_Verb, {11, 10}, false},  {SkPath::kLine_Verb, {10, 10}, false},
      {SkPath::kClose_Verb, {10, 10}, false}, {SkPath::kMove_Verb, {10, 10}, false},
      {SkPath::kQuad_Verb, {2, 2}, false},
  };
  ASSERT_EQ(steps.size(), std::size(expected));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].verb, expected[i].verb) << i;
    EXPECT_EQ(steps[i].end, expected[i].end) << i;
    EXPECT_EQ(steps[i].close_line, expected[i].close_line) << i;
  }
  EXPECT_EQ(path.countPoints(), 9);
  EXPECT_EQ(path.getPoint(8), SkPoint::Make(2, 2));
}

TEST(Sk_path, rewind_empties_and_points_out_of_range_are_origin)
{
  SkPath path;
  EXPECT_TRUE(path.isEmpty());
  path.lineTo(1, 2); // starts a contour at (0, 0)
  EXPECT_EQ(path.countPoints(), 2);
  EXPECT_EQ(path.getPoint(0), SkPoint::Make(0, 0));
  EXPECT_EQ(path.getPoint(5), SkPoint::Make(0, 0));
  path.rewind();
  EXPECT_TRUE(path.isEmpty());
  EXPECT_EQ(path.countPoints(), 0);
  EXPECT_TRUE(walk(path).empty());
}

// A path built contour by contour, each asking room for its own points, as
// one stroke gathers the dashes of a line: every request must not copy the
// whole path again, or a line of many dashes costs the square of their
// count. 40,000 two-point contours take well under a millisecond when the
// room grows geometrically and seconds when it grows by the request alone.
TEST(Sk_path, room_asked_contour_by_contour_grows_geometrically)
{
  constexpr int contours = 40000;
  SkPath path;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < contours; ++i) {
    path.incReserve(2);
    path.moveTo(float(i), 0);
    path.lineTo(float(i), 1);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(path.countPoints(), 2 * contours);
  EXPECT_EQ(path.getPoint(2 * contours - 1), SkPoint::Make(float(contours - 1), 1));
  EXPECT_LT(seconds, 0.5);
}

} // namespace
