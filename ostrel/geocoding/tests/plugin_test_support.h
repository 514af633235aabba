// Shared helpers of the plugin tests: parameters held as plain values, a
// reference record with field texts and a geometry (handed out shared, in
// place or copied afresh), and the two failure
// checks every plugin table uses.
#pragma once

#include "engine/candidate.h"
#include "engine/database_record.h"
#include "engine/plugins/plugin_method.h"

#include "common/exception.h"
#include "geocoding/geocode_exceptions.h"
#include "geocoding/property_set.h"
#include "geometry/geometry.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace plugin_test {

class Value_list final : public Value_buffer {
public:
  Value_list() = default;
  explicit Value_list(std::vector<Variant> values) : values_(std::move(values)) {}
  std::uint32_t size() const override { return static_cast<std::uint32_t>(values_.size()); }
  bool get_value(std::uint32_t index, Variant& out) override
  {
    out = values_.at(index);
    return true;
  }
  const Variant& get_value_ex(std::uint32_t index) const override { return values_.at(index); }

private:
  std::vector<Variant> values_;
};

// How a record hands out its geometry: a share of the one it keeps, that
// one in place, or a new copy on every request; or, as the index's records
// do, telling a multipath's ends without making anything and making a new
// copy for every request of the geometry, which made() counts; or, as the
// index's records do once they hold a geometry, lending it in place and
// telling the ends kept beside it.
enum class Geometry_reads { shared, in_place, afresh, ends_told, ends_kept };

class Record final : public Database_record {
public:
  Record(std::map<std::uint32_t, std::wstring> fields, std::shared_ptr<Geometry::Geometry> geometry,
         Geometry_reads reads = Geometry_reads::shared)
      : fields_(std::move(fields)), reads_(reads)
  {
    set_geometry(std::move(geometry));
  }
  void set_geometry(std::shared_ptr<Geometry::Geometry> geometry)
  {
    geometry_ = geometry;
    kept_.set(std::move(geometry));
  }
  std::uint32_t get_id() override { return 1; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    const auto found = fields_.find(field);
    if (found == fields_.end())
      return false;
    text = found->second;
    return true;
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    const bool afresh = reads_ == Geometry_reads::afresh || reads_ == Geometry_reads::ends_told;
    if (afresh && geometry_) {
      out = std::shared_ptr<Geometry::Geometry>(geometry_->clone());
      ++made_;
    } else {
      out = geometry_;
    }
    return geometry_ != nullptr;
  }
  const std::shared_ptr<Geometry::Geometry>*
  get_geometry_view(std::shared_ptr<Geometry::Geometry>& scratch) override
  {
    if (reads_ == Geometry_reads::ends_kept)
      return kept_ ? &kept_.get() : nullptr;
    if (reads_ != Geometry_reads::in_place)
      return Database_record::get_geometry_view(scratch);
    return geometry_ ? &geometry_ : nullptr;
  }
  bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    if (reads_ == Geometry_reads::ends_kept)
      return kept_.get_path_ends(first, last);
    if (reads_ != Geometry_reads::ends_told)
      return Database_record::get_path_ends(first, last);
    // Read where it is kept, so that telling the ends makes nothing.
    reads_ = Geometry_reads::in_place;
    const bool told = Database_record::get_path_ends(first, last);
    reads_ = Geometry_reads::ends_told;
    return told;
  }
  bool get_kept_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    return reads_ == Geometry_reads::ends_kept && kept_.get_path_ends(first, last);
  }
  // Geometries made for requests so far.
  int made() const { return made_; }

private:
  std::map<std::uint32_t, std::wstring> fields_;
  std::shared_ptr<Geometry::Geometry> geometry_;
  // The same geometry with its ends, for ends_kept.
  Held_geometry kept_;
  Geometry_reads reads_;
  int made_ = 0;
};

inline bool throws_internal_error(const std::function<void()>& call)
{
  try {
    call();
  } catch (const Common::Internal_error_exception& e) {
    return std::string(e.message()).empty() && e.component() == Common::component_geocoding;
  }
  return false;
}

inline bool throws_invalid_properties(const std::function<void()>& call)
{
  try {
    call();
  } catch (const Invalid_locator_properties_exception& e) {
    return std::string(e.message()).empty() && e.component() == Common::component_geocoding;
  }
  return false;
}

inline bool throws_casting_issue(const std::function<void()>& call)
{
  try {
    call();
  } catch (const std::runtime_error& e) {
    return std::string(e.what()) == "Variant casting issue";
  }
  return false;
}

} // namespace plugin_test
} // namespace Geocoding
} // namespace Wexo_ostrel
