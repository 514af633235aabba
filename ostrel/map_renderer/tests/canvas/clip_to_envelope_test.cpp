// The pre-draw clip: geometries reaching beyond the clip envelope are cut
// by the geometry engine's clip operator, those inside pass as they are,
// those outside are dropped, and those out to infinities that the operator
// refuses leave nothing; a finite one it refuses keeps the error.
#include "map_renderer/clip_to_envelope.h"

#include "canvas_test_support.h"
#include "common/exception.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Wexo_ostrel;
using Geometry::Envelope_2D;

TEST(Clip_to_envelope, cuts_what_reaches_out_and_keeps_what_is_inside)
{
  const Envelope_2D clip(0, 0, 10, 10);
  auto line = std::make_shared<Geometry::Polyline>(
      canvas_test::make_path<Geometry::Polyline>({{{-50, 5}, {50, 5}}}));
  auto cut = Map_renderer::clip_to_envelope(line, clip);
  ASSERT_TRUE(cut);
  Envelope_2D e;
  cut->query_envelope(e);
  EXPECT_EQ(e.xmin, 0);
  EXPECT_EQ(e.xmax, 10);

  auto ring = std::make_shared<Geometry::Polygon>(
      canvas_test::make_path<Geometry::Polygon>({{{-5, -5}, {-5, 20}, {20, 20}, {20, -5}}}));
  cut = Map_renderer::clip_to_envelope(ring, clip);
  ASSERT_TRUE(cut);
  cut->query_envelope(e);
  EXPECT_EQ(e.xmin, 0);
  EXPECT_EQ(e.ymax, 10);

  auto inside = std::make_shared<Geometry::Polyline>(
      canvas_test::make_path<Geometry::Polyline>({{{1, 1}, {9, 9}}}));
  EXPECT_EQ(Map_renderer::clip_to_envelope(inside, clip), inside);

  // Crossing the envelope's corner region without entering it.
  auto outside = std::make_shared<Geometry::Polyline>(
      canvas_test::make_path<Geometry::Polyline>({{{-5, 8}, {8, 30}}}));
  EXPECT_FALSE(Map_renderer::clip_to_envelope(outside, Envelope_2D(0, 0, 10, 10)));
  EXPECT_FALSE(Map_renderer::clip_to_envelope(nullptr, clip));
}

// A segment from one infinity to the other crosses the sides at no
// position: the operator refuses it, and nothing of it is drawn or hit.
TEST(Clip_to_envelope, a_line_between_infinities_leaves_nothing)
{
  const double inf = std::numeric_limits<double>::infinity();
  const Envelope_2D clip(0, 0, 10, 10);
  struct Case {
    const char* name;
    canvas_test::Part points;
  } cases[] = {{"level", {{-inf, 5}, {inf, 5}}},
               {"rising", {{-inf, 2}, {inf, 8}}},
               {"from a finite start", {{5, 5}, {-inf, 2}, {inf, 8}}}};
  for (const Case& c : cases) {
    auto line = std::make_shared<Geometry::Polyline>(
        canvas_test::make_path<Geometry::Polyline>({c.points}));
    std::shared_ptr<Geometry::Geometry> cut;
    EXPECT_NO_THROW(cut = Map_renderer::clip_to_envelope(line, clip)) << c.name;
    EXPECT_FALSE(cut) << c.name;
  }
}

// A finite line whose span overflows a double is no line out to infinity:
// the operator's refusal reaches the caller rather than hiding the line.
TEST(Clip_to_envelope, a_finite_line_the_operator_refuses_keeps_its_error)
{
  auto line = std::make_shared<Geometry::Polyline>(
      canvas_test::make_path<Geometry::Polyline>({{{567.4, 9.0e307}, {831.8, -1.7e308}}}));
  EXPECT_THROW(Map_renderer::clip_to_envelope(line, Envelope_2D(-1e308, -1e308, 1e308, 1e308)),
               Common::Invalid_argument_exception);
}
