// Shared parts of the notation functions: UTM zones and latitude bands, the
// projection of a UTM or UPS grid zone set up on demand, the set-up of a
// context from a geographic coordinate system, the acceptance of a reading,
// the loop of the array readers, and small text helpers.
#ifndef PE_SRC_NOTATION_NOTATION_SUPPORT_H
#define PE_SRC_NOTATION_NOTATION_SUPPORT_H

#include <cstddef>

#include "pe/notation.h"

namespace pe_not {

// Grid zones: 1..60 UTM, -1 south polar, -2 north polar.
constexpr int south_polar = -1;
constexpr int north_polar = -2;

// The UTM latitude band letters, 8 degrees each from 80 S (X: 72 N to 84 N).
extern const char utm_bands[];

// The UTM zone of a point, with the exceptions around Norway and Svalbard. A
// point on a zone meridian opens the zone east of it (+180 stays in zone 60).
int utm_zone(double lon_deg, double lat_deg);

// The letter of the UTM latitude band of a latitude; C below 80 S, X above 72 N.
// A point on a band parallel belongs to the band north of it.
char utm_band(double lat_deg);

// The longitude and latitude of a point in degrees for the zone and band
// rules: when the context's unit is the degree, the caller's own numbers
// (longitude folded into -180..180), so that a point given on an edge stays on
// it; otherwise lam and phi (radians, lam already folded) converted.
void caller_degrees(const pe_not_info *info, const double coord[2], double lam, double phi, double *lon_deg,
                    double *lat_deg);

// Moves a value away from zero by 5 units of its 16th significant digit, so
// that a value a few units in the last place below a grid line is not
// truncated down.
double nudge(double v);

// Sets up (or keeps) the projection, parameters and constants of a grid zone
// in the context; also fills `forward` when asked. false when the projection
// or its constants cannot be made.
bool set_grid(pe_not_info *info, int zone, int north, pe_prj_forward_func *forward = nullptr);

// False easting and northing of a grid zone.
double grid_false_easting(int zone);
double grid_false_northing(int zone, int north);

// Unit factor, spheroid and the "1927" flag of a coordinate system (degrees and
// WGS 1984 for anything that is not a geographic coordinate system).
void take_coordinate_system(pe_not_info *info, const pe_geogcs_t *gcs);

// The unit factor take_coordinate_system finds for gcs.
double unit_factor_of(const pe_geogcs_t *gcs);

// Reads strings[0..n) into coord with one of the pe_not_*_to_lat_lon readers,
// the context as set up by the caller; null and empty strings, and those the
// reader rejects, give NaN. Returns the number of strings read.
int read_all(pe_not_info *info, int n, const char *const strings[], double coord[][2],
             int (*read_one)(pe_not_info *info, const char *text, double coord[2]));

// The end of every reader that understood its text: 0 when coord holds a
// finite point whose latitude (in the context's unit) lies between the poles;
// otherwise the reading has no point, coord becomes NaN and the result is -1,
// so that an impossible reading is never counted as read.
int accept_reading(const pe_not_info *info, double coord[2]);

// Copies at most size - 1 characters and terminates.
void copy_bounded(char *out, size_t size, const char *text);

int index_of(const char *table, char c);  // -1 when absent

}  // namespace pe_not

#endif
