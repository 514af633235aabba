// The unit held by geodesic parameters: the caller's pointer, or one the
// parameters made or cloned themselves and delete with their data. A copy
// of the data (taken when a shared object changes) holds its own clone, so
// the copies never share a unit they would both delete.
#pragma once

#include "qt_api/geometry/unit.h"

#include <memory>

namespace Gavlin {

class Parameter_unit {
public:
  // A null unit becomes a meter unit of the parameters' own.
  explicit Parameter_unit(LinearUnit* given = nullptr)
  {
    if (given)
      unit_ = given;
    else
      own_meter_();
  }
  Parameter_unit(const Parameter_unit& other)
  {
    if (other.unit_) {
      owned_.reset(static_cast<LinearUnit*>(other.unit_->clone()));
      unit_ = owned_.get();
    }
  }
  Parameter_unit& operator=(const Parameter_unit&) = delete;

  LinearUnit* get() const { return unit_; }
  // Stores the pointer as given; a unit the parameters made stays alive
  // with them (the caller may still hold it from unit()).
  void set(LinearUnit* unit) { unit_ = unit; }

private:
  void own_meter_()
  {
    owned_ = std::make_unique<LinearUnit>(9001);
    unit_ = owned_.get();
  }

  std::unique_ptr<LinearUnit> owned_;
  LinearUnit* unit_ = nullptr;
};

} // namespace Gavlin
