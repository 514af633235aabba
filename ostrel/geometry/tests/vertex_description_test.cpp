// Vertex descriptions: the semantics table, interning and merging.

#include <gtest/gtest.h>

#include "vertex_description_fixture.h"

using namespace Wexo_ostrel::Geometry;

// Checks how a semantics mask determines the layout of a vertex, the constant tables for each
// semantics, and the sharing of descriptions. The first two tests work on local objects and static
// functions. The later ones go through the designer, where equal masks yield the same pointer, so
// they compare addresses and give references back by release. That table outlives a single test,
// so they rely on relative reference counts or on masks of their own.
TEST(Vertex_description, layout_of_a_mask)
{
  // Bits 0, 2 and 4 select xy, m and normal. Offsets add up the component counts before them: xy
  // takes 2, so m is at 2 and normal at 3, and its 3 components bring the total to 6.
  VD d(0b10101);
  EXPECT_EQ(d.get_attribute_count(), 3);
  EXPECT_EQ(d.get_semantics(0), VD::enum_xy);
  EXPECT_EQ(d.get_semantics(1), VD::enum_m);
  EXPECT_EQ(d.get_semantics(2), VD::enum_normal);
  EXPECT_EQ(d.get_point_attribute_offset_(1), 2);
  EXPECT_EQ(d.get_point_attribute_offset_(2), 3);
  EXPECT_EQ(d.get_total_component_count(), 6);
  const double* defaults = d.get_default_point_attributes_();
  EXPECT_EQ(defaults[0], 0.0);
  EXPECT_EQ(defaults[1], 0.0);
  EXPECT_TRUE(std::isnan(defaults[2]));
  for (int i = 3; i < 6; ++i)
    EXPECT_EQ(defaults[i], 0.0);
  EXPECT_EQ(d.get_attribute_index(VD::enum_z), -1);
  EXPECT_EQ(d.get_attribute_index(VD::enum_normal), 2);

  VD none(0);
  EXPECT_EQ(none.get_attribute_count(), 0);
  EXPECT_EQ(none.get_total_component_count(), 0);
}

TEST(Vertex_description, fixed_tables)
{
  EXPECT_EQ(VD::get_persistence(VD::enum_id), VD::enum_int32);
  EXPECT_EQ(VD::get_persistence(VD::enum_texture_2d), VD::enum_float);
  EXPECT_EQ(VD::get_component_count(VD::enum_texture_3d), 3);
  EXPECT_EQ(VD::get_persistence_size(VD::enum_normal), 12);
  EXPECT_EQ(VD::get_persistence_size(VD::enum_int8), 1);
  EXPECT_EQ(VD::get_interpolation(VD::enum_id), VD::enum_none);
  EXPECT_EQ(VD::get_interpolation(VD::enum_normal), VD::enum_angular);
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(VD::is_default_value(VD::enum_m, quiet));
  // A NaN with a different payload. The default check compares bits, so this one is not the
  // default, and neither is -0.0, although it equals 0.0 numerically.
  std::uint64_t other_bits = 0x7FF8000000000001ull;
  double other_nan;
  std::memcpy(&other_nan, &other_bits, sizeof other_nan);
  EXPECT_FALSE(VD::is_default_value(VD::enum_m, other_nan));
  EXPECT_FALSE(VD::is_default_value(VD::enum_z, -0.0));
  EXPECT_TRUE(VD::is_default_value(VD::enum_z, 0.0));
}

TEST(Vertex_description_designer, interning_and_references)
{
  const VD* d2 = Designer::get_default_description_2D();
  // Other holders may already have references, so the check is on the increase rather than on an
  // absolute count.
  int before = d2->get_ref_count_();
  const VD* again = Designer::get_vertex_description(1);
  EXPECT_EQ(again, d2);
  EXPECT_EQ(d2->get_ref_count_(), before + 1);
  Designer::release_vertex_description(again);
  EXPECT_EQ(Designer::get_vertex_description(3), Designer::get_default_description_3D());

  const VD* xyzm = Designer::get_vertex_description(0b111);
  const VD* xym = Designer::get_vertex_description(0b101);
  EXPECT_EQ(Designer::get_merged_vertex_description(xyzm, xym), xyzm);
  EXPECT_EQ(Designer::get_merged_vertex_description(xym, xyzm), xyzm);
  EXPECT_EQ(Designer::get_merged_vertex_description(xyzm, VD::enum_z), xyzm);
  EXPECT_EQ(Designer::remove_semantics_from_vertex_description(xym, VD::enum_z), xym);
  const VD* xy = Designer::remove_semantics_from_vertex_description(xym, VD::enum_m);
  EXPECT_EQ(xy, d2);
  std::array<int, 8> map;
  // Entry i gives the place in xym of attribute i of xyzm: xy stays at 0, z is absent and gives
  // -1, m moves from 2 to 1. Unused entries are -1 too.
  Designer::map_attributes(xyzm, xym, map);
  EXPECT_EQ(map, (std::array<int, 8>{0, -1, 1, -1, -1, -1, -1, -1}));
  // One release per reference: xyzm comes from its lookup and three calls that returned it, xym
  // from its lookup and a removal that changed nothing.
  for (const VD* d : {xyzm, xyzm, xyzm, xyzm, xym, xym, xy, d2})
    Designer::release_vertex_description(d);
  Designer::release_vertex_description(nullptr);
}

// Bits above 7 carry no semantics but make masks that no other test uses.
TEST(Vertex_description_designer, keep_alive_queue_holds_the_last_sixteen)
{
  auto& table = VertexDescriptionHash::get_instance();
  const int base = 1 << 20;
  // Each description is released at once, so the queue alone keeps it alive. The seventeenth
  // release pushes out the oldest, k = 0, leaving k = 1 to 16.
  for (int k = 0; k < 17; ++k)
    Designer::release_vertex_description(Designer::get_vertex_description(base + (k << 8) + 1));
  EXPECT_FALSE(table.contains_(base + 1));
  for (int k = 1; k < 17; ++k)
    EXPECT_TRUE(table.contains_(base + (k << 8) + 1)) << k;
  const VD* first = Designer::get_vertex_description(base + 1);
  EXPECT_EQ(first->get_semantics_mask(), base + 1);
  EXPECT_TRUE(table.contains_(base + 1));
  Designer::release_vertex_description(first);
}
