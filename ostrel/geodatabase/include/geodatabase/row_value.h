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

#include <cstdint>
#include <memory>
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
  Row_value() { payload_.scalar.guid = boost::uuids::uuid{}; }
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

  Value_type get_type() const { return type_; }
  bool is_null() const { return type_ == Value_type::null; }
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
  struct Shape {
    std::shared_ptr<Geometry::Geometry> geometry;
    // The reference of a geometry taken from a Map_geometry.
    std::shared_ptr<Geometry::Spatial_reference> reference;
  };
  // One payload at a time, chosen by the kind: text, blob, geometry, or
  // the scalar for every other kind (null included). A value is 40 bytes,
  // so a column of a million values streams through the cache not much
  // slower than the texts alone.
  union Payload {
    Payload() : scalar() {}
    ~Payload() {}
    Scalar scalar;
    std::string text;
    std::vector<unsigned char> blob;
    Shape shape;
  };

  Value_type type_ = Value_type::null;
  Payload payload_;
};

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
