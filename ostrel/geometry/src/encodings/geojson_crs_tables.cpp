// The lookups of GeoJSON coordinate-reference-system identifiers. A link is
// recognised by its path alone, whatever its scheme and host, so that the
// registries' mirrors and both the bare and the www. host names resolve.
#include "encodings/geojson_crs_tables.h"

#include "common/string_utils.h"
#include "geometry/geometry_exception.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Turns the texts that name a coordinate reference system into numeric IDs, and three of the IDs
// back into URNs. The public methods check the outer form, then share get_wkid_from_crs_code_ for
// numeric codes and two small tables for fixed names. Inside, -1 stands for no match: most public
// lookups turn it into an exception, while the link lookup returns it.
struct Row {
  const char* name;
  int wkid;
};

// The row with -1 ends the table, as the loops test only for that; new rows must go before it.
const Row crs_identifiers_ogc_urn[] = {{"CRS84", 4326}, {"CRS83", 4269}, {"CRS27", 4267}, {"", -1}};
const Row crs_identifiers_href[] = {{"/ref/sr-org/6928/ogcwkt/", 3857}, {"", -1}};

const char urn_prefix[] = "urn:ogc:def:crs:";
// The length without the closing zero, and so the position where the authority starts in a URN.
constexpr std::size_t urn_prefix_size = 16;

bool starts_with(const std::string& s, const char* prefix, std::size_t at = 0)
{
  // The test of at is needed because compare throws when the position lies beyond the end of the
  // string.
  return at <= s.size() && s.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool has_authority(const std::string& s, std::size_t at)
{
  return starts_with(s, "EPSG:", at) || starts_with(s, "WEXO:", at);
}

void bad()
{
  throw_no_assert_invalid_argument_exception("");
}

} // namespace

int GeoJSON_crs_tables::get_wkid_from_crs_code_(const std::string& text, std::size_t start,
                                                std::size_t end)
{
  // An empty code gives 0 and not an error, so "EPSG:" alone yields 0.
  if (start >= end)
    return 0;
  std::size_t length = end - start;
  if (length > 99)
    bad();
  std::int32_t value = 0;
  // The number must fill the whole range; "4326x" is refused rather than read as 4326.
  if (Common::String_utils::str_to_int32(text.data() + start, length, value) != length)
    bad();
  return value;
}

int GeoJSON_crs_tables::get_wkid_from_crs_short_form(const std::string& text)
{
  if (!has_authority(text, 0))
    throw_not_implemented_exception("");
  // Both authorities with their colon are 5 characters long, so the code starts at 5.
  int wkid = get_wkid_from_crs_code_(text, 5, text.size());
  if (wkid == -1)
    throw_no_assert_invalid_argument_exception("no wkid for this crs");
  return wkid;
}

int GeoJSON_crs_tables::get_wkid_from_crs_name(const std::string& text)
{
  if (has_authority(text, 0))
    return get_wkid_from_crs_short_form(text);
  return get_wkid_from_crs_urn(text);
}

int GeoJSON_crs_tables::get_wkid_from_crs_urn_(const std::string& text)
{
  if (has_authority(text, urn_prefix_size)) {
    // Taking the text after the last colon skips a version, present or empty:
    // "urn:ogc:def:crs:EPSG::4326" gives 4326.
    std::size_t last = text.rfind(':');
    return get_wkid_from_crs_code_(text, last + 1, text.size());
  }
  return get_wkid_from_crs_ogc_urn_(text);
}

int GeoJSON_crs_tables::get_wkid_from_crs_ogc_urn_(const std::string& text)
{
  if (!starts_with(text, "OGC:", urn_prefix_size))
    return -1;
  const std::string name = text.substr(text.rfind(':') + 1);
  for (const Row* r = crs_identifiers_ogc_urn; r->wkid != -1; ++r)
    if (name == r->name)
      return r->wkid;
  return -1;
}

int GeoJSON_crs_tables::get_wkid_from_crs_urn(const std::string& text)
{
  int wkid = starts_with(text, urn_prefix) ? get_wkid_from_crs_urn_(text) : -1;
  if (wkid == -1)
    throw_not_implemented_exception("");
  return wkid;
}

int GeoJSON_crs_tables::get_wkid_from_crs_ogc_urn(const std::string& text)
{
  int wkid = starts_with(text, urn_prefix) ? get_wkid_from_crs_ogc_urn_(text) : -1;
  if (wkid == -1)
    throw_not_implemented_exception("");
  return wkid;
}

int GeoJSON_crs_tables::get_wkid_from_crs_href(const std::string& text)
{
  // The path starts at the first "/" after the scheme and host.
  std::size_t host = 0;
  if (starts_with(text, "http://"))
    host = 7;
  else if (starts_with(text, "https://"))
    host = 8;
  const std::size_t path = text.find('/', host);
  // No path, or nothing where the host should be, as in a text that begins with a slash.
  if (path == std::string::npos || path == host)
    return -1;
  if (starts_with(text, "/ref/epsg/", path)) {
    // "/ref/epsg/" has 10 characters. The code runs to the next slash, which must be there; what
    // follows it is ignored.
    const std::size_t start = path + 10;
    const std::size_t end = text.find('/', start);
    if (end == std::string::npos)
      bad();
    return get_wkid_from_crs_code_(text, start, end);
  }
  if (starts_with(text, "/def/crs/EPSG/", path))
    return get_wkid_from_crs_code_(text, text.rfind('/') + 1, text.size());
  // The rest of the text must equal the table entry in full, closing slash included.
  for (const Row* r = crs_identifiers_href; r->wkid != -1; ++r)
    if (text.compare(path, std::string::npos, r->name) == 0)
      return r->wkid;
  return -1;
}

std::string GeoJSON_crs_tables::get_crs_ogc_urn_from_wkid(int wkid)
{
  for (const Row* r = crs_identifiers_ogc_urn; r->wkid != -1; ++r)
    if (r->wkid == wkid)
      return std::string("urn:ogc:def:crs:OGC:1.3:") + r->name;
  throw_invalid_call_exception("");
}

} // namespace Geometry
} // namespace Wexo_ostrel
