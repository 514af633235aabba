// Codes and fixed texts of the geocoding exception family.
#include "geocoding/geocode_exceptions.h"

#include "common/exception_definitions.h"

namespace Wexo_ostrel {
namespace Geocoding {

OSTREL_DEFINE_EXCEPTION_WITH_CODE(Geocode_exception, Common::Exception, 4000, "Geocode exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Unsupported_file_format_exception, Geocode_exception, 4001,
                                  "Locator file has unsupported format.")

} // namespace Geocoding
} // namespace Wexo_ostrel
