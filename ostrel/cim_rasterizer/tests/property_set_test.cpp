// Property sets: neutral answers, replacement in place, copies that own
// their values (deep through references), the dynamic class of clones,
// checked accessors, which sets count as holding the same values, and the
// definition lookups.
#include "property_set_fixture.h"

#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::dump;

// Pins down how a property set stores, replaces, copies and compares its values, and how the
// definition and enumeration tables are searched. Values sit under integer keys in storage order
// and the set owns them, so several tests count destructions or compare addresses besides reading
// values. Markers, symbols and placements are shared when they are set but duplicated when the set
// is cloned. The last tests leave the sets and check that the lookups take the first exact match
// and fall back to a table's unknown value.
static_assert(!std::is_copy_constructible_v<Property_set> &&
                  !std::is_copy_assignable_v<Property_set>,
              "a copy of a set would share or double-free its values");

// Counts destructions, so that a replaced value is seen freed once.
struct Counted final : Property {
  explicit Counted(int& deaths) : deaths_(deaths) {}
  ~Counted() override { ++deaths_; }
  // The clone counts in the same variable as its origin, so the destruction of either one adds to
  // the total.
  std::unique_ptr<Property> clone() const override { return std::make_unique<Counted>(deaths_); }
  int& deaths_;
};

TEST(Property_set, new_set_and_absent_keys_answer_neutral_values)
{
  // The set is const, so these calls also show that reading an absent key inserts nothing.
  const Property_set set;
  EXPECT_EQ(set.get_type(), -1);
  EXPECT_EQ(set.get_name(), "");
  EXPECT_EQ(set.get_property_count(), 0u);
  EXPECT_EQ(set.get_(0), nullptr);
  EXPECT_FALSE(set.get_as_boolean(0));
  EXPECT_EQ(set.get_as_integer(0), 0);
  EXPECT_EQ(set.get_as_color(0), 0);
  EXPECT_EQ(set.get_as_double(0), 0.0);
  EXPECT_EQ(set.get_as_RGBA(0), Color_RGBA{});
  EXPECT_EQ(set.get_as_string(0), "");
  EXPECT_TRUE(set.get_as_double_array(0).empty());
  EXPECT_EQ(set.get_as_marker(0), nullptr);
  EXPECT_EQ(set.get_as_symbol(0), nullptr);
  EXPECT_EQ(set.get_as_pattern(0), nullptr);
  EXPECT_EQ(set.get_as_marker_placement(0), nullptr);
}

TEST(Property_set, get_property_checks_its_index)
{
  Property_set set;
  set.set_as_double(5, 1);
  // get_property takes a position, not a key: the one value stored under key 5 is found at index
  // 0.
  EXPECT_EQ(set.get_property(0).first, 5);
  // Index 1 equals the count and is the first one out of range; 1000 lies far beyond it.
  for (std::size_t index : {std::size_t{1}, std::size_t{1000}}) {
    try {
      set.get_property(index);
      FAIL() << index;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "property index out of range");
    }
  }
}

TEST(Property_set, storing_a_key_again_replaces_in_place_and_frees_the_old_value_once)
{
  // The inner block ends the set's life before the last count, so the destruction done by the set
  // itself is included.
  int deaths = 0;
  {
    Property_set set;
    set.set_as_double(1, 1);
    set.add_(2, std::make_unique<Counted>(deaths));
    set.set_as_string(3, "c");
    set.set_as_integer(2, 9);
    // The integer stored under key 2 pushed out the first Counted value, which makes one
    // destruction. The dump that follows shows key 2 still between 1 and 3, now with a value of
    // another kind.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(dump(set), "1:1 2:9 3:\"c\"");
    set.add_(3, std::make_unique<Counted>(deaths));
    // The first add_ under key 3 frees the string, which is not counted. The second frees the
    // Counted value just added, bringing the total to 2.
    set.add_(3, std::make_unique<Counted>(deaths));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(set.get_property_count(), 3u);
  }
  // The value still held under key 3 dies with the set. A total of 4 would mean that a replaced
  // value had been freed twice.
  EXPECT_EQ(deaths, 3);
}

TEST(Property_set, integer_and_color_share_their_kind)
{
  Property_set set;
  // 0xff102030 is too large for a positive int, so the cast gives the negative number with the
  // same bits, -15720400. Colours with a high top byte must pass through the integer accessor
  // unchanged.
  set.set_as_color(0, static_cast<int>(0xff102030u));
  EXPECT_EQ(set.get_as_integer(0), static_cast<int>(0xff102030u));
  set.set_as_integer(1, 7);
  EXPECT_EQ(set.get_as_color(1), 7);
}

TEST(Property_set, accessor_of_another_kind_answers_the_neutral_value)
{
  Property_set set;
  // One value each of three kinds, so that every mismatch below meets a stored value and not an
  // absent key.
  set.set_as_boolean(0, true);
  set.set_as_double(1, 2.5);
  set.set_as_string(2, "x");
  // Debug builds stop at the mistake; release builds answer neutrally.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(set.get_as_double(0), 0.0), "another kind");
  // In a debug build the macro runs its statement in a child process, which must die with a
  // message containing the given text. In a release build it simply runs the statement, and then
  // the inner expectation on the neutral value is what counts.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(set.get_as_integer(1), 0), "another kind");
  EXPECT_DEBUG_DEATH(EXPECT_TRUE(set.get_as_double_array(2).empty()), "another kind");
  EXPECT_DEBUG_DEATH(EXPECT_EQ(set.get_as_marker(1), nullptr), "another kind");
  EXPECT_EQ(set.get_as_double(1), 2.5);
}

TEST(Property_set, copy_to_replaces_shared_keys_and_keeps_the_others)
{
  Property_set source;
  source.set_type(14);
  source.set_name("dashes");
  source.set_as_double_array(0, {5, 5});
  source.set_as_integer(1, 3);
  Property_set target;
  target.set_type(12);
  target.set_as_integer(1, 99);
  target.set_as_string(7, "kept");
  // Type and name are overwritten along with the values. Key 1 is in both sets and keeps its place
  // in the target with the source's 3 instead of 99, key 7 is the target's own and stays, and key
  // 0 is new and goes to the end. This gives the order 1, 7, 0 in the dump.
  source.copy_to(target);
  EXPECT_EQ(target.get_type(), 14);
  EXPECT_EQ(target.get_name(), "dashes");
  EXPECT_EQ(dump(target), "1:3 7:\"kept\" 0:[5,5]");
  // The copies are the target's own.
  source.set_as_double_array(0, {1});
  EXPECT_EQ(target.get_as_double_array(0), (std::vector<double>{5, 5}));
  // Equal values are not enough here: the two sets must hold different objects, or destroying both
  // sets would free one value twice.
  EXPECT_NE(source.get_(1), target.get_(1));
}

TEST(Property_set, clone_keeps_the_dynamic_class)
{
  // Every maker returns a pointer to the base class, so the loop below knows nothing of the class
  // it handles and a clone that fell back to the base would show.
  const std::vector<std::function<std::unique_ptr<Property_set>()>> makers = {
      [] { return std::make_unique<Property_set>(); },
      [] { return std::make_unique<Marker_placement>(); },
      [] { return std::make_unique<Text_placement>(); },
      [] { return std::make_unique<Alignment>(); }};
  for (const auto& make : makers) {
    auto set = make();
    set->set_type(201);
    set->set_as_boolean(1, true);
    set->set_as_RGBA(2, Color_RGBA{1, 2, 3, 4});
    const auto copy = set->clone();
    // typeid of a reference to a polymorphic class gives the class of the object itself, whereas
    // typeid of the smart pointer would give the same answer for all of the makers.
    const Property_set& a = *set;
    const Property_set& b = *copy;
    EXPECT_EQ(typeid(a), typeid(b)) << typeid(a).name();
    // create_instance has to give the same class as clone. A derived class that did not override
    // it would answer with the class it inherits from.
    EXPECT_EQ(typeid(b), typeid(*set->create_instance()));
    EXPECT_EQ(copy->get_type(), 201);
    EXPECT_TRUE(copy->get_as_boolean(1));
    EXPECT_EQ(copy->get_as_RGBA(2), (Color_RGBA{1, 2, 3, 4}));
  }
}

TEST(Property_set, clone_copies_referenced_placements_and_symbols)
{
  // The objects are built by hand and kept in local pointers, so that the addresses in the clone
  // can be compared with them. The same marker is used twice, inside the symbol's layer and
  // directly under key 2.
  auto inner = std::make_shared<Marker_placement>();
  inner->set_type(100);
  inner->set_as_double_array(0, {3, 4});
  auto marker = std::make_shared<Vector_marker>();
  auto symbol = std::make_shared<Symbol>();
  symbol->m_name = "s";
  auto layer = std::make_shared<Marker_layer>();
  layer->m_marker = marker;
  symbol->add_layer(layer);

  Property_set set;
  set.set_as_marker_placement(0, inner);
  set.set_as_symbol(1, symbol);
  set.set_as_marker(2, marker);
  // A null marker is stored on purpose. Key 3 then exists without an object, which cloning has to
  // get through.
  set.set_as_marker(3, nullptr);
  // Setting shares the object.
  EXPECT_EQ(set.get_as_marker_placement(0), inner);

  const auto copy = set.clone();
  const auto placement = copy->get_as_marker_placement(0);
  ASSERT_NE(placement, nullptr);
  EXPECT_NE(placement, inner);
  EXPECT_EQ(placement->get_type(), 100);
  EXPECT_EQ(dump(*placement), dump(*inner));
  // This changes the object that the original set shares, without going through that set. The
  // clone's placement must keep 3 and 4, which shows that the list inside it was copied too.
  inner->set_as_double_array(0, {1});
  EXPECT_EQ(placement->get_as_double_array(0), (std::vector<double>{3, 4}));

  const auto symbol_copy = copy->get_as_symbol(1);
  ASSERT_NE(symbol_copy, nullptr);
  EXPECT_NE(symbol_copy, symbol);
  EXPECT_EQ(symbol_copy->m_name, "s");
  ASSERT_EQ(symbol_copy->get_layer_count(), 1u);
  // The cast relies on the symbol's single layer having been added as a Marker_layer and on
  // cloning having kept that class. The copy must reach through symbol and layer down to the
  // marker, not just duplicate the outer object.
  const auto& copied_marker = static_cast<Marker_layer&>(*symbol_copy->get_layer(0)).m_marker;
  EXPECT_NE(copied_marker, marker);
  EXPECT_NE(copied_marker, nullptr);

  EXPECT_NE(copy->get_as_marker(2), marker);
  // The copied marker must still be a Vector_marker; address and null checks alone would not
  // notice a change of class.
  EXPECT_NE(dynamic_cast<Vector_marker*>(copy->get_as_marker(2).get()), nullptr);
  // Tells a stored null from an absent key: the entry has to be there, although reading it as a
  // marker gives null.
  EXPECT_NE(copy->get_(3), nullptr);
  EXPECT_EQ(copy->get_as_marker(3), nullptr);
}

// Effects alike by has_same_values are drawn from one walk, so a set that
// reads differently through any accessor must not count as the same.
TEST(Property_set, same_values_means_same_reads_through_every_accessor)
{
  // Both sets get this one pointer, because references count as the same only when they point to
  // the same object. The case with an equal copy of the marker expects false.
  const auto marker = std::make_shared<Vector_marker>();
  const auto fill = [&](Property_set& set) {
    set.set_type(14);
    set.set_name("a");
    set.set_as_boolean(0, true);
    set.set_as_integer(1, 3);
    set.set_as_double(2, 0.0);
    set.set_as_RGBA(3, {1, 2, 3, 4});
    set.set_as_string(4, "x");
    set.set_as_double_array(5, {6, 3});
    set.set_as_marker(6, marker);
    // A NaN differs from itself under ==, yet the untouched case expects true. Together with the
    // minus zero case, where == would say equal and false is expected, this rules out a plain ==
    // on doubles.
    set.set_as_double(7, std::nan(""));
  };
  struct Case {
    const char* name;
    std::function<void(Property_set&)> edit;
    bool same;
  };
  // Each edit is applied to the second of two sets filled alike. The name is the one difference
  // that does not count; the type, the kind of a value, the length of a list and an extra key do.
  // The integer 3 stored as the double 3 counts as different, because the integer accessor would
  // no longer answer 3.
  const std::vector<Case> cases = {
      {"untouched", [](Property_set&) {}, true},
      {"another name", [](Property_set& s) { s.set_name("b"); }, true},
      {"a value stored again", [](Property_set& s) { s.set_as_integer(1, 3); }, true},
      {"another type", [](Property_set& s) { s.set_type(15); }, false},
      {"a boolean", [](Property_set& s) { s.set_as_boolean(0, false); }, false},
      {"an integer", [](Property_set& s) { s.set_as_integer(1, 4); }, false},
      {"an integer stored as a double", [](Property_set& s) { s.set_as_double(1, 3); }, false},
      {"minus zero", [](Property_set& s) { s.set_as_double(2, -0.0); }, false},
      {"a colour",
       [](Property_set& s) {
         s.set_as_RGBA(3, {1, 2, 3, 5});
       },
       false},
      {"a text", [](Property_set& s) { s.set_as_string(4, "y"); }, false},
      {"a longer list",
       [](Property_set& s) {
         s.set_as_double_array(5, {6, 3, 0});
       },
       false},
      {"a list element",
       [](Property_set& s) {
         s.set_as_double_array(5, {6, 3.0000001});
       },
       false},
      {"an equal copy of the marker",
       [](Property_set& s) { s.set_as_marker(6, std::make_shared<Vector_marker>()); }, false},
      {"no marker", [](Property_set& s) { s.set_as_marker(6, nullptr); }, false},
      {"one more key", [](Property_set& s) { s.set_as_integer(8, 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Property_set a, b;
    fill(a);
    fill(b);
    c.edit(b);
    EXPECT_EQ(a.has_same_values(b), c.same);
    // Asked from both sides, since a comparison that walked just its own keys would miss an extra
    // key held by the other set.
    EXPECT_EQ(b.has_same_values(a), c.same);
  }
  // A key missing from one side, with the counts equal.
  Property_set a, b;
  a.set_as_integer(0, 1);
  b.set_as_integer(1, 1);
  // Each set holds one value, an integer 1, under different keys. Comparing counts and values
  // without the keys would take them for the same.
  EXPECT_FALSE(a.has_same_values(b));
  // A stored value of a class the set cannot compare.
  int deaths = 0;
  a.add_(0, std::make_unique<Counted>(deaths));
  // The set is compared with itself and must still answer false: a shortcut on equal addresses
  // would return true for a value whose class the comparison does not know.
  EXPECT_FALSE(a.has_same_values(a));
}

TEST(Property_set_def, tables_hold_their_kinds_in_order)
{
  const struct {
    const Property_set_def* table;
    unsigned count;
    // The types are listed in table order, which is not numeric order throughout: 103 comes after
    // 106. Type 20 appears twice since two definitions share it, so moving rows can change which
    // one a lookup by type finds.
    std::vector<Property_set_type> types;
  } tables[] = {
      {s_CIM_geometric_effects,
       s_CIM_geometric_effect_count,
       {10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 20, 24, 25, 30, 31}},
      {s_CIM_marker_placements, s_CIM_marker_placement_count, {100, 101, 102, 104, 106, 103, 107}},
      {s_text_placements, s_text_placement_count, {200, 201, 202}},
      {s_alignments, s_alignment_count, {300}}};
  for (const auto& t : tables) {
    std::vector<Property_set_type> types;
    for (unsigned i = 0; i < t.count; ++i) {
      // The types are gathered first and compared as one list after the loop, so a missing, extra
      // or moved row shows up in a single message.
      types.push_back(t.table[i].type);
      // Enumerations, and only they, name their table.
      for (unsigned m = 0; m < t.table[i].count; ++m)
        EXPECT_EQ(t.table[i].table[m].value_type == value_enumeration,
                  t.table[i].table[m].enum_table != nullptr)
            << t.table[i].name << " " << t.table[i].table[m].name;
    }
    EXPECT_EQ(types, t.types);
  }
}

TEST(Property_set_def, lookups_return_the_first_exact_match)
{
  // Type 20 belongs to CIMGeometricEffectOffset and to CIMGeometricEffectOffsetCurve, which stands
  // right after it. A lookup by type therefore answers the first of them, while a lookup by name
  // can still reach the second.
  const auto* by_type =
      find_property_set_def(20, s_CIM_geometric_effects, s_CIM_geometric_effect_count);
  ASSERT_NE(by_type, nullptr);
  EXPECT_EQ(by_type->name, "CIMGeometricEffectOffset");
  const auto* curve = find_property_set_def(std::string("CIMGeometricEffectOffsetCurve"),
                                            s_CIM_geometric_effects, s_CIM_geometric_effect_count);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve, by_type + 1);
  // 17 is a gap between the types 16 and 18 and must not give a neighbour.
  EXPECT_EQ(find_property_set_def(17, s_CIM_geometric_effects, s_CIM_geometric_effect_count),
            nullptr);
  // Near misses for a name: a prefix, the full name with a null character at its end, and another
  // letter case. The second is 25 characters long against 24 in the table, so a comparison that
  // stopped at the null would wrongly accept it.
  for (const std::string& name :
       {std::string("CIMGeometricEffectDash"), std::string("CIMGeometricEffectDashes\0", 25),
        std::string("cimgeometriceffectdashes")})
    EXPECT_EQ(find_property_set_def(name, s_CIM_geometric_effects, s_CIM_geometric_effect_count),
              nullptr);
  EXPECT_EQ(find_property_set_def(std::string("CIMGeometricEffectAddControlPoints"),
                                  s_CIM_geometric_effects, 0),
            nullptr);

  // Key 1 and the name "a" each appear twice. By key the answer is the row named "a" and not "c",
  // by name it is key 1 and not 3, and "c" is still found by its own name.
  const Property_def members[] = {{1, "a", value_length, nullptr},
                                  {2, "b", value_length, nullptr},
                                  {1, "c", value_boolean, nullptr},
                                  {3, "a", value_string, nullptr}};
  EXPECT_EQ(find_property_in_set(1, members, 4)->name, "a");
  EXPECT_EQ(find_property_in_set(std::string("a"), members, 4)->key, 1);
  EXPECT_EQ(find_property_in_set(std::string("c"), members, 4)->key, 1);
  EXPECT_EQ(find_property_in_set(4, members, 4), nullptr);
  // With a count of 0 the result is null although the first row would match, so the count and not
  // the content ends the search.
  EXPECT_EQ(find_property_in_set(std::string("a"), members, 0), nullptr);
}

TEST(Property_set_def, enumerations_answer_their_unknown_value)
{
  const struct {
    const Property_enum_def* table;
    int stored;
    int read;
  } cases[] = {{s_along_line_endings, 2, 2},     {s_along_line_endings, 99, 3},
               {s_along_line_endings, -1, 3},    {s_tp_point_method, 9, 9},
               {s_tp_point_method, 10, 1},       {s_tp_area_preferred_zone, 8, 8},
               {s_tp_area_preferred_zone, 9, 2}, {s_dashes_endings, 5, 5}};
  // Each stored integer is checked directly and through a set. For one table 9 is read as itself
  // while 10 becomes 1, so the pairs mark the edge of the known values; -1 shows that negative
  // numbers fall back as well.
  for (const auto& c : cases) {
    EXPECT_EQ(checked_enum_value(c.table, c.stored), c.read) << c.stored;
    Property_set set;
    set.set_as_integer(0, c.stored);
    EXPECT_EQ(get_as_enumeration(set, 0, c.table), c.read);
  }
  // An absent key reads as the integer 0, which this table accepts as a value, so the answer is 0
  // and not the unknown value 2 that "cm" gives below.
  EXPECT_EQ(get_as_enumeration(Property_set(), 0, s_tp_line_offset_along_unit), 0);
  EXPECT_STREQ(enum_name_of(s_polygon_center_method, 1), "FitInBounds");
  EXPECT_STREQ(enum_name_of(s_along_line_endings, 17), "NoConstraint");
  EXPECT_EQ(enum_value_of(s_tp_line_offset_along_unit, "%"), 3);
  EXPECT_EQ(enum_value_of(s_tp_line_offset_along_unit, "cm"), 2);
  // The table knows the value 1 alone and has no row to fall back on. Callers of enum_name_of must
  // be ready for null with such a table.
  const Property_enum_def no_unknown_row[] = {{"A", 1}, {nullptr, 0}};
  EXPECT_EQ(enum_name_of(no_unknown_row, 5), nullptr);
}

} // namespace
