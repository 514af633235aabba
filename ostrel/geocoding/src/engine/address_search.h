// The search an index-based locator runs: the address parser over the
// locator's configuration and index, or a stand-in with scripted answers.
// The locator owns the search and serialises every call to it.
#pragma once

#include "engine/candidate.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Envelope;
class Point;
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

using Address = std::unordered_map<std::string, std::string>;
using Candidate_list = std::vector<std::shared_ptr<Candidate>>;

class Address_search {
public:
  virtual ~Address_search() = default;

  // Candidates for the address, in rank order; scores between 0 and 1.
  virtual void find_address(const Address& address, bool best_only, bool exact_presearch,
                            const std::shared_ptr<Geometry::Envelope>& extent,
                            Candidate_list& out) = 0;
  // What lies near the point, of the kind feature_type names.
  virtual void find_location(const Geometry::Point& point, double search_distance,
                             double max_distance, const std::string& feature_type,
                             Candidate_list& out) = 0;
  // Null when neither the index nor the configuration gives one.
  virtual std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const = 0;

protected:
  Address_search() = default;
  Address_search(const Address_search&) = default;
  Address_search& operator=(const Address_search&) = default;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
