// Ordering of edges along the sweep line with contact detection, and of a
// point against the edges.
#include "topology/sweep_comparator.h"

#include "topology/edit_shape.h"
#include "index/treap.h"

#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

// One polyline per segment; returns the start vertices.
std::vector<int> segments(Edit_shape& shape, const std::vector<std::vector<double>>& lines)
{
  std::vector<int> starts;
  for (const auto& l : lines) {
    Polyline p;
    p.start_path(l[0], l[1]);
    p.line_to(l[2], l[3]);
    int g = shape.add_geometry(p);
    starts.push_back(shape.get_first_vertex(shape.get_first_path(g)));
  }
  return starts;
}

} // namespace

// The comparator works out an edge's line once and keeps it while the edge
// is in the treap; the treap's deletions let it go, so the store follows
// the sweep line, not the shape. An edge added to the shape after the
// comparator was made (as a cut adds them) is found as well.
TEST(Sweep_comparator, keeps_lines_only_of_edges_in_the_treap)
{
  Edit_shape empty;
  EXPECT_EQ(Sweep_comparator(&empty, 0.01, false).get_cache_size(), 0);

  Edit_shape shape;
  const std::vector<int> first = segments(shape, {{0, 0, 0, 2}, {1, 0, 1, 2}});
  auto cmp = std::make_shared<Sweep_comparator>(&shape, 0.01, false);
  cmp->set_sweep_point(0, 0);
  Treap treap;
  treap.set_comparator(cmp);
  std::vector<int> nodes;
  for (int e : first)
    nodes.push_back(treap.add_element(e, -1));
  const int later = segments(shape, {{0.5, 0, 0.5, 2}})[0];
  nodes.push_back(treap.add_element(later, -1));
  EXPECT_EQ(cmp->get_cache_size(), 3);
  std::vector<int> order;
  for (int n = treap.get_first(-1); n != -1; n = treap.get_next(n))
    order.push_back(treap.get_element(n));
  EXPECT_EQ(order, (std::vector<int>{first[0], later, first[1]}));
  for (int n : nodes)
    treap.delete_node(n, -1);
  EXPECT_EQ(cmp->get_cache_size(), 0);
}

TEST(Sweep_comparator, orders_edges_and_reports_contacts)
{
  struct Case {
    const char* name;
    std::vector<double> left, right;
    bool is_simple;
    int answer;
    int reason; // 0: no contact
  };
  const Case cases[] = {
      {"intervals apart, one horizontal", {0, 0, 1, 0}, {5, -1, 6, 1}, false, -1, 0},
      {"intervals apart, reversed", {5, -1, 6, 1}, {0, 0, 1, 0}, false, 1, 0},
      {"same lower vertex, ordered by the upper ends", {0, 0, -1, 2}, {0, 0, 1, 2}, false, -1, 0},
      {"crossing", {0, 0, 2, 2}, {2, 0, 0, 2}, true, -1, 4},
      {"identical, simple mode", {0, 0, 1, 3}, {0, 0, 1, 3}, true, -1, 5},
      {"identical, plain mode", {0, 0, 1, 3}, {0, 0, 1, 3}, false, 0, 0},
      {"horizontal beside a rising edge from the same start",
       {0, 0, 3, 0},
       {0, 0, -1, 2},
       false,
       1,
       0},
      {"rising edge hugging a longer horizontal one", {0, 0, 3, 0}, {0, 0, 1, 0.001}, false, -1, 4},
      {"passing within the tolerance of an end", {0, 0, 0, 2}, {0.001, 1, 1, 3}, true, -1, 4},
      // 0.005 above a flat edge, but a whole unit from it along the line.
      {"vertex just across a nearly flat edge", {0, 0, 10, 0.05}, {5, 0.03, 5, 2}, true, -1, 4},
      // The horizontal edge's far end is 0.00999 from the steep edge,
      // though 0.115 below it.
      {"steep edge leaning over a short horizontal one",
       {0, 0, 0.01003, 0},
       {0, 0, 0.174311, 1.992389},
       true,
       -1,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    auto v = segments(shape, {c.left, c.right});
    Sweep_comparator cmp(&shape, 0.01, c.is_simple);
    cmp.set_sweep_point(0, 0);
    EXPECT_EQ(cmp.compare_segments(v[0], v[0], v[1], v[1]), c.answer);
    EXPECT_EQ(cmp.intersection_detected(), c.reason != 0);
    if (c.is_simple && c.reason != 0) {
      EXPECT_EQ(cmp.get_non_simple_result().m_reason, c.reason);
      EXPECT_EQ(cmp.get_non_simple_result().m_vertex_index1, v[0]);
      EXPECT_EQ(cmp.get_non_simple_result().m_vertex_index2, v[1]);
    }
    if (c.reason != 0) {
      // Until the owner lowers the flag, every answer is -1.
      Treap treap;
      int node = treap.add_biggest_element(v[0], -1);
      EXPECT_EQ(cmp.compare(treap, v[1], node), -1);
      cmp.clear_intersection_flag();
      EXPECT_FALSE(cmp.intersection_detected());
    }
  }
}

TEST(Sweep_moniker_comparator, point_against_edges)
{
  Edit_shape shape;
  auto v = segments(shape, {{0, 0, 2, 2}, {5, 1, 9, 1}});
  Treap treap;
  struct Case {
    Point_2D p;
    int edge;
    int answer;
    bool found;
  };
  const Case cases[] = {
      {{0, 1}, 0, -1, false}, // left of the rising edge
      {{1, 0}, 0, 1, false},  // right of it
      {{1, 1}, 0, 0, true},   // on it
      {{7, 40}, 1, 0, true},  // a horizontal edge answers by its widened interval alone
      {{9.005, 0}, 1, 0, true}, {{9.5, 1}, 1, 1, false},
  };
  for (const Case& c : cases) {
    Sweep_moniker_comparator m(&shape, 0.01);
    m.set_point(c.p);
    EXPECT_EQ(m.compare_vertex_(treap, 7, v[static_cast<std::size_t>(c.edge)]), c.answer)
        << c.p.x << " " << c.p.y;
    EXPECT_EQ(m.is_found(), c.found);
  }
}
