// Cracking, clustering and the topology graph against GEOS results kept in
// data/topology_cases.txt (made by tools/topology_fixture_generator.cc):
// every GEOS node is one of our vertices, the result needs no cracking and
// has no segment shorter than the clustering tolerance, the faces match
// GEOS's polygonization, and the faces of two polygons' common parentage
// have the area of their GEOS intersection.
#include "topology/crack_and_cluster.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "topology/topo_graph.h"

#include "geometry/multi_path.h"
#include "geometry/operators/operator_wkt.h"

#include "csv_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

struct Noding_case {
  std::string segments, noded;
  int faces = 0;
  double face_area = 0;
  std::string polygon_a, polygon_b;
  double intersection_area = 0;
};

std::vector<Noding_case> read_cases()
{
  std::vector<Noding_case> cases;
  for (const auto& cells : csv_fixture::read_rows("topology_cases.txt", '\t', false)) {
    if (cells[0] == "segments") {
      cases.emplace_back();
      cases.back().segments = cells[1];
    } else if (cells[0] == "noded") {
      cases.back().noded = cells[1];
    } else if (cells[0] == "faces") {
      cases.back().faces = std::stoi(cells[1]);
      cases.back().face_area = std::stod(cells[2]);
    } else if (cells[0] == "pair") {
      cases.back().polygon_a = cells[1];
      cases.back().polygon_b = cells[2];
      cases.back().intersection_area = std::stod(cells[3]);
    }
  }
  return cases;
}

std::shared_ptr<Geometry> from_wkt(const std::string& text)
{
  return Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, text, nullptr);
}

// Area of the faces whose parentage holds every bit of ids, less islands.
double face_area(Topo_graph& graph, int ids, int* count = nullptr)
{
  double total = 0;
  int n = 0;
  for (int c = graph.get_first_chain(); c != -1; c = graph.get_next_chain(c)) {
    if (c == graph.get_universe_chain() || graph.get_chain_area(c) <= 0 ||
        (graph.get_chain_parentage(c) & ids) != ids)
      continue;
    ++n;
    total += graph.get_chain_area(c);
    for (int i = graph.get_chain_first_island(c); i != -1; i = graph.get_chain_next_island(i))
      total += graph.get_chain_area(i);
  }
  if (count != nullptr)
    *count = n;
  return total;
}

} // namespace

TEST(Topology_fixture, noding_and_faces_match_geos)
{
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 6u);
  const double t = 1e-9;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const Noding_case& c = cases[k];
    auto shape = std::make_shared<Edit_shape>();
    shape->add_geometry(*from_wkt(c.segments));
    Crack_and_cluster::execute(*shape, t, nullptr);
    EXPECT_FALSE(Cracker::needs_cracking(
        true, *shape, Crack_and_cluster::needs_cracking_tolerance(t), nullptr, nullptr));
    EXPECT_FALSE(shape->has_degenerate_segments(Crack_and_cluster::cluster_tolerance(t)));

    std::vector<Point_2D> ours;
    auto it = shape->query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next())
      ours.push_back(shape->get_xy(v));
    auto noded = std::static_pointer_cast<Multi_path>(from_wkt(c.noded));
    for (int i = 0; i < noded->get_point_count(); ++i) {
      Point_2D node = noded->get_xy(i);
      double best = 1e300;
      for (const Point_2D& p : ours)
        best = std::min(best, Point_2D::distance(p, node));
      EXPECT_LE(best, t) << node.x << " " << node.y;
    }

    Topo_graph graph;
    graph.set_edit_shape(shape, nullptr);
    int count = 0;
    // Polylines bound no face: count every bounded face, whatever its ids.
    double area = face_area(graph, 0, &count);
    EXPECT_EQ(count, c.faces);
    EXPECT_NEAR(area, c.face_area, 1e-9 * c.face_area);
  }
}

TEST(Topology_fixture, common_faces_of_two_polygons_have_the_intersection_area)
{
  const double t = 1e-9;
  for (const Noding_case& c : read_cases()) {
    auto shape = std::make_shared<Edit_shape>();
    shape->add_geometry(*from_wkt(c.polygon_a));
    shape->add_geometry(*from_wkt(c.polygon_b));
    Crack_and_cluster::execute(*shape, t, nullptr);
    Topo_graph graph;
    graph.set_edit_shape(shape, nullptr);
    EXPECT_NEAR(face_area(graph, 3), c.intersection_area, 1e-9 * (1 + c.intersection_area));
  }
}
