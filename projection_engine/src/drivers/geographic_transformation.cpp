// The geographic transformation driver: units and prime meridians in and out,
// the stored units of the Helmert-style parameters, grids loaded on first use,
// and the call of the method's forward or inverse function.
#include "internal/geographic_transformation.h"

#include "numerics/math_constants.h"
#include "internal/numerics.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_methods.h"
#include "pe/pe_units.h"

using namespace pe_math;

namespace {

// Radians in one arc second, pi / 180 / 3600.
constexpr double arc_second = 4.84813681109536e-6;
constexpr double part_per_million = 1e-6;

enum Method_code {
  longitude_rotation = 9601,
  position_vector = 9606,
  coordinate_frame = 9607,
  nadcon = 9613,
  ntv2 = 9615,
  geographic_2d_offset = 9619,
  molodensky_badekas = 9636,
  null_method = 109600,
  bursa_wolf = 109607,
  harn = 109613,
};

// One end of the transformation. The sphere array holds the semi-major axis and the eccentricity
// squared, and shift tells whether the driver itself applies the prime meridian to longitudes.
struct Side {
  double sphere[2];
  double pm;    // prime meridian, radians
  double unit;  // radians per angular unit
  bool shift = false;
};

Side side_of(const pe_geogcs_t *gcs) {
  Side s;
  const pe_spheroid_t *sph = pe_datum_spheroid(pe_geogcs_datum(gcs));
  double f = pe_spheroid_flattening(sph);
  s.sphere[0] = pe_spheroid_axis(sph);
  // Eccentricity squared from the flattening: f = 1/298.257 gives about 0.006694.
  s.sphere[1] = (2.0 - f) * f;
  s.pm = pe_primem_longitude(pe_geogcs_primem(gcs)) * deg_to_rad;
  s.unit = pe_angunit_factor(pe_geogcs_unit(gcs));
  return s;
}

// A NaN fails both comparisons and passes through unchanged.
double clamp_latitude(double phi) { return phi > half_pi ? half_pi : (phi < -half_pi ? -half_pi : phi); }

}  // namespace

extern "C" {

// Converts coord in place, longitude first, from the input side's units to radians, runs the
// method, and converts to the output side's units. Direction 0 goes from geogcs1 to geogcs2, any
// other value back. Returns -1 for bad arguments or a failed grid load, 0 when the method cannot
// be applied, otherwise the method's own result. The early returns all come before coord is
// touched.
int pe_geog_to_geog(pe_geogtran_t *tran, int n, double coord[][2], double *heights, int direction) {
  if (!pe_geogtran_p(tran) || coord == nullptr || n < 0) return -1;
  const pe_geogcs_t *g1 = pe_geogtran_geogcs1(tran);
  const pe_geogcs_t *g2 = pe_geogtran_geogcs2(tran);
  const pe_method_t *method = pe_geogtran_method(tran);
  pe_mth_func plain_fwd = pe_method_forward(method), plain_inv = pe_method_inverse(method);
  pe_mth_ext_func ext_fwd = pe_method_forward_ext(method), ext_inv = pe_method_inverse_ext(method);
  bool plain_pair = plain_fwd != nullptr && plain_inv != nullptr;
  bool ext_pair = ext_fwd != nullptr && ext_inv != nullptr;
  // One complete pair is required, though a call uses a single function. This also guarantees that
  // the plain function exists below whenever the extended one is null.
  if (!plain_pair && !ext_pair) return 0;

  Side s1 = side_of(g1), s2 = side_of(g2);
  double parm[PE_PARM_MAX] = {0};
  int code = pe_method_code(method);
  switch (code) {
    case longitude_rotation:
      if (pe_datum_eq(pe_geogcs_datum(g1), pe_geogcs_datum(g2)) == 0) return 0;
      // The meridian difference travels as a parameter, so shift stays false; setting it too would
      // apply the meridians twice. From a meridian at 2.5 degrees to one at 0, direction 0 gives
      // 0.0436 radians.
      parm[5] = direction == 0 ? s1.pm - s2.pm : s2.pm - s1.pm;
      break;
    case nadcon:
    case ntv2:
    case harn: {
      int status = pe_geogtran_constants_status(tran);
      if (status == -1 || status == -2) return -1;
      // Constants are loaded only at status 0, so later calls with loaded grids skip this.
      if (status == 0) {
        pe_parameter_t **p = pe_geogtran_parameters_ptr(tran);
        int flag = (p == nullptr || pe_parameter_value(p[15]) == 0.0) ? 1 : 0;
        if (pe_geogtran_load_constants_with_extent(tran, flag, nullptr) == 0) return -1;
      }
      break;
    }
    case null_method:
      break;
    default: {
      pe_parameter_t **p = pe_geogtran_parameters_ptr(tran);
      for (int i = 0; i < PE_PARM_MAX; ++i) parm[i] = p != nullptr ? pe_parameter_value(p[i]) : 0.0;
      s1.shift = s1.pm != 0.0;
      s2.shift = s2.pm != 0.0;
      if (code == position_vector || code == coordinate_frame || code == molodensky_badekas ||
          code == bursa_wolf) {
        // Elements 3 to 5 are stored in arc seconds and element 6 in parts per million: 2 becomes
        // 9.696e-6 and 0.000002. Elements 0 to 2 pass as stored.
        for (int i = 3; i <= 5; ++i) parm[i] *= arc_second;
        parm[6] *= part_per_million;
      } else if (code == geographic_2d_offset) {
        parm[10] *= arc_second;
        parm[11] *= arc_second;
      }
      break;
    }
  }

  // Only the unit and meridian handling swaps sides; the method functions receive s1 and s2 in the
  // same order both ways.
  const Side &in = direction == 0 ? s1 : s2;
  const Side &out = direction == 0 ? s2 : s1;
  for (int i = 0; i < n; ++i) {
    double lam = in.unit * coord[i][0];
    coord[i][1] = clamp_latitude(in.unit * coord[i][1]);
    coord[i][0] = in.shift ? pe_delta(in.pm + lam) : lam;
  }
  int r;
  if (direction == 0) {
    r = ext_fwd != nullptr
            ? ext_fwd(tran, s1.sphere, s2.sphere, parm, n, coord, heights)
            : plain_fwd(s1.sphere, s2.sphere, parm, nullptr, n, coord, heights, nullptr, nullptr, nullptr);
  } else {
    r = ext_inv != nullptr
            ? ext_inv(tran, s1.sphere, s2.sphere, parm, n, coord, heights)
            : plain_inv(s1.sphere, s2.sphere, parm, nullptr, n, coord, heights, nullptr, nullptr, nullptr);
  }
  // Runs whatever r is, so coord is never left in radians. The meridian is subtracted before
  // dividing by the unit, since both are in radians.
  for (int i = 0; i < n; ++i) {
    double lam = coord[i][0];
    coord[i][0] = (out.shift ? pe_delta(lam - out.pm) : lam) / out.unit;
    coord[i][1] = clamp_latitude(coord[i][1]) / out.unit;
  }
  return r;
}

int pe_geog1_to_geog2(pe_geogtran_t *tran, int n, double coord[][2], double *heights) {
  return pe_geog_to_geog(tran, n, coord, heights, 0);
}

int pe_geog2_to_geog1(pe_geogtran_t *tran, int n, double coord[][2], double *heights) {
  return pe_geog_to_geog(tran, n, coord, heights, 1);
}

}  // extern "C"
