// CreatePointMGRS turns a military grid reference typed in up to four
// elements (zone number or "_UPS_", latitude band, 100 km square, digits)
// into a point candidate; ReverseMGRS gives a point or the last vertex of a
// line its reference at 1 m precision. Both convert on WGS 1984 and let the
// conversion choose the lettering from the datum.
//
// CreatePointMGRS remembers the zone and square of its last reference for
// the option that fills missing elements from it, so one object serves one
// request at a time.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_MGRS final : public Plugin_method {
public:
  // "GZDand100kmIDOption": 0 (or absent) refuses every reference, 1 fills
  // missing elements from "GZDDefaultValue" and "100kmIDDefaultValue", 2
  // from the last reference made, anything else from 32 N AA alone.
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // n = 0..4 elements, the last ones of zone, band, square, digits. Digits
  // are one group (halved) or two separated by a space, each read to five
  // places. result = a candidate at the reference with its upper-case text
  // and score 1; empty with fewer than two digits or when the reference
  // does not convert.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

  // Fills zone, band and square from the option's defaults; the zone stays
  // as it is for a polar reference. Option 0 raises the locator-settings
  // error.
  void consider_100km_id_option(std::wstring& zone, std::wstring& band, std::wstring& square,
                                bool polar) const;

  // Zone and band, and square, of the last reference made.
  const std::wstring& last_gzd() const { return last_gzd_; }
  const std::wstring& last_square() const { return last_square_; }

private:
  std::int32_t option_ = 0;
  std::wstring gzd_default_;
  std::wstring square_default_;
  std::wstring last_gzd_;
  std::wstring last_square_;
};

class Plugin_MGRS_reverse final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // A point, polyline or polygon (its last vertex), as WGS 1984 longitude
  // and latitude, and a second parameter that is not read. result = a
  // candidate at that position with the property "MGRS".
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
