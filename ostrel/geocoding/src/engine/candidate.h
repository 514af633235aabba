// One geocoding result: its score and rank, its match text, the reference
// record it came from, the candidates it was made from, and its own
// property set of computed values. A candidate shares the virtual row the
// parser gave it and binds that row to a record while values are read.
#pragma once

#include "engine/database_record.h"
#include "geocoding/property_set.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Geocoding {

class Virtual_row;
class Variant;

class Candidate {
public:
  Candidate() = default;
  Candidate(const Candidate&) = delete;
  Candidate& operator=(const Candidate&) = delete;

  double get_score() const { return score_; }
  void set_score(double score) { score_ = score; }
  double get_rank() const { return rank_; }
  void set_rank(double rank) { rank_ = rank; }
  const std::wstring& get_text() const { return text_; }
  void set_text(std::wstring text) { text_ = std::move(text); }

  // The geometry set on the candidate, else its record's (null when it has
  // neither).
  std::shared_ptr<Geometry::Geometry> get_geometry() const;
  void set_geometry(std::shared_ptr<Geometry::Geometry> geometry) { geometry_ = std::move(geometry); }
  // The record's value of the field as text, or with the field number
  // 4294967295 the geometry. Internal error without a record.
  bool get_value(std::uint32_t field, Variant& out);

  const std::shared_ptr<Database_record>& get_record() const { return record_; }
  void set_record(std::shared_ptr<Database_record> record) { record_ = std::move(record); }
  // The record a candidate made from this one reads when it formats values
  // of this source.
  void set_original_record(std::shared_ptr<Database_record> record) { original_record_ = std::move(record); }
  void set_virtual_row(std::shared_ptr<Virtual_row> row) { row_ = std::move(row); }

  void add_source_candidate(std::shared_ptr<Candidate> source) { sources_.push_back(std::move(source)); }
  // Throws std::out_of_range "Candidate index is out of range".
  const std::shared_ptr<Candidate>& get_source_candidate(std::uint32_t index) const;
  std::uint32_t get_source_candidates_count() const { return static_cast<std::uint32_t>(sources_.size()); }

  Property_set* get_properties() { return &properties_; }
  void set_property(const std::string& name, const Variant& value) { properties_.set_property(name, value); }
  void set_property(const std::string& name, Variant&& value) {
    properties_.set_property(name, std::move(value));
  }

  // Bind the virtual row (when there is one) to this candidate's record, to
  // the original record of a source, or to nothing; always with this
  // candidate's property set.
  void set_data();
  void set_data(const Candidate& source);
  void reset_data();

private:
  double score_ = 0.0;
  double rank_ = 0.0;
  std::wstring text_;
  std::shared_ptr<Geometry::Geometry> geometry_;
  std::shared_ptr<Database_record> record_;
  std::shared_ptr<Database_record> original_record_;
  std::shared_ptr<Virtual_row> row_;
  std::vector<std::shared_ptr<Candidate>> sources_;
  Property_set_impl properties_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
