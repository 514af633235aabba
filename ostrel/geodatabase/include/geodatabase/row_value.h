// Field values as the geodatabase layer passes them around: a kind from
// Value_type and its payload, or null. The kind codes are part of stored
// files and of every layer's comparisons, so they are fixed and compared
// as integers. A value owns its text and bytes and shares its geometry
// (copies count references; a geometry is never cloned).
#pragma once

#include "common/date_time.h"

#include "geometry/geometry.h"
#include "geometry/map_geometry.h"
#include "geometry/spatial_reference.h"

#include <boost/uuid/uuid.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

enum class Value_type : std::int32_t {
  null = 0,
  int16 = 1,
  int32 = 2,
  int64 = 3,
  GUID = 4,
  float32 = 5,
  float64 = 6,
  date = 7,
  text = 8,
  OID = 9,
  globalID = 10,
  blob = 11,
  geometry = 12,
  raster = 13,
  XML = 14
};

class Bound_row_value;

// Equal length and equal elements pair by pair, by the element's own
// equality (so a NaN element makes two lists unequal).
template <typename T>
bool vectors_are_equal(const std::vector<T>& first, const std::vector<T>& second)
{
  if (first.size() != second.size())
    return false;
  for (std::size_t i = 0; i < first.size(); ++i)
    if (!(first[i] == second[i]))
      return false;
  return true;
}

// A value reads only as its own kind: an int32 is no long long and a
// float32 no double, so a caller that reads the wrong width learns it at
// once instead of getting a silently widened copy.
//
// Order and equality differ for text on purpose: equality is exact (what
// an edit compares), order ignores letter case (what a sort wants), so
// "abc" and "ABC" are neither equal nor ordered.
class Row_value {
public:
  Row_value() = default;
  Row_value(short value);
  Row_value(int value);
  Row_value(long long value);
  Row_value(const boost::uuids::uuid& value);
  Row_value(float value);
  Row_value(double value);
  // Kept as milliseconds since the Unix epoch.
  Row_value(const Common::Date_time& value);
  Row_value(const std::string& value);
  Row_value(std::string&& value);
  Row_value(const char* value);
  Row_value(const std::vector<unsigned char>& value);
  // Shared, never cloned; an empty pointer is a geometry value without a
  // geometry, not a null value.
  Row_value(const std::shared_ptr<Geometry::Geometry>& value);
  // The column's current value, null for a NULL column (or the default
  // given).
  Row_value(const Bound_row_value& column);
  Row_value(const Bound_row_value& column, const Row_value& default_value);
  Row_value(const Row_value& other);
  // The source keeps its kind and scalar; its text, bytes and geometry go.
  Row_value(Row_value&& other) noexcept;
  Row_value& operator=(const Row_value& other);
  Row_value& operator=(Row_value&& other) noexcept;
  ~Row_value() { release_payloads_(); }

  Row_value& operator=(short value);
  Row_value& operator=(int value);
  Row_value& operator=(long long value);
  Row_value& operator=(const boost::uuids::uuid& value);
  Row_value& operator=(float value);
  Row_value& operator=(double value);
  Row_value& operator=(const Common::Date_time& value);
  Row_value& operator=(const std::string& value);
  Row_value& operator=(const char* value);
  Row_value& operator=(const std::vector<unsigned char>& value);
  Row_value& operator=(std::vector<unsigned char>&& value);
  Row_value& operator=(const std::shared_ptr<Geometry::Geometry>& value);
  // The geometry with its spatial reference, whose x/y tolerance equality
  // then uses.
  Row_value& operator=(const Geometry::Map_geometry& value);
  Row_value& operator=(const Bound_row_value& column);

  Value_type get_type() const { return kind_(); }
  bool is_null() const { return kind_() == Value_type::null; }
  // Holds nothing afterwards: no text, bytes, geometry or scalar.
  void set_null();
  // Null_value_exception for a null value, else Sqlite_mismatch_exception
  // when the kind is not the one expected.
  void check_valid_(Value_type expected) const;

  explicit operator short() const;
  explicit operator int() const;
  explicit operator long long() const;
  explicit operator float() const;
  explicit operator double() const;
  explicit operator Common::Date_time() const;
  explicit operator std::string() const;
  explicit operator boost::uuids::uuid() const;
  explicit operator std::vector<unsigned char>() const;
  // The held geometry without any check: empty for every value that is not
  // a geometry holding one.
  explicit operator std::shared_ptr<Geometry::Geometry>() const { return get_geometry_(); }
  // The payloads by storage class, for the layer's indexes and writers: the
  // integer kinds (and dates, as Unix milliseconds) widened to 64 bits,
  // both floating kinds as double; 0 for any other kind.
  long long get_integer_() const;
  double get_real_() const;
  // Empty for values of other kinds.
  const std::string& get_text_() const;
  const std::vector<unsigned char>& get_blob_() const;
  const std::shared_ptr<Geometry::Geometry>& get_geometry_() const;
  const std::shared_ptr<Geometry::Spatial_reference>& get_spatial_reference_() const;

  bool operator==(const Row_value& other) const;
  bool operator!=(const Row_value& other) const { return !(*this == other); }
  // Data_type_mismatch_exception for values of two kinds (null against a
  // value included); Not_implemented_exception for geometries.
  bool operator<(const Row_value& other) const;

private:
  // Kind and scalar at once, after the payload of the old kind is gone;
  // every byte of the scalar is cleared first, so the kinds compared byte
  // for byte (GUIDs) see no stale bytes.
  void set_scalar_kind_(Value_type type);
  // Ends the payload of the current kind; leaves a null value.
  void release_payloads_();
  void copy_payload_(const Row_value& other);
  void move_payload_(Row_value& other) noexcept;
  std::string& make_text_();
  bool geometry_equals_(const Row_value& other) const;

  union Scalar {
    short int16;
    int int32;
    long long int64;
    boost::uuids::uuid guid;
    float float32;
    double float64;
  };
  static_assert(sizeof(Scalar) == 16, "the scalar payload is 16 bytes");
  // A geometry and, for one taken from a Map_geometry, its reference. The
  // reference is held apart, as few geometries have one, so that the shape
  // fits beside the kind.
  struct Shape {
    explicit Shape(std::shared_ptr<Geometry::Geometry> shared) : geometry(std::move(shared)) {}
    Shape(const Shape& other)
        : geometry(other.geometry),
          reference(
              other.reference != nullptr
                  ? std::make_unique<std::shared_ptr<Geometry::Spatial_reference>>(*other.reference)
                  : nullptr)
    {
    }
    Shape(Shape&& other) noexcept = default;
    Shape& operator=(const Shape&) = delete;
    Shape& operator=(Shape&&) = delete;
    std::shared_ptr<Geometry::Geometry> geometry;
    std::unique_ptr<std::shared_ptr<Geometry::Spatial_reference>> reference;
  };

  // One payload at a time, chosen by the kind: text, blob, geometry, or
  // the scalar for every other kind (null included). A text value is its
  // std::string, at the start of the storage; every other kind keeps its
  // code in the first word and its payload in the three words after it.
  //
  // With libstdc++ that first word also tells the kinds apart: a string
  // begins with its data pointer, which never holds a value below 16, as
  // the codes do. A value is then 32 bytes, no larger than the string, so
  // a column of a million texts streams through the cache as fast as the
  // strings alone. Other libraries lay strings out otherwise: there the
  // kind is kept beside the storage.
  static constexpr std::size_t payload_offset = 8;
  static_assert(sizeof(std::string) <= 32, "a string fits the storage");
  static_assert(sizeof(std::vector<unsigned char>) <= 32 - payload_offset,
                "bytes fit beside the kind");
  static_assert(sizeof(Shape) <= 32 - payload_offset, "a shape fits beside the kind");
#if defined(__GLIBCXX__)
#define GAVLIN_ROW_VALUE_KIND_IN_STORAGE 1
#endif

  Value_type kind_() const
  {
#ifdef GAVLIN_ROW_VALUE_KIND_IN_STORAGE
    std::uint64_t word;
    std::memcpy(&word, storage_, sizeof word);
    return word < 16 ? static_cast<Value_type>(word) : Value_type::text;
#else
    return type_;
#endif
  }
  // Records the kind once its payload is in place; for text the string's
  // own first word is the record.
  void set_tag_(Value_type type)
  {
#ifdef GAVLIN_ROW_VALUE_KIND_IN_STORAGE
    if (type != Value_type::text) {
      const auto word = static_cast<std::uint64_t>(type);
      std::memcpy(storage_, &word, sizeof word);
    }
#else
    type_ = type;
#endif
  }
  std::string& text_()
  {
    return *std::launder(reinterpret_cast<std::string*>(storage_));
  }
  const std::string& text_() const
  {
    return *std::launder(reinterpret_cast<const std::string*>(storage_));
  }
  Scalar& scalar_()
  {
    return *std::launder(reinterpret_cast<Scalar*>(storage_ + payload_offset));
  }
  const Scalar& scalar_() const
  {
    return *std::launder(reinterpret_cast<const Scalar*>(storage_ + payload_offset));
  }
  std::vector<unsigned char>& blob_()
  {
    return *std::launder(reinterpret_cast<std::vector<unsigned char>*>(storage_ + payload_offset));
  }
  const std::vector<unsigned char>& blob_() const
  {
    return *std::launder(
        reinterpret_cast<const std::vector<unsigned char>*>(storage_ + payload_offset));
  }
  Shape& shape_()
  {
    return *std::launder(reinterpret_cast<Shape*>(storage_ + payload_offset));
  }
  const Shape& shape_() const
  {
    return *std::launder(reinterpret_cast<const Shape*>(storage_ + payload_offset));
  }

  // All zero: a null value (code 0) whose scalar is cleared.
  alignas(8) unsigned char storage_[32] = {};
#ifndef GAVLIN_ROW_VALUE_KIND_IN_STORAGE
  Value_type type_ = Value_type::null;
#endif
};

#ifdef GAVLIN_ROW_VALUE_KIND_IN_STORAGE
static_assert(sizeof(Row_value) == 32, "a value is as small as a string");
#endif

// The reference moment of change queries.
enum class Difference_from : std::int32_t {
  // The last upload for a local replica, else the last acknowledged one.
  default_moment = 0,
  last_upload = 1,
  last_acknowledged_upload = 2,
  // A moment the caller gives, not before the last acknowledged upload.
  given_moment = 3
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
