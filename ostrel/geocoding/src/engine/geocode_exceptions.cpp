// Codes and fixed texts of the geocoding exception family. The texts are
// what callers log and compare, so they keep their exact wording.
#include "geocoding/geocode_exceptions.h"

#include "common/exception_definitions.h"

namespace Wexo_ostrel {
namespace Geocoding {

// Defines the exception classes through one macro, each use giving the class, its base, a numeric
// code and a fixed text. Geocode_exception sits on Common::Exception with code 4000, and the ten
// others name it as their base, so a handler for Geocode_exception takes them all. Their codes run
// from 4001 to 4010 without a repeat, and a new class needs a number of its own to stay
// distinguishable. Code that throws them supplies a message and a component: the configuration
// reader raises 4001 and the reprojector 4003, both with an empty message and the geocoding
// component.
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Geocode_exception, Common::Exception, 4000, "Geocode exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Unsupported_file_format_exception, Geocode_exception, 4001,
                                  "Locator file has unsupported format.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Unsupported_spatial_reference_exception, Geocode_exception, 4002,
                                  "Locator file has unsupported spatial reference.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Unsupported_projection_transformation_exception,
                                  Geocode_exception, 4003, "Geometry can't reproject.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Geocoder_creation_exception, Geocode_exception, 4004,
                                  "Failed to create geocoder.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Intersections_not_supported_exception, Geocode_exception, 4005,
                                  "Locator does not support intersections geocoding functionality.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Uninitialized_geocode_task_exception, Geocode_exception, 4006,
                                  "Call to uninitialized geocode task.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Invalid_locator_properties_exception, Geocode_exception, 4007,
                                  "One or more of the locator's properties is invalid.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Required_field_missing_exception, Geocode_exception, 4008,
                                  "Input location is missing a required attribute.")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Cannot_read_address_exception, Geocode_exception, 4009,
                                  "Cannot read address from input cursor or reset() return false.")
// The misspelling is part of the text callers already match on.
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Reverse_geocoding_not_supported_exception, Geocode_exception,
                                  4010, "Locator does not support reverse geocoding functionlity.")

} // namespace Geocoding
} // namespace Wexo_ostrel
