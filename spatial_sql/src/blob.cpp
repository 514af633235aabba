// Readers of the geometry blobs stored in geometry columns, and the
// compressed feature that a compressed blob is read into and written back
// from. Blobs come from files, so every field and varint is read against the
// blob's end; a blob that claims more than it holds is reported as too short.
#include "spatial_sql/blob.h"

#include "spatial_sql/coordref.h"

#include "geometry/byte_buffer.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_wkb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace Gavlin_spatial_sql {

namespace {

using Byte = std::uint8_t;

constexpr int compressed_header_size = 10;
constexpr int compressed_marker = 100;

bool is_multipart_with_part_table_(int entity)
{
  return entity == 258 || entity == 260 || entity == 264;
}

void parse_compressed_header_(const Byte* b, compressed_feature_header* header)
{
  header->marker = b[0];
  header->srid = int(b[1]) | int(b[2]) << 8 | int(b[3]) << 16;
  header->point_count = static_cast<int>(db_blob_load_u32(b + 4, true));
  header->shape_type = b[8];
  const int stored = b[9];
  const int reduced = stored > 99 ? stored - 100 : stored;
  int entity = (stored & 0x40) ? ((reduced & 0x3F) | 0x100) : reduced;
  if (stored > 99)
    entity += 1000;
  header->entity_type = static_cast<std::uint16_t>(entity);
}

// Where the parts of a compressed blob lie.
struct Compressed_layout {
  compressed_feature_header header;
  std::int64_t extent[4];  // minx, miny, maxx, maxy when point count > 10
  const Byte* part_table;  // the varint N, or null
  const Byte* coordinates; // start of the 8-byte prefix
  std::int64_t data_size;  // the prefix varint
};

int parse_compressed_layout_(const void* blob, int length, Compressed_layout* layout)
{
  if (blob == nullptr || length < compressed_header_size)
    return BLOB_TOO_SHORT;
  const Byte* b = static_cast<const Byte*>(blob);
  const Byte* end = b + length;
  parse_compressed_header_(b, &layout->header);
  if (layout->header.marker != compressed_marker)
    return BLOB_INVALID_SHAPE;
  const Byte* p = b + compressed_header_size;
  if (layout->header.point_count > 10) {
    for (std::int64_t& v : layout->extent)
      if ((p = VMS_decode_varINT64(p, end, &v)) == nullptr)
        return BLOB_TOO_SHORT;
  }
  layout->part_table = nullptr;
  if (is_multipart_with_part_table_(layout->header.entity_type)) {
    layout->part_table = p;
    std::int64_t n = 0;
    if ((p = VMS_decode_varINT64(p, end, &n)) == nullptr || n < 0)
      return BLOB_TOO_SHORT;
    for (std::int64_t i = 0; i < n; ++i) {
      std::int64_t skipped;
      if ((p = VMS_decode_varINT64(p, end, &skipped)) == nullptr)
        return BLOB_TOO_SHORT;
    }
  }
  layout->coordinates = p;
  if (end - p < 8)
    return BLOB_TOO_SHORT;
  if (VMS_decode_varINT64(p, p + 8, &layout->data_size) == nullptr)
    return BLOB_TOO_SHORT;
  return 0;
}

// The running positions of count points decoded from [p, end): each one
// handed to visit(index, x, y). False when the data runs past end.
template <typename Visit>
bool walk_positions_(const Byte* p, const Byte* end, int count, Visit&& visit)
{
  std::int64_t x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    std::int64_t dx, dy;
    if ((p = VMS_decode_varINT64(p, end, &dx)) == nullptr ||
        (p = VMS_decode_varINT64(p, end, &dy)) == nullptr)
      return false;
    // Differences wrap like the stored unsigned grid, never overflow.
    x = i == 0 ? dx
               : static_cast<std::int64_t>(static_cast<std::uint64_t>(x) +
                                           static_cast<std::uint64_t>(dx));
    y = i == 0 ? dy
               : static_cast<std::int64_t>(static_cast<std::uint64_t>(y) +
                                           static_cast<std::uint64_t>(dy));
    visit(i, x, y);
  }
  return true;
}

bool is_separator_(std::int64_t x, std::int64_t y)
{
  return x == -1 && y == 0;
}

// The bounds of the vertices a walk visits, part separators left out. The
// minimum and maximum start at the extremes of the range, so that negative
// coordinates are taken as well as positive ones; max_x < min_x when no
// vertex was seen.
struct Position_bounds {
  std::int64_t min_x = std::numeric_limits<std::int64_t>::max(), min_y = min_x;
  std::int64_t max_x = std::numeric_limits<std::int64_t>::min(), max_y = max_x;

  void operator()(int, std::int64_t x, std::int64_t y)
  {
    if (is_separator_(x, y))
      return;
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
};

} // namespace

const Byte* VMS_decode_varINT64(const Byte* p, const Byte* end, std::int64_t* value)
{
  if (p >= end)
    return nullptr;
  Byte byte = *p++;
  const bool negative = (byte & 0x40) != 0;
  std::uint64_t magnitude = byte & 0x3F;
  int shift = 6;
  while (byte & 0x80) {
    if (p >= end)
      return nullptr;
    byte = *p++;
    if (shift < 64)
      magnitude |= std::uint64_t(byte & 0x7F) << shift;
    shift += 7;
  }
  // Negated as unsigned: a blob may hold the magnitude 2^63, whose signed
  // negation overflows; it reads as the least value, like the wrap of
  // the differences in walk_positions_ above.
  *value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return p;
}

const Byte* VMS_decode_varLONG(const Byte* p, const Byte* end, std::int32_t* value)
{
  std::int64_t wide = 0;
  p = VMS_decode_varINT64(p, end, &wide);
  if (p != nullptr)
    *value =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
  return p;
}

int SgsEnvelopeToPlane(const SgCoordRef* reference, const std::int64_t integer_envelope[4],
                       db_envelope* envelope)
{
  envelope->min_x = to_double(reference->false_x, reference->xy_units, integer_envelope[0]);
  envelope->min_y = to_double(reference->false_y, reference->xy_units, integer_envelope[1]);
  envelope->max_x = to_double(reference->false_x, reference->xy_units, integer_envelope[2]);
  envelope->max_y = to_double(reference->false_y, reference->xy_units, integer_envelope[3]);
  return 0;
}

int db_blob_get_compressed_feature_header(const void* blob, int length,
                                          compressed_feature_header* header)
{
  if (blob == nullptr || length < compressed_header_size)
    return BLOB_TOO_SHORT;
  parse_compressed_header_(static_cast<const Byte*>(blob), header);
  return header->marker == compressed_marker ? 0 : BLOB_INVALID_SHAPE;
}

int db_geometry_blob_get_extent(const void* blob, int length, const SgCoordRef* reference,
                                db_envelope* envelope)
{
  if (reference == nullptr)
    return BLOB_NO_COORDREF;
  Compressed_layout layout;
  if (blob == nullptr || length < compressed_header_size)
    return BLOB_TOO_SHORT;
  compressed_feature_header header;
  if (int rc = db_blob_get_compressed_feature_header(blob, length, &header))
    return rc;
  if (header.point_count <= 0 || header.entity_type == 0) {
    db_envelope_set_empty(envelope);
    return 0;
  }
  if (int rc = parse_compressed_layout_(blob, length, &layout))
    return rc;
  if (header.point_count > 10)
    return SgsEnvelopeToPlane(reference, layout.extent, envelope);
  const Byte* end = static_cast<const Byte*>(blob) + length;
  Position_bounds bounds;
  if (!walk_positions_(layout.coordinates + 8, end, header.point_count, bounds))
    return BLOB_TOO_SHORT;
  if (bounds.max_x < bounds.min_x) {
    db_envelope_set_empty(envelope);
    return 0;
  }
  const std::int64_t integer_envelope[4] = {bounds.min_x, bounds.min_y, bounds.max_x, bounds.max_y};
  return SgsEnvelopeToPlane(reference, integer_envelope, envelope);
}

int db_compressed_blob_is_valid(const void* blob, int length)
{
  if (blob == nullptr || length < 18)
    return 0;
  Compressed_layout layout;
  if (parse_compressed_layout_(blob, length, &layout) != 0)
    return 0;
  const compressed_feature_header& h = layout.header;
  if (h.point_count > 10 &&
      (layout.extent[2] < layout.extent[0] || layout.extent[3] < layout.extent[1]))
    return 0;
  if (layout.part_table != nullptr) {
    const Byte* end = static_cast<const Byte*>(blob) + length;
    const int least = h.entity_type == 264 ? 5 : 3;
    std::int64_t n = 0;
    const Byte* p = VMS_decode_varINT64(layout.part_table, end, &n);
    if (n < 1)
      return 0;
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      std::int64_t entry = 0;
      p = VMS_decode_varINT64(p, end, &entry);
      if (entry < least)
        return 0;
      // Compared before adding: a table entry may be near the largest
      // integer, and the parts must leave room for the points anyway.
      if (entry >= h.point_count - sum)
        return 0;
      sum += entry;
    }
  }
  const int code = h.shape_type;
  auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
  bool fits = false;
  switch (h.entity_type) {
  case 0:
    fits = h.point_count == 0;
    break;
  case 1:
    fits = in(4, 11) && h.point_count == 1;
    break;
  case 2:
  case 4:
    fits = (in(12, 15) || in(20, 23)) && h.point_count >= 2;
    break;
  case 8:
    fits = (in(16, 19) || in(24, 27)) && h.point_count >= 4;
    break;
  case 257:
    fits = in(8, 11) && h.point_count >= 1;
    break;
  case 258:
  case 260:
    fits = in(20, 23) && h.point_count >= 2;
    break;
  case 264:
    fits = in(24, 27) && h.point_count >= 4;
    break;
  default:
    fits = false;
  }
  if (!fits)
    return 0;
  const std::int64_t offset = layout.coordinates - static_cast<const Byte*>(blob);
  return length == offset + 8 + layout.data_size ? 1 : 0;
}

namespace {

// The shortest form of a signed varint.
void put_varint_(std::vector<Byte>& out, std::int64_t value)
{
  std::uint64_t m =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  Byte first = static_cast<Byte>((m & 0x3F) | (value < 0 ? 0x40 : 0));
  m >>= 6;
  if (m != 0)
    first |= 0x80;
  out.push_back(first);
  while (m != 0) {
    Byte b = static_cast<Byte>(m & 0x7F);
    m >>= 7;
    if (m != 0)
      b |= 0x80;
    out.push_back(b);
  }
}

// The entity byte of an entity type, the inverse of the header parse.
Byte entity_byte_(int entity)
{
  const bool large = entity >= 1000;
  if (large)
    entity -= 1000;
  const int stored = (entity & 0x3F) | ((entity & 0x100) ? 0x40 : 0);
  return static_cast<Byte>(large ? stored + 100 : stored);
}

int shape_base_of_entity_(int entity)
{
  switch (entity) {
  case 8:
    return 16;
  case 1:
    return 4;
  case 2:
  case 4:
    return 12;
  case 257:
    return 8;
  case 258:
  case 260:
    return 20;
  case 264:
    return 24;
  default:
    return 0;
  }
}

// Flags of the coordinate data's prefix (its sixth byte).
constexpr Byte data_has_z = 1, data_has_m = 2, data_has_curves = 8;

} // namespace

int db_blob_to_compressed_feature(const void* blob, int length, compressed_feature* feature,
                                  int* shape_type)
{
  if (feature->coordref == nullptr)
    return BLOB_NO_COORDREF;
  Compressed_layout layout;
  if (int rc = parse_compressed_layout_(blob, length, &layout))
    return rc;
  const Byte* end = static_cast<const Byte*>(blob) + length;
  const std::size_t rest = static_cast<std::size_t>(end - layout.coordinates);
  // The feature keeps no length of its own: its data must hold what its
  // prefix claims.
  if (layout.data_size < 0 || static_cast<std::uint64_t>(layout.data_size) + 8 > rest)
    return BLOB_TOO_SHORT;
  if (static_cast<std::size_t>(feature->capacity) < rest) {
    void* grown = std::realloc(feature->data, rest);
    if (grown == nullptr)
      return BLOB_NOMEM;
    feature->data = static_cast<Byte*>(grown);
    feature->capacity = static_cast<int>(rest);
  }
  std::memcpy(feature->data, layout.coordinates, rest);
  feature->coordref->srid = layout.header.srid;
  feature->point_count = layout.header.point_count;
  feature->entity_type = layout.header.entity_type;
  if (layout.header.point_count > 10) {
    feature->minx = layout.extent[0];
    feature->miny = layout.extent[1];
    feature->maxx = layout.extent[2];
    feature->maxy = layout.extent[3];
  }
  if (shape_type != nullptr)
    *shape_type = layout.header.shape_type;
  return 0;
}

int VMS_get_compressed_buffer_size(const compressed_feature* feature)
{
  if (feature->data == nullptr || feature->capacity < 8)
    return 8;
  std::int64_t size = 0;
  if (VMS_decode_varINT64(feature->data, feature->data + 8, &size) == nullptr || size < 0 ||
      size > INT32_MAX - 8)
    return 8;
  return static_cast<int>(size) + 8;
}

int VMS_comp_feature_has_3D(int shape_type)
{
  return shape_type >= 6 && shape_type <= 27 && (shape_type & 2) != 0 ? 1 : 0;
}

int VMS_comp_feature_has_measure(int shape_type)
{
  return shape_type >= 5 && shape_type <= 27 && (shape_type & 1) != 0 ? 1 : 0;
}

int db_compressed_feature_to_blob(const compressed_feature* feature, int shape_type,
                                  db_blob_grow_fn grow, void** buffer, int* capacity, int* length)
{
  if (feature->coordref == nullptr)
    return BLOB_NO_COORDREF;
  static const Byte no_data[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const int data_size = VMS_get_compressed_buffer_size(feature);
  if (feature->data != nullptr && data_size > feature->capacity)
    return BLOB_TOO_SHORT;
  const Byte* data = feature->data != nullptr ? feature->data : no_data;
  const Byte flags = data[5];
  const int entity = feature->entity_type;
  const int points = feature->point_count;

  // One walk of the positions gives the extent and the separators.
  Position_bounds bounds;
  std::vector<std::int64_t> separators;
  auto visit = [&](int i, std::int64_t x, std::int64_t y) {
    bounds(i, x, y);
    if (is_separator_(x, y))
      separators.push_back(i);
  };
  if (points > 0 && !walk_positions_(data + 8, data + data_size, points, visit))
    return BLOB_TOO_SHORT;

  std::vector<Byte> head = {100, static_cast<Byte>(feature->coordref->srid),
                            static_cast<Byte>(feature->coordref->srid >> 8),
                            static_cast<Byte>(feature->coordref->srid >> 16)};
  const auto count = static_cast<std::uint32_t>(points);
  for (int i = 0; i < 4; ++i)
    head.push_back(static_cast<Byte>(count >> (8 * i)));
  if (shape_type == 0) {
    shape_type = shape_base_of_entity_(entity);
    if (shape_type != 0)
      shape_type += ((flags & data_has_z) ? 2 : 0) + ((flags & data_has_m) ? 1 : 0);
  }
  head.push_back(static_cast<Byte>(shape_type));
  head.push_back(entity_byte_(entity));
  if (points > 10) {
    const bool from_positions = !(flags & data_has_curves) && bounds.max_x >= bounds.min_x;
    put_varint_(head, from_positions ? bounds.min_x : feature->minx);
    put_varint_(head, from_positions ? bounds.min_y : feature->miny);
    put_varint_(head, from_positions ? bounds.max_x : feature->maxx);
    put_varint_(head, from_positions ? bounds.max_y : feature->maxy);
  }
  if (is_multipart_with_part_table_(entity)) {
    const std::int64_t parts = static_cast<std::int64_t>(separators.size()) + 1;
    const std::int64_t most =
        entity == 264 ? (std::int64_t{points} + 4) / 5 : (std::int64_t{points} + 2) / 3;
    if (parts > most)
      return BLOB_TOO_SHORT;
    put_varint_(head, static_cast<std::int64_t>(separators.size()));
    std::int64_t previous = -1;
    for (std::int64_t at : separators) {
      put_varint_(head, at - previous);
      previous = at;
    }
  }

  const std::size_t total = head.size() + static_cast<std::size_t>(data_size);
  if (total > INT32_MAX)
    return BLOB_NOMEM;
  if (*buffer == nullptr || static_cast<std::size_t>(*capacity) < total) {
    void* grown = grow(*buffer, total);
    if (grown == nullptr)
      return BLOB_NOMEM;
    *buffer = grown;
    *capacity = static_cast<int>(total);
  }
  auto* out = static_cast<Byte*>(*buffer);
  std::memcpy(out, head.data(), head.size());
  std::memcpy(out + head.size(), data, static_cast<std::size_t>(data_size));
  *length = static_cast<int>(total);
  return 0;
}

namespace {

bool known_wkb_type_(std::uint32_t type)
{
  const std::uint32_t base = type % 1000;
  return type < 4000 && base >= 1 && base <= 7;
}

} // namespace

int db_geopackage_is_valid(const void* blob, int length)
{
  geopackage_geometry_header header;
  int offset = 0;
  if (db_geopackage_parse_header(blob, length, &header, &offset) != 0)
    return 0;
  const Byte flags = static_cast<const Byte*>(blob)[3];
  if (flags & 0xC0)
    return 0;
  return header.srs_id >= -1 && known_wkb_type_(header.wkb_type) ? 1 : 0;
}

namespace {

// The extent of one WKB geometry of [p, p + size) that the geometry
// library reads (any type but a collection).
int wkb_extent_(const Byte* p, std::size_t size, db_envelope* envelope)
{
  namespace G = Wexo_ostrel::Geometry;
  // The importer raises on malformed WKB; nothing may leave through SQLite.
  try {
    G::Byte_buffer wkb(static_cast<int>(size), const_cast<char*>(reinterpret_cast<const char*>(p)));
    std::shared_ptr<G::Geometry> geometry = G::Operator_import_from_WKB::local()->execute(
        0, G::Geometry::Geometry_type(0), wkb, nullptr);
    if (!geometry)
      return BLOB_TOO_SHORT;
    G::Envelope_2D env;
    geometry->query_envelope(env);
    if (env.is_empty()) {
      db_envelope_set_empty(envelope);
      return 0;
    }
    envelope->min_x = env.xmin;
    envelope->min_y = env.ymin;
    envelope->max_x = env.xmax;
    envelope->max_y = env.ymax;
    return 0;
  } catch (const std::exception&) {
    return BLOB_TOO_SHORT;
  }
}

// The header of the WKB geometry at p: base type, coordinates per vertex
// and, for all but a point, the count that follows it. False when it runs
// past end or names no type of 1 to 7.
bool wkb_header_(const Byte* p, const Byte* end, int* base, int* doubles, std::uint32_t* count)
{
  if (end - p < 5 || p[0] > 1)
    return false;
  const std::uint32_t type = db_blob_load_u32(p + 1, p[0] == 1);
  *base = static_cast<int>(type % 1000);
  const std::uint32_t dimension = type / 1000;
  if (type >= 4000 || *base < 1 || *base > 7)
    return false;
  *doubles = dimension == 0 ? 2 : dimension == 3 ? 4 : 3;
  *count = 0;
  if (*base == 1)
    return true;
  if (end - p < 9)
    return false;
  *count = db_blob_load_u32(p + 5, p[0] == 1);
  return true;
}

// The bytes of the WKB geometry at p of a base type of 1 to 6, a multi
// type's parts being points, lines or polygons; 0 when it runs past end.
std::size_t wkb_size_(const Byte* p, const Byte* end, bool part = false)
{
  int base = 0, doubles = 0;
  std::uint32_t count = 0;
  if (!wkb_header_(p, end, &base, &doubles, &count) || base == 7 || (part && base > 3))
    return 0;
  const std::size_t vertex = 8 * static_cast<std::size_t>(doubles);
  const std::size_t left = static_cast<std::size_t>(end - p);
  std::size_t at = base == 1 ? 5 : 9;
  if (base == 1)
    return left < at + vertex ? 0 : at + vertex;
  if (base == 2)
    return count > (left - at) / vertex ? 0 : at + count * vertex;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t size = 0;
    if (base == 3) {
      if (left - at < 4)
        return 0;
      const std::uint32_t points = db_blob_load_u32(p + at, p[0] == 1);
      if (points > (left - at - 4) / vertex)
        return 0;
      size = 4 + points * vertex;
    } else if ((size = wkb_size_(p + at, end, true)) == 0) {
      return 0;
    }
    at += size;
  }
  return at;
}

// The extent of the WKB geometry at offset of the blob.
int wkb_extent_at_(const Byte* b, int length, int offset, db_envelope* envelope)
{
  const Byte* end = b + length;
  if (length < offset)
    return BLOB_TOO_SHORT;
  int base = 0, doubles = 0;
  std::uint32_t count = 0;
  if (!wkb_header_(b + offset, end, &base, &doubles, &count) || base != 7)
    return wkb_extent_(b + offset, static_cast<std::size_t>(length - offset), envelope);
  // The geometry library reads no collections: their parts are read one by
  // one, nested collections through a list of the parts each has left
  // rather than through calls, however deep they nest.
  envelope->min_x = envelope->min_y = std::numeric_limits<double>::infinity();
  envelope->max_x = envelope->max_y = -std::numeric_limits<double>::infinity();
  std::vector<std::uint32_t> parts_left = {count};
  const Byte* p = b + offset + 9;
  try {
    while (!parts_left.empty()) {
      if (parts_left.back() == 0) {
        parts_left.pop_back();
        continue;
      }
      --parts_left.back();
      if (!wkb_header_(p, end, &base, &doubles, &count))
        return BLOB_TOO_SHORT;
      if (base == 7) {
        parts_left.push_back(count);
        p += 9;
        continue;
      }
      const std::size_t size = wkb_size_(p, end);
      if (size == 0)
        return BLOB_TOO_SHORT;
      db_envelope part;
      if (int rc = wkb_extent_(p, size, &part))
        return rc;
      if (!db_envelope_is_empty(part)) {
        envelope->min_x = std::min(envelope->min_x, part.min_x);
        envelope->min_y = std::min(envelope->min_y, part.min_y);
        envelope->max_x = std::max(envelope->max_x, part.max_x);
        envelope->max_y = std::max(envelope->max_y, part.max_y);
      }
      p += size;
    }
  } catch (const std::bad_alloc&) {
    return BLOB_NOMEM;
  }
  if (envelope->max_x < envelope->min_x)
    db_envelope_set_empty(envelope);
  return 0;
}

} // namespace

int rt_geopackage_blob_get_wkb_extent(const void* blob, int length, db_envelope* envelope)
{
  return wkb_extent_at_(static_cast<const Byte*>(blob), length, 8, envelope);
}

int rt_geopackage_blob_get_extent(const void* blob, int length, db_envelope* envelope)
{
  const Byte* b = static_cast<const Byte*>(blob);
  if (b == nullptr || length < 8)
    return BLOB_TOO_SHORT;
  const int indicator = (b[3] >> 1) & 7;
  if (indicator == 0)
    return rt_geopackage_blob_get_wkb_extent(blob, length, envelope);
  if (indicator > 4 || length < 40)
    return BLOB_TOO_SHORT;
  db_geopackage_header_envelope(blob, envelope);
  if (!db_envelope_has_nan(*envelope))
    return 0;
  // A NaN bound orders with nothing, so the envelope locates nothing: the
  // geometry after it does.
  static constexpr int wkb_offsets[5] = {8, 40, 56, 56, 72};
  return wkb_extent_at_(b, length, wkb_offsets[indicator], envelope);
}

int db_geopackage_blob_get_extent(const void* blob, int length, const SgCoordRef*,
                                  db_envelope* envelope)
{
  geopackage_geometry_header header;
  if (int rc = db_geopackage_blob_get_geometry_header(blob, length, &header))
    return rc;
  if (header.empty) {
    db_envelope_set_empty(envelope);
    return 0;
  }
  return rt_geopackage_blob_get_extent(blob, length, envelope);
}

int db_geopackage_blob_get_info(const void* blob, int length, int, std::uint32_t* wkb_type,
                                int* part_count)
{
  geopackage_geometry_header header;
  int offset = 0;
  if (int rc = db_geopackage_parse_header(blob, length, &header, &offset))
    return rc;
  const Byte* b = static_cast<const Byte*>(blob);
  *wkb_type = header.wkb_type;
  const std::uint32_t base = header.wkb_type % 1000;
  *part_count = 1;
  if (base >= 4 && base <= 6) {
    if (length < offset + 9)
      return BLOB_INVALID_SHAPE;
    *part_count = static_cast<int>(db_blob_load_u32(b + offset + 5, b[offset] == 1));
  }
  if (b[3] >= 16)
    *part_count = 0;
  return 0;
}

void db_expand_envelope_for_rtree(db_envelope* envelope)
{
  // A bound past the floats' range stands for the float just outside it,
  // as the tree stores such a coordinate: a minimum past the largest float
  // is that float, one below the least float minus infinity, and a maximum
  // the other way round. Left as it was, its rounding error would be
  // infinite and widen every side to infinity, making every row a
  // candidate.
  constexpr double largest = std::numeric_limits<float>::max();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  for (double* v : {&envelope->min_x, &envelope->min_y})
    if (*v > largest)
      *v = largest;
    else if (*v < -largest)
      *v = -infinity;
  for (double* v : {&envelope->max_x, &envelope->max_y})
    if (*v < -largest)
      *v = -largest;
    else if (*v > largest)
      *v = infinity;
  // Only finite bounds have a rounding error; an infinite one stays.
  double e = 0;
  for (double v : {envelope->min_x, envelope->min_y, envelope->max_x, envelope->max_y})
    if (std::isfinite(v))
      e = std::max(e, std::fabs(v - static_cast<double>(static_cast<float>(v))));
  e = e < 1.1920928955078125e-7 ? 2.384185791015625e-7 : 2 * e;
  envelope->min_x -= e;
  envelope->min_y -= e;
  envelope->max_x += e;
  envelope->max_y += e;
}

int db_ogc_to_shape_sql_type(int ogc_type, bool has_z, bool has_m)
{
  int base = 0;
  switch (ogc_type) {
  case 1:
    base = 4;
    break;
  case 3:
    base = 12;
    break;
  case 5:
    base = 16;
    break;
  case 7:
    base = 8;
    break;
  case 9:
    base = 20;
    break;
  case 11:
    base = 24;
    break;
  default:
    return 0;
  }
  return base + (has_z ? 2 : 0) + (has_m ? 1 : 0);
}

void db_new_geo_type_to_old(int geometry_type, int* ogc_type, int* dimension)
{
  static const int ogc[] = {0, 1, 3, 5, 7, 9, 11};
  const int base = geometry_type % 1000;
  const int thousands = geometry_type / 1000;
  const bool in_range =
      geometry_type >= 0 && base <= 6 && thousands <= 3 && !(thousands == 3 && base == 0);
  if (!in_range) {
    *ogc_type = 0;
    *dimension = 4;
    return;
  }
  static const int dimensions[] = {2, 3, 5, 4};
  *ogc_type = ogc[base];
  *dimension = dimensions[thousands];
}

} // namespace Gavlin_spatial_sql
