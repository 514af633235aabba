// The two geometry blob formats of geometry columns: the compressed feature
// blob (every database but a GeoPackage), with the in-memory feature it is
// read into and written from, and the GeoPackage geometry blob.
// Every reader is bounded by the blob's length: a varint or field that would
// run past the end gives -1 (blob too short).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
// A stored envelope with a NaN bound (one a file wrote for an empty
// geometry without flagging it so, say) tells nowhere: it is neither empty
// nor a box.
inline bool db_envelope_has_nan(const db_envelope& envelope)
{
  return std::isnan(envelope.min_x) || std::isnan(envelope.max_x) || std::isnan(envelope.min_y) ||
         std::isnan(envelope.max_y);
}

// Decodes a signed varint from [p, end): the position after it, or null
// when the varint runs past end. The LONG form keeps the low 32 bits.
const std::uint8_t* VMS_decode_varINT64(const std::uint8_t* p, const std::uint8_t* end,
                                        std::int64_t* value);
const std::uint8_t* VMS_decode_varLONG(const std::uint8_t* p, const std::uint8_t* end,
                                       std::int32_t* value);

// Plane coordinate of a grid integer: false origin + integer / units.
inline double to_double(double false_origin, double units, std::int64_t value)
{
  return false_origin + static_cast<double>(value) / units;
}
// The plane envelope of an integer envelope (minx, miny, maxx, maxy) on the
// reference's xy grid. 0.
int SgsEnvelopeToPlane(const SgCoordRef* reference, const std::int64_t integer_envelope[4],
                       db_envelope* envelope);

int db_blob_get_compressed_feature_header(const void* blob, int length,
                                          compressed_feature_header* header);
int db_geometry_blob_get_extent(const void* blob, int length, const SgCoordRef* reference,
                                db_envelope* envelope);
// 1 when a compressed blob is well formed (the checks of ST_IsValid).
int db_compressed_blob_is_valid(const void* blob, int length);

// The in-memory form of a compressed blob: its header fields, its extent on
// the integer grid and its coordinate data (the 8-byte prefix and what
// follows it), which the feature owns and grows with realloc.
struct compressed_feature {
  SgCoordRef* coordref = nullptr;
  int point_count = 0;
  std::uint16_t entity_type = 0;
  std::int64_t minx = 0, miny = 0, maxx = 0, maxy = 0;
  std::uint8_t* data = nullptr;
  int capacity = 0;

  compressed_feature() = default;
  compressed_feature(const compressed_feature&) = delete;
  compressed_feature& operator=(const compressed_feature&) = delete;
  ~compressed_feature() { std::free(data); }
};

// Reads a blob into the feature: the spatial reference id goes to the
// feature's coordinate reference, shape_type (may be null) receives the
// shape type code. 0; -1 when the blob is shorter than it claims; -27 for a
// marker other than 100; -141 without a coordinate reference; -12 when the
// data buffer cannot grow.
int db_blob_to_compressed_feature(const void* blob, int length, compressed_feature* feature,
                                  int* shape_type);

// Grows a blob buffer to at least size bytes (realloc's contract: the new
// buffer, or null with the old one untouched).
using db_blob_grow_fn = void* (*)(void* buffer, std::size_t size);

// Writes the feature as a blob into *buffer (capacity in *capacity, both
// grown through grow when short), its length in *length. shape_type 0
// derives the code from the entity type and the z and m flags of the
// coordinate data. The extent is recomputed from the positions, except for
// a feature whose data carries curves, whose stored extent is kept (its
// vertices do not bound its arcs). 0; -1 when the feature has more parts
// than its points allow or its coordinate data is cut short; -12 when the
// buffer cannot grow; -141 without a coordinate reference.
int db_compressed_feature_to_blob(const compressed_feature* feature, int shape_type,
                                  db_blob_grow_fn grow, void** buffer, int* capacity, int* length);

// The size of the feature's coordinate data: its prefix varint plus the 8
// prefix bytes (8 for a feature without data).
int VMS_get_compressed_buffer_size(const compressed_feature* feature);
// Whether a shape type code has z values, m values.
int VMS_comp_feature_has_3D(int shape_type);
int VMS_comp_feature_has_measure(int shape_type);

// Whole-word loads, swapped when the blob's byte order is not the host's.
inline std::uint32_t db_blob_load_u32(const std::uint8_t* p, bool little_endian)
{
  std::uint32_t bits;
  std::memcpy(&bits, p, sizeof bits);
  return little_endian == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ? bits
                                                                      : __builtin_bswap32(bits);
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
inline int db_geopackage_parse_header(const void* blob, int length,
                                      geopackage_geometry_header* header, int* wkb_offset)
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

inline int db_geopackage_blob_get_geometry_header(const void* blob, int length,
                                                  geopackage_geometry_header* header)
{
  int offset = 0;
  return db_geopackage_parse_header(blob, length, header, &offset);
}

int db_geopackage_is_valid(const void* blob, int length);
int db_geopackage_blob_get_extent(const void* blob, int length, const SgCoordRef* reference,
                                  db_envelope* envelope);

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

// The extent of a GeoPackage blob: the header's envelope when it has one
// without NaN, else the WKB's.
int rt_geopackage_blob_get_extent(const void* blob, int length, db_envelope* envelope);
int db_geopackage_blob_get_info(const void* blob, int length, int host_little_endian,
                                std::uint32_t* wkb_type, int* part_count);

// Widens an envelope so that its box stored as 32-bit floats contains it.
void db_expand_envelope_for_rtree(db_envelope* envelope);
int db_ogc_to_shape_sql_type(int ogc_type, bool has_z, bool has_m);
void db_new_geo_type_to_old(int geometry_type, int* ogc_type, int* dimension);

} // namespace Gavlin_spatial_sql
