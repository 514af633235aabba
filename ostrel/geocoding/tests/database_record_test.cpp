// The ends a record keeps beside the geometry it holds: taken again at
// every set, and the same as those read from the geometry itself.
#include "engine/database_record.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

namespace {

// A record holding its geometry; ends_read tells the ends from the
// geometry it lends, as a record that keeps none does.
class Holding_record final : public Database_record {
public:
  void set_geometry(std::shared_ptr<Geometry::Geometry> geometry)
  {
    held_.set(std::move(geometry));
  }
  std::uint32_t get_id() override { return 0; }
  bool get_value(std::uint32_t, std::wstring&) override { return false; }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    out = held_.get();
    return static_cast<bool>(held_);
  }
  bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    return held_.get_path_ends(first, last);
  }
  bool ends_read(Geometry::Point_2D& first, Geometry::Point_2D& last)
  {
    return Database_record::get_path_ends(first, last);
  }

private:
  Held_geometry held_;
};

std::shared_ptr<Geometry::Geometry> paths(bool area,
                                          const std::vector<std::vector<Geometry::Point_2D>>& parts)
{
  std::shared_ptr<Geometry::Multi_path> shape;
  if (area)
    shape = std::make_shared<Geometry::Polygon>();
  else
    shape = std::make_shared<Geometry::Polyline>();
  for (const auto& part : parts) {
    shape->start_path(part[0]);
    for (std::size_t i = 1; i < part.size(); ++i)
      shape->line_to(part[i]);
  }
  return shape;
}

} // namespace

TEST(Database_record, HeldGeometryTellsTheEndsOfTheGeometrySetLast)
{
  struct Case {
    const char* what;
    std::shared_ptr<Geometry::Geometry> geometry;
    bool told;
    Geometry::Point_2D first;
    Geometry::Point_2D last;
  } cases[] = {
      {"segment", paths(false, {{{1, 2}, {3, 4}}}), true, {1, 2}, {3, 4}},
      {"a point has no path", std::make_shared<Geometry::Point>(5, 6), false, {}, {}},
      {"two paths: the first vertex and the last",
       paths(false, {{{7, 8}, {9, 9}}, {{0, 1}, {-2, -3}}}),
       true,
       {7, 8},
       {-2, -3}},
      {"nothing held", nullptr, false, {}, {}},
      {"a ring ends at its last stored vertex",
       paths(true, {{{0, 0}, {4, 0}, {4, 4}}}),
       true,
       {0, 0},
       {4, 4}},
      {"no vertices", std::make_shared<Geometry::Polyline>(), false, {}, {}},
      {"segment again", paths(false, {{{-1, -2}, {-3, -4}}}), true, {-1, -2}, {-3, -4}},
  };
  // One record through every case, so that each set follows one whose
  // ends differ or that had none.
  Holding_record record;
  for (const Case& c : cases) {
    record.set_geometry(c.geometry);
    Geometry::Point_2D first(99, 99), last(99, 99);
    ASSERT_EQ(record.get_path_ends(first, last), c.told) << c.what;
    Geometry::Point_2D read_first, read_last;
    EXPECT_EQ(record.ends_read(read_first, read_last), c.told) << c.what;
    if (!c.told)
      continue;
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
    EXPECT_EQ(read_first, first) << c.what;
    EXPECT_EQ(read_last, last) << c.what;
  }
}
