// One answer of a geocode or reverse geocode: the matched address, its
// score, where it lies and its output values as text.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Geocoding {

class Address_candidate {
public:
  Address_candidate() = default;
  // A copy gets a location of its own, so that reprojecting or editing one
  // candidate's geometry never moves another's.
  Address_candidate(const Address_candidate& other);
  // The source keeps its score and is left with no address, location or
  // attributes.
  Address_candidate(Address_candidate&& other) noexcept;
  // Takes its argument by value: copies clone, moves take over.
  Address_candidate& operator=(Address_candidate other) noexcept;
  ~Address_candidate();

  void swap(Address_candidate& other) noexcept;

  std::string address;                                     // UTF-8
  double score = 0.0;                                      // higher is better
  std::shared_ptr<Geometry::Geometry> location;            // may be null
  std::unordered_map<std::string, std::string> attributes; // output field name to value
};

} // namespace Geocoding
} // namespace Wexo_ostrel
