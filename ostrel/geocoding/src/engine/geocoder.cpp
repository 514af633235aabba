// The locator interface's out-of-line members and the checked setter of
// the index storage budget.
#include "geocoding/geocoder.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geocoding {

void Geocoder_settings::set_memory_limit(std::uint64_t bytes)
{
  constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
  memory_limit = static_cast<std::uint32_t>(bytes < largest ? bytes : largest);
}

Geocoder::~Geocoder() = default;

} // namespace Geocoding
} // namespace Wexo_ostrel
