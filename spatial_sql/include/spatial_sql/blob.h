// The two geometry blob formats of geometry columns: the compressed feature
// blob (every database but a GeoPackage) and the GeoPackage geometry blob.
// Every reader is bounded by the blob's length: a varint or field that would
// run past the end gives -1 (blob too short).
#pragma once

#include <cstdint>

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

int db_geopackage_blob_get_geometry_header(const void* blob, int length, geopackage_geometry_header* header);
int db_geopackage_is_valid(const void* blob, int length);
int db_geopackage_blob_get_extent(const void* blob, int length, const SgCoordRef* reference, db_envelope* envelope);
int rt_geopackage_blob_get_extent(const void* blob, int length, db_envelope* envelope);
int db_geopackage_blob_get_info(const void* blob, int length, int host_little_endian, std::uint32_t* wkb_type,
                                int* part_count);

// Widens an envelope so that its box stored as 32-bit floats contains it.
void db_expand_envelope_for_rtree(db_envelope* envelope);
int db_ogc_to_shape_sql_type(int ogc_type, bool has_z, bool has_m);
void db_new_geo_type_to_old(int geometry_type, int* ogc_type, int* dimension);

}  // namespace Gavlin_spatial_sql
