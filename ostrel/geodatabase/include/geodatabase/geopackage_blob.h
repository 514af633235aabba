// The GeoPackage geometry blob: an 8-byte header (magic "GP", version,
// flags, srs id), an optional envelope, then WKB. We write small
// geometries without an envelope (nothing of ours reads it) and refuse any
// header that does not fit in the blob before touching its bytes, since
// GeoPackages come from anywhere.
#pragma once

#include "geometry/envelope.h"

#include <cstddef>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

// WKB longer than this carries the x-y envelope.
constexpr std::size_t geopackage_envelope_threshold = 160;

std::vector<unsigned char> make_geopackage_blob(int srid, const Geometry::Envelope& envelope,
                                                bool is_empty, const char* wkb,
                                                std::size_t wkb_size);
// The length of the header, checked against the blob and the column's srid
// (0 on either side matches anything); Invalid_shape_type_exception with
// the reason otherwise.
std::size_t read_geopackage_header(const unsigned char* blob, std::size_t size, int column_srid);

} // namespace Geodatabase
} // namespace Wexo_ostrel
