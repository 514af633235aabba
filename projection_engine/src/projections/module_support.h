// Helpers shared by the projection modules: constants allocation, constants
// built for the duration of a call, the per-point result rule, the parameter
// check of the valid functions and the auxiliary-sphere type.
#ifndef PE_SRC_PROJECTIONS_MODULE_SUPPORT_H
#define PE_SRC_PROJECTIONS_MODULE_SUPPORT_H

#include <cmath>
#include <initializer_list>

#include "numerics/math_constants.h"
#include "pe/projection_module.h"

namespace pe_prj {

// Allocates the integer constants {2, n} and n zeroed doubles into the
// container; null (and nothing installed) when memory runs out.
double* allocate_constants(pe_constants_t* constants, int n);

// Constants made for one forward or inverse call when the caller passed none.
class Call_constants {
 public:
  Call_constants(pe_prj_constants_func make, const double sphere[2], const double parm[PE_PARM_MAX],
                 const int32_t* ivals, const double* dvals);
  ~Call_constants();
  Call_constants(const Call_constants&) = delete;
  Call_constants& operator=(const Call_constants&) = delete;

  bool ok() const { return ok_; }
  const int32_t* ivals() const { return ivals_; }
  const double* dvals() const { return dvals_; }

 private:
  pe_constants_t* own_ = nullptr;
  const int32_t* ivals_ = nullptr;
  const double* dvals_ = nullptr;
  bool ok_ = true;
};

// Stores a converted point; a non-finite result becomes (NaN, NaN).
// Returns 1 when the point counts as converted.
inline int store(double point[2], double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) {
    point[0] = x;
    point[1] = y;
    return 1;
  }
  point[0] = point[1] = pe_math::nan();
  return 0;
}

// One parameter a valid function tests: its slot, the parameter code named in
// a report, and the level of a missing one (PE_ERR_LEVEL_WARNING or _ERROR).
struct Required_parameter {
  int slot;
  int code;
  int level;
};

// Reports every missing parameter (message 347 with the parameter's name, the
// coordinate system's name as source); 0 when an error-level one is missing.
int check_parameters(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err,
                     std::initializer_list<Required_parameter> list);

// Auxiliary sphere type: the integer part of slot 12 + 0.001, toward zero.
inline int auxiliary_sphere_type(const double parm[PE_PARM_MAX]) {
  return static_cast<int>(std::trunc(parm[12] + 0.001));
}

// Parameter codes.
enum Parameter_code {
  false_easting = 100001,
  false_northing = 100002,
  scale_factor = 100003,
  azimuth = 100004,
  central_meridian = 100010,
  longitude_of_center = 100012,
  latitude_of_origin = 100021,
  latitude_of_center = 100022,
  standard_parallel_1 = 100025,
  standard_parallel_2 = 100026,
  auxiliary_sphere_type_code = 100035,
};

constexpr int warning = PE_ERR_LEVEL_WARNING;
constexpr int error = PE_ERR_LEVEL_ERROR;

}  // namespace pe_prj

#endif
