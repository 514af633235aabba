// Every carto operator over geometries that another thread reads at the
// same time: the operators must only read their input (renderers and
// labelling share it), so the reader sees the same vertices throughout
// and the geometries are bit-identical afterwards.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/text_placement_operator.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Point_2D;
using Semantics = Geometry::Vertex_description::Semantics;
using Type = Carto_operator::Carto_operator_type;

// Coordinates and the two attributes the operators read, as bits.
std::vector<std::uint64_t> snapshot(const Geometry::Multi_vertex_geometry& g)
{
  // Values go out vertex by vertex: x, y, then the id and the 1D texture value where the geometry
  // has them. The six-vertex polyline below gives 24 words and the six-vertex ring, which has no
  // attributes, gives 12, so gaining or losing one of the two attributes changes the length and
  // fails the comparison too.
  std::vector<std::uint64_t> out;
  auto bits = [&](double v) {
    std::uint64_t b;
    // Comparing bit patterns instead of doubles tells 0.0 from -0.0 and lets a NaN equal itself.
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
  };
  for (int i = 0; i < g.get_point_count(); ++i) {
    const Point_2D p = g.get_xy(i);
    bits(p.x);
    bits(p.y);
    for (Semantics s : {Semantics::enum_id, Semantics::enum_texture_1d})
      if (g.has_attribute(s))
        bits(g.get_attribute_as_dbl(s, i, 0));
  }
  return out;
}

// One operator run: each pair is a property key and the value stored under it, split by the setter
// that takes it.
struct Case {
  Type type;
  std::vector<std::pair<int, int>> integers; // enumerations and booleans
  std::vector<std::pair<int, double>> numbers;
  std::vector<std::pair<int, std::vector<double>>> lists;
};

void fill(const Case& c, Property_set& p)
{
  for (auto [k, v] : c.integers)
    p.set_as_integer(k, v);
  for (auto [k, v] : c.numbers)
    p.set_as_double(k, v);
  for (const auto& [k, v] : c.lists)
    p.set_as_double_array(k, v);
}

TEST(Carto_operator_concurrency, inputs_stay_as_they_were)
{
  auto l = std::make_shared<Geometry::Polyline>();
  l->start_path(0, 0);
  l->line_to(10, 0);
  l->line_to(10, 10);
  l->line_to(25, 12);
  l->start_path(-5, 3);
  l->line_to(-20, 8);
  l->add_attribute(Semantics::enum_id);
  // Vertex indices run on across paths, so 2 is (10, 10) in the first path.
  l->set_attribute(Semantics::enum_id, 2, 0, 1);
  l->add_attribute(Semantics::enum_texture_1d);
  l->set_attribute(Semantics::enum_texture_1d, 1, 0, 1.5);
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 30);
  ring->line_to(12, 30);
  ring->line_to(12, 12);
  ring->line_to(30, 12);
  ring->line_to(30, 0);
  auto points = std::make_shared<Geometry::Multi_point>();
  points->add(Point_2D(1, 2));
  points->add(Point_2D(3, 4));
  const std::vector<std::shared_ptr<Geometry::Multi_vertex_geometry>> shared = {l, ring, points};
  // Filled before the reader starts and left alone afterwards, which is why both threads may read
  // it without a lock. Entry i belongs to shared[i].
  std::vector<std::vector<std::uint64_t>> before;
  for (const auto& g : shared)
    before.push_back(snapshot(*g));

  const Case cases[] = {
      {Carto_operator::add_ctrl_pts, {}, {{0, 120}}, {}},
      {Carto_operator::arrow, {{0, 2}}, {{1, 1}}, {}},
      {Carto_operator::cut_curve, {}, {{0, 1}, {1, 2}}, {}},
      {Carto_operator::dash, {{1, 1}}, {}, {{0, {3, 2}}}},
      {Carto_operator::jog, {}, {{0, 2}, {1, 30}, {2, 40}}, {}},
      {Carto_operator::offset_curve, {{1, 2}, {4, 2}}, {{0, 1}}, {}},
      {Carto_operator::reverse, {}, {}, {}},
      {Carto_operator::rotate, {}, {{0, 30}}, {}},
      {Carto_operator::tapered_polygon, {}, {{0, 2}}, {}},
      {Carto_operator::wave, {{2, 3}}, {{0, 2}, {1, 1}}, {}},
      {Carto_operator::wave, {{2, 1}}, {{0, 2}, {1, 1}}, {}},
      {Carto_operator::along_line, {{1, 0}}, {}, {{0, {2}}}},
      {Carto_operator::at_extremities, {{0, 0}}, {{1, 1}}, {}},
      {Carto_operator::decorations, {}, {}, {{7, {0, 0.5, 0.5}}}},
      {Carto_operator::inside_polygon, {}, {{0, 4}, {1, 4}, {2, 20}}, {}},
      {Carto_operator::on_line, {{1, 2}}, {{0, 1}}, {}},
      {Carto_operator::on_point, {}, {{0, 1}, {1, 1}}, {}},
      {Carto_operator::on_vertices, {}, {}, {}},
      {Carto_operator::polygon_center, {{2, 1}}, {}, {}},
      {Carto_operator::text_on_point, {{0, 3}}, {{1, 2}}, {}},
      {Carto_operator::text_on_line, {{0, 1}}, {}, {}},
      {Carto_operator::text_on_area, {{0, 4}}, {}, {}},
  };
  // Flags per type: invert, reverse, angle to line, ratios, shifted rows,
  // every vertex kind.
  const std::vector<std::pair<Type, std::vector<int>>> flags = {
      {Carto_operator::cut_curve, {2}},      {Carto_operator::reverse, {0}},
      {Carto_operator::along_line, {3}},     {Carto_operator::at_extremities, {2}},
      {Carto_operator::decorations, {5, 9}}, {Carto_operator::inside_polygon, {3}},
      {Carto_operator::on_line, {2}},        {Carto_operator::on_vertices, {0, 1, 2, 3}},
  };
  const auto factory = Carto_operator_factory::get_instance();

  std::atomic<bool> stop{false};
  std::atomic<int> changed{0};
  // The lambda holds references to locals of this test, so the thread has to be joined before they
  // go out of scope. It tests stop only between full sweeps over the geometries, and it counts
  // mismatches, so a lasting change is counted again on each sweep.
  std::thread reader([&] {
    while (!stop)
      for (size_t i = 0; i < shared.size(); ++i)
        if (snapshot(*shared[i]) != before[i])
          ++changed;
  });
  for (int round = 0; round < 20; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.type));
      // A fresh set for each case keeps keys of one operator from reaching the next.
      Property_set p;
      fill(c, p);
      for (const auto& [type, keys] : flags)
        if (type == c.type)
          for (int k : keys)
            p.set_as_boolean(k, true);
      const auto op = factory->get_operator(c.type);
      std::size_t results = 0;
      // The choice of base class rests on the order of the enumerators: effects below along_line,
      // marker placements from there, text placements from text_on_point up. The static_casts
      // check nothing, so a new type has to keep to these ranges.
      if (c.type >= Carto_operator::text_on_point) {
        const auto& text = static_cast<const Text_placement_operator&>(*op);
        for (const auto& g : shared) {
          const auto cursor = text.execute(g, &p, 1, Geometry::Envelope_2D(-2, -1, 2, 1));
          Point_2D anchor;
          int h = -1, v = -1;
          while (cursor->next(anchor, h, v))
            ++results;
        }
      } else {
        // Only the pointers are copied. The operators have to get the very objects the reader is
        // sweeping, or the test would show nothing.
        const std::vector<std::shared_ptr<Geometry::Geometry>> input(shared.begin(), shared.end());
        auto cursor_input = std::make_shared<Geometry::Simple_geometry_cursor>(
            std::vector<std::shared_ptr<Geometry::Geometry>>(input));
        if (c.type >= Carto_operator::along_line) {
          const auto cursor =
              static_cast<const Marker_placement_operator&>(*op).execute(cursor_input, &p, 1);
          // Draining the cursor also runs whatever work it leaves until next().
          while (cursor->next())
            ++results;
        } else {
          const auto cursor =
              static_cast<const Geometric_effect_operator&>(*op).execute(cursor_input, &p, 1);
          while (cursor->next())
            ++results;
        }
      }
      // An operator that passed over all three inputs would prove nothing. One suitable input is
      // enough: polygon_center skips the line and the points and places its single marker in the
      // ring.
      EXPECT_GT(results, 0u);
    }
  }
  // Set before the join, which would otherwise wait forever. The checks in the loop have to stay
  // EXPECT, since a failed ASSERT would return with the thread still joinable and end the program.
  stop = true;
  reader.join();
  EXPECT_EQ(changed, 0);
  // Catches a change made after the reader's last sweep.
  for (size_t i = 0; i < shared.size(); ++i)
    EXPECT_EQ(snapshot(*shared[i]), before[i]) << i;
}

} // namespace
