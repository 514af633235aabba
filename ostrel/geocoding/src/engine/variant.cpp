// Conversions of the engine's tagged value. Texts are wide and numbers are
// read from their UTF-8 form through String_utils, so that a value reads the
// same whatever locale the host application has set.
#include "geocoding/variant.h"

#include "engine/six_digit_text.h"

#include "common/string_utils.h"
#include "geocoding/gc_stricmp.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

using Common::String_utils;

const Variant s_null;

namespace {

[[noreturn]] void casting_issue()
{
  throw std::runtime_error("Variant casting issue");
}

std::string to_utf8(const std::wstring& text)
{
  std::string out;
  String_utils::wstring_to_string(text, out);
  return out;
}

bool text_to_bool(const std::wstring& text)
{
  return gc_stricmp(text, L"true") == 0 || text == L"1" || text == L"-1";
}

std::int32_t text_to_int(const std::wstring& text)
{
  const std::string utf8 = to_utf8(text);
  std::int64_t value = 0;
  String_utils::str_to_int64(utf8.c_str(), utf8.size(), value);
  // Keeps the low 32 bits, as a 64-bit read narrowed by the caller would.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

double text_to_double(const std::wstring& text)
{
  const std::string utf8 = to_utf8(text);
  double value = 0.0;
  String_utils::str_to_double(utf8.c_str(), utf8.size(), value);
  return value;
}

// As a default-formatted stream in the classic locale writes it (six
// significant digits, the shorter of fixed and scientific), without
// building a stream and its locale for every number.
std::string real_to_narrow_text(double value)
{
  return six_digit_text(value);
}

std::wstring real_to_text(double value)
{
  const std::string narrow = real_to_narrow_text(value);
  return std::wstring(narrow.begin(), narrow.end());
}

struct Unit_name {
  const wchar_t* name;
  Unit_type unit;
};

const Unit_name unit_names[] = {
    {L"ReferenceDataUnits", Unit_type::reference_data_units},
    {L"Inches", Unit_type::inches},
    {L"Points", Unit_type::points},
    {L"Feet", Unit_type::feet},
    {L"Yards", Unit_type::yards},
    {L"Miles", Unit_type::miles},
    {L"NauticalMiles", Unit_type::nautical_miles},
    {L"Millimeters", Unit_type::millimeters},
    {L"Centimeters", Unit_type::centimeters},
    {L"Meters", Unit_type::meters},
    {L"Kilometers", Unit_type::kilometers},
    {L"DecimalDegrees", Unit_type::decimal_degrees},
    {L"Decimeters", Unit_type::decimeters},
};

} // namespace

Variant::Variant(bool value) : type_(Variant_type::boolean)
{
  scalar_.boolean = value;
}
Variant::Variant(std::int32_t value) : type_(Variant_type::integer)
{
  scalar_.integer = value;
}
Variant::Variant(double value) : type_(Variant_type::real)
{
  scalar_.real = value;
}
Variant::Variant(std::wstring value) : type_(Variant_type::text), text_(std::move(value)) {}
Variant::Variant(const wchar_t* value) : Variant(std::wstring(value ? value : L"")) {}
Variant::Variant(std::shared_ptr<Geometry::Geometry> value)
    : type_(Variant_type::geometry), geometry_(std::move(value))
{
}
Variant::Variant(std::shared_ptr<Geometry::Spatial_reference> value)
    : type_(Variant_type::spatial_reference), spatial_reference_(std::move(value))
{
}
Variant::Variant(std::shared_ptr<Candidate> value)
    : type_(Variant_type::candidate), candidate_(std::move(value))
{
}
Variant::Variant(std::vector<Variant> value) : type_(Variant_type::array), array_(std::move(value))
{
}

Variant::Variant(const Variant& other)
{
  assign_(other);
}
Variant::Variant(Variant&& other) noexcept
{
  move_from_(other);
}
Variant::~Variant() = default;

Variant& Variant::operator=(const Variant& other)
{
  if (this == &other)
    return *this;
  if (type_ == Variant_type::array || type_ == Variant_type::candidate) {
    // Copy first: other may be an element of this value's own array, or
    // live in its candidate.
    Variant copy(other);
    *this = std::move(copy);
    return *this;
  }
  // Nothing this value holds can contain other: its payload is copied in
  // directly, a text into the storage this value already has.
  if (other.type_ == Variant_type::text) {
    if (type_ != Variant_type::text)
      drop_payload_();
    text_ = other.text_;
    type_ = Variant_type::text;
    return *this;
  }
  if (type_ == Variant_type::text)
    text_.clear();
  else if (type_ > Variant_type::real)
    drop_payload_();
  type_ = Variant_type::empty;
  assign_(other);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
  if (this == &other)
    return *this;
  if (type_ != Variant_type::array && type_ != Variant_type::candidate) {
    // Only an array or a candidate can hold `other` inside it: otherwise
    // this value's own payload (the one of its kind) goes and other's is
    // taken, with no temporary.
    switch (type_) {
    case Variant_type::text:
      text_.clear();
      break;
    case Variant_type::geometry:
      geometry_.reset();
      break;
    case Variant_type::spatial_reference:
      spatial_reference_.reset();
      break;
    default:
      break;
    }
    move_from_(other);
    return *this;
  }
  {
    Variant taken(std::move(other));
    // Drop the payloads of earlier kinds, so that an assigned value keeps
    // no geometry or candidate alive.
    text_.clear();
    geometry_.reset();
    candidate_.reset();
    spatial_reference_.reset();
    array_.clear();
    move_from_(taken);
  }
  return *this;
}

void Variant::assign_(const Variant& other)
{
  type_ = other.type_;
  switch (type_) {
  case Variant_type::text:
    text_ = other.text_;
    break;
  case Variant_type::geometry:
    geometry_ = other.geometry_;
    break;
  case Variant_type::spatial_reference:
    spatial_reference_ = other.spatial_reference_;
    break;
  case Variant_type::candidate:
    candidate_ = other.candidate_;
    break;
  case Variant_type::array:
    array_ = other.array_;
    break;
  default:
    scalar_ = other.scalar_;
    break;
  }
}

void Variant::move_from_(Variant& other) noexcept
{
  type_ = other.type_;
  switch (type_) {
  case Variant_type::text:
    text_ = std::move(other.text_);
    break;
  case Variant_type::geometry:
    geometry_ = std::move(other.geometry_);
    break;
  case Variant_type::spatial_reference:
    spatial_reference_ = std::move(other.spatial_reference_);
    break;
  case Variant_type::candidate:
    candidate_ = std::move(other.candidate_);
    break;
  case Variant_type::array:
    array_ = std::move(other.array_);
    break;
  default:
    scalar_ = other.scalar_;
    break;
  }
}

void Variant::drop_payload_()
{
  switch (type_) {
  case Variant_type::text:
    text_.clear();
    break;
  case Variant_type::geometry:
    geometry_.reset();
    break;
  case Variant_type::spatial_reference:
    spatial_reference_.reset();
    break;
  case Variant_type::candidate: {
    // Taken out first, so that this value is already consistent while the
    // old payload is destroyed.
    std::shared_ptr<Candidate> old = std::move(candidate_);
    type_ = Variant_type::empty;
    break;
  }
  case Variant_type::array: {
    std::vector<Variant> old = std::move(array_);
    type_ = Variant_type::empty;
    break;
  }
  default:
    break;
  }
}

void Variant::set_text(std::wstring value)
{
  // value is a parameter of its own, so it may have come from this value's
  // payload.
  if (type_ > Variant_type::text)
    drop_payload_();
  text_ = std::move(value);
  type_ = Variant_type::text;
}

void Variant::set_text(const wchar_t* text, std::size_t length)
{
  if (type_ > Variant_type::text) {
    // The characters may lie in the payload about to go.
    set_text(std::wstring(text, length));
    return;
  }
  text_.assign(text, length);
  type_ = Variant_type::text;
}

Variant::operator bool() const
{
  switch (type_) {
  case Variant_type::empty:
    return false;
  case Variant_type::boolean:
    return scalar_.boolean;
  case Variant_type::integer:
    return scalar_.integer > 0;
  case Variant_type::real:
    return scalar_.real > 0.0;
  case Variant_type::text:
    return text_to_bool(text_);
  default:
    casting_issue();
  }
}

Variant::operator std::int32_t() const
{
  switch (type_) {
  case Variant_type::empty:
    return 0;
  case Variant_type::boolean:
    return scalar_.boolean ? 1 : 0;
  case Variant_type::integer:
    return scalar_.integer;
  case Variant_type::real: {
    // Out-of-range and NaN reals would make the cast undefined; they read
    // as the nearest 32-bit value (NaN as 0).
    const double r = scalar_.real;
    if (!(r == r))
      return 0;
    if (r >= 2147483647.0)
      return INT32_MAX;
    if (r <= -2147483648.0)
      return INT32_MIN;
    return static_cast<std::int32_t>(r);
  }
  case Variant_type::text:
    return text_to_int(text_);
  default:
    casting_issue();
  }
}

Variant::operator double() const
{
  switch (type_) {
  case Variant_type::empty:
    return 0.0;
  case Variant_type::boolean:
    return scalar_.boolean ? 1.0 : 0.0;
  case Variant_type::integer:
    return scalar_.integer;
  case Variant_type::real:
    return scalar_.real;
  case Variant_type::text:
    return text_to_double(text_);
  default:
    casting_issue();
  }
}

Variant::operator std::wstring() const
{
  switch (type_) {
  case Variant_type::empty:
    return std::wstring();
  case Variant_type::boolean:
    return scalar_.boolean ? L"true" : L"false";
  case Variant_type::integer:
    return std::to_wstring(scalar_.integer);
  case Variant_type::real:
    return real_to_text(scalar_.real);
  case Variant_type::text:
    return text_;
  default:
    casting_issue();
  }
}

std::string Variant::real_utf8_text(double value)
{
  return real_to_narrow_text(value);
}

std::string Variant::utf8_text() const
{
  switch (type_) {
  case Variant_type::real:
    return real_to_narrow_text(scalar_.real);
  case Variant_type::integer:
    return std::to_string(scalar_.integer);
  case Variant_type::text: {
    std::string out;
    Common::String_utils::wstring_to_string(text_, out);
    return out;
  }
  default: {
    std::string out;
    Common::String_utils::wstring_to_string(static_cast<std::wstring>(*this), out);
    return out;
  }
  }
}

Variant::operator Unit_type() const
{
  if (type_ != Variant_type::text)
    return Unit_type::reference_data_units;
  for (const Unit_name& u : unit_names)
    if (gc_stricmp(text_, u.name) == 0)
      return u.unit;
  return Unit_type::reference_data_units;
}

const std::wstring& Variant::get_text() const
{
  if (type_ != Variant_type::text)
    casting_issue();
  return text_;
}

const std::shared_ptr<Geometry::Geometry>& Variant::get_geometry() const
{
  if (type_ != Variant_type::geometry)
    casting_issue();
  return geometry_;
}

const std::shared_ptr<Geometry::Spatial_reference>& Variant::get_spatial_reference() const
{
  if (type_ != Variant_type::spatial_reference)
    casting_issue();
  return spatial_reference_;
}

const std::shared_ptr<Candidate>& Variant::get_candidate() const
{
  if (type_ != Variant_type::candidate)
    casting_issue();
  return candidate_;
}

const std::vector<Variant>& Variant::get_array() const
{
  if (type_ != Variant_type::array)
    casting_issue();
  return array_;
}

bool Variant::operator==(const Variant& other) const
{
  if (this == &other)
    return true;
  if (type_ != other.type_)
    return false;
  switch (type_) {
  case Variant_type::empty:
    return true;
  case Variant_type::boolean:
    return scalar_.boolean == other.scalar_.boolean;
  case Variant_type::integer:
    return scalar_.integer == other.scalar_.integer;
  case Variant_type::real:
    return scalar_.real == other.scalar_.real;
  case Variant_type::text:
    return text_ == other.text_;
  case Variant_type::geometry:
    return geometry_ == other.geometry_;
  case Variant_type::spatial_reference:
    return spatial_reference_ == other.spatial_reference_;
  case Variant_type::candidate:
    return candidate_ == other.candidate_;
  case Variant_type::array:
    return array_ == other.array_;
  }
  return false;
}

void Variant::change_type(Variant_type type)
{
  if (type == type_)
    return;
  switch (type) {
  case Variant_type::empty:
    *this = Variant();
    break;
  case Variant_type::boolean:
    *this = Variant(static_cast<bool>(*this));
    break;
  case Variant_type::integer:
    *this = Variant(static_cast<std::int32_t>(*this));
    break;
  case Variant_type::real:
    *this = Variant(static_cast<double>(*this));
    break;
  case Variant_type::text:
    *this = Variant(static_cast<std::wstring>(*this));
    break;
  case Variant_type::geometry:
    *this = Variant(std::shared_ptr<Geometry::Geometry>());
    break;
  case Variant_type::spatial_reference:
    *this = Variant(std::shared_ptr<Geometry::Spatial_reference>());
    break;
  case Variant_type::candidate:
    *this = Variant(std::shared_ptr<Candidate>());
    break;
  case Variant_type::array: {
    std::vector<Variant> elements;
    if (type_ != Variant_type::empty)
      elements.push_back(*this);
    *this = Variant(std::move(elements));
    break;
  }
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
