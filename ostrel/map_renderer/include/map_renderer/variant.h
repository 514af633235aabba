// The one dynamically typed value of the core engine: graphic and feature
// attributes, renderer inputs, configuration values and message properties
// travel as Variants. A Variant owns a deep copy of what it holds and keeps
// its kind beside it from construction, so asking for the kind is a load
// rather than a walk over the held type's identity (where every mismatch
// costs a comparison of type names).
#pragma once

#include <boost/any.hpp>
#include <boost/uuid/uuid.hpp>

#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

class Variant {
public:
  struct Null {};
  struct Unknown {};
  // A date as a plain number; creator and reader agree on its unit.
  struct Date_wrapper {
    double value = 0.0;
  };

  // Kind codes reported by type().
  enum Kind : int {
    kind_string = 0,
    kind_int16 = 1,
    kind_uint16 = 2,
    kind_int32 = 3,
    kind_uint32 = 4,
    kind_double = 5,
    kind_int64 = 6,
    kind_uint64 = 7,
    kind_bool = 8,
    kind_float = 9,
    kind_date = 10,
    kind_uuid = 12,
    kind_unknown = 13,
    kind_empty = 14,
    kind_null = 15
  };

  static const std::string ms_empty_string;

  Variant() = default;
  Variant(const Variant&) = default;
  Variant& operator=(const Variant&) = default;
  // A moved-from Variant is empty, its kind with it.
  Variant(Variant&& other) noexcept : value_(std::move(other.value_)), kind_(other.kind_) { other.kind_ = kind_empty; }
  Variant& operator=(Variant&& other) noexcept
  {
    if (this != &other) {
      value_ = std::move(other.value_);
      kind_ = other.kind_;
      other.kind_ = kind_empty;
    }
    return *this;
  }
  Variant(const std::string& v) : value_(v), kind_(kind_string) {}
  Variant(std::string&& v) : value_(std::move(v)), kind_(kind_string) {}
  Variant(const char* v) : value_(std::string(v ? v : "")), kind_(kind_string) {}
  Variant(short v) : value_(v), kind_(kind_int16) {}
  Variant(unsigned short v) : value_(v), kind_(kind_uint16) {}
  Variant(int v) : value_(v), kind_(kind_int32) {}
  Variant(unsigned int v) : value_(v), kind_(kind_uint32) {}
  Variant(double v) : value_(v), kind_(kind_double) {}
  Variant(long long v) : value_(v), kind_(kind_int64) {}
  Variant(unsigned long long v) : value_(v), kind_(kind_uint64) {}
  // std::int64_t and std::uint64_t are long on LP64 platforms.
  Variant(long v) : value_(static_cast<long long>(v)), kind_(kind_int64) {}
  Variant(unsigned long v) : value_(static_cast<unsigned long long>(v)), kind_(kind_uint64) {}
  Variant(bool v) : value_(v), kind_(kind_bool) {}
  Variant(float v) : value_(v), kind_(kind_float) {}
  Variant(Date_wrapper v) : value_(v), kind_(kind_date) {}
  Variant(const boost::uuids::uuid& v) : value_(v), kind_(kind_uuid) {}
  Variant(Null v) : value_(v), kind_(kind_null) {}
  Variant(Unknown v) : value_(v), kind_(kind_unknown) {}

  int type() const { return kind_; }
  // The held value itself, for code that hands values on untyped.
  const boost::any& any_value() const { return value_; }
  bool is_empty() const { return kind_ == kind_empty; }
  bool is_unknown() const { return kind_ == kind_unknown; }

  std::string value_as_string() const;
  // The held text; the empty string for unknown, empty and null values;
  // Conversion_failed_exception "Value is not a string" for any other kind.
  const std::string& value_as_const_string_ref() const;
  // Makes the Variant a string and returns it for writing. A Variant that
  // already holds a string keeps it (and its storage), so a loop that
  // refills one Variant row after row allocates nothing for its text.
  std::string& string_for_writing();

  // Text is read as the leading number of the text (std::runtime_error
  // carrying the text when there is none; NaN or 0 for an empty text).
  // Floating values saturate at the bounds of an integer target, NaN gives 0.
  double value_as_double() const;
  float value_as_float() const;
  long long value_as_int64() const;
  unsigned long long value_as_uint64() const;
  int value_as_int32() const;
  unsigned int value_as_uint32() const;
  bool value_as_bool() const;
  Date_wrapper value_as_date() const;
  boost::uuids::uuid value_as_uuid() const;

private:
  template <class T>
  T integer_value_() const;

  boost::any value_;
  Kind kind_ = kind_empty;
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
