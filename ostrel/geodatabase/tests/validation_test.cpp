// Checking values before they are written: the findings of the insert and
// update checks per value map, over a plain table and one with subtypes
// whose domains differ per subtype; the geometry checks; field positions;
// defaults.
#include "catalog_fixture.h"

#include "geodatabase/coded_value_domain.h"
#include "geodatabase/domain_schema.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/range_domain.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;
using Error = Table::Field_error::Error_code;
using Findings = std::vector<Table::Field_error>;

namespace {

// Runs a table's insert and update checks over lists of cases, each pairing a value map with the
// exact text of the findings both checks should give. The fixture stores the domains first, then
// creates two tables over the same base fields, one of them with a subtype field, and the tests
// share these. Findings are flattened to text in the order returned, so a case pins order and
// spelling as well as the error. Geometry checks report by throwing instead, and tables with other
// fields are constructed straight from a definition.
Range_domain range(const std::string& name, double max)
{
  Range_domain domain(name, Value_type::float64);
  domain.set_min_value(Row_value(0.0));
  domain.set_max_value(Row_value(max));
  return domain;
}

// Gives text such as "(NAME type_mismatch)(Zeta unknown_field)", so one comparison covers the
// number of findings, their order, fields and errors. No findings give an empty string, which is
// how the cases spell a valid map.
std::string describe(const Findings& findings)
{
  // Indexed by the number of the error code, so the names must stand in the order of the
  // enumerators, counted from zero. A new enumerator needs its name here, or describe reads past
  // the array.
  static const char* const names[] = {"type_mismatch", "value_required", "value_not_in_domain",
                                      "unknown_field"};
  std::string text;
  for (const Table::Field_error& finding : findings)
    text += "(" + finding.get_field() + " " + names[static_cast<int>(finding.get_error())] + ")";
  return text;
}

class Validation : public catalog_test::Catalog_test {
protected:
  void SetUp() override
  {
    // db_ is inherited, so the base class sets up before anything below uses it.
    Catalog_test::SetUp();
    Details::Domain_schema::create(db_, range("Depth", 100), Create_option::fail_existing);
    // Ten times as wide as Depth, so that 500 tells the two apart: it lies outside 0 to 100 and
    // inside 0 to 1000.
    Details::Domain_schema::create(db_, range("Deep", 1000), Create_option::fail_existing);
    // Only 1 and 2 are codes, which leaves 3 as the undefined code of the cases.
    Coded_value_domain kinds("Codes", Value_type::int32);
    kinds.add_code(Row_value(1), "One");
    kinds.add_code(Row_value(2), "Two");
    Details::Domain_schema::create(db_, kinds, Create_option::fail_existing);

    Table_definition wells = fields("Wells");
    plain_ = Table_schema::create(db_, wells, Create_option::fail_existing);

    // Subtypes on Kind: subtype 1 keeps Level's own domain, subtype 2
    // names a wider one.
    Table_definition typed = fields("Typed");
    // Kind is nullable as a field, yet the cases expect value_required when it is left out, since
    // it becomes the subtype field below. It is also added last, while its finding comes first.
    typed.add_field(Field_definition("Kind", Value_type::int32, Field_definition::nullable, 0),
                    Create_option::fail_existing);
    typed.enable_subtypes("Kind", 1, "One");
    typed.add_subtype(2, "Two");
    // level is a local copy: the domain set on it reaches the definition only through alter_field,
    // and that has to happen before the table is created.
    Field_definition level = typed.get_field("Level");
    level.set_domain_for_subtype(2, "Deep");
    typed.alter_field(level);
    typed_ = Table_schema::create(db_, typed, Create_option::fail_existing);
  }
  // NAME is the field declared not_nullable, so an empty map lacks just that one on insert.
  // OBJECTID and GlobalID may be left out without a finding.
  static Table_definition fields(const std::string& name)
  {
    Table_definition definition;
    definition.set_name(name);
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                         Create_option::fail_existing);
    definition.add_field(
        Field_definition("NAME", Value_type::text, Field_definition::not_nullable, 20),
        Create_option::fail_existing);
    definition.add_field(Field_definition("NOTE", Value_type::text, Field_definition::nullable, 20),
                         Create_option::fail_existing);
    Field_definition level("Level", Value_type::float64, Field_definition::nullable, 0);
    level.set_domain("Depth");
    definition.add_field(level, Create_option::fail_existing);
    Field_definition code("Code", Value_type::int32, Field_definition::nullable, 0);
    code.set_domain("Codes");
    definition.add_field(code, Create_option::fail_existing);
    // Neither Z nor M is switched on for this field, so the geometry test expects coordinates with
    // either to be refused.
    definition.add_field(Field_definition("SHAPE", Geometry::Geometry::enum_polyline, 4326),
                         Create_option::fail_existing);
    return definition;
  }

  std::shared_ptr<Table> plain_;
  // The same fields plus Kind, whose value in the map decides which domain Level is held to.
  std::shared_ptr<Table> typed_;
};

// The two expected texts differ only in the cases where nothing is given: insert asks for the
// missing NAME, update does not.
struct Case {
  const char* what;
  Row_values values;
  const char* insert;
  const char* update;
};

// Keys match fields in any case, and a finding carries the field's own spelling: the key LEVEL
// with 150.0 is reported as Level. An unknown key keeps the spelling it was given. The map orders
// keys without regard to case, so alpha comes before Zeta, although 'Z' (90) is the smaller byte
// than 'a' (97).
TEST_F(Validation, a_plain_table_reports_each_offending_field)
{
  const Row_value null;
  // Types are not widened: the int 5 is refused for the double field Level, while OBJECTID takes a
  // 64-bit 7. The upper bound belongs to the range, as Level 100.0 passes against a maximum of
  // 100.
  const std::vector<Case> cases = {
      {"nothing given", {}, "(NAME value_required)", ""},
      {"the required field", {{"NAME", Row_value(std::string("a"))}}, "", ""},
      {"a null where nulls are stored",
       {{"name", Row_value(std::string("a"))}, {"NOTE", null}},
       "",
       ""},
      {"a null where a value is required",
       {{"NAME", null}},
       "(NAME value_required)",
       "(NAME value_required)"},
      {"a number for a text",
       {{"NAME", Row_value(5)}},
       "(NAME type_mismatch)",
       "(NAME type_mismatch)"},
      {"a 32-bit number for a double",
       {{"NAME", Row_value(std::string("a"))}, {"Level", Row_value(5)}},
       "(Level type_mismatch)",
       "(Level type_mismatch)"},
      {"out of range",
       {{"NAME", Row_value(std::string("a"))}, {"LEVEL", Row_value(150.0)}},
       "(Level value_not_in_domain)",
       "(Level value_not_in_domain)"},
      {"an undefined code",
       {{"NAME", Row_value(std::string("a"))}, {"Level", Row_value(50.0)}, {"code", Row_value(3)}},
       "(Code value_not_in_domain)",
       "(Code value_not_in_domain)"},
      {"values that fit their domains",
       {{"NAME", Row_value(std::string("a"))}, {"Level", Row_value(100.0)}, {"Code", Row_value(2)}},
       "",
       ""},
      {"an object id of any integer width",
       {{"OBJECTID", Row_value(7LL)}, {"NAME", Row_value(std::string("a"))}},
       "",
       ""},
      {"keys that are no fields come last, in map order",
       {{"Zeta", Row_value(1)}, {"NAME", Row_value(5)}, {"alpha", Row_value(1)}},
       "(NAME type_mismatch)(alpha unknown_field)(Zeta unknown_field)",
       "(NAME type_mismatch)(alpha unknown_field)(Zeta unknown_field)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.insert, describe(plain_->validate_for_insert(c.values))) << c.what;
    EXPECT_EQ(c.update, describe(plain_->validate_for_update(c.values))) << c.what;
  }
}

// With Level at 500.0, Kind 2 selects Deep and passes, Kind 1 stays with Depth and fails. A Kind
// that is missing or undefined does not end the check: it is reported, and Level is then held to
// its plain domain, which gives the second finding.
TEST_F(Validation, subtypes_choose_the_domains_and_are_checked_first)
{
  const Row_value null;
  const std::string a = "a";
  // Kind takes a 16-bit or a 32-bit value, but a 64-bit 2 is a type mismatch although 2 is a
  // defined subtype. A null Kind is a type mismatch too, where a null NAME counts as
  // value_required.
  const std::vector<Case> cases = {
      {"no subtype: plain domains",
       {{"NAME", Row_value(a)}, {"Level", Row_value(500.0)}},
       "(Kind value_required)(Level value_not_in_domain)",
       "(Kind value_required)(Level value_not_in_domain)"},
      {"nothing given", {}, "(Kind value_required)(NAME value_required)", "(Kind value_required)"},
      {"subtype 2 (16-bit) takes the wider domain",
       {{"kind", Row_value(static_cast<short>(2))},
        {"NAME", Row_value(a)},
        {"Level", Row_value(500.0)}},
       "",
       ""},
      {"subtype 1 (32-bit) keeps the narrow one",
       {{"Kind", Row_value(1)}, {"NAME", Row_value(a)}, {"Level", Row_value(500.0)}},
       "(Level value_not_in_domain)",
       "(Level value_not_in_domain)"},
      {"an undefined subtype: plain domains",
       {{"Kind", Row_value(3)}, {"NAME", Row_value(a)}, {"Level", Row_value(500.0)}},
       "(Kind value_not_in_domain)(Level value_not_in_domain)",
       "(Kind value_not_in_domain)(Level value_not_in_domain)"},
      {"a 64-bit subtype value",
       {{"Kind", Row_value(2LL)}, {"NAME", Row_value(a)}},
       "(Kind type_mismatch)",
       "(Kind type_mismatch)"},
      {"a null subtype value",
       {{"Kind", null}, {"NAME", Row_value(a)}},
       "(Kind type_mismatch)",
       "(Kind type_mismatch)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.insert, describe(typed_->validate_for_insert(c.values))) << c.what;
    EXPECT_EQ(c.update, describe(typed_->validate_for_update(c.values))) << c.what;
  }
}

// The check stops at the first property that does not fit, so geometries that offend twice show
// the order of its steps.
TEST_F(Validation, geometries_must_fit_the_geometry_field)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  Geometry::Polyline line;
  line.start_path(0, 0);
  line.line_to(1, 1);
  EXPECT_NO_THROW(plain_->validate_geometry_properties_(line));

  // The ring has neither Z nor M, which leaves its type as the only thing to refuse.
  Geometry::Polygon polygon;
  polygon.start_path(0, 0);
  polygon.line_to(0, 1);
  polygon.line_to(1, 1);
  polygon.close_path_with_line();
  try {
    plain_->validate_geometry_properties_(polygon);
    FAIL() << "a polygon went into a polyline field";
  } catch (const Shape_wrong_type_exception& e) {
    EXPECT_EQ(3040u, e.code());
  }

  // Z is checked before the type: a Z point is refused for its Z.
  try {
    plain_->validate_geometry_properties_(Geometry::Point(1, 2, 3));
    FAIL() << "a Z point went into a field without Z";
  } catch (const Shape_no_z_exception& e) {
    EXPECT_EQ(3038u, e.code());
  }
  // Attributes are added to copies, because line has to stay without Z and M for the checks
  // further down.
  Geometry::Polyline with_z = line;
  with_z.add_attribute(Semantics::enum_z);
  Geometry::Polyline with_m = line;
  with_m.add_attribute(Semantics::enum_m);
  EXPECT_THROW(plain_->validate_geometry_properties_(with_m), Shape_no_m_exception);

  // A field with Z and M asks for both; Z is checked first.
  Table_definition zm;
  zm.set_name("Zm");
  Field_definition shape("SHAPE", Geometry::Geometry::enum_polyline, 4326);
  shape.set_has_z(true);
  shape.set_has_m(true);
  zm.add_field(shape, Create_option::fail_existing);
  const std::shared_ptr<Table> table = std::make_shared<Table>(db_, zm);
  EXPECT_THROW(table->validate_geometry_properties_(line), Shape_requires_z_exception);
  // with_z passes the first check and so reaches the one for M.
  EXPECT_THROW(table->validate_geometry_properties_(with_z), Shape_requires_m_exception);

  Table_definition no_geometry = catalog_test::table("Plain", true);
  EXPECT_THROW(std::make_shared<Table>(db_, no_geometry)->validate_geometry_properties_(line),
               Field_not_found_exception);
}

TEST_F(Validation, field_positions_are_found_exactly_then_in_any_case)
{
  // std::map sorts by bytes and puts NAME before name. A search that only ignored case would stop
  // at 0 for "name", so the exact match has to be tried first.
  const std::map<std::string, int> positions{{"NAME", 0}, {"name", 1}, {"Level", 2}};
  EXPECT_EQ(1, find_field(positions, "name"));
  EXPECT_EQ(0, find_field(positions, "\"NAME\""));
  EXPECT_EQ(2, find_field(positions, "LEVEL"));
  try {
    find_field(positions, "Lev");
    FAIL() << "a prefix was taken for a field";
  } catch (const Field_not_found_exception& e) {
    // The text is fixed and does not tell which field was looked for.
    EXPECT_STREQ("Insert values has a non-existent field.", e.message());
  }
}

// Fields without a default are left out of the result instead of appearing with a null, so the
// plain table gives an empty map.
TEST_F(Validation, defaults_are_the_non_null_defaults_of_the_fields)
{
  EXPECT_EQ(Row_values{}, plain_->get_defaults());
  // Enabling subtypes makes the default code the subtype field's default.
  const Row_values defaults = typed_->get_defaults();
  ASSERT_EQ(1u, defaults.size());
  // The key is found as "kind" because Row_values compares its keys in any case.
  EXPECT_EQ(Row_value(1), defaults.at("kind"));

  Table_definition with_default = fields("Defaults");
  Field_definition note = with_default.get_field("NOTE");
  note.set_default_value(Row_value(std::string("none")));
  with_default.alter_field(note);
  const Row_values found = std::make_shared<Table>(db_, with_default)->get_defaults();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((Row_values{{"NOTE", Row_value(std::string("none"))}}), found);
}

} // namespace
