// The geocoding engine's tagged value: settings read from locator files,
// candidate values and parser properties all travel as a Variant and are
// converted on demand by one fixed set of rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

class Candidate;

enum class Variant_type : std::uint8_t {
  empty = 0,
  boolean = 1,
  integer = 2,
  real = 3,
  text = 4,
  geometry = 5,
  spatial_reference = 6,
  candidate = 7,
  array = 8,
};

// The distance unit a text value names.
enum class Unit_type : std::int32_t {
  reference_data_units = 0,
  inches = 1,
  points = 2,
  feet = 3,
  yards = 4,
  miles = 5,
  nautical_miles = 6,
  millimeters = 7,
  centimeters = 8,
  meters = 9,
  kilometers = 10,
  decimal_degrees = 11,
  decimeters = 12,
};

class Variant {
public:
  Variant() = default;
  explicit Variant(bool value);
  explicit Variant(std::int32_t value);
  explicit Variant(double value);
  explicit Variant(std::wstring value);
  explicit Variant(const wchar_t* value);
  explicit Variant(std::shared_ptr<Geometry::Geometry> value);
  explicit Variant(std::shared_ptr<Geometry::Spatial_reference> value);
  explicit Variant(std::shared_ptr<Candidate> value);
  explicit Variant(std::vector<Variant> value);

  // Copies share geometries, spatial references and candidates.
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  // In-place assignments of a scalar or a text: the same value as
  // assigning Variant(value), without building and destroying a temporary.
  // A text's storage is reused where the value already holds one.
  void set_boolean(bool value)
  {
    if (type_ == Variant_type::text)
      text_.clear();
    else if (type_ > Variant_type::real)
      drop_payload_();
    type_ = Variant_type::boolean;
    scalar_.boolean = value;
  }
  void set_integer(std::int32_t value)
  {
    if (type_ == Variant_type::text)
      text_.clear();
    else if (type_ > Variant_type::real)
      drop_payload_();
    type_ = Variant_type::integer;
    scalar_.integer = value;
  }
  void set_real(double value)
  {
    if (type_ == Variant_type::text)
      text_.clear();
    else if (type_ > Variant_type::real)
      drop_payload_();
    type_ = Variant_type::real;
    scalar_.real = value;
  }
  void set_text(std::wstring value);
  void set_text(const wchar_t* text, std::size_t length);
  // Back to empty, as Variant() is; a text's storage is kept for the next.
  void clear()
  {
    if (type_ == Variant_type::text)
      text_.clear();
    else if (type_ > Variant_type::real)
      drop_payload_();
    type_ = Variant_type::empty;
  }
  // Reads a text straight into this value's text storage: read is called
  // with a std::wstring& to fill and answers whether it gave a text. Then
  // the value is that text; otherwise an empty or scalar value is left as
  // it was, and a text value holds what read left in it.
  template <typename Read>
  bool read_text(Read&& read)
  {
    if (type_ > Variant_type::text) {
      std::wstring text;
      if (!read(text))
        return false;
      set_text(std::move(text));
      return true;
    }
    if (read(text_)) {
      type_ = Variant_type::text;
      return true;
    }
    // Outside a text value the storage is kept empty.
    if (type_ != Variant_type::text)
      text_.clear();
    return false;
  }

  Variant_type type() const { return type_; }
  bool is_empty() const { return type_ == Variant_type::empty; }

  // Scalar and text conversions; values holding a pointer or an array throw
  // std::runtime_error "Variant casting issue".
  explicit operator bool() const;
  explicit operator std::int32_t() const;
  explicit operator double() const;
  explicit operator std::wstring() const;
  // The same text in UTF-8, numbers written straight into it.
  std::string utf8_text() const;
  // The text utf8_text() gives for a real of this value.
  static std::string real_utf8_text(double value);
  // Any value that is not the name of a unit gives reference_data_units.
  explicit operator Unit_type() const;

  // The payload of that kind; another kind throws as a failed conversion.
  const std::wstring& get_text() const;
  const std::shared_ptr<Geometry::Geometry>& get_geometry() const;
  const std::shared_ptr<Geometry::Spatial_reference>& get_spatial_reference() const;
  const std::shared_ptr<Candidate>& get_candidate() const;
  const std::vector<Variant>& get_array() const;

  // Converts in place. Scalars and texts convert by the rules above; pointer
  // kinds become a null pointer; array wraps the old value as its element
  // (an empty value becomes an empty array). A failed conversion leaves
  // the value as it was.
  void change_type(Variant_type type);

  // Equal kinds holding equal values: scalars and texts by value (so the
  // integer 1 and the real 1.0 differ), geometries, spatial references and
  // candidates by identity, arrays element by element.
  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }

private:
  void assign_(const Variant& other);
  void move_from_(Variant& other) noexcept;
  // Drops the payload of the current kind before a scalar or text is set;
  // the text's storage stays for reuse.
  void drop_payload_();

  Variant_type type_ = Variant_type::empty;
  union {
    bool boolean;
    std::int32_t integer;
    double real;
  } scalar_ = {false};
  std::wstring text_;
  std::shared_ptr<Geometry::Geometry> geometry_;
  std::shared_ptr<Candidate> candidate_;
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  std::vector<Variant> array_;
};

// The empty value handed out by reference where there is no value.
extern const Variant s_null;

} // namespace Geocoding
} // namespace Wexo_ostrel
