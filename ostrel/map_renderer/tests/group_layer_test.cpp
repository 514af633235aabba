// Group layers: refusals, inheritance passed down, binding of children,
// snapshot copies, and the group under a drawing map and a busy host.

#include <gtest/gtest.h>

#include "group_layer_fixture.h"

namespace {

using map_renderer_test::Fake_map;
using map_renderer_test::Plain_layer;
using map_renderer_test::Test_layer;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Map_renderer::Group_layer;
using Wexo_ostrel::Map_renderer::Group_layer_2D;
using Wexo_ostrel::Map_renderer::Layer;

// The caller names E and F is deduced from the lambda. An exception of some other type is not
// caught here, so it leaves the helper and GoogleTest reports it as a failure of the whole test.
template <class E, class F>
void expect_error(F f, const char* message)
{
  try {
    f();
    // This failure is not fatal, so the checks after a call that wrongly succeeded still run.
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const E& e) {
    EXPECT_STREQ(e.message(), message);
    EXPECT_EQ(e.component(), 11u);
  }
}

TEST(Group_layer_2D, CreatedEmptyInitialisedAndWrapping)
{
  auto g = group();
  EXPECT_TRUE(g->is_initialized());
  EXPECT_EQ(g->type(), Layer::Type::group);
  EXPECT_TRUE(g->supports_wrap_around());
  EXPECT_EQ(g->full_extent(), nullptr);
  EXPECT_FALSE(g->is_copy());
}

TEST(Group_layer_2D, RefusesCyclesNullChildrenAndBadIndexes)
{
  auto a = group(), b = group(), c = group();
  expect_error<Common::Invalid_argument_exception>([&] { a->add_layer(a); },
                                                   "Group layer cannot contain itself");
  b->add_layer(c);
  a->add_layer(b);
  // a > b > c: c may not take a, nor b take a.
  expect_error<Common::Invalid_argument_exception>([&] { c->add_layer(a); },
                                                   "Group layer cannot contain itself");
  // Index 0 is valid in b, which already holds c, so this refusal can come only from the cycle
  // check and not from the index check.
  expect_error<Common::Invalid_argument_exception>([&] { b->insert_layer(a, 0); },
                                                   "Group layer cannot contain itself");
  EXPECT_EQ(c->layer_count(), 0);
  expect_error<Common::Invalid_argument_exception>([&] { a->add_layer(nullptr); },
                                                   "Layer must not be null.");
  auto l = std::make_shared<Test_layer>();
  // The group a holds just b at this point. Index 1, one past the end, is refused: appending is
  // left to add_layer.
  expect_error<Common::Invalid_argument_exception>([&] { a->insert_layer(l, 1); },
                                                   "Invalid index.");
  expect_error<Common::Invalid_argument_exception>([&] { a->insert_layer(l, -1); },
                                                   "Invalid index.");
  // The list becomes l, b. With two layers the valid indexes are 0 and 1, which is why the move to
  // 2 below is refused and the move from 0 to 1 leaves b, l.
  EXPECT_TRUE(a->insert_layer(l, 0));
  EXPECT_EQ(a->get_layers()[0], l);
  expect_error<Common::Invalid_argument_exception>([&] { a->move_layer(0, 2); }, "Invalid index.");
  a->move_layer(5, 5); // equal indexes: nothing, not even a check
  a->move_layer(0, 1);
  EXPECT_EQ(a->get_layers()[1], l);
  a->remove_layer(7); // ignored
  EXPECT_EQ(a->layer_count(), 2);
}

TEST(Group_layer_2D, BoundGroupsBindChildrenOrRefuse)
{
  auto m = std::make_shared<Fake_map>();
  auto g = group();
  // Binding the empty group first means that each later add_layer has to bind the new child at
  // once, and it is that step which can fail.
  ASSERT_TRUE(g->bind_to_map_(m));
  auto l = std::make_shared<Test_layer>();
  EXPECT_EQ(g->add_layer(l), 0);
  EXPECT_EQ(l->map(), m);
  EXPECT_EQ(m->resets, 1);
  expect_error<Common::Internal_error_exception>(
      [&] { g->add_layer(std::make_shared<Plain_layer>()); }, "Unable to bind layer to map.");
  auto refusing = std::make_shared<Test_layer>();
  refusing->refuse_bind = true;
  expect_error<Common::Internal_error_exception>([&] { g->add_layer(refusing); },
                                                 "Unable to bind layer to map.");
  // Both refused layers were kept out of the list. The reset count, checked again below, is still
  // 1, so a failed add does not reset the map either.
  EXPECT_EQ(g->layer_count(), 1);
  // An unbound group takes any layer.
  auto u = group();
  EXPECT_EQ(u->add_layer(std::make_shared<Plain_layer>()), 0);

  g->move_layer(0, 0);
  EXPECT_EQ(m->resets, 1);
  auto second = std::make_shared<Test_layer>();
  g->add_layer(second);
  g->move_layer(0, 1);
  g->remove_layer(0);
  // One reset from the first add, then one each for the second add, the move and the removal make
  // 4. The move put second in front of l, so removing index 0 takes second out and leaves l bound.
  EXPECT_EQ(m->resets, 4);
  EXPECT_FALSE(second->is_bound());
  g->clear();
  EXPECT_EQ(m->resets, 5);
  EXPECT_FALSE(l->is_bound());
}

TEST(Group_layer_2D, BindingAndUnbindingTheGroupReachesChildren)
{
  auto m = std::make_shared<Fake_map>();
  auto outer = group(), inner = group();
  auto a = std::make_shared<Test_layer>(), b = std::make_shared<Test_layer>();
  // The whole tree is put together before anything is bound, so the single bind_to_map_ on outer
  // has to reach b through inner.
  inner->add_layer(b);
  outer->add_layer(a);
  outer->add_layer(inner);
  ASSERT_TRUE(outer->bind_to_map_(m));
  EXPECT_EQ(a->map(), m);
  EXPECT_EQ(b->map(), m);
  outer->on_map_pause_();
  EXPECT_EQ(a->pauses, 1);
  EXPECT_EQ(b->pauses, 1);
  outer->on_map_unpause_();
  EXPECT_EQ(b->pauses, 0);
  outer->set_spatial_reference_status_callback(nullptr);
  outer->unbind_from_map_(false);
  EXPECT_FALSE(a->is_bound());
  EXPECT_FALSE(b->is_bound());
  EXPECT_EQ(outer->spatial_reference_status(), Layer::not_set);
  EXPECT_EQ(outer->spatial_reference(), nullptr);
}

TEST(Group_layer_2D, VisibilityOpacityAndScalesPassDown)
{
  auto outer = group(), inner = group();
  auto a = std::make_shared<Test_layer>(), b = std::make_shared<Test_layer>();
  outer->add_layer(a);
  outer->add_layer(inner);
  inner->add_layer(b);

  outer->set_visible(false);
  EXPECT_FALSE(a->group_visible());
  EXPECT_FALSE(inner->group_visible());
  EXPECT_FALSE(b->group_visible()); // through the nested group
  outer->set_visible(true);
  EXPECT_TRUE(b->group_visible());

  outer->set_opacity(0.5f);
  // Opacities multiply on the way down: b gets 0.5 from outer times 0.5 from inner, which is 0.25,
  // while a, a direct child of outer, gets 0.5.
  inner->set_opacity(0.5f);
  EXPECT_FLOAT_EQ(a->group_opacity(), 0.5f);
  EXPECT_FLOAT_EQ(b->group_opacity(), 0.25f);
  outer->set_opacity(0.0f);
  EXPECT_FLOAT_EQ(a->group_opacity(), 0.0f);
  EXPECT_TRUE(a->group_visible()); // opacity does not pass visibility down
  outer->set_opacity(1.0f);

  // A hidden group hands a new child group-visible false.
  auto hidden = group();
  hidden->set_visible(false);
  auto c = std::make_shared<Test_layer>();
  hidden->add_layer(c);
  EXPECT_FALSE(c->group_visible());

  // Scale limits at adding: the group's own, narrowed by its group limits.
  auto scaled = group();
  scaled->set_minimum_scale(50000);
  scaled->set_maximum_scale(1000);
  scaled->set_group_minimum_scale_(80000);
  scaled->set_group_maximum_scale_(500);
  auto d = std::make_shared<Test_layer>();
  scaled->add_layer(d);
  // The child receives the group limits 80000 and 500 here, not the group's own 50000 and 1000.
  EXPECT_EQ(d->group_minimum_scale(), 80000);
  EXPECT_EQ(d->group_maximum_scale(), 500);
  // Later scale changes of the group are not passed to existing children.
  scaled->set_minimum_scale(1e6);
  EXPECT_EQ(d->group_minimum_scale(), 80000);

  // Leaving resets the inherited state.
  hidden->remove_layer(0);
  // The group itself is still hidden. The layer turns group-visible again because leaving puts its
  // inherited state back to the defaults, which for the scale limits is 0 and for the opacity 1.
  EXPECT_TRUE(c->group_visible());
  scaled->clear();
  EXPECT_EQ(d->group_minimum_scale(), 0);
  EXPECT_EQ(d->group_opacity(), 1.0f);
}

TEST(Group_layer_2D, LayerByNameIgnoresCase)
{
  auto g = group();
  auto a = std::make_shared<Test_layer>(), b = std::make_shared<Test_layer>();
  a->set_name("roads");
  b->set_name("Roads");
  g->add_layer(a);
  g->add_layer(b);
  // Both names match when case is ignored, and the layer that comes first in the list is returned.
  // The three misses below are a shorter name, a longer one and one of equal length that differs
  // in its last letter.
  EXPECT_EQ(g->get_layer_by_name("ROADS"), a);
  EXPECT_EQ(g->get_layer_by_name("ROAD"), nullptr);
  EXPECT_EQ(g->get_layer_by_name("roadsx"), nullptr);
  EXPECT_EQ(g->get_layer_by_name("ROADZ"), nullptr);
}

TEST(Group_layer_2D, WrapAroundSupportFollowsChildren)
{
  auto g = group();
  auto no = std::make_shared<Test_layer>(false);
  g->add_layer(std::make_shared<Test_layer>());
  g->add_layer(no);
  EXPECT_FALSE(g->supports_wrap_around());
  g->remove_layer(1);
  EXPECT_FALSE(g->supports_wrap_around()); // not recomputed until the group is empty
  // Emptying the group is what brings the support back to true. The next layer added supports
  // wrapping, so the value then stays true.
  g->remove_layer(0);
  EXPECT_TRUE(g->supports_wrap_around());
  g->add_layer(std::make_shared<Test_layer>());
  EXPECT_TRUE(g->supports_wrap_around());
}

TEST(Group_layer_2D, FullExtentIsTheUnionOfChildren)
{
  auto g = group();
  auto a = std::make_shared<Test_layer>(), b = std::make_shared<Test_layer>();
  a->full_extent_ = Envelope_2D(0, 0, 10, 10);
  b->full_extent_ = Envelope_2D(20, -5, 30, 5);
  // This layer has no extent. Alone it leaves the group's extent null, and once a and b are added
  // it must not disturb their union.
  g->add_layer(std::make_shared<Test_layer>());
  EXPECT_EQ(g->full_extent(), nullptr);
  g->add_layer(a);
  g->add_layer(b);
  const Envelope_2D* e = g->full_extent();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->xmin, 0);
  EXPECT_EQ(e->xmax, 30);
  EXPECT_EQ(e->ymin, -5);
  // The layer without an extent sits at index 0, so index 2 is b. The union has to shrink from
  // xmax 30 to a's 10, which a cached extent kept over the removal would miss. The extent is asked
  // for again instead of being read through the earlier pointer.
  g->remove_layer(2);
  EXPECT_EQ(g->full_extent()->xmax, 10);
  // Nested: an inner group's extent counts.
  auto outer = group();
  outer->add_layer(g);
  ASSERT_NE(outer->full_extent(), nullptr);
  EXPECT_EQ(outer->full_extent()->xmax, 10);
}

TEST(Group_layer_2D, CopyIsASnapshot)
{
  auto m = std::make_shared<Fake_map>();
  auto g = group(), inner = group();
  auto a = std::make_shared<Test_layer>();
  g->add_layer(a);
  g->add_layer(inner);
  ASSERT_TRUE(g->bind_to_map_(m));
  g->set_opacity(0.5f);
  auto c = std::static_pointer_cast<Group_layer_2D>(g->copy());
  EXPECT_TRUE(c->is_copy());
  EXPECT_EQ(c->id(), g->id());
  EXPECT_FLOAT_EQ(c->opacity(), 0.5f);
  const auto children = c->get_layers();
  ASSERT_EQ(children.size(), 2u);
  // Ordinary children are shared: the copy lists the same layer object, which stays bound through
  // the original group.
  EXPECT_EQ(children[0], a);
  EXPECT_NE(children[1], inner); // nested groups are copied too
  EXPECT_EQ(children[1]->id(), inner->id());
  // The count is taken just before the copy is cleared. Clearing a copy must not unbind the shared
  // child, reset its inherited opacity or reset the map, as clearing the original would.
  const int resets = m->resets;
  c->clear();
  EXPECT_EQ(c->layer_count(), 0);
  EXPECT_TRUE(a->is_bound());
  EXPECT_FLOAT_EQ(a->group_opacity(), 0.5f);
  EXPECT_EQ(g->layer_count(), 2);
  EXPECT_EQ(m->resets, resets);
  auto c2 = g->copy();
  c2.reset(); // destroying a copy leaves the children too
  EXPECT_TRUE(a->is_bound());
}

} // namespace
