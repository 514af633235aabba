// The geocoding engine's exception family. Every class derives from
// Geocode_exception, so a handler catches the whole family or one
// condition. The engine raises them with an empty message and the
// geocoding component number; the class and its code say what went wrong.
#pragma once

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geocoding {

OSTREL_DECLARE_EXCEPTION_WITH_CODE(Geocode_exception, Common::Exception)
// A locator file (or one of its index items) the engine cannot read.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Unsupported_file_format_exception, Geocode_exception)
// A locator whose data names no usable spatial reference.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Unsupported_spatial_reference_exception, Geocode_exception)
// A reprojection lacking its input or output spatial reference.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Unsupported_projection_transformation_exception,
                                   Geocode_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Geocoder_creation_exception, Geocode_exception)
// An intersection asked of a locator without intersection support.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Intersections_not_supported_exception, Geocode_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Uninitialized_geocode_task_exception, Geocode_exception)
// A locator, parser or index setting that is missing or malformed.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Invalid_locator_properties_exception, Geocode_exception)
// An address that lacks an input the locator needs.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Required_field_missing_exception, Geocode_exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Cannot_read_address_exception, Geocode_exception)
// A reverse search asked of a locator that cannot do one.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Reverse_geocoding_not_supported_exception, Geocode_exception)

} // namespace Geocoding
} // namespace Wexo_ostrel
