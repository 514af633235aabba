// Grid references are always read at 1 m precision: each half of the digits
// is padded with zeros or cut to five places before the conversion.
#include "engine/plugins/mgrs_plugins.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"
#include "engine/plugins/text_plugins.h"

#include "common/string_utils.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Both plugins convert through this one WGS 1984 object. It is built on the first call and lives
// until the program ends; C++ runs the initialisation of a local static once, even when threads
// race to it.
const std::shared_ptr<Geometry::Spatial_reference>& wgs84()
{
  static const std::shared_ptr<Geometry::Spatial_reference> sr =
      Geometry::Spatial_reference::create(4326);
  return sr;
}

// An absent property reads as 0, which initialize accepts but calculate later answers with the
// locator-settings error.
std::int32_t read_option(const Property_set& properties)
{
  Variant value;
  if (!properties.get_property("GZDand100kmIDOption", value))
    return 0;
  switch (value.type()) {
  case Variant_type::empty:
  case Variant_type::boolean:
  case Variant_type::integer:
  case Variant_type::real:
    return static_cast<std::int32_t>(value);
  case Variant_type::text: {
    std::string narrow;
    Common::String_utils::wstring_to_string(value.get_text(), narrow);
    std::int64_t option = 0;
    Common::String_utils::str_to_int64(narrow.c_str(), narrow.size(), option);
    // Keeps the low 32 bits of the parsed number, so 4294967298 would count as option 2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(option));
  }
  // A type with no numeric reading, such as a geometry, stops initialisation instead of counting
  // as 0.
  default:
    throw std::runtime_error("Variant casting issue");
  }
}

// The point a text names, or false when it names none.
bool convert_reference(const std::wstring& text, Geometry::Point_2D& out)
{
  std::string narrow;
  Common::String_utils::wstring_to_string(text, narrow);
  std::vector<Geometry::Point_2D> points;
  try {
    points = wgs84()->from_military_grid({narrow}, Geometry::Spatial_reference::mgrs_automatic);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so without this handler running out of memory would
    // look like a text that names no place.
    throw;
  } catch (const std::exception&) {
    return false;
  }
  if (points.empty())
    return false;
  out = points.front();
  // NaN is unequal to itself, so this turns down a point with a NaN coordinate.
  return out.x == out.x && out.y == out.y;
}

} // namespace

void Plugin_MGRS::initialize(Property_set& properties, std::vector<Equivalency_table*>*,
                             const Plugin_field_map&)
{
  option_ = read_option(properties);
  get_property<std::wstring>(properties, "GZDDefaultValue", std::wstring(), gzd_default_);
  get_property<std::wstring>(properties, "100kmIDDefaultValue", std::wstring(), square_default_);
}

void Plugin_MGRS::consider_100km_id_option(std::wstring& zone, std::wstring& band,
                                           std::wstring& square, bool polar) const
{
  const std::wstring* gzd = nullptr;
  const std::wstring* id = nullptr;
  switch (option_) {
  case 0:
    throw_invalid_locator_properties();
  case 1:
    gzd = &gzd_default_;
    id = &square_default_;
    break;
  case 2:
    gzd = &last_gzd_;
    id = &last_square_;
    break;
  default:
    return;
  }
  // A zone-and-band text under three characters leaves all three elements alone. "33U" splits into
  // zone "33" and band "U". With option 2, nothing is remembered before the first reference, so 32
  // N AA stays in force.
  if (gzd->size() > 2) {
    if (!polar)
      zone = gzd->substr(0, 2);
    band = gzd->substr(2, 1);
    square = *id;
  }
}

void Plugin_MGRS::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  // Cleared first, so that each early return below leaves an empty result.
  result = Variant();
  const std::uint32_t n = values ? values->size() : 0;
  if (n > 4)
    throw_invalid_locator_properties();
  // Later sources overwrite earlier ones: these values, then the option's defaults, then the
  // elements passed in. The defaults must therefore be applied before the parameters are read.
  std::wstring zone = L"32";
  std::wstring band = L"N";
  std::wstring square = L"AA";
  std::wstring digits = L"000000000000";
  const bool polar = n > 0 && text_parameter(*values, 0) == L"_UPS_";
  consider_100km_id_option(zone, band, square, polar);
  if (n == 4 && !polar) {
    zone = text_parameter(*values, 0);
    // Zone "4" becomes "04", because the code that remembers the reference cuts the text at fixed
    // positions.
    if (zone.size() == 1)
      zone.insert(0, L"0");
  }
  // Elements are counted from the end: with two, index 0 is the square and index 1 the digits,
  // while zone and band keep their defaults.
  if (n >= 3)
    band = text_parameter(*values, n - 3);
  if (n >= 2)
    square = text_parameter(*values, n - 2);
  if (n >= 1)
    digits = text_parameter(*values, n - 1);
  zone = trim_text(zone);
  band = trim_text(band);
  square = trim_text(square);
  digits = trim_text(digits);
  if (digits.size() < 2)
    return;

  std::wstring easting;
  std::wstring northing;
  const std::size_t space = digits.find(L' ');
  if (space == std::wstring::npos) {
    // An odd run gets a zero at its end so that it halves evenly: "12345" becomes "123450", then
    // 123 and 450.
    if (digits.size() % 2 != 0)
      digits += L'0';
    easting = digits.substr(0, digits.size() / 2);
    northing = digits.substr(digits.size() / 2);
  } else {
    easting = digits.substr(0, space);
    northing = trim_text(digits.substr(space));
  }
  // Five zeros are enough to fill even an empty half, and the cut below drops the surplus without
  // rounding: "12" gives 12000, "1234567" gives 12345.
  easting += L"00000";
  northing += L"00000";
  std::wstring text = trim_text((polar ? std::wstring() : zone) + band + square +
                                easting.substr(0, 5) + northing.substr(0, 5));
  upper_case_in_place(text);

  // A reference that names no place gives no candidate: a point at (0, 0)
  // would be a confident answer in the wrong place. It does not become the
  // last reference either.
  Geometry::Point_2D at;
  if (!convert_reference(text, at))
    return;
  if (text.size() > 4) {
    // "32NAA1200034000" is remembered as "32N" and "AA", the form consider_100km_id_option takes
    // apart on the next call with option 2.
    last_gzd_ = text.substr(0, 3);
    last_square_ = text.substr(3, 2);
  }
  auto candidate = std::make_shared<Candidate>();
  candidate->set_geometry(std::make_shared<Geometry::Point>(at));
  // The text is moved away here, so the code that remembers its parts has to stay above.
  candidate->set_text(std::move(text));
  candidate->set_score(1.0);
  result = Variant(std::move(candidate));
}

void Plugin_MGRS_reverse::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                     const Plugin_field_map&)
{
}

void Plugin_MGRS_reverse::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  if (!values || values->size() != 2)
    throw_invalid_locator_properties();
  Variant value;
  values->get_value(0, value);
  if (value.type() != Variant_type::geometry || !value.get_geometry())
    throw_plugin_internal_error();
  const Geometry::Geometry& geometry = *value.get_geometry();
  Geometry::Point_2D p;
  if (geometry.get_geometry_type() == Geometry::Geometry::enum_point) {
    p = static_cast<const Geometry::Point&>(geometry).get_xy();
  } else if (Geometry::Geometry::is_multi_path(geometry.get_geometry_type())) {
    const auto& path = static_cast<const Geometry::Multi_path&>(geometry);
    // A path without points has no last vertex to read.
    if (path.get_point_count() == 0)
      throw_plugin_internal_error();
    p = path.get_xy(path.get_point_count() - 1);
  } else {
    throw_plugin_internal_error();
  }
  const std::vector<std::string> references =
      wgs84()->to_military_grid(Geometry::Spatial_reference::mgrs_automatic, 5, true, true, {p});
  std::wstring reference;
  // When the conversion returns nothing, the candidate is still made, with an empty "MGRS" text.
  if (!references.empty())
    Common::String_utils::string_to_wstring(references.front(), reference);
  auto candidate = std::make_shared<Candidate>();
  candidate->set_geometry(std::make_shared<Geometry::Point>(p));
  candidate->set_property("MGRS", Variant(std::move(reference)));
  result = Variant(std::move(candidate));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
