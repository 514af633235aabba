// The GeoPackage geometry dump. Every read is checked against the end of the
// blob, each WKB part is read in its own byte order, and collections inside
// collections are followed to a bounded depth.
#include "spatial_sql/geometry_dump.h"

#include "spatial_sql/engine_messages.h"
#include "spatial_sql/entry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace Gavlin_spatial_sql {

namespace {

// These codes travel up unchanged: each reader returns nonzero at the first problem, each caller
// passes that value on, and sql_dump_gpkg_geometry turns it into the SQL error. Zero means
// success.
constexpr int invalid_shape = -27;
constexpr int invalid_entity = -29;
constexpr int unknown_type = -2006;
constexpr int out_of_memory = -12;
constexpr int max_depth = 32;

// A cursor over borrowed bytes. Both read methods check the remaining length first and leave p and
// the target untouched when they return false.
struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool little; // byte order of the geometry being read

  bool u32(std::uint32_t* v)
  {
    if (end - p < 4)
      return false;
    // Assembling by shifts makes the result independent of the host's byte order. Bytes 00 00 00
    // 01 with little false shift by 24, 16, 8 and 0 and give 1.
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
      r |= std::uint32_t(p[i]) << (8 * (little ? i : 3 - i));
    p += 4;
    *v = r;
    return true;
  }
  bool f64(double* v)
  {
    if (end - p < 8)
      return false;
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i)
      r |= std::uint64_t(p[i]) << (8 * (little ? i : 7 - i));
    p += 8;
    std::memcpy(v, &r, 8);
    return true;
  }
};

const char* const base_names[] = {
    nullptr,      "POINT",           "LINESTRING",   "POLYGON",
    "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION"};
const char* const dimension_words[] = {"", " Z", " M", " ZM"};

// Base type 1 to 7 and dimension 0 to 3 of a WKB type code, or false.
bool split_type_(std::uint32_t code, int* base, int* dimension)
{
  *base = static_cast<int>(code % 1000);
  *dimension = static_cast<int>(code / 1000);
  // Code 1003 splits into base 3 and dimension 1, printed as "POLYGON Z". Both results index the
  // name tables above, so a caller must not use them after false.
  return *base >= 1 && *base <= 7 && *dimension <= 3;
}

// "1 <one>" or "<count> <many>".
void count_line_(std::string* out, std::uint32_t count, const char* one, const char* many)
{
  if (count == 1) {
    *out += one;
  } else {
    *out += std::to_string(count);
    *out += ' ';
    *out += many;
  }
  *out += '\n';
}

int coordinates_(Reader* r, int dimension, std::string* out)
{
  // Z and M alone both add one ordinate, so dimensions 1 and 2 read three doubles; ZM reads four.
  const int n = dimension == 0 ? 2 : dimension == 3 ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (!r->f64(&v))
      return invalid_shape;
    // Eight decimals of any magnitude: sized by the formatter itself.
    const int size = std::snprintf(nullptr, 0, "%.8f", v);
    // The extra byte holds the terminator snprintf writes, and the resize below drops it again.
    // For 1.5 the text is "1.50000000", so size is 10 and the buffer 11.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.8f", v);
    text.resize(static_cast<std::size_t>(size));
    *out += text;
    *out += i + 1 < n ? ',' : '\n';
  }
  return 0;
}

// The count is not compared with the bytes left, and nothing is reserved from it: an oversized
// count ends at the first coordinate that runs past the end.
int points_(Reader* r, int dimension, std::string* out)
{
  std::uint32_t count = 0;
  if (!r->u32(&count))
    return invalid_shape;
  if (count == 0) {
    *out += "EMPTY\n";
    return 0;
  }
  count_line_(out, count, "1 points", "points");
  for (std::uint32_t i = 0; i < count; ++i)
    if (int rc = coordinates_(r, dimension, out))
      return rc;
  return 0;
}

// One geometry after its byte-order byte and type code; count is that of a
// multi type (read from the header) or 1.
int geometry_(Reader* r, int base, int dimension, bool empty, int depth, std::string* out)
{
  *out += base_names[base];
  *out += dimension_words[dimension];
  *out += '\n';
  switch (base) {
  case 1: {
    // An empty point still carries its ordinates in the blob, so they are stepped over, 16 bytes
    // for dimension 0, and not printed. Parts inside collections are passed empty as false.
    if (empty) {
      const int n = dimension == 0 ? 2 : dimension == 3 ? 4 : 3;
      if (r->end - r->p < 8 * n)
        return invalid_shape;
      r->p += 8 * n;
      *out += "EMPTY\n";
      return 0;
    }
    return coordinates_(r, dimension, out);
  }
  case 2:
    return points_(r, dimension, out);
  case 3: {
    std::uint32_t rings = 0;
    if (!r->u32(&rings))
      return invalid_shape;
    if (rings == 0) {
      *out += "EMPTY\n";
      return 0;
    }
    if (rings == 1)
      *out += "1 ring\n";
    else
      *out += std::to_string(rings) + " rings\n";
    for (std::uint32_t i = 0; i < rings; ++i) {
      std::uint32_t count = 0;
      if (!r->u32(&count))
        return invalid_shape;
      *out += std::to_string(count) + " points\n";
      for (std::uint32_t k = 0; k < count; ++k)
        if (int rc = coordinates_(r, dimension, out))
          return rc;
    }
    return 0;
  }
  default:
    break;
  }
  // Multi types and collections: the part count, then each part with its own
  // header.
  std::uint32_t parts = 0;
  if (!r->u32(&parts))
    return invalid_shape;
  if (parts == 0 || empty) {
    *out += "EMPTY\n";
    return 0;
  }
  if (base == 4)
    *out += std::to_string(parts) + " points\n";
  else if (parts == 1)
    *out += "1 Part\n";
  else
    *out += std::to_string(parts) + " Parts\n";
  // The test comes after the empty case, so only a collection that would descend further is
  // refused. The outermost geometry has depth 0.
  if (depth >= max_depth)
    return invalid_shape;
  for (std::uint32_t i = 0; i < parts; ++i) {
    // A part header takes five bytes, one for the byte order and four for the type code. With that
    // length assured, the u32 call below cannot fail and its result is ignored.
    if (r->end - r->p < 5 || r->p[0] > 1)
      return invalid_shape;
    Reader part{r->p + 1, r->end, r->p[0] == 1};
    std::uint32_t code = 0;
    part.u32(&code);
    int part_base = 0, part_dimension = 0;
    if (!split_type_(code, &part_base, &part_dimension))
      return unknown_type;
    // Points of a multipoint print as bare coordinates without a "POINT" line, using the dimension
    // from the part's own header.
    if (base == 4) {
      if (part_base != 1)
        return invalid_shape;
      if (int rc = coordinates_(&part, part_dimension, out))
        return rc;
    } else if (int rc = geometry_(&part, part_base, part_dimension, false, depth + 1, out)) {
      return rc;
    }
    // The part was read through its own cursor, so the outer one must be moved past it before the
    // next header is read. The outer byte order stays as it was.
    r->p = part.p;
  }
  return 0;
}

} // namespace

// Checks the blob header, locates the WKB behind the optional envelope and dumps it. *out is
// assigned only on success; a failed dump leaves the caller's string alone.
int db_geopackage_geometry_dump(const void* blob, int length, std::string* out)
{
  const auto* b = static_cast<const std::uint8_t*>(blob);
  if (b == nullptr || length <= 16 || b[0] != 0x47 || b[1] != 0x50 || b[2] != 0)
    return invalid_shape;
  const std::uint8_t flags = b[3];
  if (flags & 0x20)
    return invalid_entity;
  // Indexed by bits 1 to 3 of the flags, giving where the WKB starts. Flags 0x03 give index 1 and
  // offset 40; indexes 5 to 7 are refused through -1.
  static const int offsets[8] = {8, 40, 56, 56, 72, -1, -1, -1};
  const int offset = offsets[(flags >> 1) & 7];
  if (offset < 0 || (offset > 8 && length <= offset + 8) || length < offset + 5)
    return invalid_shape;
  if (b[offset] > 1)
    return invalid_shape;
  Reader r{b + offset + 1, b + length, b[offset] == 1};
  std::uint32_t code = 0;
  r.u32(&code);
  int base = 0, dimension = 0;
  if (!split_type_(code, &base, &dimension))
    return unknown_type;
  // String growth can throw, and the exception must not unwind into SQLite's C code, which calls
  // this through the SQL function.
  try {
    std::string text;
    const int rc = geometry_(&r, base, dimension, (flags & 0x10) != 0, 0, &text);
    if (rc != 0)
      return rc;
    *out = std::move(text);
  } catch (const std::bad_alloc&) {
    return out_of_memory;
  }
  return 0;
}

void sql_dump_gpkg_geometry(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  if (sqlite3_value_type(argv[0]) != SQLITE_BLOB) {
    sqlite3_result_error(ctx, "Invalid argument type, DumpGpkgGeometry", -1);
    return;
  }
  const void* blob = sqlite3_value_blob(argv[0]);
  const int length = sqlite3_value_bytes(argv[0]);
  // SQLite also returns a null pointer for a zero-length blob, so only a null with a positive
  // length means memory ran out. The empty blob goes on and is refused by the dump.
  if (blob == nullptr && length > 0) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  std::string text;
  const int rc = db_geopackage_geometry_dump(blob, length, &text);
  if (rc != 0) {
    db_result_velm_error(ctx, "DumpGpkgGeometry", rc, 1);
    return;
  }
  if (text.empty())
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace Gavlin_spatial_sql
