// What the horizon tests share: the WGS 84 and spherical spheroid pairs and
// an owner of one horizon array.
#ifndef PE_TESTS_HORIZONS_HORIZON_TEST_SUPPORT_H
#define PE_TESTS_HORIZONS_HORIZON_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "pe/pe.h"
#include "pe/pe_horizon.h"
#include "pe/projection_drivers.h"

namespace pe_test {

constexpr double kPi = 3.141592653589793, kHalfPi = kPi / 2, kDeg = kPi / 180;
constexpr double kA = 6378137.0, kE2 = 0.0066943799901413165;  // WGS 84
constexpr double kSphere[2] = {kA, 0.0};
constexpr double kEllipsoid[2] = {kA, kE2};

// Frees the array at the end of the test; x and y of vertex i of the
// record r.
struct Horizon {
  pe_horizon_t *h;
  explicit Horizon(pe_horizon_t *p) : h(p) {}
  ~Horizon() { pe_horizon_del(h); }
  Horizon(const Horizon &) = delete;
  Horizon &operator=(const Horizon &) = delete;
  double x(int i, int r = 0) const { return h[r].coord[2 * i]; }
  double y(int i, int r = 0) const { return h[r].coord[2 * i + 1]; }
};

// A projected system on WGS 84 in degrees and metres, from the projection's
// name and its PARAMETER[...] list; null when the text is refused.
inline pe_projcs_t *wgs84_pcs(const std::string &projection, const std::string &parameters) {
  const std::string wkt =
      "PROJCS[\"P\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
      "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"" +
      projection + "\"]," + parameters + ",UNIT[\"Meter\",1.0]]";
  return pe_projcs_from_string(wkt.c_str());
}

// Every point of a grid over the globe (step degrees, offset half a step
// from the poles and the antimeridian) that the system's geographic horizon
// calls inside projects to finite coordinates and comes back within tol
// degrees; where loose(lon, lat) holds the inverse is only asked to come
// back finite. The number of points inside.
inline int expect_inside_points_round_trip(pe_projcs_t *pcs, const pe_horizon_t *gcs, double step, double tol,
                                           const std::function<bool(double, double)> &loose = {}) {
  int inside = 0;
  const bool failed_before = ::testing::Test::HasFailure();
  for (double lat = -90 + step / 2; lat < 90; lat += step)
    for (double lon = -180 + step / 2; lon < 180; lon += step) {
      if (pe_point_to_horizon_relation(pcs, gcs, 1, lon, lat) != 4) continue;
      ++inside;
      double pt[1][2] = {{lon, lat}};
      EXPECT_EQ(pe_geog_to_proj(pcs, 1, pt), 1) << lon << " " << lat;
      EXPECT_TRUE(std::isfinite(pt[0][0]) && std::isfinite(pt[0][1])) << lon << " " << lat;
      EXPECT_EQ(pe_proj_to_geog(pcs, 1, pt), 1) << lon << " " << lat;
      if (loose && loose(lon, lat)) continue;
      EXPECT_NEAR(pt[0][1], lat, tol) << lon << " " << lat;
      EXPECT_NEAR(std::remainder(pt[0][0] - lon, 360.0), 0, tol) << lon << " " << lat;
      if (!failed_before && ::testing::Test::HasFailure()) return inside;
    }
  return inside;
}

}  // namespace pe_test

#endif
