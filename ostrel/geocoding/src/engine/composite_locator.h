// A locator that asks several participating locators in turn. Its
// description file lists the participants ("CL.Locator"), where their
// description files lie, how its own address fields feed each
// participant's fields, and its spatial reference; it has no index of its
// own. Every candidate it returns names the participant that found it in
// "Loc_name". The participants share one memory budget.
//
// A participant's folder comes from the composite's file and is resolved
// against the composite's own folder; a participant may not name the
// composite itself or one of the composites opening it, and composites
// nest at most Composite_chain::max_depth deep.
//
// Threading: the composite locks nothing; its participants serialise their
// own calls. Requests only read its members; reload_locators must not run
// beside a request.
#pragma once

#include "engine/configuration.h"
#include "engine/locator_factory.h"
#include "geocoding/geocoder.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Memory_manager;

class Composite_locator final : public Geocoder {
public:
  struct Participant {
    std::shared_ptr<Geocoder> locator;
    // The i-th names the composite field feeding the participant's i-th
    // address field.
    std::vector<std::string> inputs;
    std::string name;
  };

  // File_not_found_exception for an empty path;
  // Invalid_locator_properties_exception for address field lists of
  // different lengths or a participant that cannot be opened (unless
  // "CL.SkipBadLocators" lets it be left out).
  Composite_locator(const std::string& path, const Description_entries& entries,
                    const Geocoder_settings& settings,
                    const std::shared_ptr<Memory_manager>& memory_manager,
                    const Composite_chain* chain = nullptr);
  // A composite over participants opened already (the description's
  // participant entries are not read).
  Composite_locator(const Description_entries& entries, std::vector<Participant> participants);
  ~Composite_locator() override;

  void init_address_fields_from_properties(const Description_entries& entries);
  void setup_spatial_reference(const Description_entries& entries);
  void reload_locators(const std::string& path, const Description_entries& entries,
                       const Geocoder_settings& settings,
                       const std::shared_ptr<Memory_manager>& memory_manager,
                       const Composite_chain* chain = nullptr);

  const std::vector<Field>& get_address_fields() const override { return address_fields_; }
  const std::vector<Field>& get_candidate_fields() const override { return candidate_fields_; }
  const std::vector<Field>& get_intersection_candidate_fields() const override
  {
    return intersection_candidate_fields_;
  }
  const Field* get_single_line_field() const override { return single_line_field_.get(); }
  const std::string& get_geocoder_description() const override { return description_; }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return spatial_reference_;
  }

  // Each participant in turn, its candidates appended in its order and
  // sorted by score (stable) when "SortCandidates" is set. A participant
  // refusing intersections (4005) is passed over; any other geocoding
  // failure ends the request as a Geocode_exception of the same code.
  void geocode_address(const Address& address, bool min_match_score, bool search_option,
                       const std::vector<std::string>* output_fields,
                       const std::shared_ptr<Geometry::Envelope>& search_extent,
                       const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                       std::vector<Address_candidate>& candidates) override;
  // The candidates of the first participant that finds any.
  void reverse_geocode(const Geometry::Point& location, double distance, bool intersection,
                       const std::vector<std::string>* output_fields,
                       const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                       std::vector<Address_candidate>& candidates) override;

  const std::vector<Participant>& participants() const { return participants_; }
  const std::shared_ptr<Memory_manager>& memory_manager() const { return memory_manager_; }

private:
  void finish_(const Description_entries& entries);

  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  std::shared_ptr<Field> single_line_field_;
  std::vector<Field> address_fields_;
  std::string description_;
  std::vector<Participant> participants_;
  std::vector<Field> candidate_fields_;
  std::vector<Field> intersection_candidate_fields_;
  bool sort_candidates_ = false;
  std::shared_ptr<Memory_manager> memory_manager_;
};

// The folder a participant's workspace text names: the first "path" entry
// of its ";"-separated "key=value" tokens, a "wks" entry's parenthesised
// text searched the same way; quotes around a path removed. Empty when
// there is none or the parentheses do not balance.
std::string find_workspace_path(const std::string& workspace);
// The path with every "\" and "/" as one "/", a leading "\\" kept, empty
// parts dropped.
std::string native_path(const std::string& path);

} // namespace Geocoding
} // namespace Wexo_ostrel
