// Definitions of the geodatabase exception family from its one table.
#include "geodatabase/geodatabase_exception.h"

#include "common/exception_definitions.h"

namespace Wexo_ostrel {
namespace Geodatabase {

OSTREL_DEFINE_EXCEPTION_WITH_CODE(Geodatabase_exception, Common::Exception,
                                  GEODATABASE_EXCEPTION_BASE_CODE, GEODATABASE_EXCEPTION_BASE_TEXT)

#define GEODATABASE_DEFINE_EXCEPTION_(Name, Code, Text)                                            \
  OSTREL_DEFINE_EXCEPTION_WITH_CODE(Name, Geodatabase_exception, Code, Text)
GEODATABASE_EXCEPTIONS(GEODATABASE_DEFINE_EXCEPTION_)
#undef GEODATABASE_DEFINE_EXCEPTION_

} // namespace Geodatabase
} // namespace Wexo_ostrel
