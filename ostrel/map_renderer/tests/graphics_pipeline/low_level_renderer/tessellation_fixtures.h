// Polygons for the tessellation tests and benchmark: the rings of the
// example world map's countries (examples/data/countries.gpkg, read with
// SQLite from the GeoPackage's geometry blobs: real coastlines, islands and
// holes as the map draws them) and random rough rings. Header-only so that
// the benchmark shares it.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace map_renderer_test {

using Ring = std::vector<std::array<double, 2>>;

struct Country {
  std::string name;
  // Every ring of every part, without the repeated closing point.
  std::vector<Ring> rings;
  // Where each part's rings start in `rings` (its outer ring, then its
  // holes).
  std::vector<std::size_t> part_starts;
};

// n points round (cx, cy) at even angles, each at a random distance
// between (1 - roughness) and 1 times the radius: spiky when rough.
inline Ring rough_ring(std::mt19937& rng, int n, double cx, double cy, double radius,
                       double roughness)
{
  std::uniform_real_distribution<double> r(1.0 - roughness, 1.0);
  Ring ring;
  ring.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, k = radius * r(rng);
    ring.push_back({cx + k * std::cos(a), cy + k * std::sin(a)});
  }
  return ring;
}

namespace country_detail {

struct Reader {
  const unsigned char* at;
  const unsigned char* end;
  bool little = true;

  void need(std::size_t n) const
  {
    if (static_cast<std::size_t>(end - at) < n)
      throw std::runtime_error("truncated geometry blob");
  }
  std::uint32_t u32()
  {
    need(4);
    std::uint32_t v = little ? (at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t(at[3]) << 24)
                             : (std::uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]);
    at += 4;
    return v;
  }
  double f64()
  {
    need(8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
      b[i] = little ? at[i] : at[7 - i];
    at += 8;
    double v;
    std::memcpy(&v, b, 8);
    return v;
  }
  void polygon(Country& out)
  {
    need(1);
    little = *at++ == 1;
    if (u32() != 3)
      throw std::runtime_error("not a polygon");
    const std::uint32_t rings = u32();
    out.part_starts.push_back(out.rings.size());
    for (std::uint32_t r = 0; r < rings; ++r) {
      Ring ring(u32());
      for (auto& p : ring) {
        p[0] = f64();
        p[1] = f64();
      }
      if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
      out.rings.push_back(std::move(ring));
    }
  }
};

inline void read_blob(const unsigned char* blob, std::size_t size, Country& out)
{
  // GeoPackage header: "GP", version, flags (envelope kind in bits 1-3),
  // the reference id, the envelope; then the geometry as WKB.
  if (size < 8 || blob[0] != 'G' || blob[1] != 'P')
    throw std::runtime_error("not a GeoPackage geometry");
  static const std::size_t envelope_bytes[] = {0, 32, 48, 48, 64};
  const unsigned kind = (blob[3] >> 1) & 7;
  if (kind > 4)
    throw std::runtime_error("bad envelope kind");
  Reader r{blob + 8 + envelope_bytes[kind], blob + size};
  r.need(1);
  r.little = *r.at == 1;
  const unsigned char* start = r.at++;
  const std::uint32_t type = r.u32();
  if (type == 3) {
    r.at = start;
    r.polygon(out);
    return;
  }
  if (type != 6)
    throw std::runtime_error("not a (multi)polygon");
  const std::uint32_t parts = r.u32();
  for (std::uint32_t p = 0; p < parts; ++p)
    r.polygon(out);
}

} // namespace country_detail

inline std::vector<Country> read_countries(const std::string& path)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path);
  }
  sqlite3_stmt* st = nullptr;
  std::vector<Country> out;
  if (sqlite3_prepare_v2(db, "select name, geom from countries order by fid", -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      Country c;
      c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      country_detail::read_blob(static_cast<const unsigned char*>(sqlite3_column_blob(st, 1)),
                                static_cast<std::size_t>(sqlite3_column_bytes(st, 1)), c);
      out.push_back(std::move(c));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (out.empty())
    throw std::runtime_error("no countries in " + path);
  return out;
}

} // namespace map_renderer_test
