// The operator registry and the per-path cursors every effect and marker
// placement is built on: which geometries reach process_path, as what, and
// in which order.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/path_transformation_cursor.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::line;
using Geometry::Point_2D;
using Type = Carto_operator::Carto_operator_type;

// Checks that the registry hands out one shared operator per type or refuses the type, and that
// the per-path cursors pass the expected paths to process_path. The cursor tests wrap a list of
// geometries with stream, put a Recording_cursor on top and drain it with pull_all. One next() may
// lead to several process_path calls, so recorded calls and counted results are compared
// separately. The same recording template sits on the effect base and on the placement base, which
// shows where the two differ in what they accept.
TEST(Carto_operator_factory, unregistered_types_are_reported_unsupported)
{
  const auto factory = Carto_operator_factory::get_instance();
  // Every operator type has its operator. 3 and 6 would be the buffer and
  // donut effects, which draw their input unchanged, and 108 a placement
  // that places nothing: none of them is registered.
  for (int type : {1,   2,   3,   4,   5,   6,   9,   11,  15,  16,  21,  22,
                   100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202}) {
    SCOPED_TRACE(type);
    const Type t = static_cast<Type>(type);
    const bool operator_type = type != 3 && type != 6 && type != 108;
    EXPECT_EQ(factory->is_operator_supported(t), operator_type);
    // Branches on the factory's own answer, so a wrong answer fails the expectation above and
    // get_operator is still held to what the factory claimed.
    if (factory->is_operator_supported(t)) {
      const auto op = factory->get_operator(t);
      ASSERT_NE(op, nullptr);
      EXPECT_EQ(op->get_operator_type(), t);
      EXPECT_EQ(factory->get_operator(t), op) << "one shared instance per type";
    } else {
      // Caught by hand because the message is compared too; without ADD_FAILURE a call that
      // returned normally would pass unnoticed.
      try {
        factory->get_operator(t);
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unsupported carto operator");
      }
    }
  }
  // Asked again after the loop's failed get_operator(3), which must not leave an entry behind.
  EXPECT_FALSE(factory->is_operator_supported(static_cast<Type>(3)));
  EXPECT_EQ(Carto_operator_factory::get_instance(), factory);
}

// Records every process_path call as (geometry type, path index, vertices);
// answers null for the paths listed in `silent`, and asks for each path
// `repeats` extra times.
struct Call {
  int type;
  int path;
  std::vector<Point_2D> vertices;
};

std::vector<Point_2D> path_vertices(const Geometry::Multi_path& g, int path)
{
  std::vector<Point_2D> v;
  // The bounds are indices into the whole geometry, end excluded: path 1 of two_rings runs over
  // vertices 4, 5 and 6.
  for (int i = g.get_path_start(path); i < g.get_path_end(path); ++i)
    v.push_back(g.get_xy(i));
  return v;
}

template <class Base, class Result>
class Recording_cursor : public Base {
public:
  Recording_cursor(std::shared_ptr<Geometry::Geometry_cursor> in, bool polygons, bool polylines,
                   int repeats, std::vector<int> silent = {})
      : Base(std::move(in), polygons, polylines), repeats_(repeats), silent_(std::move(silent))
  {
  }
  std::vector<Call> calls;

protected:
  std::shared_ptr<Result> process_path(const std::shared_ptr<const Geometry::Multi_path>& g,
                                       std::int32_t path) override
  {
    // Recorded before the answer is chosen, so silent paths show up in calls as well.
    calls.push_back({g->get_geometry_type(), path, path_vertices(*g, path)});
    const int done = ++count_;
    // With repeats_ at 2, done runs 1, 2, 3 and the flag true, true, false; the reset below then
    // starts the next path at 1 again. The flag is set before the silent check, so silent paths
    // are repeated as often as the others.
    this->repeat_path_ = done <= repeats_;
    if (!this->repeat_path_)
      count_ = 0;
    for (int s : silent_)
      if (s == path)
        return nullptr;
    return result_();
  }

private:
  std::shared_ptr<Result> result_()
  {
    // The discarded branch is not instantiated, so transformation_ has to exist only in the
    // placement base. The point's position does not matter, since pull_all only counts results.
    if constexpr (std::is_same_v<Result, Geometry::Geometry>)
      return std::make_shared<Geometry::Point>(0, 0);
    else
      return this->transformation_;
  }
  int repeats_;
  int count_ = 0;
  std::vector<int> silent_;
};

using Recording_geometry_cursor = Recording_cursor<Path_geometry_cursor, Geometry::Geometry>;
using Recording_transfo_cursor =
    Recording_cursor<Path_transformation_cursor, Geometry::Transformation_2D>;

std::shared_ptr<Geometry::Polygon> two_rings()
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->start_path(0, 0);
  p->line_to(0, 4);
  p->line_to(4, 4);
  p->line_to(4, 0);
  p->start_path(1, 1);
  p->line_to(2, 1);
  p->line_to(2, 2);
  return p;
}

std::shared_ptr<Geometry::Geometry_cursor>
stream(std::vector<std::shared_ptr<Geometry::Geometry>> g)
{
  return std::make_shared<Geometry::Simple_geometry_cursor>(std::move(g));
}

template <class Cursor>
int pull_all(Cursor& c)
{
  // Counts answers, not process_path calls: a null answer is passed over inside next() and never
  // reaches this loop.
  int n = 0;
  while (c.next())
    ++n;
  // Once exhausted, the cursor stays exhausted.
  EXPECT_EQ(c.next(), nullptr);
  return n;
}

TEST(Path_cursors, accepted_kinds_and_path_order)
{
  const auto polygon = two_rings();
  const auto polyline = line({{0, 0}, {5, 0}});
  const auto point = std::make_shared<Geometry::Point>(1, 1);
  const auto envelope = std::make_shared<Geometry::Envelope>(0, 0, 2, 1);
  const auto empty_line = std::make_shared<Geometry::Polyline>();
  const std::vector<std::shared_ptr<Geometry::Geometry>> input = {polygon, polyline, point,
                                                                  envelope, empty_line};

  // With polygons accepted, the effect cursor gets rings 0 and 1 of the polygon and then the
  // envelope as a polygon with path 0, while the placement cursor gets no call for the envelope.
  // The point and the empty polyline lead to no call in any case.
  const struct {
    bool polygons, polylines;
    // (type, path) of the calls, in order, for the effect and the placement cursor.
    std::vector<std::pair<int, int>> effect, placement;
  } cases[] = {
      {false,
       true,
       {{Geometry::Geometry::enum_polyline, 0}},
       {{Geometry::Geometry::enum_polyline, 0}}},
      {true,
       false,
       {{Geometry::Geometry::enum_polygon, 0},
        {Geometry::Geometry::enum_polygon, 1},
        {Geometry::Geometry::enum_polygon, 0}},
       {{Geometry::Geometry::enum_polygon, 0}, {Geometry::Geometry::enum_polygon, 1}}},
      {false, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.polygons) + std::to_string(c.polylines));
    // Pulling uses a stream up, so each cursor gets one of its own over the same geometries.
    Recording_geometry_cursor effect(stream(input), c.polygons, c.polylines, 0);
    Recording_transfo_cursor placement(stream(input), c.polygons, c.polylines, 0);
    // Nothing is repeated or silent here, so the results must be as many as the calls.
    EXPECT_EQ(pull_all(effect), static_cast<int>(c.effect.size()));
    EXPECT_EQ(pull_all(placement), static_cast<int>(c.placement.size()));
    auto kinds = [](const std::vector<Call>& calls) {
      std::vector<std::pair<int, int>> k;
      for (const auto& call : calls)
        k.emplace_back(call.type, call.path);
      return k;
    };
    EXPECT_EQ(kinds(effect.calls), c.effect);
    EXPECT_EQ(kinds(placement.calls), c.placement);
    EXPECT_EQ(effect.get_geometry_ID(), -1);
  }
}

TEST(Path_cursors, envelope_reaches_effects_as_one_ring)
{
  const auto envelope = std::make_shared<Geometry::Envelope>(0, 0, 2, 1);
  Recording_geometry_cursor effect(stream({envelope}), true, true, 0);
  pull_all(effect);
  ASSERT_EQ(effect.calls.size(), 1u);
  const std::vector<Point_2D> ring = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
  EXPECT_EQ(effect.calls[0].vertices, ring);

  // Any other geometry is handed on as the same object.
  const std::shared_ptr<Geometry::Geometry> polyline = line({{0, 0}, {1, 1}});
  // Compares pointers, so a copy with equal vertices would fail.
  EXPECT_EQ(to_multi_path(polyline), polyline);
  EXPECT_EQ(to_multi_path(nullptr), nullptr);
}

TEST(Path_cursors, repeat_and_silent_paths)
{
  // Each path is asked twice more; null answers move on without ending the
  // stream.
  Recording_geometry_cursor effect(stream({two_rings(), line({{0, 0}, {1, 0}})}), true, true, 2,
                                   {1});
  // Nine calls, three for each of three paths; those for the polygon's path 1 answer null, which
  // leaves 6. The polyline's only path has index 0, so it is not silenced.
  EXPECT_EQ(pull_all(effect), 6);
  std::vector<int> paths;
  for (const auto& call : effect.calls)
    paths.push_back(call.path);
  EXPECT_EQ(paths, (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0}));

  Recording_transfo_cursor placement(stream({two_rings()}), true, true, 1);
  // Two rings, each asked for twice.
  EXPECT_EQ(pull_all(placement), 4);
}

TEST(Path_cursors, null_input_yields_nothing)
{
  // Here there is no input cursor at all; the placement cursor below has one that holds no
  // geometries.
  Recording_geometry_cursor effect(nullptr, true, true, 0);
  EXPECT_EQ(effect.next(), nullptr);
  Recording_transfo_cursor placement(stream({}), true, true, 0);
  EXPECT_EQ(placement.next(), nullptr);
}

} // namespace
