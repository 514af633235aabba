// The notation context and the grid-zone projections of the MGRS, USNG and UTM
// notations (Transverse_Mercator for UTM zones, Stereographic for the polar
// zones), reached through the projection list by code.
#include <cmath>
#include <cstring>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_projection.h"
#include "pe/pe_units.h"
#include "pe/projection_list.h"

using namespace pe_math;

namespace pe_not {

// Supplies the zone, band and projection steps that notation readers and writers share. A context
// begins in pe_not_info_init, takes unit and spheroid from take_coordinate_system, goes through
// set_grid before projecting, and ends in pe_not_info_free. set_grid reuses the last zone's
// constants without comparing the spheroid, so the spheroid must be settled before the first call.
const char utm_bands[] = "CDEFGHJKLMNPQRSTUVWX";

// Zone and band edges are whole degrees, so comparing the caller's degrees
// with them is exact; only the first guess goes through a division, which can
// round a longitude a few units in the last place below an edge onto it.
int utm_zone(double lon_deg, double lat_deg) {
  int zone = static_cast<int>(std::floor((lon_deg + 180.0) / 6.0));
  if (6.0 * zone - 180.0 > lon_deg)
    --zone;
  else if (6.0 * (zone + 1) - 180.0 <= lon_deg)
    ++zone;
  // The count starts at 0 for 180 W, so 3 E gives 30 and zone 31. At 180 E the result is 61, which
  // is brought back to 60.
  zone += 1;
  if (zone < 1) zone = 1;
  if (zone > 60) zone = 60;
  if (lat_deg >= 56.0 && lat_deg < 64.0 && zone == 31 && lon_deg >= 3.0) zone = 32;
  // Here zones 32, 34 and 36 are shared out between their odd neighbours: 10 E starts as 32 and
  // ends as 33.
  if (lat_deg >= 72.0 && lat_deg <= 84.0) {
    if (zone == 32)
      zone = lon_deg < 9.0 ? 31 : 33;
    else if (zone == 34)
      zone = lon_deg < 21.0 ? 33 : 35;
    else if (zone == 36)
      zone = lon_deg < 33.0 ? 35 : 37;
  }
  return zone;
}

char utm_band(double lat_deg) {
  // NaN is caught first because converting it to int is undefined.
  if (!(lat_deg == lat_deg)) return utm_bands[0];
  int bi = static_cast<int>(std::floor((lat_deg + 80.0) / 8.0));
  if (8.0 * bi - 80.0 > lat_deg)
    --bi;
  else if (8.0 * (bi + 1) - 80.0 <= lat_deg)
    ++bi;
  // Latitudes from 80 to 84 N give index 20 and are taken into X.
  if (bi > 19) bi = 19;
  if (bi < 0) bi = 0;
  return utm_bands[bi];
}

void caller_degrees(const pe_not_info *info, const double coord[2], double lam, double phi, double *lon_deg,
                    double *lat_deg) {
  *lon_deg = lam * rad_to_deg;
  *lat_deg = phi * rad_to_deg;
  if (std::fabs(info->unit_factor * rad_to_deg - 1.0) > 1e-12) return;
  // Degrees already: keep the caller's numbers, folded exactly (remainder is
  // exact) into the same half-turn as lam.
  double lon = coord[0];
  if (!(std::fabs(lon) <= 180.0)) {
    lon = std::remainder(lon, 360.0);
    // remainder turns 540 into -180. The sign of lam decides between the two half-turns, so the
    // zone and the projection see the same side.
    if (lon == -180.0 && lam > 0.0) lon = 180.0;
    if (lon == 180.0 && lam < 0.0) lon = -180.0;
  }
  if (std::isfinite(lon)) *lon_deg = lon;
  if (std::fabs(coord[1]) <= 90.0) *lat_deg = coord[1];
}

double nudge(double v) {
  if (v == 0.0) return v;
  double k = std::trunc(std::log10(std::fabs(v)));
  // For 448,251 k is 5 and the step is 5e-11, about one unit in the last place of a double.
  double e = 5.0 * std::pow(10.0, k - 16.0);
  return v > 0.0 ? v + e : v - e;
}

double grid_false_easting(int zone) { return zone > 0 ? 500000.0 : 2000000.0; }

double grid_false_northing(int zone, int north) {
  if (zone > 0) return north ? 0.0 : 10000000.0;
  return 2000000.0;
}

bool set_grid(pe_not_info *info, int zone, int north, pe_prj_forward_func *forward) {
  uint32_t code = zone > 0 ? 43006u : 43026u;
  bool same = info->projection != nullptr && info->constants != nullptr && info->zone == zone &&
              info->hemisphere == north;
  if (!same) {
    // The projection object is kept between zones of the same kind; a change from UTM to polar or
    // back replaces it.
    if (info->projection_code != code || info->projection == nullptr) {
      pe_projection_del(info->projection);
      info->projection = pe_projlist_projection_from_code(static_cast<int>(code), nullptr);
      info->projection_code = info->projection != nullptr ? code : 0;
      info->inverse = pe_projection_inverse(info->projection);
      info->constfunc = pe_projection_constfunc(info->projection);
    }
    if (info->projection == nullptr || info->constfunc == nullptr) return false;
    double *p = info->parameters;
    // UTM does not set slot 6 and polar does not set slot 2, so a value from the other kind must
    // not linger.
    for (int i = 0; i < PE_PARM_MAX; ++i) p[i] = 0.0;
    p[0] = grid_false_easting(zone);
    p[1] = grid_false_northing(zone, north);
    if (zone > 0) {
      // The central meridian: zone 32 gives 6 * 1 + 3 = 9 degrees east.
      p[2] = (6.0 * (zone - 31) + 3.0) * deg_to_rad;
      p[5] = 0.9996;
    } else {
      p[5] = 0.994;
      p[6] = zone == north_polar ? half_pi : -half_pi;
    }
    pe_constants_del(info->constants);
    info->constants = pe_constants_new();
    info->ivals = nullptr;
    info->dvals = nullptr;
    // The new zone is recorded after success. Since -1 is also south_polar, it is the hemisphere
    // of -1 and the null constants that force a rebuild after a failure.
    info->zone = -1;
    info->hemisphere = -1;
    if (info->constants == nullptr || info->constfunc(info->constants, info->spheroid, p) < 0) {
      pe_constants_del(info->constants);
      info->constants = nullptr;
      return false;
    }
    info->ivals = pe_constants_ivals(info->constants);
    info->dvals = pe_constants_dvals(info->constants);
    info->zone = zone;
    info->hemisphere = north;
  }
  if (forward != nullptr) *forward = pe_projection_forward(info->projection);
  return true;
}

void take_coordinate_system(pe_not_info *info, const pe_geogcs_t *gcs) {
  if (!pe_geogcs_p(gcs)) return;
  info->unit_factor = pe_angunit_factor(pe_geogcs_unit(gcs));
  const pe_spheroid_t *s = pe_datum_spheroid(pe_geogcs_datum(gcs));
  double f = pe_spheroid_flattening(s);
  info->spheroid[0] = pe_spheroid_axis(s);
  // The eccentricity squared, 2f - f * f, which is the form the projections are given.
  info->spheroid[1] = (2.0 - f) * f;
  char name[PE_NAME_LEN];
  pe_geogcs_name(gcs, name);
  info->nad1927 = std::strstr(name, "1927") != nullptr ? 1 : 0;
}

// The temporary context needs no freeing, as no projection or constants are made in it.
double unit_factor_of(const pe_geogcs_t *gcs) {
  pe_not_info info;
  pe_not_info_init(&info);
  take_coordinate_system(&info, gcs);
  return info.unit_factor;
}

int read_all(pe_not_info *info, int n, const char *const strings[], double coord[][2],
             int (*read_one)(pe_not_info *info, const char *text, double coord[2])) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // NaN goes in before reading, so a skipped or rejected string leaves no old value behind.
    coord[i][0] = coord[i][1] = nan();
    if (strings[i] == nullptr || strings[i][0] == '\0') continue;
    if (read_one(info, strings[i], coord[i]) == 0) ++count;
  }
  return count;
}

int accept_reading(const pe_not_info *info, double coord[2]) {
  const double lat = std::fabs(coord[1] * info->unit_factor);
  // The tolerant comparison admits a pole that unit conversion has put slightly above half_pi.
  if (std::isfinite(coord[0]) && std::isfinite(coord[1]) && (lat <= half_pi || eq(lat, half_pi))) return 0;
  coord[0] = coord[1] = nan();
  return -1;
}

void copy_bounded(char *out, size_t size, const char *text) {
  if (out == nullptr || size == 0) return;
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

int index_of(const char *table, char c) {
  // strchr would find the table's terminator for a null character and so give the table length as
  // an index.
  if (c == '\0') return -1;
  const char *p = std::strchr(table, c);
  return p != nullptr ? static_cast<int>(p - table) : -1;
}

}  // namespace pe_not

extern "C" {

// Must run before other uses of the context, because set_grid and pe_not_info_free delete what its
// pointers hold.
void pe_not_info_init(pe_not_info *info) {
  if (info == nullptr) return;
  std::memset(info, 0, sizeof *info);
  info->unit_factor = 0.017453292519943295;
  info->spheroid[0] = 6378137.0;
  info->spheroid[1] = 0.006694379990141317;
  info->zone = -1;
  info->hemisphere = -1;
}

// Releases the projection and constants but not the context itself; unit and spheroid stay, and
// set_grid can build again.
void pe_not_info_free(pe_not_info *info) {
  if (info == nullptr) return;
  pe_projection_del(info->projection);
  pe_constants_del(info->constants);
  info->projection = nullptr;
  info->constants = nullptr;
  info->ivals = nullptr;
  info->dvals = nullptr;
  info->projection_code = 0;
  info->zone = -1;
  info->hemisphere = -1;
}

}  // extern "C"
