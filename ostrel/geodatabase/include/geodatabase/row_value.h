// Field values as the geodatabase layer passes them around: a kind from
// Value_type and its payload, or null. The kind codes are part of stored
// files and of every layer's comparisons, so they are fixed and compared
// as integers. A value owns its text and bytes and shares its geometry.
#pragma once

#include "common/date_time.h"

#include "geometry/geometry.h"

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

class Row_value {
public:
  Row_value() = default;
  Row_value(short value) : type_(Value_type::int16), integer_(value) {}
  Row_value(int value) : type_(Value_type::int32), integer_(value) {}
  Row_value(long long value) : type_(Value_type::int64), integer_(value) {}
  Row_value(const boost::uuids::uuid& value) : type_(Value_type::GUID), guid_(value) {}
  Row_value(float value) : type_(Value_type::float32), real_(value) {}
  Row_value(double value) : type_(Value_type::float64), real_(value) {}
  // Kept as milliseconds since the Unix epoch.
  Row_value(const Common::Date_time& value)
      : type_(Value_type::date), integer_(value.to_unix_milliseconds())
  {
  }
  Row_value(const std::string& value) : type_(Value_type::text), text_(value) {}
  Row_value(const char* value) : type_(Value_type::text), text_(value) {}
  Row_value(const std::vector<unsigned char>& value) : type_(Value_type::blob), blob_(value) {}
  // Shared, never cloned; an empty pointer is a geometry value without a
  // geometry, not a null value.
  Row_value(const std::shared_ptr<Geometry::Geometry>& value)
      : type_(Value_type::geometry), geometry_(value)
  {
  }

  Value_type get_type() const { return type_; }
  bool is_null() const { return type_ == Value_type::null; }
  void set_null() { *this = Row_value(); }

  // The value read as a type: Null_value_exception for a null value,
  // Sqlite_mismatch_exception when the held kind is not of that type or an
  // integer does not fit it. Integer kinds read as any integer or floating
  // type; floating kinds only as floating types.
  explicit operator short() const;
  explicit operator int() const;
  explicit operator long long() const;
  explicit operator float() const;
  explicit operator double() const;
  explicit operator Common::Date_time() const;
  explicit operator std::string() const;
  explicit operator boost::uuids::uuid() const;
  explicit operator std::vector<unsigned char>() const;
  explicit operator std::shared_ptr<Geometry::Geometry>() const;
  // The payloads by storage class: integer kinds (and dates, as Unix
  // milliseconds) share one slot, both floating kinds another.
  long long get_integer_() const { return integer_; }
  double get_real_() const { return real_; }
  const std::string& get_text_() const { return text_; }
  const std::vector<unsigned char>& get_blob_() const { return blob_; }
  const std::shared_ptr<Geometry::Geometry>& get_geometry_() const { return geometry_; }

  // Same kind and same payload; geometries compare by identity.
  bool operator==(const Row_value& other) const;
  bool operator!=(const Row_value& other) const { return !(*this == other); }

private:
  void check_kind_(bool allowed) const;
  template <typename Integer>
  Integer integer_as_() const;

  Value_type type_ = Value_type::null;
  long long integer_ = 0;
  double real_ = 0;
  boost::uuids::uuid guid_{};
  std::string text_;
  std::vector<unsigned char> blob_;
  std::shared_ptr<Geometry::Geometry> geometry_;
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
