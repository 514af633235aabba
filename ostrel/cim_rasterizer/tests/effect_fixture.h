// Runs a geometric effect over geometries and reads back every result's
// paths with the control-point marks of their vertices, for the effect
// tests.
#pragma once

#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/property_set.h"

#include "geometry/geometry_cursor.h"
#include "geometry/multi_path.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cim_test {

// Runs one effect to its end and copies the output into plain values, so tests need not touch
// geometries or cursors. run_effect looks the operator up, executes it and passes the cursor to
// pull_effect, which builds a Result per geometry; expect_path then compares one path at a time.
struct Vertex {
  Wexo_ostrel::Geometry::Point_2D at;
  bool control = false;
};
using Path = std::vector<Vertex>;

struct Result {
  int type = 0; // the geometry type
  std::vector<Path> paths;
};

inline std::vector<Result> pull_effect(Wexo_ostrel::Geometry::Geometry_cursor& cursor)
{
  using namespace Wexo_ostrel;
  std::vector<Result> out;
  while (const auto g = cursor.next()) {
    Result r;
    r.type = g->get_geometry_type();
    // Unchecked cast: it holds only for effects whose results are polylines or polygons.
    const auto& m = static_cast<const Geometry::Multi_path&>(*g);
    // Checked once per geometry; without the attribute, ids stops the read below and no vertex
    // counts as a control point. With it, only the value 1 marks one.
    const bool ids = m.has_attribute(Geometry::Vertex_description::Semantics::enum_id);
    for (int p = 0; p < m.get_path_count(); ++p) {
      Path path;
      for (int i = m.get_path_start(p); i < m.get_path_end(p); ++i)
        path.push_back(
            {m.get_xy(i), ids && m.get_attribute_as_int(
                                     Geometry::Vertex_description::Semantics::enum_id, i, 0) == 1});
      r.paths.push_back(path);
    }
    out.push_back(r);
  }
  EXPECT_EQ(cursor.next(), nullptr);
  return out;
}

// Runs the registered effect of the type with the properties.
inline std::vector<Result>
run_effect(Wexo_ostrel::Cim_rasterizer::Carto_operator::Carto_operator_type type,
           const Wexo_ostrel::Cim_rasterizer::Property_set& properties,
           std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>> input, double scale = 1)
{
  using namespace Wexo_ostrel;
  const auto op = std::static_pointer_cast<Cim_rasterizer::Geometric_effect_operator>(
      Cim_rasterizer::Carto_operator_factory::get_instance()->get_operator(type));
  const auto cursor = op->execute(
      std::make_shared<Geometry::Simple_geometry_cursor>(std::move(input)), &properties, scale);
  // Drained before returning, so the caller's properties outlive the cursor.
  return pull_effect(*cursor);
}

inline void expect_path(const Path& got, const Path& expected, double tolerance = 1e-12)
{
  // Leaves only this function on a mismatch, which keeps the loop from indexing past the shorter
  // path; the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].at.x, expected[i].at.x, tolerance);
    EXPECT_NEAR(got[i].at.y, expected[i].at.y, tolerance);
    EXPECT_EQ(got[i].control, expected[i].control);
  }
}

} // namespace cim_test
