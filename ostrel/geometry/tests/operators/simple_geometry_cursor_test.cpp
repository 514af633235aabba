// The list cursor that feeds most operators: it hands out its geometries in
// order with their positions as ids, and reads the next few geometries'
// storage ahead of them (to bring it into the cache), which must change
// neither what it hands out nor the geometries.
#include "geometry/geometry_cursor.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Geometries = std::vector<std::shared_ptr<Geom>>;

namespace {

// One geometry of each kind and state the cursor can meet, nulls included.
Geometries pool()
{
  const Point_2D ring[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 2}, {2, 2}};
  const int starts[] = {0, 4};
  auto grown = std::make_shared<Polygon>();
  grown->start_path(0, 0);
  for (int i = 1; i < 300; ++i)
    grown->line_to(i, i % 7);
  auto line = std::make_shared<Polyline>();
  line->set_path(ring, 7);
  return {grown,
          std::make_shared<Polygon>(),
          Polygon::make_shared_polygon(ring, 7, starts, 2),
          nullptr,
          line,
          std::make_shared<Multi_point>(ring, 7),
          std::make_shared<Point>(1, 2),
          std::make_shared<Envelope>(0, 0, 1, 1),
          std::make_shared<Line>(0, 0, 1, 1),
          std::make_shared<Multi_point>()};
}

} // namespace

// Lists shorter and longer than the stretch the cursor reads ahead, each
// made to its exact length so that a read past its end is one past the
// allocation; both ways of handing a list over. After the end the cursor
// stays there, with the last id.
TEST(Simple_geometry_cursor, a_list_in_order_with_its_positions_as_ids)
{
  const Geometries kinds = pool();
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 6, 9, 10, 23}) {
    for (bool shared : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (shared ? " shared" : " moved"));
      Geometries list;
      list.reserve(n);
      for (std::size_t k = 0; k < n; ++k)
        list.push_back(kinds[(k * 3) % kinds.size()]);
      std::vector<int> counts;
      for (const auto& g : list)
        counts.push_back(g ? g->get_state_flag() : 0);
      const Geometries expected = list;
      std::unique_ptr<Simple_geometry_cursor> cursor =
          shared ? std::make_unique<Simple_geometry_cursor>(
                       std::make_shared<Geometries>(std::move(list)))
                 : std::make_unique<Simple_geometry_cursor>(std::move(list));
      EXPECT_EQ(cursor->get_geometry_ID(), -1);
      for (std::size_t k = 0; k < n; ++k) {
        EXPECT_EQ(cursor->next(), expected[k]);
        EXPECT_EQ(cursor->get_geometry_ID(), static_cast<int>(k));
      }
      for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(cursor->next(), nullptr);
        EXPECT_EQ(cursor->get_geometry_ID(), static_cast<int>(n) - 1);
      }
      for (std::size_t k = 0; k < n; ++k) {
        if (expected[k]) {
          EXPECT_EQ(expected[k]->get_state_flag(), counts[k]);
        }
      }
    }
  }
}

TEST(Simple_geometry_cursor, one_geometry)
{
  const auto g = pool()[0];
  Simple_geometry_cursor cursor(g);
  EXPECT_EQ(cursor.next(), g);
  EXPECT_EQ(cursor.get_geometry_ID(), 0);
  EXPECT_EQ(cursor.next(), nullptr);
  EXPECT_EQ(cursor.get_geometry_ID(), 0);
}

// A list the cursor owns gives each geometry over: once the caller lets go
// of it, nothing is left holding it (the cursor does not keep it until it
// goes). A list shared with the caller is only read: every geometry is
// still in it, in its place, after the walk.
TEST(Simple_geometry_cursor, an_owned_list_gives_its_geometries_over_and_a_shared_one_keeps_them)
{
  const Geometries kinds = pool();
  std::vector<std::weak_ptr<Geom>> watched;
  Geometries fresh;
  for (const auto& g : kinds) {
    std::shared_ptr<Geom> own = g ? std::shared_ptr<Geom>(g->clone()) : nullptr;
    watched.push_back(own);
    fresh.push_back(std::move(own));
  }
  Simple_geometry_cursor owned(std::move(fresh));
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    SCOPED_TRACE(k);
    std::shared_ptr<Geom> g = owned.next();
    ASSERT_EQ(g, watched[k].lock());
    if (!g)
      continue;
    EXPECT_EQ(g->get_geometry_type(), kinds[k]->get_geometry_type());
    EXPECT_EQ(g.use_count(), 1);
    g.reset();
    EXPECT_TRUE(watched[k].expired());
    // The ones ahead are still held for their turn.
    for (std::size_t j = k + 1; j < kinds.size(); ++j) {
      if (kinds[j]) {
        EXPECT_FALSE(watched[j].expired()) << j;
      }
    }
  }
  EXPECT_EQ(owned.next(), nullptr);

  const auto list = std::make_shared<Geometries>(kinds);
  Simple_geometry_cursor shared(list);
  for (std::size_t k = 0; k < kinds.size(); ++k)
    EXPECT_EQ(shared.next(), kinds[k]);
  EXPECT_EQ(*list, kinds);
}
