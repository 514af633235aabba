// Identifier texts of GeoJSON coordinate reference systems (short forms,
// names, OGC URNs, links) turned into well-known IDs. Links are only
// parsed, never fetched.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class GeoJSON_crs_tables {
public:
  // "EPSG:n" or "WEXO:n"; other text: Not_implemented_exception.
  static int get_wkid_from_crs_short_form(const std::string& text);
  // A short form or a URN.
  static int get_wkid_from_crs_name(const std::string& text);
  static int get_wkid_from_crs_urn(const std::string& text);
  static int get_wkid_from_crs_ogc_urn(const std::string& text);
  // −1 for a link of no known form.
  static int get_wkid_from_crs_href(const std::string& text);
  // "urn:ogc:def:crs:OGC:1.3:CRS84" for 4326, likewise 4269 and 4267;
  // Invalid_call_exception for any other ID.
  static std::string get_crs_ogc_urn_from_wkid(int wkid);

private:
  static int get_wkid_from_crs_urn_(const std::string& text);
  static int get_wkid_from_crs_ogc_urn_(const std::string& text);
  static int get_wkid_from_crs_code_(const std::string& text, std::size_t start, std::size_t end);
};

} // namespace Geometry
} // namespace Wexo_ostrel
