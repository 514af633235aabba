// Copies and moves of address candidates. Moves spell out that the source
// is left empty: standard containers only promise "valid but unspecified",
// and callers test a moved-from candidate's address.
#include "geocoding/address_candidate.h"

#include "geometry/geometry.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

Address_candidate::Address_candidate(const Address_candidate& other)
    : address(other.address), score(other.score),
      location(other.location ? std::shared_ptr<Geometry::Geometry>(other.location->clone())
                              : nullptr),
      attributes(other.attributes)
{
}

Address_candidate::Address_candidate(Address_candidate&& other) noexcept
    : address(std::move(other.address)), score(other.score), location(std::move(other.location)),
      attributes(std::move(other.attributes))
{
  other.address.clear();
  other.location.reset();
  other.attributes.clear();
}

Address_candidate& Address_candidate::operator=(Address_candidate other) noexcept
{
  swap(other);
  return *this;
}

Address_candidate::~Address_candidate() = default;

void Address_candidate::swap(Address_candidate& other) noexcept
{
  address.swap(other.address);
  std::swap(score, other.score);
  location.swap(other.location);
  attributes.swap(other.attributes);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
