// Builders of geometry blobs for the tests: compressed feature blobs from
// running positions, GeoPackage blobs from a header and WKB.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace spatial_sql_test {

using Bytes = std::vector<std::uint8_t>;

inline void put_varint(Bytes& out, std::int64_t value)
{
  std::uint64_t m =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint8_t first = static_cast<std::uint8_t>((m & 0x3F) | (value < 0 ? 0x40 : 0));
  m >>= 6;
  if (m != 0)
    first |= 0x80;
  out.push_back(first);
  while (m != 0) {
    std::uint8_t b = static_cast<std::uint8_t>(m & 0x7F);
    m >>= 7;
    if (m != 0)
      b |= 0x80;
    out.push_back(b);
  }
}

struct Compressed {
  int srid = 1;
  int shape_type = 4;
  int entity_byte = 1;
  std::vector<std::pair<std::int64_t, std::int64_t>> positions; // running positions
  std::vector<std::int64_t> part_table;                         // entries, when the entity has one
  bool with_part_table = false;
  std::int64_t extent[4] = {0, 0, 0, 0}; // written when more than 10 points

  Bytes bytes() const
  {
    Bytes b = {100, static_cast<std::uint8_t>(srid), static_cast<std::uint8_t>(srid >> 8),
               static_cast<std::uint8_t>(srid >> 16)};
    const auto n = static_cast<std::uint32_t>(positions.size());
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    b.push_back(static_cast<std::uint8_t>(shape_type));
    b.push_back(static_cast<std::uint8_t>(entity_byte));
    if (positions.size() > 10)
      for (std::int64_t v : extent)
        put_varint(b, v);
    if (with_part_table) {
      put_varint(b, static_cast<std::int64_t>(part_table.size()));
      for (std::int64_t v : part_table)
        put_varint(b, v);
    }
    Bytes coordinates;
    std::int64_t x = 0, y = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      put_varint(coordinates, positions[i].first - (i == 0 ? 0 : x));
      put_varint(coordinates, positions[i].second - (i == 0 ? 0 : y));
      x = positions[i].first;
      y = positions[i].second;
    }
    Bytes prefix;
    put_varint(prefix, static_cast<std::int64_t>(coordinates.size()));
    prefix.resize(8, 0);
    b.insert(b.end(), prefix.begin(), prefix.end());
    b.insert(b.end(), coordinates.begin(), coordinates.end());
    return b;
  }
};

inline void put_u32(Bytes& out, std::uint32_t v, bool little)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * (little ? i : 3 - i))));
}

inline void put_double(Bytes& out, double v, bool little)
{
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(bits >> (8 * (little ? i : 7 - i))));
}

// WKB of a 2D point or linestring, little-endian.
inline Bytes wkb_points(std::uint32_t type, const std::vector<std::pair<double, double>>& points)
{
  Bytes b = {1};
  put_u32(b, type, true);
  if (type % 1000 != 1)
    put_u32(b, static_cast<std::uint32_t>(points.size()), true);
  for (const auto& p : points) {
    put_double(b, p.first, true);
    put_double(b, p.second, true);
  }
  return b;
}

// WKB of a geometry collection of the given parts' WKB.
inline Bytes wkb_collection(const std::vector<Bytes>& parts, bool little = true)
{
  Bytes b = {static_cast<std::uint8_t>(little ? 1 : 0)};
  put_u32(b, 7, little);
  put_u32(b, static_cast<std::uint32_t>(parts.size()), little);
  for (const Bytes& part : parts)
    b.insert(b.end(), part.begin(), part.end());
  return b;
}

// A GeoPackage blob: flags as given; envelope (minx, maxx, miny, maxy)
// written when the flags' indicator is 1.
inline Bytes geopackage(std::uint8_t flags, int srs_id, const Bytes& wkb,
                        std::vector<double> envelope = {}, std::uint8_t version = 0)
{
  const bool little = flags & 1;
  Bytes b = {0x47, 0x50, version, flags};
  put_u32(b, static_cast<std::uint32_t>(srs_id), little);
  for (double v : envelope)
    put_double(b, v, little);
  b.insert(b.end(), wkb.begin(), wkb.end());
  return b;
}

} // namespace spatial_sql_test
