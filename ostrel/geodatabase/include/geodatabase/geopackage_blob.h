// The GeoPackage geometry blob: an 8-byte header (magic "GP", version,
// flags, srs id), an optional envelope, then WKB. We write small
// geometries without an envelope (nothing of ours reads it) and refuse any
// header that does not fit in the blob before touching its bytes, since
// GeoPackages come from anywhere.
#pragma once

#include "geometry/envelope.h"

#include <cstddef>

namespace Wexo_ostrel {
namespace Geodatabase {

// WKB longer than this carries the x-y envelope.
constexpr std::size_t geopackage_envelope_threshold = 160;

// The header length of a blob whose WKB has this many bytes.
std::size_t geopackage_header_size(std::size_t wkb_size);
// Writes the header of a blob whose WKB has this many bytes at the start of
// blob, which holds geopackage_header_size(wkb_size) bytes at least; the WKB
// goes right after it.
void write_geopackage_header(unsigned char* blob, int srid, const Geometry::Envelope& envelope,
                             bool is_empty, std::size_t wkb_size);
// The length of the header, checked against the blob and the column's srid
// (0 on either side matches anything); Invalid_shape_type_exception with
// the reason otherwise.
std::size_t read_geopackage_header(const unsigned char* blob, std::size_t size, int column_srid);

} // namespace Geodatabase
} // namespace Wexo_ostrel
