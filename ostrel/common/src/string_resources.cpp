// The grid display strings, filled once with their default texts.
#include "common/string_resources.h"

namespace Wexo_ostrel {
namespace Common {

String_resources::String_resources()
    : strings_{"e",
               "n",
               "Arctic Circle",
               "Tropic of Cancer",
               "Equator",
               "Tropic of Capricorn",
               "Antarctic Circle",
               "Prime Meridian",
               "e",
               "n",
               "w",
               "s"}
{
}

} // namespace Common
} // namespace Wexo_ostrel
