// The geometry engine's exception family and the throw helpers through which
// all geometry code raises exceptions.
//
// Geometry code never constructs an exception at the throw site: it calls one
// of the helpers below with a message that says what was wrong, so that every
// exception raised by the engine carries the geometry component number 7 and
// a handler reading message() learns which value failed which check.
#pragma once

#include "common/exception.h"

#include <sstream>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

// Codes 2000 to 2009. what() returns the class's fixed text whatever message
// the object was built with; the message stays in the Common::Exception base.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Geometry_exception, Common::Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Corrupted_geometry_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Empty_geometry_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Math_singularity_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Buffer_is_too_small_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Invalid_shapetype_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Projection_out_of_supported_range_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Non_simple_geometry_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Cannot_calculate_geodesic_exception, Geometry_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Notation_conversion_exception, Geometry_exception)

// The component number of every exception thrown by the helpers.
constexpr std::uint32_t geometry_component = Common::component_geometry;

// The asserting helpers are for conditions that reveal a defect in the engine
// or its caller; the no_assert ones for conditions that ordinary input reaches.
// Both kinds behave the same unless the library is built with
// GAVLIN_GEOMETRY_DEBUG_CHECKS (see geometry_exception.cpp).
[[noreturn]] void throw_Corrupted_geometry_exception(const char* message);
[[noreturn]] void throw_no_assert_Corrupted_geometry_exception(const char* message);
[[noreturn]] void throw_Empty_geometry_exception(const char* message);
[[noreturn]] void throw_no_assert_Empty_geometry_exception(const char* message);
[[noreturn]] void throw_Math_singularity_exception(const char* message);
[[noreturn]] void throw_no_assert_Math_singularity_exception(const char* message);
[[noreturn]] void throw_Buffer_is_too_small_exception(const char* message);
[[noreturn]] void throw_no_assert_Buffer_is_too_small_exception(const char* message);
[[noreturn]] void throw_Invalid_shapetype_exception(const char* message);
[[noreturn]] void throw_no_assert_Invalid_shapetype_exception(const char* message);
[[noreturn]] void throw_Projection_out_of_supported_range_exception(const char* message);
[[noreturn]] void throw_no_assert_Projection_out_of_supported_range_exception(const char* message);
[[noreturn]] void throw_Non_simple_geometry_exception(const char* message);
[[noreturn]] void throw_no_assert_Non_simple_geometry_exception(const char* message);
[[noreturn]] void throw_Cannot_calculate_geodesic_exception(const char* message);
[[noreturn]] void throw_no_assert_Cannot_calculate_geodesic_exception(const char* message);
[[noreturn]] void throw_Notation_conversion_exception(const char* message);
[[noreturn]] void throw_no_assert_Notation_conversion_exception(const char* message);

[[noreturn]] void throw_invalid_call_exception(const char* message);
[[noreturn]] void throw_internal_error_exception(const char* message);
[[noreturn]] void throw_invalid_argument_exception(const char* message);
[[noreturn]] void throw_no_assert_invalid_argument_exception(const char* message);
[[noreturn]] void throw_not_implemented_exception(const char* message);
[[noreturn]] void throw_out_of_range_exception(const char* message);
[[noreturn]] void throw_no_assert_out_of_range_exception(const char* message);
[[noreturn]] void throw_io_exception(const char* message);
// Throws std::logic_error with the message as its text.
[[noreturn]] void throw_logic_error_exception(const char* message);

// Joins the parts as a stream prints them, for messages that report the
// offending values: message_text("path index ", 7, " out of range [0, ", 3, ")").
template <class... Parts>
std::string message_text(const Parts&... parts)
{
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// The failure of an index check: Common::Out_of_range_exception with the
// message "<what> <index> out of range [0, <count>)".
[[noreturn]] void throw_index_out_of_range(const char* what, long long index, long long count);

// Failure path of the engine's release-build assertions: throws
// Common::Internal_error_exception with the message "release assert".
[[noreturn]] void geometry_release_assert_impl();

// A process-wide switch, off unless a developer turns it on from a debugger:
// with debug checks built in, the asserting helpers then stop in an attached
// debugger before they throw.
extern bool g_geometry_break_on_assert;

} // namespace Geometry
} // namespace Wexo_ostrel

// Release assertion: checked in every build.
#define GEOMETRY_RELEASE_ASSERT(condition)                                                         \
  do {                                                                                             \
    if (!(condition))                                                                              \
      ::Wexo_ostrel::Geometry::geometry_release_assert_impl();                                     \
  } while (false)
