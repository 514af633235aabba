// Placements and alignment: how far each placement moves markers off the
// geometry, the alignment's resolved offset, and the empty cursors.
#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/transformation_cursor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Wexo_ostrel::Cim_rasterizer;
using Wexo_ostrel::Geometry::Point_2D;

TEST(Marker_placement, inflate_size_by_type)
{
  const struct {
    Property_set_type type;
    std::vector<std::pair<int, double>> values;
    double inflate;
  } cases[] = {
      {100, {{6, -3}}, -3},        {100, {{0, 10}, {4, 8}}, 0}, {102, {{6, 2.5}, {0, 9}}, 2.5},
      {105, {{0, -4}, {1, 2}}, 4}, {105, {{0, 1}, {1, -6}}, 6}, {110, {{7, 1.5}, {6, 9}}, 1.5},
      {101, {{6, 5}}, 0},          {103, {{4, 5}, {5, 5}}, 0},  {104, {{6, 5}}, 0},
      {109, {{7, 5}}, 0},          {-1, {{6, 5}}, 0},
  };
  for (const auto& c : cases) {
    Marker_placement placement;
    placement.set_type(c.type);
    for (const auto& kv : c.values)
      placement.set_as_double(kv.first, kv.second);
    EXPECT_EQ(placement.get_inflate_size(), c.inflate) << c.type;
  }
}

TEST(Alignment, offset_starts_at_zero_and_is_not_a_member)
{
  Alignment alignment;
  double x = 7, y = 7;
  alignment.get_offset(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  alignment.set_offset(2.5, -1);
  alignment.get_offset(x, y);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(alignment.get_property_count(), 0u);
  // A copy resolves its own offset when it is drawn.
  const auto copy = alignment.clone();
  static_cast<Alignment&>(*copy).get_offset(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(Transformation_cursor, empty_cursors_yield_nothing)
{
  Empty_transfo_cursor markers;
  EXPECT_EQ(markers.next(), nullptr);
  Point_2D at{1, 2};
  EXPECT_EQ(markers.next(at), nullptr);
  EXPECT_FALSE(markers.supports_world_anchor());

  Empty_text_transfo_cursor texts;
  int horizontal = -1, vertical = -1;
  EXPECT_EQ(texts.next(at, horizontal, vertical), nullptr);
  EXPECT_EQ(horizontal, -1);
  EXPECT_EQ(vertical, -1);
}

// A cursor over a fixed list, as a placement operator writes one: its
// working transformation starts as the identity and is handed out again.
class Shifts final : public Transformation_cursor {
public:
  explicit Shifts(std::vector<double> xs) : xs_(std::move(xs)) {}
  using Transformation_cursor::next;
  std::shared_ptr<Wexo_ostrel::Geometry::Transformation_2D> next() override
  {
    if (index_ == xs_.size())
      return nullptr;
    transformation_->xd = xs_[index_++];
    return transformation_;
  }

private:
  std::vector<double> xs_;
  std::size_t index_ = 0;
};

TEST(Transformation_cursor, working_transformation_starts_as_identity)
{
  Shifts cursor({3, 4});
  const auto first = cursor.next();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->xx, 1);
  EXPECT_EQ(first->yy, 1);
  EXPECT_EQ(first->xy, 0);
  EXPECT_EQ(first->yd, 0);
  EXPECT_EQ(first->xd, 3);
  EXPECT_EQ(cursor.next()->xd, 4);
  EXPECT_EQ(cursor.next(), nullptr);
}

} // namespace
