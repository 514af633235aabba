// Field-type names and the conversions between API values and core row
// values, with the GUID text of geodatabase rows.
#include "geodatabase_helpers.h"

#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/utf8_text.h"
#include "qt_api/json_conversion.h"

#include "common/date_time.h"
#include "geodatabase/gdb_utility.h"

#include <QDateTime>
#include <QUuid>

#include <boost/uuid/string_generator.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>

namespace Gavlin {

bool has_api_geometry_class(const Wexo_ostrel::Geometry::Geometry& shape)
{
  using Core = Wexo_ostrel::Geometry::Geometry;
  switch (shape.get_geometry_type()) {
  case Core::enum_point:
  case Core::enum_envelope:
  case Core::enum_line:
  case Core::enum_multi_point:
  case Core::enum_polyline:
  case Core::enum_polygon:
    return true;
  default:
    return false;
  }
}

QString exact_name(const Data_source& source, const std::string& held)
{
  return utf8_text(source.get_service_field_name(held));
}

QString to_rest_field_type(int core_type)
{
  switch (core_type) {
  case 0:
  case 5:
  case 6:
    return QStringLiteral("wexoFieldTypeDouble");
  case 1:
  case 2:
  case 3:
    return QStringLiteral("wexoFieldTypeInteger");
  case 4:
    return QStringLiteral("wexoFieldTypeGUID");
  case 7:
    return QStringLiteral("wexoFieldTypeDate");
  case 8:
    return QStringLiteral("wexoFieldTypeString");
  case 9:
    return QStringLiteral("wexoFieldTypeOID");
  case 10:
    return QStringLiteral("wexoFieldTypeGlobalID");
  case 11:
    return QStringLiteral("wexoFieldTypeBlob");
  case 12:
    return QStringLiteral("wexoFieldTypeGeometry");
  case 13:
    return QStringLiteral("wexoFieldTypeRaster");
  case 14:
    return QStringLiteral("wexoFieldTypeXML");
  default:
    return QString();
  }
}

int to_core_spatial_relation(SpatialRelationship relationship)
{
  switch (relationship) {
  case SpatialRelationship::Contains:
    return 8;
  case SpatialRelationship::Crosses:
    return 6;
  case SpatialRelationship::EnvelopeIntersects:
    return 10;
  case SpatialRelationship::IndexIntersects:
    return 11;
  case SpatialRelationship::Overlaps:
    return 9;
  case SpatialRelationship::Touches:
    return 5;
  case SpatialRelationship::Within:
    return 7;
  case SpatialRelationship::Intersects:
  default:
    return 4;
  }
}

QVariant row_value_to_variant(int core_type, const gdb::Bound_row_value& value)
{
  if (value.is_null())
    return QVariant();
  switch (core_type) {
  case 0:
  case 8:
  case 14:
    return utf8_text(static_cast<std::string>(value));
  case 1:
  case 2:
    return static_cast<int>(value);
  case 3:
  case 9:
    return static_cast<qlonglong>(static_cast<long long>(value));
  case 4:
  case 10:
    return uuid_to_text(static_cast<boost::uuids::uuid>(value));
  case 5:
  case 6:
    return static_cast<double>(value);
  case 7:
    return static_cast<qlonglong>(static_cast<Wexo_ostrel::Common::Date_time>(value).to_unix_milliseconds());
  case 11: {
    std::vector<unsigned char> bytes = value;
    return from_core_value(Wexo_ostrel::Map_renderer::Variant(std::move(bytes)));
  }
  default:
    return QVariant();
  }
}

namespace {

bool is_ascii(const char* text, std::size_t size)
{
  return std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_ascii(const std::string& text) { return is_ascii(text.data(), text.size()); }

} // namespace

namespace {

// The stored value as read_row_value would read it through the typed
// reads, when its storage is the column's own kind: false for anything
// SQLite would convert, which the typed reads then read.
bool read_stored_value(int core_type, const gdb::Stored_value& stored, Read_value& out, std::string& texts)
{
  if (stored.kind == gdb::Stored_value::other)
    return false;
  out.kind = Read_value::null;
  if (stored.kind == gdb::Stored_value::null)
    return true;
  switch (core_type) {
  case 0:
  case 8:
  case 14:
  case 4:
  case 10: {
    if (stored.kind != gdb::Stored_value::text)
      return false;
    // GUID text in another spelling goes through the GUID; braced GUID text
    // is ASCII.
    if (core_type == 4 || core_type == 10 ? !gdb::is_braced_guid_text(stored.text_data, stored.text_size)
                                          : !is_ascii(stored.text_data, stored.text_size))
      return false;
    out.kind = Read_value::text;
    out.text_at = texts.size();
    out.text_size = stored.text_size;
    texts.append(stored.text_data, stored.text_size);
    return true;
  }
  case 1:
  case 2:
    if (stored.kind != gdb::Stored_value::integer)
      return false;
    // As SQLite narrows it.
    out.int32_value = static_cast<int>(stored.integer_value);
    out.kind = Read_value::int32;
    return true;
  case 3:
  case 9:
    if (stored.kind != gdb::Stored_value::integer)
      return false;
    out.int64_value = stored.integer_value;
    out.kind = Read_value::int64;
    return true;
  case 5:
  case 6:
    if (stored.kind == gdb::Stored_value::real)
      out.float64_value = stored.real_value;
    else if (stored.kind == gdb::Stored_value::integer)
      out.float64_value = static_cast<double>(stored.integer_value);
    else
      return false;
    out.kind = Read_value::float64;
    return true;
  case 7:
    // A date's storage depends on the file: only a NULL one is told here.
  case 11:
    // Bytes are read through the typed read.
    return false;
  default:
    // Kinds without an attribute form read as null.
    return true;
  }
}

// Text appended at at that is no UTF-8 comes out of QString replaced;
// ASCII, what nearly every value is, stays as it went in.
void keep_as_utf8(std::string& texts, std::size_t at)
{
  if (is_ascii(texts.data() + at, texts.size() - at))
    return;
  const std::string replaced = utf8_text({texts.data() + at, texts.size() - at}).toStdString();
  texts.resize(at);
  texts += replaced;
}

} // namespace

bool read_stored_row_value(int core_type, const gdb::Stored_value& stored, bool julian_days, Read_value& out,
                           std::string& texts)
{
  if (read_stored_value(core_type, stored, out, texts))
    return true;
  Wexo_ostrel::Common::Date_time time;
  if (core_type == 7 && julian_days && gdb::time_of_julian_day(stored, time)) {
    out.int64_value = static_cast<long long>(time.to_unix_milliseconds());
    out.kind = Read_value::int64;
    return true;
  }
  if (stored.kind != gdb::Stored_value::text || (core_type != 0 && core_type != 8 && core_type != 14))
    return false;
  // The text read_row_value's typed read would append: the same bytes.
  const std::size_t at = texts.size();
  texts.append(stored.text_data, stored.text_size);
  keep_as_utf8(texts, at);
  out.kind = Read_value::text;
  out.text_at = at;
  out.text_size = texts.size() - at;
  return true;
}

void read_row_value(int core_type, const gdb::Bound_row_value& value, Read_value& out, std::string& texts)
{
  // Mostly one engine call for the value and its NULL test together.
  gdb::Stored_value stored;
  value.read_stored(stored);
  if (read_stored_value(core_type, stored, out, texts))
    return;
  out.kind = Read_value::null;
  if (core_type == 7 && stored.kind != gdb::Stored_value::other) {
    // Stored and not NULL: the date from the stored number, or read as a
    // date without another test.
    Wexo_ostrel::Common::Date_time time;
    if (!value.time_of_stored(stored, time))
      time = static_cast<Wexo_ostrel::Common::Date_time>(value);
    out.int64_value = static_cast<long long>(time.to_unix_milliseconds());
    out.kind = Read_value::int64;
    return;
  }
  // Texts go straight onto the block's buffer, from where they started.
  const std::size_t at = texts.size();
  auto keep_text = [&out, &texts, at] {
    out.kind = Read_value::text;
    out.text_at = at;
    out.text_size = texts.size() - at;
  };
  // Texts and numbers are read with their NULL test in one go: each test
  // is a call into SQLite of its own.
  switch (core_type) {
  case 0:
  case 8:
  case 14:
    if (!value.append_text_if_set(texts))
      return;
    keep_as_utf8(texts, at);
    keep_text();
    return;
  case 1:
  case 2:
    if (value.read_if_set(out.int32_value))
      out.kind = Read_value::int32;
    return;
  case 3:
  case 9:
    if (value.read_if_set(out.int64_value))
      out.kind = Read_value::int64;
    return;
  case 4:
  case 10:
    if (!value.append_text_if_set(texts))
      return;
    // Rows mostly hold the text already as uuid_to_text writes it; other
    // spellings go through the GUID and back.
    if (!gdb::is_braced_guid_text(texts.data() + at, texts.size() - at)) {
      texts.resize(at);
      texts += uuid_to_text(static_cast<boost::uuids::uuid>(value)).toStdString();
    }
    keep_text();
    return;
  case 5:
  case 6:
    if (value.read_if_set(out.float64_value))
      out.kind = Read_value::float64;
    return;
  case 7:
    if (value.is_null())
      return;
    out.int64_value = static_cast<long long>(static_cast<Wexo_ostrel::Common::Date_time>(value).to_unix_milliseconds());
    out.kind = Read_value::int64;
    return;
  case 11: {
    if (value.is_null())
      return;
    // The bytes share the texts' buffer; the kind tells them apart.
    const std::vector<unsigned char> bytes = value;
    texts.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    keep_text();
    out.kind = Read_value::bytes;
    return;
  }
  default:
    return;
  }
}

gdb::Row_value variant_to_row_value(int core_type, const QVariant& value)
{
  gdb::Row_value row;
  if (value.isNull())
    return row;
  switch (core_type) {
  case 1:
    row = static_cast<short>(value.toInt());
    break;
  case 2:
    row = value.toInt();
    break;
  case 3:
  case 9:
    row = static_cast<long long>(variant_to_qint64(value));
    break;
  case 4:
  case 10:
    if (value.userType() == QMetaType::QString || value.userType() == QMetaType::QUuid) {
      try {
        row = text_to_uuid(value.toString().toStdString());
      } catch (const std::exception&) {
        // Text that is no GUID is no value for the column: the row value
        // stays as it was made.
      }
    }
    break;
  case 5:
    row = static_cast<float>(value.toDouble());
    break;
  case 6:
    row = value.toDouble();
    break;
  case 7: {
    QDateTime date = value.canConvert<QDateTime>() ? value.toDateTime() : QDateTime();
    if (!date.isValid())
      date = variant_to_date_time(value, Qt::UTC);
    if (!date.isValid())
      break; // a number no qint64 holds is no date: the value stays null
    row = Wexo_ostrel::Common::Date_time::from_unix_milliseconds(date.toMSecsSinceEpoch());
    break;
  }
  case 8:
  case 14:
    row = value.toString().toStdString();
    break;
  case 11: {
    const QByteArray bytes = value.toByteArray();
    row = std::vector<unsigned char>(bytes.cbegin(), bytes.cend());
    break;
  }
  default:
    break;
  }
  return row;
}

bool is_convertible_to_row_value(int core_type, const QVariant& value)
{
  if (value.isNull())
    return true;
  bool ok = true;
  switch (core_type) {
  case 1:
  case 2: {
    // A number no int holds is no value for either, whatever it wraps onto.
    int number = 0;
    return try_variant_to_int(value, number) && (core_type == 2 || (number >= SHRT_MIN && number <= SHRT_MAX));
  }
  case 3:
  case 9: {
    // A number no 64-bit column holds is no value for it.
    qint64 number = 0;
    return try_variant_to_qint64(value, number);
  }
  case 5:
  case 6:
    value.toDouble(&ok);
    return ok;
  case 7: {
    if (value.canConvert<QDateTime>() && value.toDateTime().isValid())
      return true;
    qint64 ms = 0;
    return try_variant_to_qint64(value, ms);
  }
  case 4:
  case 10:
    if (value.userType() != QMetaType::QString && value.userType() != QMetaType::QUuid)
      return false;
    try {
      text_to_uuid(value.toString().toStdString());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  case 11:
    // Only bytes: a number or a text written to a binary column would come
    // back as something else.
    return value.userType() == QMetaType::QByteArray;
  default:
    return true;
  }
}

bool attribute_to_row_value(int core_type, const Wexo_ostrel::Map_renderer::Variant& value, gdb::Row_value& row)
{
  using Variant = Wexo_ostrel::Map_renderer::Variant;
  row = gdb::Row_value();
  const int kind = value.type();
  // Empty, null and unknown values are a null QVariant: no value.
  if (kind == Variant::kind_empty || kind == Variant::kind_null || kind == Variant::kind_unknown)
    return true;
  const bool whole = kind == Variant::kind_int16 || kind == Variant::kind_int32;
  switch (core_type) {
  case 1:
    if (whole) {
      const int number = value.value_as_int32();
      if (number < SHRT_MIN || number > SHRT_MAX)
        return false;
      row = static_cast<short>(number);
      return true;
    }
    break;
  case 2:
    if (whole) {
      row = value.value_as_int32();
      return true;
    }
    break;
  case 3:
  case 9:
    if (whole || kind == Variant::kind_int64) {
      row = value.value_as_int64();
      return true;
    }
    break;
  case 5:
  case 6:
    if (whole || kind == Variant::kind_double || kind == Variant::kind_int64) {
      const double number = kind == Variant::kind_double  ? value.value_as_double()
                            : kind == Variant::kind_int64 ? static_cast<double>(value.value_as_int64())
                                                          : static_cast<double>(value.value_as_int32());
      if (core_type == 5)
        row = static_cast<float>(number);
      else
        row = number;
      return true;
    }
    break;
  case 7:
    if (kind == Variant::kind_date) {
      // Dates a QDateTime holds without question; others take its path.
      const double ms = value.value_as_date().value;
      if (ms > -1e15 && ms < 1e15) {
        row = Wexo_ostrel::Common::Date_time::from_unix_milliseconds(static_cast<long long>(ms));
        return true;
      }
    }
    break;
  case 8:
  case 14:
    if (kind == Variant::kind_string && is_ascii(value.value_as_const_string_ref())) {
      row = value.value_as_const_string_ref();
      return true;
    }
    break;
  case 11:
    if (kind == Variant::kind_bytes) {
      row = value.value_as_bytes();
      return true;
    }
    break;
  default:
    break;
  }
  const QVariant variant = from_core_value(value);
  if (!is_convertible_to_row_value(core_type, variant))
    return false;
  row = variant_to_row_value(core_type, variant);
  return true;
}

boost::uuids::uuid text_to_uuid(const std::string& text)
{
  std::string body = text;
  if (!body.empty() && body.front() == '{') {
    if (body.size() < 2 || body.back() != '}')
      throw std::runtime_error("invalid uuid string");
    body = body.substr(1, body.size() - 2);
  }
  // The generator itself also takes text without hyphens and unbalanced
  // forms; only the one layout is a GUID here.
  bool valid = body.size() == 36;
  for (std::size_t i = 0; valid && i < body.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    valid = hyphen_place ? body[i] == '-' : std::isxdigit(static_cast<unsigned char>(body[i])) != 0;
  }
  if (!valid)
    throw std::runtime_error("invalid uuid string");
  return boost::uuids::string_generator()(body);
}

QString uuid_to_text(const boost::uuids::uuid& guid)
{
  return QString::fromStdString(Wexo_ostrel::Map_renderer::Feature_cache::guid_to_string(guid));
}

} // namespace Gavlin
