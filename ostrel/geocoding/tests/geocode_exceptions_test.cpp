// The geocoding exception family as callers see it: each class's code and
// fixed text, the component it was raised with, slicing to the base and
// catching by either base.
#include "geocoding/geocode_exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// One row per exception class. The class itself is hidden behind raise, so rows for different
// types fit in one table and each test can throw a new object as often as it needs.
struct Exception_case {
  const char* name;
  std::function<void()> raise;
  int code;
  const char* text;
};

template <typename E>
std::function<void()> raiser()
{
  // A non-empty message shows that what() never returns it.
  return [] { throw E("thrower's own message", Common::component_geocoding); };
}

// The codes run from 4000 for the base to 4010 without a gap. Callers see both code and text, so
// the tests compare them exactly; a new class in the family needs its own row to be covered by the
// tests below.
const Exception_case exception_cases[] = {
    {"Geocode", raiser<Geocode_exception>(), 4000, "Geocode exception"},
    {"Unsupported_file_format", raiser<Unsupported_file_format_exception>(), 4001,
     "Locator file has unsupported format."},
    {"Unsupported_spatial_reference", raiser<Unsupported_spatial_reference_exception>(), 4002,
     "Locator file has unsupported spatial reference."},
    {"Unsupported_projection_transformation",
     raiser<Unsupported_projection_transformation_exception>(), 4003, "Geometry can't reproject."},
    {"Geocoder_creation", raiser<Geocoder_creation_exception>(), 4004,
     "Failed to create geocoder."},
    {"Intersections_not_supported", raiser<Intersections_not_supported_exception>(), 4005,
     "Locator does not support intersections geocoding functionality."},
    {"Uninitialized_geocode_task", raiser<Uninitialized_geocode_task_exception>(), 4006,
     "Call to uninitialized geocode task."},
    {"Invalid_locator_properties", raiser<Invalid_locator_properties_exception>(), 4007,
     "One or more of the locator's properties is invalid."},
    {"Required_field_missing", raiser<Required_field_missing_exception>(), 4008,
     "Input location is missing a required attribute."},
    {"Cannot_read_address", raiser<Cannot_read_address_exception>(), 4009,
     "Cannot read address from input cursor or reset() return false."},
    {"Reverse_geocoding_not_supported", raiser<Reverse_geocoding_not_supported_exception>(), 4010,
     "Locator does not support reverse geocoding functionlity."},
};

// GoogleTest finds this function by the argument's type, so it has to stay in the same namespace
// as Exception_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const Exception_case& c, std::ostream* os)
{
  *os << c.name;
}

class Geocode_exception_family : public ::testing::TestWithParam<Exception_case> {};

TEST_P(Geocode_exception_family, caught_by_the_family_base_with_code_text_and_component)
{
  const Exception_case& c = GetParam();
  try {
    c.raise();
    FAIL() << "nothing thrown";
  } catch (const Geocode_exception& e) {
    EXPECT_EQ(c.code, e.code());
    EXPECT_STREQ(c.text, e.what());
    // The thrower's text is reached through message() only; what() answers with the fixed text of
    // the class.
    EXPECT_STREQ("thrower's own message", e.message());
    EXPECT_EQ(5u, e.component());
  }
}

// Code that knows nothing of geocoding still gets the right code and text, because what() is
// answered by the thrown class even through a reference to a base. The exception is raised twice,
// since each catch type needs its own throw.
TEST_P(Geocode_exception_family, caught_by_the_common_base_and_std_exception)
{
  const Exception_case& c = GetParam();
  try {
    c.raise();
    FAIL() << "nothing thrown";
  } catch (const Common::Exception& e) {
    EXPECT_EQ(c.code, e.code());
    EXPECT_STREQ(c.text, e.what());
  }
  try {
    c.raise();
    FAIL() << "nothing thrown";
  } catch (const std::exception& e) {
    EXPECT_STREQ(c.text, e.what());
  }
}

TEST_P(Geocode_exception_family, copies_and_moves_keep_code_and_message)
{
  const Exception_case& c = GetParam();
  try {
    c.raise();
  } catch (const Geocode_exception& e) {
    // Rethrowing a copy of the base type keeps the caught code but answers
    // with the base's text: callers that log the code see the real cause.
    Geocode_exception sliced(e);
    // The code is stored in the object and survives the copy, whereas what() follows the type of
    // the object, which is now the base. For the 4005 row this gives code 4005 with the text of
    // 4000.
    EXPECT_EQ(c.code, sliced.code());
    EXPECT_STREQ("Geocode exception", sliced.what());
    EXPECT_STREQ("thrower's own message", sliced.message());
    Geocode_exception moved(std::move(sliced));
    EXPECT_EQ(c.code, moved.code());
    EXPECT_EQ(5u, moved.component());
    // This object starts with the base code 4000, so for the other rows the check below passes
    // only if assignment copies the code too.
    Geocode_exception assigned("", Common::component_geocoding);
    assigned = moved;
    EXPECT_EQ(c.code, assigned.code());
  }
}

INSTANTIATE_TEST_SUITE_P(All, Geocode_exception_family, ::testing::ValuesIn(exception_cases),
                         [](const ::testing::TestParamInfo<Exception_case>& info) {
                           // The name becomes part of the test's name, so each must be unique and
                           // made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(Geocode_exceptions, every_constructor_form_stores_the_class_code)
{
  const std::string message = "field ";
  // The forms take the message as std::string or as a C string, each with and without a second
  // text. The braces convert implicitly, so making one of these constructors explicit would stop
  // this list from compiling.
  const Required_field_missing_exception forms[] = {
      {message, Common::component_geocoding},
      {message, "Street", Common::component_geocoding},
      {"field ", Common::component_geocoding},
      {"field ", "Street", Common::component_geocoding},
  };
  for (const auto& e : forms) {
    EXPECT_EQ(4008, e.code());
    EXPECT_STREQ("Input location is missing a required attribute.", e.what());
  }
  // The second text is appended as it is; the blank between the words comes from the end of "field
  // ".
  EXPECT_STREQ("field Street", forms[1].message());
  EXPECT_STREQ("field Street", forms[3].message());
}

TEST(Geocode_exceptions, a_rethrown_base_copy_keeps_the_code_across_a_boundary)
{
  // The composite locator's pattern: catch a participant's failure and
  // rethrow it as the base type.
  auto participant = [] { throw Intersections_not_supported_exception("", 5); };
  try {
    try {
      participant();
    } catch (const Geocode_exception& e) {
      // Naming the type throws a new base object. A bare throw would pass on the original
      // exception, and the first handler below would catch it.
      throw Geocode_exception(e);
    }
  } catch (const Intersections_not_supported_exception&) {
    // The derived handler has to come first: handlers are tried in order, and the base handler
    // would also accept the derived type and hide the mistake.
    FAIL() << "the rethrown copy is the base type";
  } catch (const Geocode_exception& e) {
    // The code is still the participant's 4005 and not the base's 4000.
    EXPECT_EQ(4005, e.code());
    EXPECT_STREQ("Geocode exception", e.what());
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
