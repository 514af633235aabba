// The locator that answers from the engine's own files: the binary
// configuration beside its description file (".locb") and, when the
// configuration names reference data, the compound index (".lox"). The
// address parser does the searching; the locator holds the locator-level
// limits (the two score thresholds, the exact presearch, the side offset),
// carries geometries between the caller's spatial reference and its own,
// and turns the parser's candidates into address candidates with the
// output fields the configuration lists.
//
// Threading: opening, geocoding, reverse geocoding and the spatial
// reference query hold the locator's recursive mutex for their whole run,
// so one locator serves one request at a time; separate locators run in
// parallel. The field accessors do not lock: the fields never change after
// opening.
#pragma once

#include "engine/address_search.h"
#include "engine/mapping_schema.h"
#include "geocoding/geocoder.h"
#include "geocoding/property_set.h"
#include "geometry/point_2d.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Geometry_reprojector;
class Halvenn_configuration;
class Memory_manager;

class Halvenn_locator final : public Geocoder {
public:
  // Opens the locator whose description file is path: its ".locb" (which
  // must open: File_not_found_exception), its ".lox" when the configuration
  // has datasource fields, and the parser over both. properties holds the
  // description file's entries; memory_manager may be null (the locator
  // then makes its own budget of settings.memory_limit bytes).
  // Unsupported_spatial_reference_exception when neither the index nor the
  // configuration gives a spatial reference.
  Halvenn_locator(const std::string& path, const std::shared_ptr<Property_set>& properties,
                  const Geocoder_settings& settings,
                  const std::shared_ptr<Memory_manager>& memory_manager);
  // A locator over a configuration read already and the search that
  // answers for it.
  Halvenn_locator(std::shared_ptr<Halvenn_configuration> configuration,
                  std::shared_ptr<Address_search> search);
  ~Halvenn_locator() override;

  const std::vector<Field>& get_address_fields() const override { return address_fields_; }
  const std::vector<Field>& get_candidate_fields() const override { return candidate_fields_; }
  const std::vector<Field>& get_intersection_candidate_fields() const override
  {
    return intersection_candidate_fields_;
  }
  const Field* get_single_line_field() const override { return single_line_field_.get(); }
  const std::string& get_geocoder_description() const override { return description_; }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override;

  // Candidates whose score is not below the minimum match score
  // (min_match_score) or the minimum candidate score, in the parser's
  // order. Required_field_missing_exception for an empty address.
  void geocode_address(const Address& address, bool min_match_score, bool search_option,
                       const std::vector<std::string>* output_fields,
                       const std::shared_ptr<Geometry::Envelope>& search_extent,
                       const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                       std::vector<Address_candidate>& candidates) override;
  // The parser's answers near the location, each with the score 100;
  // distance in meters. Intersections_not_supported_exception when an
  // intersection is asked of a locator without them (before anything
  // else); Invalid_locator_properties_exception when the configuration has
  // no reverse mode of that kind.
  void reverse_geocode(const Geometry::Point& location, double distance, bool intersection,
                       const std::vector<std::string>* output_fields,
                       const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                       std::vector<Address_candidate>& candidates) override;

  double min_match_score() const { return min_match_score_; }
  double min_candidate_score() const { return min_candidate_score_; }
  bool exact_presearch() const { return exact_presearch_; }
  double side_offset() const { return side_offset_; }

  // Which output fields a step of candidate conversion takes.
  using Output_filter = bool (*)(const Mapping_schema::Output_field&);

private:
  void finish_opening_();

  std::shared_ptr<Address_search> parser_;
  std::shared_ptr<Halvenn_configuration> configuration_;
  std::vector<Field> candidate_fields_;
  std::vector<Field> intersection_candidate_fields_;
  std::vector<Field> address_fields_;
  std::string description_;
  std::shared_ptr<Field> single_line_field_;
  double side_offset_ = 0.0;
  double min_match_score_ = 90.0;
  double min_candidate_score_ = 10.0;
  bool exact_presearch_ = false;
  bool supports_intersections_ = false;
  // Working lists of a request, kept between requests (under the mutex) so
  // that a large answer does not allocate them anew each time; emptied
  // when a request ends, so that they hold no candidate.
  Candidate_list found_;
  std::vector<Candidate*> kept_;
  std::vector<std::shared_ptr<Geometry::Geometry>> locations_;
  std::vector<Geometry::Point_2D> coordinates_;
};

// "Locator.locb" from "Locator.loc", "Locator" or "dir.v2/Locator": the
// file name's extension (from its last ".") replaced, or added when it
// has none.
std::string replace_extension(const std::string& path, const std::string& extension);

} // namespace Geocoding
} // namespace Wexo_ostrel
