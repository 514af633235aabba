// The two geometry blob formats of geometry columns: the compressed feature
// blob (every database but a GeoPackage) and the GeoPackage geometry blob.
// Every reader is bounded by the blob's length: a varint or field that would
// run past the end gives -1 (blob too short).
#pragma once

#include <cstdint>
#include <cstring>

namespace Gavlin_spatial_sql {

struct SgCoordRef;

constexpr int BLOB_TOO_SHORT = -1;
constexpr int BLOB_NOMEM = -12;
constexpr int BLOB_INVALID_SHAPE = -27;
constexpr int BLOB_INVALID_ENTITY = -29;
constexpr int BLOB_NO_COORDREF = -141;

struct compressed_feature_header {
  int marker;
  int srid;
  int point_count;
  int shape_type;
  std::uint16_t entity_type;
};

struct geopackage_geometry_header {
  std::uint8_t version;
  int empty;
  int srs_id;
  std::uint32_t wkb_type;
  // 0 without an envelope; 1 to 4 for xy, xyz, xym and xyzm.
  int envelope_indicator;
};

struct db_envelope {
  double min_x, min_y, max_x, max_y;
};

constexpr double empty_envelope_min = 9.999e+35;
constexpr double empty_envelope_max = -9.999e+35;
inline void db_envelope_set_empty(db_envelope* envelope)
{
  envelope->min_x = envelope->min_y = empty_envelope_min;
  envelope->max_x = envelope->max_y = empty_envelope_max;
}
inline bool db_envelope_is_empty(const db_envelope& envelope)
{
  return envelope.max_x < envelope.min_x || envelope.max_y < envelope.min_y;
}

// Decodes a signed varint from [p, end): the position after it, or null
// when the varint runs past end.
const std::uint8_t* VMS_decode_varINT64(const std::uint8_t* p, const std::uint8_t* end, std::int64_t* value);

int db_blob_get_compressed_feature_header(const void* blob, int length, compressed_feature_header* header);
int db_geometry_blob_get_extent(const void* blob, int length, const SgCoordRef* reference, db_envelope* envelope);
// 1 when a compressed blob is well formed (the checks of ST_IsValid).
int db_compressed_blob_is_valid(const void* blob, int length);

// Whole-word loads, swapped when the blob's byte order is not the host's.
inline std::uint32_t db_blob_load_u32(const std::uint8_t* p, bool little_endian)
{
  std::uint32_t bits;
  std::memcpy(&bits, p, sizeof bits);
  return little_endian == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ? bits : __builtin_bswap32(bits);
}

inline double db_blob_load_double(const std::uint8_t* p, bool little_endian)
{
  std::uint64_t bits;
  std::memcpy(&bits, p, sizeof bits);
  if (little_endian != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__))
    bits = __builtin_bswap64(bits);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The GeoPackage header checks every reader shares; wkb_offset receives
// where the WKB starts. Inline: the envelope functions and ST_IsEmpty
// parse a header for every row of a query.
inline int db_geopackage_parse_header(const void* blob, int length, geopackage_geometry_header* header,
                                      int* wkb_offset)
{
  const auto* b = static_cast<const std::uint8_t*>(blob);
  if (b == nullptr || length <= 16 || b[0] != 0x47 || b[1] != 0x50)
    return BLOB_INVALID_SHAPE;
  const std::uint8_t flags = b[3];
  header->version = b[2];
  header->empty = (flags >> 4) & 1;
  if (header->version != 0)
    return BLOB_INVALID_SHAPE;
  if (flags & 0x20)
    return BLOB_INVALID_ENTITY;
  const bool little_endian = flags & 1;
  header->srs_id = static_cast<int>(db_blob_load_u32(b + 4, little_endian));
  // Where the WKB starts after an envelope of none, xy, xyz, xym or xyzm;
  // 0 for the indicators 5 to 7, which no envelope has.
  static constexpr std::uint8_t wkb_offsets[8] = {8, 40, 56, 56, 72, 0, 0, 0};
  const int indicator = (flags >> 1) & 7;
  const int offset = wkb_offsets[indicator];
  if (offset == 0 || length <= offset + 8)
    return BLOB_INVALID_SHAPE;
  header->envelope_indicator = indicator;
  const std::uint8_t order = b[offset];
  if (order > 1)
    return BLOB_INVALID_SHAPE;
  header->wkb_type = db_blob_load_u32(b + offset + 1, order == 1);
  *wkb_offset = offset;
  return 0;
}

inline int db_geopackage_blob_get_geometry_header(const void* blob, int length, geopackage_geometry_header* header)
{
  int offset = 0;
  return db_geopackage_parse_header(blob, length, header, &offset);
}

int db_geopackage_is_valid(const void* blob, int length);
int db_geopackage_blob_get_extent(const void* blob, int length, const SgCoordRef* reference, db_envelope* envelope);

// The extent of a GeoPackage blob of at least 8 bytes without an envelope
// in its header, from its WKB.
int rt_geopackage_blob_get_wkb_extent(const void* blob, int length, db_envelope* envelope);

// The xy envelope stored in the header of a blob whose header parsed with
// an envelope indicator of 1 to 4 (so that it holds the 32 bytes read).
inline void db_geopackage_header_envelope(const void* blob, db_envelope* envelope)
{
  const auto* b = static_cast<const std::uint8_t*>(blob);
  const bool little_endian = b[3] & 1;
  envelope->min_x = db_blob_load_double(b + 8, little_endian);
  envelope->max_x = db_blob_load_double(b + 16, little_endian);
  envelope->min_y = db_blob_load_double(b + 24, little_endian);
  envelope->max_y = db_blob_load_double(b + 32, little_endian);
}

// The extent of a GeoPackage blob: the header's envelope when it has one,
// else the WKB's.
int rt_geopackage_blob_get_extent(const void* blob, int length, db_envelope* envelope);
int db_geopackage_blob_get_info(const void* blob, int length, int host_little_endian, std::uint32_t* wkb_type,
                                int* part_count);

// Widens an envelope so that its box stored as 32-bit floats contains it.
void db_expand_envelope_for_rtree(db_envelope* envelope);
int db_ogc_to_shape_sql_type(int ogc_type, bool has_z, bool has_m);
void db_new_geo_type_to_old(int geometry_type, int* ogc_type, int* dimension);

}  // namespace Gavlin_spatial_sql
