// The one member of the statement owners that is not a plain forward to
// the command: point searches by pixel tolerance, which no storage form of
// the layer can answer, are refused outright.
#include "geodatabase/binding.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

void Binding::bind_search_point(std::shared_ptr<Geometry::Point>, int)
{
  throw Common::Not_implemented_exception("", Common::component_geodatabase);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
