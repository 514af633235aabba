// GeoPackage blob headers, written little-endian and read in either byte
// order. Every length is checked before the bytes it covers are read.
#include "geodatabase/geopackage_blob.h"

#include "geodatabase/geodatabase_exception.h"

#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr std::size_t fixed_header_size = 8;
constexpr std::size_t envelope_header_size = 40;

void put_le(unsigned char* out, const void* value, std::size_t size)
{
  // The platform is little-endian, as the geometry engine's buffers assume.
  std::memcpy(out, value, size);
}

[[noreturn]] void refuse(const char* reason)
{
  throw Invalid_shape_type_exception(reason, Common::component_geodatabase);
}

} // namespace

// Both this function and write_geopackage_header compare wkb_size with the same threshold, so a
// caller must pass the same size to each. A size equal to the threshold still gets the short
// header.
std::size_t geopackage_header_size(std::size_t wkb_size)
{
  return wkb_size > geopackage_envelope_threshold ? envelope_header_size : fixed_header_size;
}

// The blob must already have room for geopackage_header_size(wkb_size) bytes: nothing here checks
// it.
void write_geopackage_header(unsigned char* blob, int srid, const Geometry::Envelope& envelope,
                             bool is_empty, std::size_t wkb_size)
{
  const bool with_envelope = wkb_size > geopackage_envelope_threshold;
  blob[0] = 'G';
  blob[1] = 'P';
  blob[2] = 0;
  // Bit 0 marks little-endian, bits 1 to 3 hold the envelope indicator and bit 4 marks an empty
  // geometry. With an envelope and a geometry that is not empty the byte is 0x03, which the reader
  // shifts to indicator 1.
  blob[3] = static_cast<unsigned char>(0x01 | (with_envelope ? 0x02 : 0) | (is_empty ? 0x10 : 0));
  const std::int32_t id = srid;
  put_le(blob + 4, &id, 4);
  if (with_envelope) {
    // The format wants both x bounds before both y bounds, unlike the min_x, min_y, max_x, max_y
    // order of gpkg_contents.
    const double bounds[4] = {envelope.get_xmin(), envelope.get_xmax(), envelope.get_ymin(),
                              envelope.get_ymax()};
    put_le(blob + 8, bounds, sizeof bounds);
  }
}

std::size_t read_geopackage_header(const unsigned char* blob, std::size_t size, int column_srid)
{
  if (size < fixed_header_size)
    refuse("Geopackage header is shorter than 8 bytes");
  if (blob[0] != 'G' || blob[1] != 'P')
    refuse("Geopackage header identifier wrong");
  if (blob[2] != 0)
    refuse("Unknown version of Geopackage");
  const unsigned char flags = blob[3];
  const bool little_endian = (flags & 0x01) != 0;
  std::uint32_t raw = 0;
  // Assembled by shifts, so the host's byte order does not matter. Big-endian bytes 00 00 10 E6
  // are taken from the last one back and give 0x10E6, or 4326.
  for (int i = 0; i < 4; ++i)
    raw |= static_cast<std::uint32_t>(blob[4 + (little_endian ? i : 3 - i)]) << (8 * i);
  const auto srs_id = static_cast<std::int32_t>(raw);
  // Zero on either side means no claim about the reference and passes.
  if (srs_id != 0 && column_srid != 0 && srs_id != column_srid)
    refuse("Geopackage geometry SRID does not match table SRID");
  static const std::size_t envelope_doubles[5] = {0, 4, 6, 6, 8};
  const unsigned indicator = (flags >> 1) & 0x07u;
  if (indicator > 4)
    refuse("Geopackage header has invalid envelope contents indicator");
  // Indicator 1 gives 8 + 8 * 4 = 40 bytes, the size the writer uses; indicator 4 gives 72. The
  // indicator must be range-checked first, as it indexes a table of five entries.
  const std::size_t header = fixed_header_size + 8 * envelope_doubles[indicator];
  if (size < header)
    refuse("Geopackage blob is shorter than its header");
  return header;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
