// What every on-device locator offers: its fields, its description and
// spatial reference, geocoding and reverse geocoding. Callers hold a
// locator by shared pointer and reach it only through this interface.
#pragma once

#include "geocoding/address_candidate.h"
#include "geocoding/field.h"

#include <cstdint>
#include <memory>
#include <mutex>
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

// Engine-wide settings a locator is opened with; a plain value.
struct Geocoder_settings {
  static constexpr std::uint32_t default_memory_limit = 209715200; // 200 MiB

  // Budget of the locator's index storage, in bytes.
  std::uint32_t memory_limit = default_memory_limit;
  // Load the index dictionaries on opening instead of leaving them to the
  // memory manager.
  bool preload_dictionaries = false;
  bool cache_relations = false;
  bool exclude_redundant_relations = false;

  // Sets the budget from a byte count that may exceed 32 bits (a count
  // computed from megabytes or gigabytes); larger counts give the largest
  // budget instead of wrapping to a small one.
  void set_memory_limit(std::uint64_t bytes);
};

class Geocoder {
public:
  using Address = std::unordered_map<std::string, std::string>;

  // Opens the locator whose description file (".loc") is path: a composite
  // when the file names participating locators, else an index-based one.
  // The first form takes the default settings changed by the file's
  // engine-wide keys; explicit settings win over those keys.
  // std::invalid_argument for an empty path, File_not_found_exception for
  // a file that cannot be opened; the locators' own exceptions pass on.
  static std::shared_ptr<Geocoder> create(const std::string& path);
  static std::shared_ptr<Geocoder> create(const std::string& path,
                                          const Geocoder_settings& settings);

  virtual ~Geocoder();

  virtual const std::vector<Field>& get_address_fields() const = 0;
  virtual const std::vector<Field>& get_candidate_fields() const = 0;
  virtual const std::vector<Field>& get_intersection_candidate_fields() const = 0;
  // The field taking a whole address as one line; null when there is none.
  virtual const Field* get_single_line_field() const = 0;
  // UTF-8.
  virtual const std::string& get_geocoder_description() const = 0;
  virtual std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const = 0;

  // Clears candidates and fills it with the matches of address (input field
  // name to value, exact keys). min_match_score holds candidates to the
  // locator's minimum match score instead of its minimum candidate score;
  // search_option is handed on to the address search. A null extent
  // searches everywhere; a null output spatial reference gives locations in
  // the locator's own.
  virtual void geocode_address(const Address& address, bool min_match_score, bool search_option,
                               const std::vector<std::string>* output_fields,
                               const std::shared_ptr<Geometry::Envelope>& search_extent,
                               const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                               std::vector<Address_candidate>& candidates) = 0;
  // Clears candidates and fills it with the address (or, with intersection
  // set, the nearest intersection) within distance of location.
  virtual void reverse_geocode(const Geometry::Point& location, double distance, bool intersection,
                               const std::vector<std::string>* output_fields,
                               const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                               std::vector<Address_candidate>& candidates) = 0;

  Geocoder(const Geocoder&) = delete;
  Geocoder& operator=(const Geocoder&) = delete;

protected:
  Geocoder() = default;

  // Implementations that serialise their calls lock this; it is recursive
  // so that an operation may call another of the same locator.
  std::recursive_mutex& mutex() const { return mutex_; }

private:
  mutable std::recursive_mutex mutex_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
