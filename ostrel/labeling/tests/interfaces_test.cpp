// The identifiers and records that cross the engine's interfaces, and the
// contracts a data source keeps towards the engine (shown on the fakes the
// engine's own tests use).
#include "label_fakes.h"

#include "labeling/feature_data.h"
#include "labeling/feature_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

TEST(Feature_id, orders_by_data_source_then_signed_object_id)
{
  std::vector<L::Feature_id> ids = {{2, -7}, {1, 5}, {1, -3}, {0, 9}, {1, 0}};
  std::sort(ids.begin(), ids.end());
  std::vector<L::Feature_id> expected = {{0, 9}, {1, -3}, {1, 0}, {1, 5}, {2, -7}};
  EXPECT_EQ(expected, ids);
  EXPECT_LT(L::Feature_id(1, 5), L::Feature_id(2, -7));
  EXPECT_NE(L::Feature_id(1, 5), L::Feature_id(2, 5));
  EXPECT_EQ(L::Feature_id(1, 5), L::Feature_id(1, 5));
  // Object ids are 64-bit: a value above 32 bits must not wrap.
  EXPECT_LT(L::Feature_id(1, 1), L::Feature_id(1, (std::int64_t{1} << 40)));
  EXPECT_EQ(L::no_id, L::Feature_id().data_source_id);
}

TEST(Feature_data, new_parts_and_clear)
{
  L::Feature_parts<2> record;
  record.set_id({3, 42});
  record.set_text("Elm");
  record.set_width_pixel(6);
  record.set_offset_angle(0.5);

  EXPECT_EQ(nullptr, record.get_new_begin(0));
  ASSERT_EQ(1u, record.parts().size());
  EXPECT_TRUE(record.parts()[0].empty());

  G::Point_2D* p = record.get_new_begin(2);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(G::Point_2D(0, 0), p[0]);
  p[1] = G::Point_2D(4, 5);
  ASSERT_EQ(2u, record.parts().size());
  EXPECT_EQ(G::Point_2D(4, 5), record.parts()[1][1]);

  EXPECT_FALSE(record.add_geometry({}));
  EXPECT_TRUE(record.add_geometry({{1, 1}, {2, 2}}));
  EXPECT_TRUE(record.add_point({7, 7}));
  EXPECT_EQ(4u, record.parts().size());

  record.clear();
  EXPECT_TRUE(record.parts().empty());
  EXPECT_EQ(L::Feature_id(3, 42), record.get_id());
  EXPECT_EQ("Elm", record.get_text());
  EXPECT_EQ(6, record.get_width_pixel());
  EXPECT_EQ(0.5, record.get_offset_angle());
}

TEST(Feature_data, three_dimensional_record_keeps_an_empty_part)
{
  L::Feature_parts<3> record;
  EXPECT_TRUE(record.add_geometry({}));
  G::Point_3D* p = record.get_new_begin(1);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(G::Point_3D(0, 0, 0), *p);
  EXPECT_EQ(2u, record.parts().size());
}

TEST(Label_layer_interface, defaults_of_the_optional_operations)
{
  // The layer fake implements only what the interface requires; the rest
  // keeps the interface's own behaviour.
  label_fakes::Fake_layer layer;
  L::Label_layer_interface<2>& base = layer;
  base.set_animation_fade_frames(9);
  base.set_graphic_label_minscale(1, 1000);
  EXPECT_EQ(0, base.animation_fade_frames());
  EXPECT_EQ(0, base.animation_move_frames());
  EXPECT_EQ(0, base.animation_rotate_frames());
  EXPECT_TRUE(layer.calls.empty());
}
