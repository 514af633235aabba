// The geometry exception family's definitions and the throw helpers: one
// place decides how engine failures are raised (component 7, the debug-build
// location suffix, the debugger stop) so that throw sites stay one line.
#include "geometry/geometry_exception.h"

#include "common/exception_definitions.h"

#include <stdexcept>
#include <string>
#include <utility>

#if defined(GAVLIN_GEOMETRY_DEBUG_CHECKS)
#include <cassert>
#include <csignal>
#include <fstream>
#endif

namespace Wexo_ostrel {
namespace Geometry {

// Defines the geometry exceptions, which derive from Geometry_exception and carry codes from 2000
// to 2009, and the functions that throw them. Each helper generated by the macro passes its
// message, its own name and an asserting flag to raise, which builds the exception with the
// geometry component. Debug builds add a location text and may first stop in a debugger; other
// builds ignore the name and the flag. throw_logic_error_exception stays outside this path and
// throws a standard exception directly.
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Geometry_exception, Common::Exception, 2000, "Geometry exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Corrupted_geometry_exception, Geometry_exception, 2001,
                                  "Geometry is corrupted and can not be used.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Empty_geometry_exception, Geometry_exception, 2002,
                                  "Geometry is empty")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Math_singularity_exception, Geometry_exception, 2003,
                                  "Calculations have resulted in a singularity.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Buffer_is_too_small_exception, Geometry_exception, 2004,
                                  "Input buffer does not have enough space to copy results to.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Invalid_shapetype_exception, Geometry_exception, 2005,
                                  "Shape buffer can not be used with this geometry type.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(
    Projection_out_of_supported_range_exception, Geometry_exception, 2006,
    "The result coordinates cannot be projected because they are outside "
    "of the currently supported range.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Non_simple_geometry_exception, Geometry_exception, 2007,
                                  "Method requires simple geometry. Call Operator_simplify.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(
    Cannot_calculate_geodesic_exception, Geometry_exception, 2008,
    "Points in the shape are further than 179 degrees apart. Densify the "
    "shape before calling this function.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Notation_conversion_exception, Geometry_exception, 2009,
                                  "Notation conversion exception.")

bool g_geometry_break_on_assert = false;

namespace {

#if defined(GAVLIN_GEOMETRY_DEBUG_CHECKS)
// On Linux the TracerPid line of this file holds the id of the tracing process, or 0 when there is
// none. If the file cannot be opened, the loop never runs and the answer is false.
bool debugger_attached()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The prefix is 10 characters long, so substr(10) leaves the number, and stoi skips the blank
    // in front of it.
    if (line.rfind("TracerPid:", 0) == 0)
      return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

// Both conditions are needed: with no debugger to catch it, SIGTRAP would by default end the
// process before the exception is thrown.
void stop_in_debugger()
{
  if (g_geometry_break_on_assert && debugger_attached())
    std::raise(SIGTRAP);
}

// Debug builds append where the exception was raised to its message.
template <class E>
[[noreturn]] void raise(const char* message, const char* helper, bool asserting)
{
  if (asserting)
    stop_in_debugger();
  // File and line are expanded here, inside the template, so they are the same for every helper;
  // the helper name is the part that tells throws apart.
  std::string location = std::string(__FILE__) + "(" + std::to_string(__LINE__) +
                         ") Exception caught in Wexo_ostrel::Geometry::" + helper;
  throw E(message, location.c_str(), geometry_component);
}
#else
// Keeps the parameter list of the debug variant, with the unused ones unnamed, so the helper macro
// expands the same way in both builds.
template <class E>
[[noreturn]] void raise(const char* message, const char*, bool)
{
  throw E(message, geometry_component);
}
#endif

} // namespace

// #Helper turns the function's name into the text that raise reports, so the name is written once
// and cannot drift from the message.
#define GEOMETRY_DEFINE_HELPER_(Helper, E, Asserting)                                              \
  void Helper(const char* message)                                                                 \
  {                                                                                                \
    raise<E>(message, #Helper, Asserting);                                                         \
  }

// The no_assert variants throw the same exception as their partners but pass false, so a debug
// build does not stop in the debugger for them. They suit failures that are expected and caught;
// in other builds the two behave alike. A new helper needs only another line here, before the
// #undef.
GEOMETRY_DEFINE_HELPER_(throw_Corrupted_geometry_exception, Corrupted_geometry_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Corrupted_geometry_exception, Corrupted_geometry_exception,
                        false)
GEOMETRY_DEFINE_HELPER_(throw_Empty_geometry_exception, Empty_geometry_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Empty_geometry_exception, Empty_geometry_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_Math_singularity_exception, Math_singularity_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Math_singularity_exception, Math_singularity_exception,
                        false)
GEOMETRY_DEFINE_HELPER_(throw_Buffer_is_too_small_exception, Buffer_is_too_small_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Buffer_is_too_small_exception,
                        Buffer_is_too_small_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_Invalid_shapetype_exception, Invalid_shapetype_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Invalid_shapetype_exception, Invalid_shapetype_exception,
                        false)
GEOMETRY_DEFINE_HELPER_(throw_Projection_out_of_supported_range_exception,
                        Projection_out_of_supported_range_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Projection_out_of_supported_range_exception,
                        Projection_out_of_supported_range_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_Non_simple_geometry_exception, Non_simple_geometry_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Non_simple_geometry_exception,
                        Non_simple_geometry_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_Cannot_calculate_geodesic_exception,
                        Cannot_calculate_geodesic_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Cannot_calculate_geodesic_exception,
                        Cannot_calculate_geodesic_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_Notation_conversion_exception, Notation_conversion_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_Notation_conversion_exception,
                        Notation_conversion_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_invalid_call_exception, Common::Invalid_call_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_internal_error_exception, Common::Internal_error_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_invalid_argument_exception, Common::Invalid_argument_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_invalid_argument_exception,
                        Common::Invalid_argument_exception, false)
GEOMETRY_DEFINE_HELPER_(throw_not_implemented_exception, Common::Not_implemented_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_out_of_range_exception, Common::Out_of_range_exception, true)
GEOMETRY_DEFINE_HELPER_(throw_no_assert_out_of_range_exception, Common::Out_of_range_exception,
                        false)
GEOMETRY_DEFINE_HELPER_(throw_io_exception, Common::IO_exception, true)

#undef GEOMETRY_DEFINE_HELPER_

void throw_logic_error_exception(const char* message)
{
#if defined(GAVLIN_GEOMETRY_DEBUG_CHECKS)
  // A string literal is never null, so its negation is always false and the assertion fails
  // whenever asserts are compiled in; the text shows up in the report.
  assert(!"throw_logic_error_exception");
#endif
  // Building a std::string from a null pointer is undefined, so null becomes an empty message. The
  // result carries no code or component, and a handler for Geometry_exception does not catch it.
  throw std::logic_error(std::string(message != nullptr ? message : ""));
}

// The range is half open, as indices run from 0 to count - 1: what = "point", index = 7 and count
// = 5 give "point 7 out of range [0, 5)".
void throw_index_out_of_range(const char* what, long long index, long long count)
{
  // The temporary string lives until the end of this full expression, so its c_str() stays valid
  // while the helper builds the exception.
  throw_out_of_range_exception(
      message_text(what, ' ', index, " out of range [0, ", count, ')').c_str());
}

// Goes through an ordinary helper, so a failed release assert reaches callers as an exception they
// can catch instead of ending the process as assert would. It uses the asserting variant, so a
// debug build can still stop at the spot first.
void geometry_release_assert_impl()
{
  throw_internal_error_exception("release assert");
}

} // namespace Geometry
} // namespace Wexo_ostrel
