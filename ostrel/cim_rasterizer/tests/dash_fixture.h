// Fixtures shared by dash_test.cpp and dash_concurrency_test.cpp.
#pragma once

#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/property_set.h"

#include "geometry/envelope.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Cim_rasterizer;

using cim_test::line;

using Geometry::Point_2D;

// Turns a few dash settings into a running dash effect and its output into plain vertex lists that
// tests can compare with ==. Dash_settings holds the values, dash writes them into a Property_set
// and returns the operator's cursor, and pull drains that cursor through paths_of. Nothing is read
// from the cursor until pull or the test asks for it.
struct Dash_settings {
  // A constructor rather than an aggregate: g++ 12 at -O3 warns, wrongly,
  // that a table of aggregates holding vectors may be used uninitialized.
  Dash_settings(std::vector<double> pattern, int ending_kind, double offset = 0,
                double custom_offset = 0)
      : dash_template(std::move(pattern)), ending(ending_kind), offset_along_line(offset),
        custom_ending_offset(custom_offset)
  {
  }
  // Lengths of dashes and gaps in turn, before scaling; an empty list leaves paths undashed.
  std::vector<double> dash_template;
  int ending;
  double offset_along_line;
  double custom_ending_offset;
};

inline std::shared_ptr<Geometry::Geometry_cursor>
dash(std::vector<std::shared_ptr<Geometry::Geometry>> input, const Dash_settings& s,
     double scale = 1)
{
  // Local to this call, while the returned cursor is pulled later, so execute has to take what it
  // needs before it returns.
  Property_set properties;
  properties.set_type(Carto_operator::dash + Carto_operator::effect_property_set_offset);
  properties.set_as_double_array(0, s.dash_template);
  properties.set_as_integer(1, s.ending);
  properties.set_as_double(2, s.offset_along_line);
  properties.set_as_double(3, s.custom_ending_offset);
  // The cast is unchecked and holds only because the type asked for is a geometric effect.
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::dash));
  return op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(std::move(input)),
                     &properties, scale);
}

// The paths' vertex lists.
inline std::vector<std::vector<Point_2D>> paths_of(const Geometry::Multi_path& m)
{
  std::vector<std::vector<Point_2D>> paths;
  for (int p = 0; p < m.get_path_count(); ++p) {
    std::vector<Point_2D> v;
    for (int i = m.get_path_start(p); i < m.get_path_end(p); ++i)
      v.push_back(m.get_xy(i));
    paths.push_back(v);
  }
  return paths;
}

// Every result as its paths' vertex lists, copied before the next pull.
inline std::vector<std::vector<std::vector<Point_2D>>> pull(Geometry::Geometry_cursor& cursor)
{
  // Nested as result, path, vertex.
  std::vector<std::vector<std::vector<Point_2D>>> out;
  while (const auto g = cursor.next()) {
    EXPECT_EQ(g->get_geometry_type(), Geometry::Geometry::enum_polyline);
    out.push_back(paths_of(static_cast<const Geometry::Multi_path&>(*g)));
  }
  // One more pull after the end must still give null.
  EXPECT_EQ(cursor.next(), nullptr);
  return out;
}

} // namespace
