// Geodesics on a sphere of radius r, as the horizons that trace circles,
// offsets and densified arcs use them: points by longitude and latitude in
// radians, lengths in the unit of r.
#ifndef PE_SRC_HORIZONS_SPHERE_GEODESICS_H
#define PE_SRC_HORIZONS_SPHERE_GEODESICS_H

#include <vector>

#include "pe/geodesy.h"

namespace pe_hzn {

struct Lonlat {
  double lon, lat;
};

struct Sphere_geodesics {
  double r;

  // The point at a distance and azimuth from p.
  Lonlat at(Lonlat p, double distance, double az) const {
    Lonlat q;
    pe_geodesic_coordinate(r, 0.0, p.lon, p.lat, distance, az, &q.lon, &q.lat);
    return q;
  }
  // The azimuth at from towards to, and at to back towards from.
  double azimuth(Lonlat from, Lonlat to) const {
    double az = 0;
    pe_geodesic_distance(r, 0.0, from.lon, from.lat, to.lon, to.lat, nullptr, &az, nullptr);
    return az;
  }
  double back_azimuth(Lonlat from, Lonlat to) const {
    double az = 0;
    pe_geodesic_distance(r, 0.0, from.lon, from.lat, to.lon, to.lat, nullptr, nullptr, &az);
    return az;
  }
  // n evenly spaced points from one end to the other; fewer (none) for a
  // degenerate arc.
  std::vector<Lonlat> densify(Lonlat from, Lonlat to, int n) const {
    std::vector<Lonlat> v(static_cast<size_t>(n));
    const int got = pe_geodesic_densify_segment(r, 0.0, from.lon, from.lat, to.lon, to.lat,
                                                reinterpret_cast<double(*)[2]>(v.data()), 0.0, n);
    v.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return v;
  }
};

}  // namespace pe_hzn

#endif
