// MGRS and USNG: a UTM zone, a latitude band, two letters for the 100 km
// square and the easting and northing digits within it; the Universal Polar
// Stereographic grid in the polar caps.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "pe/geodesy.h"
#include "internal/numerics.h"
#include "pe/pe_geodetic.h"

using namespace pe_math;
using namespace pe_not;

namespace {

// Turns longitudes and latitudes into grid reference strings and back. Both directions start from
// set_up, which fills a context with unit, spheroid and lettering, and both place the rows through
// row_offset. Writing picks a zone, projects the point, then cuts letters and digits out of the
// easting and northing. Reading rebuilds easting and northing, inverts the projection, and for UTM
// zones uses the band letter to find which 2,000 km repeat of the rows is meant. The context holds
// one zone's constants at a time and is freed after the loop.
const char utm_columns[] = "*ABCDEFGH*JKLMNPQR*STUVWXYZ";
// Twenty row letters, then the first fifteen again. The largest start is 15, which still leaves a
// full cycle of twenty, so neither indexing nor searching has to wrap around.
const char utm_rows[] = "ABCDEFGHJKLMNPQRSTUVABCDEFGHJKLMNPQ";
const char north_columns[] = "RSTUXYZABCFGHJ";
const char north_rows[] = "ABCDEFGHJKLMNP";
// Twelve columns west of easting 2,000,000 m, then twelve east of it. J, K, L, P, Q and R occur in
// both halves, so the reader needs the band letter to place them.
const char south_columns[] = "JKLPQRSTUXYZABCFGHJKLPQR";
const char south_rows[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // 24 letters, no I and O
const char south_b_columns[] = "ABCFGHJKLPQR";

// Gives the place in utm_rows of northing zero: 0 in odd zones, 5 in even ones, 10 more under the
// older lettering. Zone 32 starts at F, or at R with the older letters.
int row_offset(int zone, const pe_not_info &info) {
  int offset = zone % 2 == 0 ? 5 : 0;
  bool exempt = info.exempt_47_55 && zone >= 47 && zone <= 55;
  if (info.old_lettering && !exempt) offset += 10;
  return offset;
}

// Set-up shared by the array functions.
void set_up(pe_not_info *info, const pe_geogcs_t *gcs, int mode_as_passed) {
  pe_not_info_init(info);
  if (pe_geogcs_p(gcs)) {
    take_coordinate_system(info, gcs);
    const pe_datum_t *datum = pe_geogcs_datum(gcs);
    int old_lettering = 0, exempt = 0;
    pe_mgrs_mode(datum, pe_datum_spheroid(datum), pe_mgrs_mode_fix(mode_as_passed), &old_lettering, &exempt);
    info->old_lettering = old_lettering;
    info->exempt_47_55 = exempt;
  }
  // Read from the mode as passed, since pe_mgrs_mode_fix rewrites small codes and keeps just the
  // low 13 bits.
  info->usng = (mode_as_passed & PE_MGRS_USNG_NAD27) ? 1 : 0;
}

// Writes one MGRS string; false when the point has no reference.
bool write_one(pe_not_info *grid, double lon, double lat, int digits, int round, int mode, int mode_as_passed,
               char *out) {
  double lam = pe_delta(lon * grid->unit_factor);
  double phi = lat * grid->unit_factor;
  if (!std::isfinite(lam) || !std::isfinite(phi)) return false;
  if (phi > half_pi) phi = half_pi;
  if (phi < -half_pi) phi = -half_pi;
  double lon_deg, lat_deg;
  const double given[2] = {lon, lat};
  caller_degrees(grid, given, lam, phi, &lon_deg, &lat_deg);
  // The half-turn east would fall in zone 60. Both values must change for zone 1: lon_deg picks
  // the zone, and lam goes to a projection centred on -177 degrees.
  if ((mode & PE_MGRS_180_ZONE_1) && eq(lam, pi)) {
    lam = -pi;
    lon_deg = -180.0;
  }

  bool polar = lat_deg > 84.0 || lat_deg < -80.0;
  int north = lat_deg >= 0.0 ? 1 : 0;
  int zone = polar ? (north ? north_polar : south_polar) : utm_zone(lon_deg, lat_deg);
  pe_prj_forward_func forward = nullptr;
  if (!set_grid(grid, zone, north, &forward) || forward == nullptr) return false;
  double xy[1][2] = {{lam, phi}};
  if (forward(grid->spheroid, grid->parameters, 1, xy, grid->ivals, grid->dvals) != 1) return false;
  double e = xy[0][0] + grid->parameters[0];
  double n = xy[0][1] + grid->parameters[1];
  if (!std::isfinite(e) || !std::isfinite(n)) return false;

  double unit = std::pow(10.0, 5 - digits);
  // Half a unit is added before the letters are chosen, so a carry can reach them. With 2 digits
  // the unit is 1,000 m: easting 499,600 becomes 500,100, which moves one square east and prints
  // 00.
  if (round) {
    e += unit / 2.0;
    n += unit / 2.0;
  } else {
    e = nudge(e);
    n = nudge(n);
  }

  char zone_text[12] = "";
  char band, column, row;
  if (polar) {
    band = north ? (e < 2000000.0 ? 'Y' : 'Z') : (e < 2000000.0 ? 'A' : 'B');
    double base = north ? 1300000.0 : 800000.0;
    e -= base;
    n -= base;
    const char *columns = north ? north_columns : south_columns;
    const char *rows = north ? north_rows : south_rows;
    // The indexes are tested as doubles before the cast, so a point off the lettered area returns
    // false instead of reading outside the tables.
    double ci = std::floor(e / 100000.0), ri = std::floor(n / 100000.0);
    if (!(ci >= 0 && ci < static_cast<double>(std::strlen(columns))) ||
        !(ri >= 0 && ri < static_cast<double>(std::strlen(rows))))
      return false;
    column = columns[static_cast<int>(ci)];
    row = rows[static_cast<int>(ri)];
  } else {
    zone_text[0] = static_cast<char>('0' + zone / 10 % 10);
    zone_text[1] = static_cast<char>('0' + zone % 10);
    zone_text[2] = '\0';
    band = utm_band(lat_deg);
    // Rounding can lift a point just south of the equator to the southern false northing of
    // 10,000,000 m. It then belongs to band N, whose northings start at zero.
    if (band == 'M' && n >= 10000000.0) {
      band = 'N';
      n -= 10000000.0;
    }
    n -= std::floor(n / 2000000.0) * 2000000.0;
    // Zones take the three column sets in turn, nine table places apart. Zone 32 has set 1, so
    // easting 500,000 m gives 9 + 5 = 14, the letter N.
    double ci = 9.0 * (((zone - 1) % 6) % 3) + std::floor(e / 100000.0);
    double ri = std::floor(n / 100000.0) + row_offset(zone, *grid);
    if (!(ci >= 0 && ci < 27) || !(ri >= 0 && ri < 35)) return false;
    column = utm_columns[static_cast<int>(ci)];
    row = utm_rows[static_cast<int>(ri)];
    // A star marks an easting below 100 km or, in the first two sets, from 900 km, outside the
    // eight lettered columns.
    if (column == '*') return false;
  }

  // Written by hand: formatting through printf was a third of the time of
  // a long list.
  const bool spaced = (mode_as_passed & PE_MGRS_ADD_SPACES) != 0;
  char text[64];
  char *p = text;
  for (const char *z = zone_text; *z; ++z) *p++ = *z;
  *p++ = band;
  if (spaced) *p++ = ' ';
  *p++ = column;
  *p++ = row;
  if (digits > 0) {
    double ev = std::fmod(e, 100000.0), nv = std::fmod(n, 100000.0);
    long long ed = static_cast<long long>(ev / unit), nd = static_cast<long long>(nv / unit);
    long long limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    for (long long v : {ed, nd}) {
      if (spaced) *p++ = ' ';
      if (v < 0 || v >= limit) {  // not expected; printed as printf would
        p += std::snprintf(p, static_cast<std::size_t>(text + sizeof text - p), "%0*lld", digits, v);
        continue;
      }
      // Filling from the right supplies the leading zeros: 42 at 5 digits becomes 00042.
      char *end = p + digits;
      for (char *q = end; q > p;) {
        *--q = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
      }
      p = end;
    }
  }
  *p = '\0';
  const int len = static_cast<int>(p - text);
  if (grid->usng && grid->nad1927) std::snprintf(text + len, sizeof text - len, " (NAD 27)");
  copy_bounded(out, PE_MGRS_MAX, text);
  return true;
}

}  // namespace

extern "C" {

// Returns how many strings were written. A null slot is skipped and a point without a reference
// leaves an empty string. Digits are clamped to 0 to 8, where 8 means a unit of 1 mm. Non-null
// buffers must hold PE_MGRS_MAX characters.
int pe_geog_to_mgrs_extended(const pe_geogcs_t *gcs, int n, const double coord[][2], int digits, int round,
                             int mode, char *strings[]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  if (digits > 8) digits = 8;
  if (digits < 0) digits = 0;
  pe_not_info grid;
  set_up(&grid, gcs, mode);
  int fixed = pe_mgrs_mode_fix(mode);
  int count = 0;
  // The grid keeps the constants of one zone at a time, and making them is
  // most of the work: points are visited zone by zone (by their six-degree
  // column and hemisphere), each text still written to its own slot.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  if (n > 1) {
    std::vector<long> key(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double lam = coord[i][0] * grid.unit_factor, phi = coord[i][1] * grid.unit_factor;
      const double column = std::floor((lam + pi) / (pi / 30.0));
      // Six-degree column doubled, plus one for north: 3 E, 49 N lies in column 30 and gets 61.
      // Polar caps and zone exceptions are ignored, which costs extra rebuilds but no wrong text,
      // since set_grid checks the true zone. The limit on column keeps the cast in range.
      key[i] = std::isfinite(column) && std::fabs(column) < 1e6 ? static_cast<long>(column) * 2 + (phi >= 0.0)
                                                                : -1;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
  }
  for (int i : order) {
    if (strings[i] == nullptr) continue;
    strings[i][0] = '\0';
    if (write_one(&grid, coord[i][0], coord[i][1], digits, round, fixed, mode, strings[i]))
      ++count;
    else
      strings[i][0] = '\0';
  }
  pe_not_info_free(&grid);
  return count;
}

int pe_geog_to_mgrs(const pe_geogcs_t *gcs, int n, const double coord[][2], int digits, int round,
                    char *strings[]) {
  return pe_geog_to_mgrs_extended(gcs, n, coord, digits, round, 0x100, strings);
}

int pe_geog_to_usng(const pe_geogcs_t *gcs, int n, const double coord[][2], int digits, int round, int spaces,
                    char *strings[]) {
  // Both codes reduce to 0x100 in pe_mgrs_mode_fix, so USNG uses the newer lettering whatever the
  // datum.
  return pe_geog_to_mgrs_extended(gcs, n, coord, digits, round, spaces ? 0xC100 : 0x4100, strings);
}

// Returns 0 with coord in the context's unit, or -1. Early rejections leave coord untouched, so
// callers put NaN there themselves.
int pe_not_mgrs_to_lat_lon(pe_not_info *info, const char *text, double coord[2]) {
  if (info == nullptr || text == nullptr || coord == nullptr) return -1;
  if (std::strlen(text) > 62) return -1;
  char s[64];
  int len = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isspace(c) || c == ',') continue;
    s[len++] = static_cast<char>(std::toupper(c));
  }
  s[len] = '\0';
  if (info->usng) {
    char *paren = std::strchr(s, '(');
    if (paren != nullptr && paren > s) {
      bool nad27 = std::strstr(paren, "27") != nullptr;
      *paren = '\0';
      len = static_cast<int>(paren - s);
      if (nad27 && !info->nad1927) return -1;
    }
  }
  int start = 0;
  while (s[start] == '0') ++start;
  int b = start;
  while (s[b] != '\0' && index_of(letters, s[b]) < 0) ++b;
  // At most eight characters may precede the band letter, which keeps the zone sum below within an
  // int.
  if (s[b] == '\0' || b - start > 8) return -1;
  char band = s[b];
  // Text that ends early gives a null letter here, which index_of reports as absent, so s + b + 3
  // stays inside the string.
  char column = s[b + 1], row = column != '\0' ? s[b + 2] : '\0';
  bool south_polar_band = band == 'A' || band == 'B';
  bool north_polar_band = band == 'Y' || band == 'Z';
  if (north_polar_band) {
    if (index_of(north_columns, column) < 0 || index_of(north_rows, row) < 0) return -1;
  } else if (south_polar_band) {
    if (index_of(south_columns, column) < 0 || index_of(south_rows, row) < 0) return -1;
  } else {
    if (index_of(letters, column) < 0 || index_of(utm_rows, row) < 0) return -1;
  }
  const char *digits = s + b + 3;
  int nd = static_cast<int>(std::strlen(digits));
  if (nd % 2 != 0 || nd > 16) return -1;
  for (int i = 0; i < nd; ++i)
    if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return -1;

  int zone;
  if (b == start) {
    if (south_polar_band)
      zone = south_polar;
    else if (north_polar_band)
      zone = north_polar;
    else
      return -1;
  } else {
    if (south_polar_band || north_polar_band) return -1;
    zone = 0;
    for (int i = start; i < b; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
      zone = zone * 10 + (s[i] - '0');
    }
    if (zone < 1 || zone > 60) return -1;
  }
  int north = band >= 'N' ? 1 : 0;

  int h = nd / 2;
  // The band test accepts a square whose south-west corner lies outside the
  // band by up to two square sides: near a zone's edge the grid is turned
  // against the meridians, so a square that overlaps the band can have its
  // corner more than one side south of it.
  double de = 0.0, dn = 0.0, w = 200000.0;
  if (h > 0) {
    // The side of the square named by h digits. For digits 48 with h = 2, c is 1,000, de is 48,000
    // m and w is 2,000 m; w does not fall below 2 m.
    double c = std::pow(10.0, 5 - h);
    double en = 0.0, nn = 0.0;
    for (int i = 0; i < h; ++i) en = en * 10.0 + (digits[i] - '0');
    for (int i = h; i < nd; ++i) nn = nn * 10.0 + (digits[i] - '0');
    de = en * c;
    dn = nn * c;
    w = c < 1.0 ? 2.0 : 2.0 * c;
  } else {
  }
  if (!set_grid(info, zone, north) || info->inverse == nullptr) return -1;

  double lam, phi;
  if (zone < 0) {
    double e, n;
    if (zone == north_polar) {
      e = 1300000.0 + de + 100000.0 * index_of(north_columns, column);
      n = 1300000.0 + dn + 100000.0 * index_of(north_rows, row);
    } else {
      if (band == 'A') {
        int p = index_of(south_columns, column);
        if (p > 11) return -1;
        e = 800000.0 + de + 100000.0 * p;
      } else {
        int p = index_of(south_b_columns, column);
        if (p < 0) return -1;
        e = 2000000.0 + de + 100000.0 * p;
      }
      n = 800000.0 + dn + 100000.0 * index_of(south_rows, row);
    }
    double xy[1][2] = {{e - 2000000.0, n - 2000000.0}};
    if (info->inverse(info->spheroid, info->parameters, 1, xy, info->ivals, info->dvals) != 1) return -1;
    lam = xy[0][0];
    phi = xy[0][1];
  } else {
    // The column's place within the zone's own eight. In zone 32, N is 12 - 8 = 4, so the easting
    // is 500,000 m. Letters of another set land beside the eight: A in zone 33 gives -16, then 8,
    // which is 900,000 m.
    int p = index_of(letters, column) - 8 * (((zone - 1) % 6) % 3);
    if (p < -8) p += 24;
    if (p >= 16) p -= 24;
    double e = 100000.0 * (p + 1) + de;
    int offset = row_offset(zone, *info);
    const char *found = std::strchr(utm_rows + offset, row);
    if (found == nullptr) return -1;
    double n0 = 100000.0 * static_cast<double>(found - (utm_rows + offset)) + dn;
    int bi = index_of(letters, band);
    // Bands count from C at index 2: U has index 18 and starts at 8 * 16 - 80 = 48 degrees.
    double lower_deg = 8.0 * (bi - 2) - 80.0;
    double upper_deg = lower_deg + (band == 'X' ? 12.0 : 8.0);
    bool found_band = false;
    // The row letter leaves a multiple of 2,000 km open, so up to six are tried and the first that
    // fits the band is taken. With the widest margins a band is about 1,290 km tall, X about 1,740
    // km, both less than one repeat.
    for (int k = 0; k <= 5 && !found_band; ++k) {
      double xy[1][2] = {{e - 500000.0, n0 + 2000000.0 * k - info->parameters[1]}};
      if (info->inverse(info->spheroid, info->parameters, 1, xy, info->ivals, info->dvals) != 1) continue;
      double l = xy[0][0], f = xy[0][1];
      double lo, hi, dummy;
      // The margin w is a distance, so a geodesic from the band edge turns it into a latitude: due
      // south for lo, due north for hi.
      pe_geodesic_coordinate(info->spheroid[0], info->spheroid[1], l, lower_deg * deg_to_rad, w, pi, &dummy,
                             &lo);
      pe_geodesic_coordinate(info->spheroid[0], info->spheroid[1], l, upper_deg * deg_to_rad, w, 0.0, &dummy,
                             &hi);
      bool inside = f >= lo && (band == 'X' ? f <= hi : f < hi);
      if (inside) {
        lam = l;
        phi = f;
        found_band = true;
      }
    }
    if (!found_band) return -1;
  }
  coord[0] = lam / info->unit_factor;
  coord[1] = phi / info->unit_factor;
  return accept_reading(info, coord);
}

int pe_mgrs_to_geog_extended(const pe_geogcs_t *gcs, int n, const char *const strings[], int mode,
                             double coord[][2]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  pe_not_info info;
  set_up(&info, gcs, mode);
  int count = read_all(&info, n, strings, coord, pe_not_mgrs_to_lat_lon);
  pe_not_info_free(&info);
  return count;
}

int pe_mgrs_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]) {
  return pe_mgrs_to_geog_extended(gcs, n, strings, 0x100, coord);
}

int pe_usng_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]) {
  return pe_mgrs_to_geog_extended(gcs, n, strings, 0x4100, coord);
}

}  // extern "C"
