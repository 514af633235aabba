// Sequence groups: the empty group's answers, draw-order keys kept or set,
// placeholders kept out of buffers, removal by identity, line conversion,
// and the two ways of replacing scale-dependent members.
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"

#include "test_sequences.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

// Builds one member with a single quad at the origin already in it, so every member starts with
// vertices that buffers, conversion and replacement can act on. The order and the scale dependence
// default to an all-zero key and false, which lets each test name just the property it is about.
std::shared_ptr<Test_sequence> member(int type, Sequence_z_order order = {},
                                      bool scale_dependent = false)
{
  Test_sequence::Options o;
  o.type = type;
  // The format follows the type: 2 for lines, 3 for areas and 1 for anything else, so point and
  // text members share a format.
  o.format = type == sequence_type_line ? 2 : type == sequence_type_area ? 3 : 1;
  o.z_order = order;
  auto s = Test_sequence::create(o);
  s->add_quad(0, 0);
  s->set_scale_dependent(scale_dependent);
  return s;
}

} // namespace

TEST(Multi_sequence, empty_group_answers)
{
  auto group = Multi_sequence::create(0u);
  EXPECT_FALSE(group->visible());
  EXPECT_FALSE(group->halo_active());
  EXPECT_FALSE(group->scale_dependent());
  EXPECT_EQ(1.0f, group->screen_scale());
  EXPECT_EQ(0, group->orientation_mode());
  EXPECT_EQ(0.0f, group->orientation());
  // A null member is dropped rather than stored, so the group comes out empty.
  EXPECT_TRUE(Multi_sequence::create(std::shared_ptr<Sequence>())->empty());
  // Empty functions throw only when there is a member to call them for.
  EXPECT_NO_THROW(group->for_each(nullptr));
  group->add(member(sequence_type_point));
  EXPECT_THROW(group->for_each(nullptr), std::bad_function_call);
  // A null predicate does not stand for "every member": it is called for the member and throws.
  EXPECT_THROW(group->set_visible(true, nullptr), std::bad_function_call);
}

TEST(Multi_sequence, queries_and_settings_reach_every_member)
{
  auto a = member(sequence_type_point), b = member(sequence_type_line);
  auto group = Multi_sequence::create(a);
  group->add(b);
  group->set_visible(false);
  EXPECT_FALSE(group->visible());
  // The predicate picks b alone, so a stays hidden from the call before. The group still reports
  // visible, since one visible member is enough.
  group->set_visible(true, [&](const Multi_sequence::Member& m) { return m == b; });
  EXPECT_FALSE(a->visible());
  EXPECT_TRUE(group->visible());
  b->set_halo_active(true);
  // As with visibility, one member with its halo on answers for the group, though a never had its
  // halo set.
  EXPECT_TRUE(group->halo_active());
  group->set_screen_scale(2.5f);
  group->set_orientation(1, 30.0f);
  EXPECT_EQ(2.5f, b->screen_scale());
  EXPECT_EQ(1, group->orientation_mode());
  EXPECT_EQ(30.0f, group->orientation());
  group->move_map_coordinates({1, 2});
  EXPECT_EQ(Geometry::Point_2D(1, 2), b->vertices().origin());
  int visited = 0;
  group->for_each([&](const Multi_sequence::Member&) { ++visited; });
  EXPECT_EQ(2, visited);
  EXPECT_EQ(b, group->find(sequence_type_line));
  // A type that no member has gives a null pointer, not an exception.
  EXPECT_FALSE(group->find(sequence_type_area));
}

TEST(Multi_sequence, draw_order_keys)
{
  // INT_MIN as the second key and -32768 as the third mean "leave each member's own"; the first
  // key is set in every row, even to -1. In the first row a goes from {1, 11, 21} to {5, 11, 21}.
  struct Case {
    std::int32_t first, second;
    std::int16_t third;
    Sequence_z_order a, b; // the members' keys after the call
  };
  const Sequence_z_order a0{1, 11, 21}, b0{2, 12, 22};
  const Case cases[] = {
      {5, INT_MIN, -32768, {5, 11, 21}, {5, 12, 22}},
      {5, 7, 2, {5, 7, 2}, {5, 7, 2}},
      {5, 7, -32768, {5, 7, 21}, {5, 7, 22}},
      {-1, INT_MIN, 3, {-1, 11, 3}, {-1, 12, 3}},
  };
  // Members are made anew for each row, since a key kept from an earlier row would otherwise show
  // up in the next.
  for (const Case& c : cases) {
    auto a = member(sequence_type_point, a0), b = member(sequence_type_text, b0);
    auto group = Multi_sequence::create(2u);
    group->add(a);
    group->add(b);
    group->set_z_order(c.first, c.second, c.third);
    EXPECT_EQ(c.a, a->z_order()) << c.first << " " << c.second << " " << c.third;
    EXPECT_EQ(c.b, b->z_order()) << c.first << " " << c.second << " " << c.third;
  }
}

TEST(Multi_sequence, buffers_placeholders_and_removal)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  const Common::Fixed_128 id(1, 2, 3, 4);
  auto placeholder = Placeholder_sequence::create(id, sequence_type_point);
  auto point = member(sequence_type_point);
  auto group = Multi_sequence::create(point);
  group->add(placeholder);
  group->add_to_buffer(buffer);
  EXPECT_TRUE(point->in_buffer());
  EXPECT_FALSE(placeholder->in_buffer());
  EXPECT_TRUE(group->has_placeholder_for(id));
  EXPECT_FALSE(group->has_placeholder_for(Common::Fixed_128(1, 2, 3, 5)));
  group->remove_from_buffer();
  EXPECT_FALSE(point->in_buffer());

  // A member held twice goes entirely; the others keep their order.
  auto other = member(sequence_type_line);
  // The group now holds point, placeholder, point, other; removing point must take out both the
  // first and the third entry.
  group->add(point);
  group->add(other);
  group->remove(point);
  // Stops the test here on a wrong size, because left[0] and left[1] are read below.
  ASSERT_EQ(2u, group->size());
  std::vector<Multi_sequence::Member> left;
  group->for_each([&](const Multi_sequence::Member& m) { left.push_back(m); });
  EXPECT_EQ(placeholder, left[0]);
  EXPECT_EQ(other, left[1]);

  // A group added to itself doubles.
  group->add(group);
  // Two members become four: the add takes the members held at the call, not the ones it is
  // appending.
  EXPECT_EQ(4u, group->size());
}

TEST(Multi_sequence, only_scale_dependent_lines_turn_into_map_coordinates)
{
  auto line = member(sequence_type_line, {}, true);
  auto fixed_line = member(sequence_type_line, {}, false);
  auto point = member(sequence_type_point, {}, true);
  auto group = Multi_sequence::create(line);
  group->add(fixed_line);
  group->add(point);
  group->convert_line_sequences_to_map_coordinates(2.0);
  // The quad's corner offset (-1, -1) becomes 2 map units at resolution 2.
  EXPECT_EQ(-2.0f, line->vertices().get_float(0, 0));
  // The offset has been folded into the position, 0 + (-1 * 2) = -2, so it must be zero or it
  // would count twice.
  EXPECT_EQ(0.0f, line->vertices().get_float(0, 2));
  EXPECT_EQ(0.0f, fixed_line->vertices().get_float(0, 0));
  EXPECT_EQ(-1.0f, fixed_line->vertices().get_float(0, 2));
  // Scale dependence alone is not enough: the point keeps its offset because it is not a line.
  EXPECT_EQ(-1.0f, point->vertices().get_float(0, 2));
}

TEST(Multi_sequence, replacing_scale_dependent_members)
{
  // The old group holds a scale-dependent line and point and a fixed area. The fresh line gets a
  // second quad, so its vertices can be told from the old line's by their count.
  auto build = [](bool with_extra_fresh) {
    auto line = member(sequence_type_line, {}, true);
    auto point = member(sequence_type_point, {}, true);
    auto fixed = member(sequence_type_area, {}, false);
    auto group = Multi_sequence::create(line);
    group->add(point);
    group->add(fixed);
    auto fresh_line = member(sequence_type_line, {}, true);
    fresh_line->add_quad(5, 5);
    auto fresh = Multi_sequence::create(fresh_line);
    fresh->add(member(sequence_type_point, {}, true));
    if (with_extra_fresh)
      fresh->add(member(sequence_type_text, {}, true));
    return std::make_tuple(group, fresh, line, point, fixed);
  };
  {
    // Without transfer: the old scale-dependent members leave, the fresh
    // ones join.
    auto [group, fresh, line, point, fixed] = build(false);
    auto replaced = group->replace_scale_dependent(fresh, false);
    ASSERT_EQ(2u, replaced->size());
    EXPECT_EQ(line, replaced->find(sequence_type_line));
    EXPECT_EQ(point, replaced->find(sequence_type_point));
    // The fixed area plus the fresh line and point.
    EXPECT_EQ(3u, group->size());
    EXPECT_EQ(fixed, group->find(sequence_type_area));
    EXPECT_EQ(fresh->find(sequence_type_line), group->find(sequence_type_line));
    // The fresh group keeps its members, which both groups now share.
    EXPECT_EQ(2u, fresh->size());
  }
  {
    // With transfer: the old members keep their place and take the fresh
    // vertices; only fresh members of types the group lacks remain.
    auto [group, fresh, line, point, fixed] = build(true);
    auto replaced = group->replace_scale_dependent(fresh, true);
    EXPECT_TRUE(replaced->empty());
    EXPECT_EQ(line, group->find(sequence_type_line));
    // Two quads of six vertices each: the old line object now carries the fresh line's vertices in
    // place of its own six.
    EXPECT_EQ(12, line->vertices().vertex_count());
    ASSERT_EQ(1u, fresh->size());
    EXPECT_EQ(sequence_type_text, fresh->find(sequence_type_text)->type());
    // The three old members plus the text, which has no counterpart to hand its vertices to and so
    // joins as a member itself.
    EXPECT_EQ(4u, group->size());
  }
}
