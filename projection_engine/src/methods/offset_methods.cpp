// The datum methods that need no geocentric computation: Null and
// Unit_Change leave the points to the driver's unit and prime-meridian
// conversion, Longitude_Rotation moves longitudes between prime meridians and
// Geographic_2D_Offset adds fixed latitude and longitude offsets.
#include "methods/datum_methods.h"

#include "internal/numerics.h"
#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

// Adds constant angles in radians to the points in place, or leaves them as they are, and returns
// how many have finite coordinates. The transforms share three helpers, for no change, for
// longitude alone and for both angles, and they ignore the heights. The 2D offset takes its
// parameter checks from the shared list functions, while the other methods have no parameters to
// check.
constexpr int offset_codes[] = {100051, 100052};  // Longitude_Offset, Latitude_Offset
const pe_impl::Method_parameters offset_parameters = {offset_codes, 2};

// Cuts a latitude at the pole: 89 degrees plus an offset of 2 gives 90, not 91. Taking the offset
// off again then gives 88, so a point that was cut does not return to its start.
double clamp_latitude(double phi) { return phi > half_pi ? half_pi : (phi < -half_pi ? -half_pi : phi); }

// Latitudes stay untouched, so no clamp is needed. A zero or negative n is returned as it came.
int shift_longitudes(int n, double coord[][2], double dlam) {
  if (n <= 0) return n;
  for (int i = 0; i < n; ++i) coord[i][0] = pe_delta(coord[i][0] + dlam);
  // The null height array limits the test to the two coordinates, so a NaN height does not lower
  // the count.
  return pe_impl::count_finite(n, coord, nullptr);
}

// Here dlam and dphi are already signed for the direction, which lets the forward and inverse
// functions share the loop.
int offset_points(int n, double coord[][2], double dlam, double dphi) {
  if (n <= 0) return n;
  for (int i = 0; i < n; ++i) {
    coord[i][1] = clamp_latitude(coord[i][1] + dphi);
    coord[i][0] = pe_delta(coord[i][0] + dlam);
  }
  return pe_impl::count_finite(n, coord, nullptr);
}

// Even without a change the points are counted, because those that arrive as NaN or infinite must
// not be reported as good.
int untouched(int n, double coord[][2]) { return n <= 0 ? n : pe_impl::count_finite(n, coord, nullptr); }

}  // namespace

extern "C" {

// Defines the three parameter functions for a method without parameters: no defaults are stored,
// so the count is 0, and the valid and usable checks accept whatever they get, null included. It
// has to be expanded inside the extern "C" block for the names to get C linkage.
#define PE_PARAMETERLESS_METHOD(key)                                                                 \
  int pe_mth_##key##_defaults(pe_parameter_t *[PE_PARM_MAX]) { return 0; }                           \
  int pe_mth_##key##_valid(pe_parameter_t *[PE_PARM_MAX], const char *, pe_errext_t *) { return 1; } \
  int pe_mth_##key##_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

PE_PARAMETERLESS_METHOD(null)
PE_PARAMETERLESS_METHOD(unit_change)
PE_PARAMETERLESS_METHOD(longitude_rotation)
#undef PE_PARAMETERLESS_METHOD

int pe_mth_null_fwd(const pe_geogtran_t *, const double *, const double *, const double *, int n,
                    double coord[][2], double *) {
  return untouched(n, coord);
}
int pe_mth_null_inv(const pe_geogtran_t *, const double *, const double *, const double *, int n,
                    double coord[][2], double *) {
  return untouched(n, coord);
}

int pe_mth_unit_change_fwd(const pe_geogtran_t *, const double *, const double *, const double *, int n,
                           double coord[][2], double *) {
  return untouched(n, coord);
}
int pe_mth_unit_change_inv(const pe_geogtran_t *, const double *, const double *, const double *, int n,
                           double coord[][2], double *) {
  return untouched(n, coord);
}

// The driver puts the prime-meridian difference for the direction asked into
// slot 5, so both directions add it.
int pe_mth_longitude_rotation_fwd(const pe_geogtran_t *, const double *, const double *,
                                  const double parm[PE_PARM_MAX], int n, double coord[][2], double *) {
  return shift_longitudes(n, coord, parm[5]);
}
int pe_mth_longitude_rotation_inv(const pe_geogtran_t *, const double *, const double *,
                                  const double parm[PE_PARM_MAX], int n, double coord[][2], double *) {
  return shift_longitudes(n, coord, parm[5]);
}

int pe_mth_geographic_2d_offset_fwd(const pe_geogtran_t *, const double *, const double *,
                                    const double parm[PE_PARM_MAX], int n, double coord[][2], double *) {
  // Slot 10 is added to the longitude and slot 11 to the latitude. Both must be in radians, since
  // the clamp compares with half_pi.
  return offset_points(n, coord, parm[10], parm[11]);
}
int pe_mth_geographic_2d_offset_inv(const pe_geogtran_t *, const double *, const double *,
                                    const double parm[PE_PARM_MAX], int n, double coord[][2], double *) {
  // Negating both offsets undoes the forward step up to rounding, except where the clamp cut a
  // latitude.
  return offset_points(n, coord, -parm[10], -parm[11]);
}
int pe_mth_geographic_2d_offset_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_impl::store_method_defaults(offset_parameters, parms);
}
int pe_mth_geographic_2d_offset_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                      pe_errext_t *err) {
  return pe_impl::check_method_parameters(offset_parameters, parms, name, err);
}
// The method reads no file, so there is nothing in the parameters that could make it unavailable.
int pe_mth_geographic_2d_offset_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

}  // extern "C"
