// The geocoding engine's exception family. Every class derives from
// Geocode_exception, so a handler catches the whole family or one
// condition. The index readers raise them with an empty message and the
// geocoding component number; the class and its code say what went wrong.
#pragma once

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geocoding {

OSTREL_DECLARE_EXCEPTION_WITH_CODE(Geocode_exception, Common::Exception)
// A locator file (or one of its index items) the engine cannot read.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Unsupported_file_format_exception, Geocode_exception)

} // namespace Geocoding
} // namespace Wexo_ostrel
