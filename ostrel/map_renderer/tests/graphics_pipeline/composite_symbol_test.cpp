// Composite symbols: drawing order, removal by index, reach, the refusal
// of member trees that would contain themselves, and deep copies.
#include "map_renderer/graphics_pipeline/composite_symbol.h"

#include <gtest/gtest.h>

#include "cim_rasterizer/property.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/symbol_layer.h"
#include "common/exception.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace common = Wexo_ostrel::Common;

// push_symbols appends one pair per member to the list, a symbol form and its overrides, in the
// order of the add_symbol calls.
TEST(Composite_symbol, MembersDrawInListOrderWithTheAngle)
{
  auto composite = mr::Composite_symbol::create();
  EXPECT_EQ(composite->kind(), 4096);
  EXPECT_EQ(composite->color().a, 255);
  auto marker = mr::Simple_marker_symbol::create();
  auto line = mr::Simple_line_symbol::create();
  // A null member is refused with false and takes no place, so the list pushed below has two
  // entries.
  EXPECT_FALSE(composite->add_symbol(nullptr));
  EXPECT_TRUE(composite->add_symbol(marker));
  EXPECT_TRUE(composite->add_symbol(line));
  mr::Symbol_2D::Cim_list list;
  composite->push_symbols(list, 30, mr::Symbol::display);
  ASSERT_EQ(list.size(), 2u);
  namespace cim = Wexo_ostrel::Cim_rasterizer;
  for (const auto& [form, overrides] : list) {
    ASSERT_TRUE(overrides);
    // The angle given to push_symbols is not baked into the forms: each member gets it as a single
    // override under key 2, holding the double 30.
    ASSERT_EQ(overrides->size(), 1u);
    EXPECT_EQ(overrides->get(0).key, 2);
    EXPECT_DOUBLE_EQ(*cim::property_value<double>(overrides->get(0).value.get()), 30);
  }
  EXPECT_EQ(list[0].first->get_layer(0)->get_symbol_layer_type(),
            cim::Symbol_layer::symbol_layer_marker);
  EXPECT_EQ(list[1].first->get_layer(0)->get_symbol_layer_type(),
            cim::Symbol_layer::symbol_layer_stroke);
  // Drawing goes through the members: the composite's own symbol is empty.
  EXPECT_EQ(composite->get_internal_symbol(mr::Symbol::display)->get_layer_count(), 0u);
}

TEST(Composite_symbol, RemovalFindsMembersByIndex)
{
  auto composite = mr::Composite_symbol::create();
  auto first = mr::Simple_marker_symbol::create();
  auto second = mr::Simple_marker_symbol::create();
  composite->add_symbol(first);
  composite->add_symbol(second);
  // Lookup goes by symbol_index, and an index of -1 matches no member.
  EXPECT_EQ(composite->query_symbol(second->symbol_index()), second);
  EXPECT_FALSE(composite->query_symbol(-1));
  EXPECT_FALSE(composite->remove_symbol(-1));
  EXPECT_FALSE(composite->remove_symbol(std::shared_ptr<mr::Symbol>()));
  // The clone is another object with the same symbol_index, so removal compares indices, not
  // pointers: it takes out first and leaves second.
  EXPECT_TRUE(composite->remove_symbol(first->clone()));
  ASSERT_EQ(composite->get_symbols().size(), 1u);
  EXPECT_EQ(composite->get_symbols()[0], second);
}

TEST(Composite_symbol, ReachIsTheUnionOfTheMembers)
{
  auto composite = mr::Composite_symbol::create();
  // With no members the envelope is a point at zero, not an empty envelope, so its coordinates can
  // be used without a check.
  const auto none = composite->get_inflate_envelope();
  EXPECT_FALSE(none.is_empty());
  EXPECT_DOUBLE_EQ(none.xmin, 0);
  EXPECT_DOUBLE_EQ(none.xmax, 0);
  auto small = mr::Simple_marker_symbol::create();
  auto shifted = mr::Simple_marker_symbol::create();
  shifted->set_offset(10, 0);
  composite->add_symbol(small);
  composite->add_symbol(shifted);
  const auto reach = composite->get_inflate_envelope();
  // A default marker is 8 wide and reaches 4 to each side. Shifted by 10 it covers 6 to 14, so the
  // union runs from -4 to 14 in x, while ymax stays 4.
  EXPECT_DOUBLE_EQ(reach.xmin, -4);
  EXPECT_DOUBLE_EQ(reach.xmax, 14);
  EXPECT_DOUBLE_EQ(reach.ymax, 4);
}

TEST(Composite_symbol, NeverHoldsItself)
{
  auto outer = mr::Composite_symbol::create();
  auto middle = mr::Composite_symbol::create();
  auto inner = mr::Composite_symbol::create();
  EXPECT_FALSE(outer->add_symbol(outer));
  EXPECT_TRUE(outer->add_symbol(middle));
  EXPECT_TRUE(middle->add_symbol(inner));
  // outer holds inner only through middle, so the check has to walk the whole tree below the
  // candidate; looking at direct members would let this cycle in.
  EXPECT_FALSE(inner->add_symbol(outer));
  EXPECT_FALSE(inner->add_symbol(middle));
  EXPECT_TRUE(inner->get_symbols().empty());
  // The same member twice is no cycle.
  EXPECT_TRUE(outer->add_symbol(inner));
  // inner is now reached by two paths, and the walk over the members still ends, with a reach of
  // zero because no composite here holds a drawable symbol.
  EXPECT_EQ(outer->get_inflate_envelope().xmax, 0);
}

TEST(Composite_symbol, CopiesShareNoMembers)
{
  auto composite = mr::Composite_symbol::create();
  auto marker = mr::Simple_marker_symbol::create();
  auto nested = mr::Composite_symbol::create();
  nested->add_symbol(mr::Simple_line_symbol::create());
  composite->add_symbol(marker);
  composite->add_symbol(nested);
  const auto copy = std::static_pointer_cast<mr::Composite_symbol>(composite->clone());
  // Copies keep the index of their source, for the composite as well as for its members, so only
  // the pointers tell them apart.
  EXPECT_EQ(copy->symbol_index(), composite->symbol_index());
  ASSERT_EQ(copy->get_symbols().size(), 2u);
  EXPECT_NE(copy->get_symbols()[0], marker);
  EXPECT_EQ(copy->get_symbols()[0]->symbol_index(), marker->symbol_index());
  const auto nested_copy = std::static_pointer_cast<mr::Composite_symbol>(copy->get_symbols()[1]);
  EXPECT_NE(nested_copy->get_symbols()[0], nested->get_symbols()[0]);
  // Changing the source after the copy shows the split: the copied marker still has the default
  // width of 8.
  marker->set_width(30);
  EXPECT_FLOAT_EQ(
      std::static_pointer_cast<mr::Simple_marker_symbol>(copy->get_symbols()[0])->width(), 8);

  auto assigned = mr::Composite_symbol::create();
  *assigned = *composite;
  // Assignment clones the members just as clone() does.
  EXPECT_NE(assigned->get_symbols()[0], marker);
}

TEST(Composite_symbol, HasNoJsonForm)
{
  auto composite = mr::Composite_symbol::create();
  // Written out instead of EXPECT_THROW because the message is checked too; ADD_FAILURE catches a
  // call that returns normally.
  try {
    (void)composite->to_JSON();
    ADD_FAILURE();
  } catch (const common::Not_implemented_exception& e) {
    EXPECT_STREQ(e.message(), "compositeSymbol to JSON not implemented");
  }
  EXPECT_THROW(composite->from_JSON(std::string("{}")), common::Not_implemented_exception);
  EXPECT_FALSE(mr::Symbol_2D::create(mr::Symbol_type::composite));
}

} // namespace
