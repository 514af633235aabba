// One reference record as the matcher sees it: an id, field texts by field
// number and a geometry. The record cursor reads them from the index; a
// virtual row computes them from its data fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Geocoding {

class Database_record {
public:
  virtual ~Database_record() = default;
  virtual std::uint32_t get_id() = 0;
  // Fills text with the field's text; false when the record has none.
  virtual bool get_value(std::uint32_t field, std::wstring& text) = 0;
  virtual bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) = 0;

protected:
  Database_record() = default;
  Database_record(const Database_record&) = default;
  Database_record& operator=(const Database_record&) = default;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
