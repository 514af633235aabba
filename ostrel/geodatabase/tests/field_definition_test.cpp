/*
 * Tests how Field_definition derives its flags, converts default values, tracks names, compares,
 * copies, merges and holds spatial references. Each test builds its own fields and shares no state
 * with the others. Many run over a local table of cases and label each expectation with the case
 * at hand. Where a setter refuses a value, the tests look at the exception and also at the field
 * afterwards, which must be as it was.
 */
#include "geodatabase/field_definition.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// The expected state of a field, brace-initialised in the order nullable, editable, deletable.
struct Flags {
  bool nullable;
  bool editable;
  bool deletable;
};

// A failure is reported at the lines in here whichever test called, so the label in what is needed
// to tell the cases apart.
void expect_flags(const Field_definition& field, Flags flags, const std::string& what)
{
  EXPECT_EQ(flags.nullable, field.get_nullable()) << what;
  EXPECT_EQ(flags.editable, field.get_editable()) << what;
  EXPECT_EQ(flags.deletable, field.get_deletable()) << what;
}

} // namespace

TEST(Field_definition, id_types_take_away_what_the_geodatabase_manages)
{
  struct Case {
    Value_type type;
    Flags flags;
  };
  // An OID field loses all three flags and a global ID field stays deletable. The int32 row shows
  // that an ordinary type keeps everything.
  const Case cases[] = {
      {Value_type::OID, {false, false, false}},
      {Value_type::globalID, {false, false, true}},
      {Value_type::int32, {true, true, true}},
  };
  for (const Case& c : cases) {
    const std::string what = "type " + std::to_string(static_cast<int>(c.type));
    Field_definition field("F", c.type, 0);
    expect_flags(field, c.flags, what);
    // The constructor with an alias is a separate overload and has to apply the same rules.
    Field_definition with_alias("F", "Alias", c.type, 0);
    expect_flags(with_alias, c.flags, what + " with alias");
    EXPECT_EQ("Alias", with_alias.get_alias_name());

    // Only the id types refuse to become nullable, so int32 skips this part.
    if (c.type != Value_type::int32) {
      try {
        field.set_nullable(true);
        // Reached only if set_nullable did not throw, since a throw jumps straight to the handler.
        ADD_FAILURE() << what << ": nullable id field accepted";
      } catch (const Id_field_not_nullable_exception& e) {
        EXPECT_EQ(3014u, e.code());
        EXPECT_STREQ("", e.message());
      }
      expect_flags(field, c.flags, what + " after refusal");
      // Setting false agrees with the state an id field already has and must go through; an
      // exception here would fail the test.
      field.set_nullable(false);
    }
  }

  // The explicit-nullability constructor leaves the id rules to the caller.
  expect_flags(Field_definition("F", Value_type::OID, Field_definition::nullable, 0),
               {true, true, true}, "explicit nullable");
  expect_flags(Field_definition("F", Value_type::int32, Field_definition::not_nullable, 0),
               {false, true, true}, "explicit not nullable");
}

TEST(Field_definition, set_type_clears_flags_and_never_restores_them)
{
  Field_definition field("F", Value_type::int32, 0);
  field.set_type(Value_type::OID);
  expect_flags(field, {false, false, false}, "to OID");
  // Returning to int32 does not bring the flags back: the field stays not nullable, not editable
  // and not deletable, unlike one constructed as int32.
  field.set_type(Value_type::int32);
  expect_flags(field, {false, false, false}, "back to int32");

  Field_definition global("G", Value_type::int32, 0);
  global.set_not_deletable();
  global.set_type(Value_type::globalID);
  expect_flags(global, {false, false, true}, "to GlobalID");
}

TEST(Field_definition, default_values_are_kept_in_the_column_type)
{
  struct Accepted {
    Value_type column;
    Row_value given;
    Row_value stored;
  };
  // A double is accepted on an integer column when it is whole and in range, and is stored as the
  // column's type: 12.0 becomes the short 12, and -32768.0 is the lowest short. 4294967296 is
  // 2^32, too large for int32 but fine for int64. For float32 rounding is allowed, so 0.1 is
  // stored as 0.1f.
  const Accepted accepted[] = {
      {Value_type::int16, Row_value(12.0), Row_value(short(12))},
      {Value_type::int16, Row_value(-32768.0), Row_value(short(-32768))},
      {Value_type::int32, Row_value(-7.0), Row_value(-7)},
      {Value_type::int32, Row_value(5), Row_value(5)},
      {Value_type::int64, Row_value(4294967296.0), Row_value(4294967296LL)},
      {Value_type::float32, Row_value(0.1), Row_value(0.1f)},
      {Value_type::text, Row_value("abc"), Row_value("abc")},
  };
  for (const Accepted& c : accepted) {
    Field_definition field("F", c.column, 0);
    field.set_default_value(c.given);
    EXPECT_TRUE(c.stored == field.get_default_value()) << "column " << static_cast<int>(c.column);
    // The type is checked apart from the value, because the default must carry the column's type
    // and not that of the value passed in.
    EXPECT_EQ(c.column, field.get_default_value().get_type());
  }

  // Out-of-range and NaN doubles are refused before any cast is made.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Refused {
    Value_type column;
    double given;
  };
  // One reason for refusal per row: 1.5 has a fraction, 40000 is above 32767 and -32769 is one
  // below the lowest short. 3e9 is above 2147483647, and 9.3e18 is above the int64 limit of about
  // 9.22e18. NaN and infinity have no integer value at all.
  const Refused mismatched[] = {
      {Value_type::int16, 1.5},       {Value_type::int16, 40000.0}, {Value_type::int16, -32769.0},
      {Value_type::int32, 3e9},       {Value_type::int32, nan},     {Value_type::int64, 9.3e18},
      {Value_type::int64, -INFINITY},
  };
  for (const Refused& c : mismatched) {
    Field_definition field("F", c.column, 0);
    // A non-null default is set first, so that a refusal which cleared or replaced it would show
    // in the comparison below.
    field.set_default_value(Row_value(1.0));
    const Row_value before = field.get_default_value();
    try {
      field.set_default_value(Row_value(c.given));
      ADD_FAILURE() << c.given << " accepted on " << static_cast<int>(c.column);
    } catch (const Common::Sqlite_mismatch_exception& e) {
      EXPECT_STREQ("", e.message());
    }
    EXPECT_TRUE(before == field.get_default_value()) << "default changed by a refusal";
  }

  Field_definition text("T", Value_type::text, 10);
  try {
    text.set_default_value(Row_value(1.0));
    ADD_FAILURE() << "double accepted on text";
  } catch (const Common::Sqlite_mismatch_exception& e) {
    // This mismatch carries a text, whereas the refused numbers above come with an empty message.
    EXPECT_STREQ("Wrong value type for default value", e.message());
  }
  Field_definition integer("I", Value_type::int32, 0);
  // Text on an integer column is reported with a different class than an unsuitable double, even
  // when the text reads as a number.
  EXPECT_THROW(integer.set_default_value(Row_value("1")), Common::Internal_error_exception);
  EXPECT_TRUE(integer.get_default_value().is_null());
}

TEST(Field_definition, subtype_domains_and_defaults)
{
  Field_definition field("F", Value_type::int16, 0);
  // Code 3 is set twice and the later domain replaces the first. The codes come back ascending, 1
  // then 3, although 3 was added first, and a code without a domain yields an empty string.
  field.set_domain_for_subtype(3, "D3");
  field.set_domain_for_subtype(1, "D1");
  field.set_domain_for_subtype(3, "Other");
  EXPECT_EQ((std::vector<std::int32_t>{1, 3}), field.get_subtypes_for_domains());
  EXPECT_EQ("Other", field.get_domain_for_subtype(3));
  EXPECT_EQ("", field.get_domain_for_subtype(2));

  // Subtype defaults are converted like the plain default, so 4.0 is kept as the short 4.
  field.set_default_value_for_subtype(1, Row_value(4.0));
  EXPECT_TRUE(Row_value(short(4)) == field.get_default_value_for_subtype(1));
  // A refused value does not leave a null default behind for the code.
  EXPECT_THROW(field.set_default_value_for_subtype(2, Row_value(0.5)),
               Common::Sqlite_mismatch_exception);
  // The expected field is built from the accepted calls alone. Comparing whole fields shows that
  // neither the replaced domain D3 nor the refused default for code 2 left a trace.
  EXPECT_EQ(field, [] {
    Field_definition expected("F", Value_type::int16, 0);
    expected.set_domain_for_subtype(3, "Other");
    expected.set_domain_for_subtype(1, "D1");
    expected.set_default_value_for_subtype(1, Row_value(4.0));
    return expected;
  }());

  // Removes the domains and the defaults together; a later lookup gives null and does not throw.
  field.remove_subtypes();
  EXPECT_TRUE(field.get_subtypes_for_domains().empty());
  EXPECT_TRUE(field.get_default_value_for_subtype(1).is_null());
}

TEST(Field_definition, rename_is_tracked_until_cleared)
{
  Field_definition field("A", Value_type::int32, 0);
  EXPECT_FALSE(field.is_renamed_());
  // Before any rename the original name is simply the current one.
  EXPECT_EQ("A", field.get_original_name_());
  field.set_name("B");
  field.set_name("C");
  EXPECT_TRUE(field.is_renamed_());
  EXPECT_EQ("B", field.get_original_name_());
  // Makes the current name the new starting point, so C is now also the original name.
  field.clear_change_tracking_();
  EXPECT_EQ("C", field.get_original_name_());
}

TEST(Field_definition, equality_follows_the_catalog_rules)
{
  // Covers the properties most rows vary. Nullability and the default value are changed on copies
  // of base instead.
  auto make = [](const std::string& name, const std::string& alias, const std::string& domain,
                 int width) {
    Field_definition field(name, alias, Value_type::text, width);
    field.set_domain(domain);
    return field;
  };
  const Field_definition base = make("Owner", "The owner", "Names", 50);
  struct Case {
    const char* what;
    Field_definition other;
    bool equal;
  };
  Field_definition not_nullable = base;
  not_nullable.set_nullable(false);
  Field_definition with_default = base;
  with_default.set_default_value(Row_value("x"));
  // Each row departs from base in one respect, except the first, which changes the letter case of
  // three names at once. A width of 0 or an empty alias counts as unknown and matches anything set
  // on the other side. Equality is therefore not transitive: 50 equals 0, but 50 does not equal
  // 40.
  const Case cases[] = {
      {"case of name, alias and domain", make("OWNER", "THE OWNER", "NAMES", 50), true},
      {"width 0 against 50", make("Owner", "The owner", "Names", 0), true},
      {"empty alias", make("Owner", "", "Names", 50), true},
      {"other width", make("Owner", "The owner", "Names", 40), false},
      {"other name", make("Owner2", "The owner", "Names", 50), false},
      {"other alias", make("Owner", "Keeper", "Names", 50), false},
      {"nullability", not_nullable, false},
      {"default value", with_default, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.equal, base == c.other) << c.what;
    // The unknown width or alias may sit on either side, so the comparison is also made in
    // reverse.
    EXPECT_EQ(c.equal, c.other == base) << c.what << ", reversed";
  }

  // Per-subtype domain names are compared exactly.
  Field_definition upper = base;
  upper.set_domain_for_subtype(1, "Names");
  Field_definition lower = base;
  lower.set_domain_for_subtype(1, "names");
  EXPECT_NE(upper, lower);
}

TEST(Field_definition, copies_keep_everything_and_assignment_keeps_a_missing_alias)
{
  Field_definition field("F", "Alias", Value_type::int32, 0);
  field.set_domain("D");
  field.set_default_value(Row_value(3));
  field.set_domain_for_subtype(1, "S");
  const Field_definition copy(field);
  EXPECT_EQ(field, copy);
  EXPECT_EQ("Alias", copy.get_alias_name());
  EXPECT_TRUE(Row_value(3) == copy.get_default_value());

  Field_definition target("F", "Kept", Value_type::int32, 0);
  // The source has no alias, so the name and type are taken over while the target keeps its own
  // alias. Code that reuses a field object this way must expect the old alias to survive.
  target = Field_definition("G", Value_type::int16, 0);
  EXPECT_EQ("G", target.get_name());
  EXPECT_EQ(Value_type::int16, target.get_type());
  EXPECT_EQ("Kept", target.get_alias_name());
  // A source that has an alias does replace the target's.
  target = field;
  EXPECT_EQ("Alias", target.get_alias_name());
}

TEST(Field_definition, merge_with_serialized_takes_the_stored_definition)
{
  struct Case {
    const char* own;
    const char* serialized;
    const char* result;
  };
  // Upper-case stored names are what the schema reports anyway; a stored
  // name with lower-case letters is the user's spelling.
  const Case cases[] = {
      {"OWNER", "Owner", "Owner"},
      {"Owner", "OWNER", "Owner"},
      {"Owner", "Keeper", "Keeper"},
  };
  for (const Case& c : cases) {
    Field_definition own(c.own, Value_type::text, 20);
    own.set_name(c.own);
    // Width 0 is deliberate: the merge must ignore it and leave 20 in place. The alias, the
    // cleared editable flag and the default all differ from the field's own state, so each has to
    // come from here.
    Field_definition serialized(c.serialized, "Alias", Value_type::text, 0);
    serialized.set_not_editable();
    serialized.set_default_value(Row_value("x"));
    own.merge_with_serialized_(serialized);
    EXPECT_EQ(c.result, own.get_name()) << c.own << " / " << c.serialized;
    EXPECT_EQ(20, own.get_width()) << "a stored width of 0 keeps the schema's";
    EXPECT_EQ("Alias", own.get_alias_name());
    EXPECT_FALSE(own.get_editable());
    EXPECT_TRUE(Row_value("x") == own.get_default_value());
    // In the second row the name reads Owner before and after the merge, yet the field still
    // counts as renamed, so the flag is not a plain comparison of spellings.
    EXPECT_TRUE(own.is_renamed_()) << "the prior name stays this field's";
  }
}

TEST(Field_definition, geometry_fields_carry_their_spatial_reference)
{
  // This constructor takes a shape type and a spatial reference code and sets the geometry type
  // itself.
  Field_definition shape("Shape", 4, 4326);
  EXPECT_EQ(Value_type::geometry, shape.get_type());
  EXPECT_EQ(4, shape.get_shape_type());
  EXPECT_EQ(4326, shape.get_spatial_reference_code());
  ASSERT_NE(nullptr, shape.get_spatial_reference());
  EXPECT_FALSE(shape.get_spatial_reference_text().empty());

  // Copies share the reference; codes decide equality only when both have one.
  const Field_definition copy(shape);
  EXPECT_EQ(shape.get_spatial_ref(), copy.get_spatial_ref());
  Field_definition other = shape;
  // other began as a copy sharing shape's reference. Changing its code must not reach shape
  // through that sharing, or the two would still be equal.
  other.set_spatial_reference_code(3857);
  EXPECT_NE(shape, other);
  Field_definition without("Shape", Value_type::geometry, 0);
  // The constructor used here takes no shape type, so it is set separately to match shape. The
  // missing reference is then the only difference, and it does not count against equality.
  without.set_shape_type(4);
  EXPECT_EQ(shape, without);
  EXPECT_EQ(0, without.get_spatial_reference_code());
  EXPECT_EQ("", without.get_spatial_reference_text());

  // The text "undefined" and the code 0 are both accepted and give a reference object, unlike the
  // unknown values below.
  Field_definition local("Shape", 1, "undefined");
  EXPECT_NE(nullptr, local.get_spatial_reference());
  Field_definition local_by_code("Shape", 1, 0);
  EXPECT_NE(nullptr, local_by_code.get_spatial_reference());

  // A reference the library does not know is refused, not left empty.
  EXPECT_THROW(Field_definition("Shape", 1, 999999999), Bad_xml_exception);
  // Unusable text fails with the same exception as an unknown code, and since the constructor
  // throws, no field comes into being.
  EXPECT_THROW(Field_definition("Shape", 1, std::string("not a coordinate system")),
               Bad_xml_exception);
}
