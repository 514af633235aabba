// Source candidates and the row binding of a candidate.
#include "engine/candidate.h"

#include "engine/virtual_row.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

const std::shared_ptr<Candidate>& Candidate::get_source_candidate(std::uint32_t index) const {
  if (index >= sources_.size()) throw std::out_of_range("Candidate index is out of range");
  return sources_[index];
}

std::shared_ptr<Geometry::Geometry> Candidate::get_geometry() const {
  if (geometry_ || !record_) return geometry_;
  std::shared_ptr<Geometry::Geometry> from_record;
  record_->get_geometry(from_record);
  return from_record;
}

void Candidate::set_data() {
  if (row_) row_->set_data(record_, &properties_);
}

void Candidate::set_data(const Candidate& source) {
  if (row_) row_->set_data(source.original_record_, &properties_);
}

void Candidate::reset_data() {
  if (row_) row_->set_data(nullptr, nullptr);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
