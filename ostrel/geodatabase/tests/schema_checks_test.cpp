// The checks every field update passes, in the order they apply: the first
// refusal that fits is the one raised, and the changes a stored column can
// take pass.
#include "geodatabase/field_definition.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/schema_checks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Wexo_ostrel::Geodatabase;

namespace {

// One value for each exception type that refusal_of catches, with none standing for an update that
// went through without a throw.
enum class Refusal { none, type, width, nullable, editable, deletable, geometry };

// Turns the exception into a value, so that the case table can name its expected outcome as data.
// An exception of a type not listed here passes through and fails the running test.
Refusal refusal_of(const Field_definition& stored, const Field_definition& updated)
{
  try {
    validate_field_update(stored, updated);
    return Refusal::none;
  } catch (const Cannot_alter_field_type_exception&) {
    return Refusal::type;
  } catch (const Cannot_alter_field_width_exception&) {
    return Refusal::width;
  } catch (const Cannot_alter_field_to_nullable_exception&) {
    return Refusal::nullable;
  } catch (const Cannot_alter_field_to_editable_exception&) {
    return Refusal::editable;
  } catch (const Cannot_alter_geometry_properties_exception&) {
    return Refusal::geometry;
  } catch (const Cannot_alter_field_to_deletable_exception&) {
    return Refusal::deletable;
  }
}

TEST(Field_update_checks, the_first_refusal_that_applies_is_raised)
{
  // Nullable, 50 wide and locked both ways, so a single replacement definition can break several
  // rules at once and show which one is reported first.
  Field_definition locked_text("NAME", Value_type::text, Field_definition::nullable, 50);
  locked_text.set_not_editable();
  locked_text.set_not_deletable();
  // Same type as locked_text, but it differs in width (60 against 50), in nullability and in both
  // locks. Expecting the width refusal therefore proves that width is checked before the rest.
  const Field_definition open_text("NAME", Value_type::text, Field_definition::not_nullable, 60);
  Field_definition shape("SHAPE", 27656, 4326);
  shape.set_not_editable();

  struct Case {
    const char* what;
    Field_definition stored;
    // Edits a copy of stored in place, either by replacing it whole or through one setter.
    std::function<void(Field_definition&)> change;
    Refusal expected;
  } cases[] = {
      {"type before anything else", locked_text,
       [](Field_definition& f) { f = Field_definition("NAME", Value_type::int32, 0); },
       Refusal::type},
      {"text width before nullability", locked_text, [&](Field_definition& f) { f = open_text; },
       Refusal::width},
      {"made not nullable before the locks", locked_text,
       [](Field_definition& f) {
         // Type and width stay as stored, so nullability is the first difference left, though both
         // locks are gone too.
         f = Field_definition("NAME", Value_type::text, Field_definition::not_nullable, 50);
       },
       Refusal::nullable},
      {"unlocked for editing before deleting", locked_text,
       [](Field_definition& f) {
         // A newly built definition carries neither lock, so both lock rules are broken and the
         // editing one must win.
         f = Field_definition("NAME", Value_type::text, Field_definition::nullable, 50);
       },
       Refusal::editable},
      {"unlocked for deleting", locked_text,
       [](Field_definition& f) {
         f = Field_definition("NAME", Value_type::text, Field_definition::nullable, 50);
         // Putting this lock back leaves the deletion lock as the only difference.
         f.set_not_editable();
       },
       Refusal::deletable},
      {"geometry type", shape, [](Field_definition& f) { f.set_shape_type(513); },
       Refusal::geometry},
      {"geometry dimensions", shape, [](Field_definition& f) { f.set_has_z(true); },
       Refusal::geometry},
      {"geometry reference", shape, [](Field_definition& f) { f.set_spatial_reference_code(3857); },
       Refusal::geometry},
      {"geometry storage", shape,
       [](Field_definition& f) { f.set_geometry_storage_(Geometry_storage::geopackage); },
       Refusal::geometry},
      {"a width of another type does not count",
       Field_definition("COUNT", Value_type::int32, Field_definition::nullable, 4),
       [](Field_definition& f) { f.set_width(8); }, Refusal::none},
  };
  for (const Case& c : cases) {
    // Starting from a copy keeps stored intact for the comparison and limits the differences to
    // what change does.
    Field_definition updated = c.stored;
    c.change(updated);
    EXPECT_EQ(c.expected, refusal_of(c.stored, updated)) << c.what;
  }
}

TEST(Field_update_checks, names_aliases_domains_defaults_and_nullability_may_change)
{
  const Field_definition stored("NAME", "Name", Value_type::text, Field_definition::not_nullable,
                                50);
  Field_definition updated = stored;
  updated.set_name("LABEL");
  updated.set_alias_name("Label");
  updated.set_domain("Names");
  updated.set_default_value(Row_value("none"));
  // Going from not nullable to nullable passes; the table above has the opposite direction
  // refused.
  updated.set_nullable(true);
  EXPECT_EQ(Refusal::none, refusal_of(stored, updated));
}

} // namespace
