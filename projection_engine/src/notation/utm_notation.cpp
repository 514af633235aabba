// UTM text: zone, band (or hemisphere) letter, easting and northing.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "internal/numerics.h"
#include "pe/pe_numbers.h"

using namespace pe_math;
using namespace pe_not;

namespace {

// Turns geographic coordinates into UTM text and back. Writing checks each point, picks zone and
// band from its degrees, projects it and prints truncated whole numbers. Reading splits the text
// into zone, letter, easting and northing, then runs the inverse projection. Both directions call
// set_grid for the zone and hemisphere first, and only then use the projection functions and the
// northing offset in parameters[1].
bool all_digits(const char *s) {
  if (*s == '\0') return false;
  for (; *s != '\0'; ++s)
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  return true;
}

// Zone digits (1..60), optional blanks and a letter at the start of `s`;
// returns the text after the letter, or null.
const char *read_designator(const char *s, int *zone, char *letter) {
  int z = 0, digits = 0;
  // Stopping after three digits keeps z at 999 or less; a fourth digit then fails the letter test
  // below.
  while (std::isdigit(static_cast<unsigned char>(*s)) && digits < 3) {
    z = z * 10 + (*s - '0');
    ++s;
    ++digits;
  }
  if (digits == 0 || z < 1 || z > 60) return nullptr;
  while (*s == ' ' || *s == '\t') ++s;
  if (!std::isalpha(static_cast<unsigned char>(*s))) return nullptr;
  *zone = z;
  *letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
  return s + 1;
}

void trim(char *s) {
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1]))) s[--n] = '\0';
  size_t a = 0;
  while (std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  // The ranges overlap, hence memmove; the + 1 carries the terminator along.
  if (a > 0) std::memmove(s, s + a, n - a + 1);
}

}  // namespace

extern "C" {

int pe_geog_to_utm(const pe_geogcs_t *gcs, int n, const double coord[][2], int flags, char *strings[]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  pe_not_info grid;
  pe_not_info_init(&grid);
  take_coordinate_system(&grid, gcs);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (strings[i] == nullptr) continue;
    strings[i][0] = '\0';
    double lam = pe_delta(coord[i][0] * grid.unit_factor), phi = coord[i][1] * grid.unit_factor;
    // Written as a negated <= so that a NaN latitude is rejected too.
    if (!std::isfinite(lam) || !(std::fabs(phi) <= half_pi)) continue;
    double lon_deg, lat_deg;
    caller_degrees(&grid, coord[i], lam, phi, &lon_deg, &lat_deg);
    if (lat_deg > 84.0 || lat_deg < -80.0) continue;
    int zone = utm_zone(lon_deg, lat_deg);
    char band = utm_band(lat_deg);
    int north = lat_deg >= 0.0 ? 1 : 0;
    pe_prj_forward_func forward = nullptr;
    if (!set_grid(&grid, zone, north, &forward) || forward == nullptr) break;
    double xy[1][2] = {{lam, phi}};
    if (forward(grid.spheroid, grid.parameters, 1, xy, grid.ivals, grid.dvals) != 1) continue;
    double e = nudge(xy[0][0] + 500000.0), nn = nudge(xy[0][1] + grid.parameters[1]);
    // The 1e9 limit keeps the casts to int below within range.
    if (!std::isfinite(e) || !std::isfinite(nn) || std::fabs(e) > 1e9 || std::fabs(nn) > 1e9) continue;
    // A point just south of the equator can round up to northing 10000000. It is rewritten as
    // northing 0 in band N, since eight digits would upset the reader's halving of unseparated
    // text. This must come before the letter is chosen, as `north` changes too.
    if (band == 'M' && nn >= 10000000.0) {
      band = 'N';
      north = 1;
      nn -= 10000000.0;
    }
    char letter = (flags & 2) ? (north ? 'N' : 'S') : band;
    const char *sep = (flags & 1) ? " " : "";
    char text[64];
    std::snprintf(text, sizeof text, "%02d%c%s%06d%s%07d", zone, letter, sep, static_cast<int>(e), sep,
                  static_cast<int>(nn));
    copy_bounded(strings[i], PE_UTM_MAX, text);
    ++count;
  }
  pe_not_info_free(&grid);
  return count;
}

int pe_not_utm_to_lat_lon(pe_not_info *info, const char *text, double coord[2]) {
  if (info == nullptr || text == nullptr || coord == nullptr) return -1;
  char s[129];
  copy_bounded(s, sizeof s, text);
  trim(s);
  if (s[0] == '\0') return -1;
  int zone = 0;
  char letter = '\0';
  char easting[129] = "", northing[129] = "";
  if (std::strchr(s, ',') != nullptr) {
    char *fields[3];
    int count = 0;
    char *p = s;
    fields[count++] = p;
    for (; *p != '\0'; ++p) {
      if (*p == ',') {
        // Tested before the store, so a third comma cannot write past fields[2].
        if (count == 3) return -1;
        *p = '\0';
        fields[count++] = p + 1;
      }
    }
    if (count != 3) return -1;
    for (char *f : fields) trim(f);
    const char *rest = read_designator(fields[2], &zone, &letter);
    if (rest == nullptr || *rest != '\0') return -1;
    copy_bounded(easting, sizeof easting, fields[0]);
    copy_bounded(northing, sizeof northing, fields[1]);
  } else {
    const char *rest = read_designator(s, &zone, &letter);
    if (rest == nullptr) return -1;
    while (*rest == ' ' || *rest == '\t') ++rest;
    const char *blank = std::strpbrk(rest, " \t");
    if (blank != nullptr) {
      size_t k = static_cast<size_t>(blank - rest);
      std::memcpy(easting, rest, k);
      easting[k] = '\0';
      while (*blank == ' ' || *blank == '\t') ++blank;
      copy_bounded(northing, sizeof northing, blank);
    } else {
      if (!all_digits(rest)) return -1;
      // Without a blank the digits are halved, and an odd one goes to the northing:
      // "4482515411932" has 13, so the easting is 448251 and the northing 5411932.
      size_t nd = std::strlen(rest), half = nd / 2;
      std::memcpy(easting, rest, half);
      easting[half] = '\0';
      copy_bounded(northing, sizeof northing, rest + half);
    }
  }
  // Signs, decimal points, empty parts and a third blank-separated number all fail here.
  if (!all_digits(easting) || !all_digits(northing)) return -1;
  int north;
  if (info->flag2) {
    if (letter != 'N' && letter != 'S') return -1;
    north = letter == 'N' ? 1 : 0;
  } else {
    if (std::strchr(utm_bands, letter) == nullptr) return -1;
    // Bands after 'M' lie north of the equator, so the band letter alone settles the hemisphere.
    north = letter > 'M' ? 1 : 0;
  }
  // If the grid or the inverse fails, accept_reading is handed NaN instead of stale caller values.
  coord[0] = coord[1] = nan();
  if (set_grid(info, zone, north) && info->inverse != nullptr) {
    double xy[1][2] = {{pe_atod(easting) - 500000.0, pe_atod(northing) - info->parameters[1]}};
    if (info->inverse(info->spheroid, info->parameters, 1, xy, info->ivals, info->dvals) == 1) {
      coord[0] = xy[0][0] / info->unit_factor;
      coord[1] = xy[0][1] / info->unit_factor;
    }
  }
  return accept_reading(info, coord);
}

int pe_utm_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], int flags, double coord[][2]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  pe_not_info info;
  pe_not_info_init(&info);
  take_coordinate_system(&info, gcs);
  // Bit 2 means N/S letters, as in writing. Bit 1 is not needed, because the reader takes text
  // with or without blanks.
  info.flag2 = (flags & 2) ? 1 : 0;
  int count = read_all(&info, n, strings, coord, pe_not_utm_to_lat_lon);
  pe_not_info_free(&info);
  return count;
}

}  // extern "C"
