#include "gavlin/gavlin_library.h"

namespace Gavlin {

const char* libraryVersion()
{
  return "10.26.0";
}

} // namespace Gavlin
