// The one dynamically typed value of the core engine: graphic and feature
// attributes, renderer inputs, configuration values and message properties
// travel as Variants. A Variant owns a deep copy of what it holds and keeps
// its kind beside it from construction, so asking for the kind is a load
// rather than a walk over the held type's identity (where every mismatch
// costs a comparison of type names). Numbers, truth values and dates are
// held in place: a feature's attributes are mostly numbers, and a heap
// block for each showed in reading query answers; texts, GUIDs and the
// null and unknown markers are held in a boost::any.
#pragma once

#include <boost/any.hpp>
#include <boost/uuid/uuid.hpp>

#include <string>
#include <vector>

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
    kind_bytes = 11,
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
  Variant(Variant&& other) noexcept
      : value_(std::move(other.value_)), scalar_(other.scalar_), kind_(other.kind_)
  {
    other.kind_ = kind_empty;
  }
  Variant& operator=(Variant&& other) noexcept
  {
    if (this != &other) {
      value_ = std::move(other.value_);
      scalar_ = other.scalar_;
      kind_ = other.kind_;
      other.kind_ = kind_empty;
    }
    return *this;
  }
  Variant(const std::string& v) : value_(v), kind_(kind_string) {}
  Variant(std::string&& v) : value_(std::move(v)), kind_(kind_string) {}
  Variant(const char* v) : value_(std::string(v ? v : "")), kind_(kind_string) {}
  Variant(short v) : kind_(kind_int16) { scalar_.int16 = v; }
  Variant(unsigned short v) : kind_(kind_uint16) { scalar_.uint16 = v; }
  Variant(int v) : kind_(kind_int32) { scalar_.int32 = v; }
  Variant(unsigned int v) : kind_(kind_uint32) { scalar_.uint32 = v; }
  Variant(double v) : kind_(kind_double) { scalar_.float64 = v; }
  Variant(long long v) : kind_(kind_int64) { scalar_.int64 = v; }
  Variant(unsigned long long v) : kind_(kind_uint64) { scalar_.uint64 = v; }
  // std::int64_t and std::uint64_t are long on LP64 platforms.
  Variant(long v) : kind_(kind_int64) { scalar_.int64 = v; }
  Variant(unsigned long v) : kind_(kind_uint64) { scalar_.uint64 = v; }
  Variant(bool v) : kind_(kind_bool) { scalar_.boolean = v; }
  Variant(float v) : kind_(kind_float) { scalar_.float32 = v; }
  Variant(Date_wrapper v) : kind_(kind_date) { scalar_.date = v.value; }
  Variant(const boost::uuids::uuid& v) : value_(v), kind_(kind_uuid) {}
  // Bytes of a binary column; explicit, as a byte vector must never pass
  // for a text or a number.
  explicit Variant(std::vector<unsigned char> v) : value_(std::move(v)), kind_(kind_bytes) {}
  Variant(Null v) : value_(v), kind_(kind_null) {}
  Variant(Unknown v) : value_(v), kind_(kind_unknown) {}

  int type() const { return kind_; }
  // The held value as a boost::any of the kind's type, for code that hands
  // values on untyped.
  boost::any any_value() const;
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
  // Empty for every other kind.
  const std::vector<unsigned char>& value_as_bytes() const;

private:
  template <class T>
  T integer_value_() const;
  // f(the held number, truth value or date, as its own type; a date as its
  // Date_wrapper), or otherwise() for the other kinds: one place says which
  // member of the scalar a kind is held in.
  template <class F, class G>
  auto with_scalar_(F&& f, G&& otherwise) const;

  // The one of the two that the kind names holds the value.
  boost::any value_;
  union Scalar {
    short int16;
    unsigned short uint16;
    int int32;
    unsigned int uint32;
    double float64;
    long long int64;
    unsigned long long uint64;
    bool boolean;
    float float32;
    double date;
  } scalar_{};
  Kind kind_ = kind_empty;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
