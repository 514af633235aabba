// The plane-sweep cracker: crossings found between neighbours along the
// sweep, pieces that re-enter it, points snapped into edges, the recheck
// flag, and a cancelled sweep that must leave the shape as it was.
#include "cracker.h"
#include "edit_shape.h"
#include "plane_sweep_cracker_helper.h"
#include "throwing_progress.h"

#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

int count_at(const Edit_shape& shape, const Point_2D& p)
{
  int n = 0;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    n += shape.get_xy(v) == p;
  return n;
}

Polyline segment(double x1, double y1, double x2, double y2)
{
  Polyline line;
  line.start_path(x1, y1);
  line.line_to(x2, y2);
  return line;
}

// n vertical and n horizontal segments, each crossing all of the other
// kind once; taller than wide so that exchanged axes show in the envelope.
void add_grid(Edit_shape& shape, int n)
{
  for (int i = 0; i < n; ++i) {
    shape.add_geometry(segment(i + 0.5, -1, i + 0.5, n + 5));
    shape.add_geometry(segment(-1, i + 0.25, n + 1, i + 0.25));
  }
}

}  // namespace

TEST(Plane_sweep_cracker_helper, bow_tie_with_many_vertices_gains_one_shared_crossing_vertex)
{
  // The bow-tie's edges cut into 5 pieces each: 20 vertices.
  Polygon p;
  const Point_2D corners[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 5; ++k) {
      const Point_2D& a = corners[i];
      const Point_2D& b = corners[(i + 1) % 4];
      Point_2D q(a.x + (b.x - a.x) * k / 5, a.y + (b.y - a.y) * k / 5);
      if (i == 0 && k == 0)
        p.start_path(q);
      else
        p.line_to(q);
    }
  Edit_shape shape;
  shape.add_geometry(p);
  const int before = shape.get_total_point_count();
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep(shape, 1e-9));
  EXPECT_EQ(shape.get_total_point_count(), before + 2);
  EXPECT_EQ(count_at(shape, {1, 1}), 2);
  EXPECT_FALSE(Cracker::needs_cracking(false, shape, 1e-9, nullptr, nullptr));
  EXPECT_FALSE(helper.sweep(shape, 1e-9));  // nothing left to cut
  shape.dbg_verify_integrity();
}

TEST(Plane_sweep_cracker_helper, every_crossing_of_a_slanted_grid_is_cut_in_one_sweep)
{
  // Each cut piece must re-enter the sweep for the crossings above it to be
  // found in the same pass. No edge is horizontal: those are the exchanged
  // pass's.
  const int n = 12;
  Edit_shape shape;
  for (int i = 0; i < n; ++i) {
    shape.add_geometry(segment(i + 0.5, -1, i + 0.8, n + 5));
    shape.add_geometry(segment(-1, i + 0.25, n + 1, i + 0.95));
  }
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep_vertical(shape, 1e-9));
  EXPECT_FALSE(helper.is_recheck_needed());
  EXPECT_EQ(shape.get_total_point_count(), 4 * n + 2 * n * n);
  // Every crossing is one position held by a vertex of each segment.
  std::map<std::pair<double, double>, int> at;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    ++at[{shape.get_xy(v).x, shape.get_xy(v).y}];
  int shared = 0;
  for (const auto& e : at)
    shared += e.second == 2;
  EXPECT_EQ(shared, n * n);
  EXPECT_FALSE(Cracker::needs_cracking(false, shape, 1e-9, nullptr, nullptr));
  shape.dbg_verify_integrity();
}

TEST(Plane_sweep_cracker_helper, point_within_tolerance_is_snapped_into_the_edge)
{
  Edit_shape shape;
  add_grid(shape, 4);  // enough points for the sweep to matter
  shape.add_geometry(segment(20, -5, 30, 5));
  Multi_point mp;
  mp.add(25, 0.01);  // 0.007 off the segment
  int g = shape.add_geometry(mp);
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep_vertical(shape, 0.1));
  int point = shape.get_first_vertex(shape.get_first_path(g));
  EXPECT_NEAR(shape.get_xy(point).y, 0, 0.1);
  EXPECT_EQ(count_at(shape, shape.get_xy(point)), 2);
}

TEST(Plane_sweep_cracker_helper, segment_shorter_than_the_tolerance_asks_for_a_recheck)
{
  Edit_shape shape;
  add_grid(shape, 4);
  shape.add_geometry(segment(50, 50, 50.01, 50));
  Plane_sweep_cracker_helper helper;
  helper.sweep_vertical(shape, 0.1);
  EXPECT_TRUE(helper.is_recheck_needed());
}

TEST(Plane_sweep_cracker_helper, cancelled_sweep_leaves_no_column_and_the_axes_in_place)
{
  const int n = 30;
  int total = 0;
  {
    Edit_shape shape;
    add_grid(shape, n);
    auto data = std::make_shared<Throw_at>(Throw_at{-1});
    Progress_tracker tracker(data, &count_and_throw);
    Plane_sweep_cracker_helper helper;
    helper.sweep(shape, 1e-9, &tracker);
    total = data->calls;
  }
  ASSERT_GT(total, 2);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    Edit_shape shape;
    add_grid(shape, n);
    Envelope_2D before = shape.get_envelope_2D();
    auto data = std::make_shared<Throw_at>(Throw_at{k});
    Progress_tracker tracker(data, &count_and_throw);
    Plane_sweep_cracker_helper helper;
    EXPECT_THROW(helper.sweep(shape, 1e-9, &tracker), std::runtime_error);
    EXPECT_EQ(shape.create_user_index(), 0);
    EXPECT_TRUE(shape.get_envelope_2D().equals(before));
    shape.dbg_verify_integrity();
  }
}
