// GARS (30-minute cells with 15-minute quadrants and 5-minute keypad cells)
// and GEOREF (15-degree quadrangles, 1-degree squares and minutes): area
// references written and read directly on latitude and longitude.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "internal/numerics.h"
#include "pe/pe_strings.h"

using namespace pe_math;
using namespace pe_not;

namespace {

const char letters24[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
const char letters12[] = "ABCDEFGHJKLM";
const char letters15[] = "ABCDEFGHJKLMNPQ";
// The writer indexes these two strings by position, counting rows from the south: 2 * north + east
// for the quadrant and 3 * row + column for the keypad. The four offset tables below are their
// inverse, indexed by the digit less one, so a change to one side needs the same change to the
// other.
const char quadrants[] = "3412";
const char keypad[] = "789456123";
const int quadrant_lon[4] = {0, 1, 0, 1};
const int quadrant_lat[4] = {1, 1, 0, 0};
const int keypad_lon[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
const int keypad_lat[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};

bool at_or_below(double x, double limit) { return x <= limit || eq(x, limit); }
bool at_or_above(double x, double limit) { return x >= limit || eq(x, limit); }

// Degrees to the context's unit.
double to_unit(double degrees, double factor) {
  // Degrees are returned untouched, without the rounding of a multiplication and a division.
  if (eq(factor, deg_to_rad)) return degrees;
  return degrees * 0.017453292519943295 / factor;
}

// Works in whole 5-minute cells counted from 90 S and 180 W, six to each 30-minute band or column.
// Longitude -77 and latitude 38.9 give o = 1236 and m = 1546, hence column 207, band 257 (LT),
// quadrant 1 and key 4: "207LT14".
void gars_of(double lon_deg, double lat_deg, char *out) {
  int band, north, row;
  if (at_or_below(lat_deg, -90.0)) {
    band = 0, north = 0, row = 0;
  } else if (at_or_above(lat_deg, 90.0)) {
    // The north pole belongs to the last cell below it; the general formula would give band 360,
    // one past the end.
    band = 359, north = 1, row = 2;
  } else {
    int m = static_cast<int>((lat_deg + 90.0) * 12.0);
    band = m / 6;
    if (band < 0) band = 0;
    if (band > 359) band = 359;
    int r = m % 6;
    north = r / 3;
    row = r % 3;
  }
  int column, east, kcol;
  // Both sides of the antimeridian share the first column, since 180 would otherwise give column
  // 721.
  if (at_or_below(lon_deg, -180.0) || at_or_above(lon_deg, 180.0)) {
    column = 1, east = 0, kcol = 0;
  } else {
    int o = static_cast<int>((lon_deg + 180.0) * 12.0);
    column = o / 6 + 1;
    int c = o % 6;
    east = c / 3;
    kcol = c % 3;
  }
  // The band is written as two base-24 digits: 359, the last, is 14 * 24 + 23, or "QZ".
  char code[3] = {letters24[band / 24], letters24[band % 24], '\0'};
  char text[32];
  std::snprintf(text, sizeof text, "%03d%s%c%c", column, code, quadrants[2 * north + east],
                keypad[3 * row + kcol]);
  copy_bounded(out, PE_GARS_MAX, text);
}

// The nudge of a GEOREF minute value before its fraction is truncated.
double georef_nudge(double v) {
  // Zero has no logarithm, so it gets a fixed tiny step. Otherwise the step follows the size of v,
  // about one unit in its sixteenth digit (1e-13 for 100.5), so a fraction stored a hair low is
  // not cut to the digit below.
  if (v == 0.0 || std::fabs(v) <= eps48) return 1e-16;
  double l = std::log10(v);
  return std::pow(10.0, std::trunc(l) + (l > 0.0 ? 1.0 : 0.0) - 16.0);
}

}  // namespace

extern "C" {

int pe_geog_to_gars(const pe_geogcs_t *gcs, int n, const double coord[][2], char *strings[]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  double factor = unit_factor_of(gcs);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (strings[i] == nullptr) continue;
    strings[i][0] = '\0';
    double lon = pe_delta(coord[i][0] * factor) * rad_to_deg, lat = coord[i][1] * factor * rad_to_deg;
    if (!std::isfinite(lon) || !std::isfinite(lat)) continue;
    gars_of(lon, lat, strings[i]);
    ++count;
  }
  return count;
}

int pe_not_gars_to_lat_lon(pe_not_info *info, const char *text, double coord[2]) {
  if (info == nullptr || text == nullptr || coord == nullptr) return -1;
  size_t len = std::strlen(text);
  if (len <= 4) return -1;
  char s[8];
  std::memcpy(s, text, len < 7 ? len : 7);
  s[len < 7 ? len : 7] = '\0';
  // The digits added for a short reference name the south-west quadrant and its south-west key,
  // whose offsets are zero, so the larger cell's own corner is read. Characters after the seventh
  // are ignored.
  if (len == 5)
    std::strcat(s, "37");
  else if (len == 6)
    std::strcat(s, "7");
  for (int i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  int column = (s[0] - '0') * 100 + (s[1] - '0') * 10 + (s[2] - '0') - 1;
  if (column < 0 || column > 719) return -1;
  int i1 = index_of(letters24, static_cast<char>(std::toupper(static_cast<unsigned char>(s[3]))));
  int i2 = index_of(letters24, static_cast<char>(std::toupper(static_cast<unsigned char>(s[4]))));
  if (i1 < 0 || i2 < 0) return -1;
  // Two letters can count up to 575, but only 360 half-degree bands lie between the poles.
  int k = 24 * i1 + i2;
  if (k >= 360) return -1;
  if (s[5] < '1' || s[5] > '4' || s[6] < '1' || s[6] > '9') return -1;
  int q = s[5] - '1', kp = s[6] - '1';
  // The sums give the cell's south-west corner: "207LT14" reads as longitude -77 and latitude
  // 128.5 + 0.25 + 1/12 - 90 = 38.8333.
  double lon = quadrant_lon[q] * 0.25 + column * 0.5 + keypad_lon[kp] / 12.0 - 180.0;
  double lat = quadrant_lat[q] * 0.25 + k * 0.5 + keypad_lat[kp] / 12.0 - 90.0;
  if (info->flag1) {
    // Half a cell moves the corner to the centre. The size follows the length of the text as
    // given, not the padded copy: 30, 15 or 5 minutes.
    double half = len == 5 ? 0.25 : (len == 6 ? 0.125 : 0.041666666666666664);
    lon += half;
    lat += half;
  }
  coord[0] = to_unit(lon, info->unit_factor);
  coord[1] = to_unit(lat, info->unit_factor);
  return accept_reading(info, coord);
}

int pe_gars_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], int mode, double coord[][2]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  pe_not_info info;
  pe_not_info_init(&info);
  take_coordinate_system(&info, gcs);
  // Mode 1 asks for cell centres; every other value gives south-west corners.
  info.flag1 = mode == 1 ? 1 : 0;
  return read_all(&info, n, strings, coord, pe_not_gars_to_lat_lon);
}

// Precision is the number of digits per axis, held to 2 to 9: two for whole minutes and the rest
// for decimals. Without round the position is truncated to its cell; with it, half a unit of the
// last digit is added first.
int pe_geog_to_georef(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, int round,
                      char *strings[]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  double factor = unit_factor_of(gcs);
  if (precision < 2) precision = 2;
  if (precision > 9) precision = 9;
  const int k = precision - 2;
  const double b = std::pow(10.0, k);
  const double t = round ? 0.5 / b : 0.0;
  // This equals b for each k, the value the fraction reaches when the nudge lifts it to a whole
  // minute.
  const double carry = std::trunc(0.5 / b + b);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (strings[i] == nullptr) continue;
    strings[i][0] = '\0';
    double lon = pe_delta(coord[i][0] * factor) * rad_to_deg, lat = coord[i][1] * factor * rad_to_deg;
    if (!std::isfinite(lon) || !std::isfinite(lat)) continue;
    if (at_or_above(lat, 90.0)) lat = 90.0;
    if (at_or_below(lat, -90.0)) lat = -90.0;
    if (at_or_above(lon, 180.0)) lon = 180.0;
    if (at_or_below(lon, -180.0)) lon = -180.0;
    // Minutes east of 180 W and north of 90 S. Longitude -76.5 and latitude 38.25 give 6210 and
    // 7695, which split into quadrangle 6 and 8, degree 13 and 8, minutes 30 and 15: "GJPJ3015" at
    // precision 2.
    double v[2] = {lon * 60.0 + 10800.0 + t, lat * 60.0 + 5400.0 + t};
    int big[2], degree[2], minutes[2];
    long long fraction[2];
    for (int c = 0; c < 2; ++c) {
      double fraction_digits = std::trunc((v[c] - std::trunc(v[c]) + georef_nudge(v[c])) * b);
      int limit = c == 0 ? 23 : 11;
      int q = static_cast<int>(v[c] / 900.0);
      // The caps keep the east and north edges inside the last square. At latitude 90, v is 10800,
      // so big is 11, degree is 14 and 60 minutes remain.
      big[c] = q < limit ? q : limit;
      int d = static_cast<int>((v[c] - 900.0 * big[c]) / 60.0);
      degree[c] = d < 14 ? d : 14;
      minutes[c] = static_cast<int>(v[c]) - 900 * big[c] - 60 * degree[c];
      fraction[c] = static_cast<long long>(fraction_digits);
      if (fraction_digits >= carry) {
        minutes[c] += 1;
        fraction[c] = 0;
      }
    }
    char text[64];
    int len = std::snprintf(text, sizeof text, "%c%c%c%c", letters24[big[0]], letters12[big[1]],
                            letters15[degree[0]], letters15[degree[1]]);
    for (int c = 0; c < 2; ++c) {
      // Sixty minutes, from an edge or from a carry, are written as 59 followed by nines: the
      // square's letters are already chosen, and the reader refuses 60.
      if (minutes[c] >= 60) {
        len += std::snprintf(text + len, sizeof text - len, "59");
        for (int j = 0; j < k; ++j) len += std::snprintf(text + len, sizeof text - len, "9");
      } else {
        len += std::snprintf(text + len, sizeof text - len, "%02d", minutes[c]);
        if (precision > 2) {
          char format[16];
          // The zero-padded width keeps leading zeros: with k = 3 a fraction of 5 is written
          // "005", not "5".
          std::snprintf(format, sizeof format, "%%0%dlld", k);
          len += std::snprintf(text + len, sizeof text - len, format, fraction[c]);
        }
      }
    }
    copy_bounded(strings[i], PE_GEOREF_MAX, text);
    ++count;
  }
  return count;
}

int pe_not_georef_to_lat_lon(pe_not_info *info, const char *text, double coord[2]) {
  if (info == nullptr || text == nullptr || coord == nullptr) return -1;
  char s[64];
  copy_bounded(s, sizeof s, text);
  pe_str_trim_buf(s);
  char up[64];
  pe_strupper(up, s);
  const char *p = up;
  while (*p != '\0' && index_of(letters24, *p) < 0) ++p;
  if (*p == '\0') return -1;
  int a = index_of(letters24, p[0]);
  int b = index_of(letters12, p[1]);
  // Each later letter is looked up only if the one before it was found, so reading stops at the
  // first mismatch.
  int c = b >= 0 ? index_of(letters15, p[2]) : -1;
  int d = c >= 0 ? index_of(letters15, p[3]) : -1;
  if (b < 0 || c < 0 || d < 0) return -1;
  const char *digits = p + 4;
  int nd = static_cast<int>(std::strlen(digits));
  // Both axes need the same number of digits, 2 to 9 each, longitude first.
  if (nd % 2 != 0 || nd < 4 || nd > 18) return -1;
  for (int i = 0; i < nd; ++i)
    if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return -1;
  int h = nd / 2;
  double e = 0.0, nn = 0.0;
  for (int i = 0; i < h; ++i) e = e * 10.0 + (digits[i] - '0');
  for (int i = h; i < nd; ++i) nn = nn * 10.0 + (digits[i] - '0');
  // Each field holds minutes with h - 2 decimals: 60 minutes or more is no
  // minute of a degree square (and would leave the square, even the globe).
  const double sixty_minutes = 60.0 * std::pow(10.0, h - 2);
  if (e >= sixty_minutes || nn >= sixty_minutes) return -1;
  // Turns a field's digits into degrees: "GJPJ30001500" has h = 4, so 3000 becomes 30 minutes, or
  // 0.5 degrees, and the longitude is 90 - 180 + 13 + 0.5 = -76.5.
  double scale = std::pow(10.0, 2 - h) / 60.0;
  double lon = 15.0 * a - 180.0 + c + e * scale;
  double lat = 15.0 * b - 90.0 + d + nn * scale;
  coord[0] = to_unit(lon, info->unit_factor);
  coord[1] = to_unit(lat, info->unit_factor);
  return accept_reading(info, coord);
}

int pe_georef_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  pe_not_info info;
  pe_not_info_init(&info);
  take_coordinate_system(&info, gcs);
  return read_all(&info, n, strings, coord, pe_not_georef_to_lat_lon);
}

}  // extern "C"
