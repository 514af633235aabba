// Declared SQL types and value types. The rules are tried in a fixed order
// because the words overlap: "pointblob" is a geometry, not a blob, and
// "integer" is any 64-bit integer until the schema reader sees it is the
// primary key.
#include "geodatabase/sql_type_mapping.h"

#include "common/exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

bool contains(const std::string& text, const char* word)
{
  return text.find(word) != std::string::npos;
}

bool starts_with(const std::string& text, const char* word)
{
  // Searching backwards from position 0 can only match at the very start, so the rest of the text
  // is not scanned.
  return text.rfind(word, 0) == 0;
}

} // namespace

Value_type get_type(std::string t)
{
  // Folds ASCII letters only, so the result does not depend on the locale.
  std::transform(t.begin(), t.end(), t.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  // A column declared with an empty type is a blob, whereas a null pointer gives Value_type::null
  // in the overload below.
  if (t.empty())
    return Value_type::blob;
  // Has to precede the integer test, because "point" itself contains "int".
  if (contains(t, "point") || contains(t, "linestring") || contains(t, "polygon") ||
      contains(t, "geometry"))
    return Value_type::geometry;
  if (contains(t, "int")) {
    if (t == "int16" || t == "smallint" || t == "tinyint")
      return Value_type::int16;
    if (t == "int32" || t == "mediumint")
      return Value_type::int32;
    // Whatever else contains "int" lands here, such as "bigint" or "int(11)".
    return Value_type::int64;
  }
  if (contains(t, "char") || contains(t, "clob") || contains(t, "text")) {
    if (t == "xmltext")
      return Value_type::XML;
    if (t == "uuidtext")
      return Value_type::GUID;
    return Value_type::text;
  }
  if (contains(t, "blob")) {
    if (t == "globalidblob")
      return Value_type::globalID;
    if (t == "rasterblob")
      return Value_type::raster;
    return Value_type::blob;
  }
  if (contains(t, "real") || contains(t, "floa") || contains(t, "doub")) {
    // Compared whole: "float" is 32-bit, while "float64", "double" and "real" go on to float64.
    if (t == "float32" || t == "float")
      return Value_type::float32;
    // "realdate" does not start with "date", so it has to be caught here, before the float64
    // fallback.
    if (t == "realdate")
      return Value_type::date;
    return Value_type::float64;
  }
  if (starts_with(t, "date"))
    return Value_type::date;
  if (starts_with(t, "boolean"))
    return Value_type::int16;
  // Declarations such as "numeric(10,2)" match nothing; Sqlite_command::get_column_type then goes
  // by the type of the stored value.
  return Value_type::null;
}

Value_type get_type(const char* declared_type)
{
  return declared_type == nullptr ? Value_type::null : get_type(std::string(declared_type));
}

// The names read back through get_type as the same type, with two exceptions: "integer" returns as
// int64 and a globalID's "uuidtext" as GUID.
std::string get_type_name(Value_type type)
{
  switch (type) {
  case Value_type::int16:
    return "int16";
  case Value_type::int32:
    return "int32";
  case Value_type::int64:
    return "int64";
  case Value_type::GUID:
    return "uuidtext";
  case Value_type::float32:
    return "float32";
  case Value_type::float64:
    return "float64";
  case Value_type::date:
    return "realdate";
  case Value_type::text:
    return "text";
  case Value_type::OID:
    return "integer";
  case Value_type::globalID:
    return "uuidtext";
  case Value_type::blob:
    return "blob";
  case Value_type::geometry:
    return "geometryblob";
  case Value_type::raster:
    return "rasterblob";
  case Value_type::XML:
    return "xmltext";
  default:
    break;
  }
  // Reached for Value_type::null, which has no declared name.
  throw Common::Internal_error_exception("", Common::component_geodatabase);
}

bool check_data_type_match(const Row_value& value, const Field_definition& field)
{
  const Value_type kind = value.get_type();
  // A null value matches no field, whatever its type.
  if (kind == Value_type::null)
    return false;
  if (kind == field.get_type())
    return true;
  // Beyond equal types only these pairs are accepted. Nothing is widened: an int16 value fits an
  // OID field but not an int32 one.
  switch (field.get_type()) {
  case Value_type::OID:
    return kind == Value_type::int16 || kind == Value_type::int32 || kind == Value_type::int64;
  case Value_type::globalID:
    return kind == Value_type::GUID;
  case Value_type::XML:
    return kind == Value_type::text;
  default:
    return false;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
