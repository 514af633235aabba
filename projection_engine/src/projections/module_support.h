// Helpers shared by the projection modules: the parameters by name, constants
// blocks laid out as structs, constants built for the duration of a call, the
// per-point result rule, the parameter check of the valid functions, the
// comparison of the comp functions and the auxiliary-sphere type.
#ifndef PE_SRC_PROJECTIONS_MODULE_SUPPORT_H
#define PE_SRC_PROJECTIONS_MODULE_SUPPORT_H

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "numerics/math_constants.h"
#include "pe/projection_module.h"

namespace pe_prj {

// A parameter of the parameter list: its code and the slot it fills in the
// parameter array.
struct Parameter {
  int code;
  int slot;
};

// Every parameter under its own name, made from the parameter list, so that a
// module reads parm[Central_Meridian.slot] and names the parameters it checks.
namespace parameters {
#define PE_PARAMETER(code, name, value, slot, kinds) constexpr Parameter name{code, slot};
#include "parmlist/parameter_table.h"
#undef PE_PARAMETER
}  // namespace parameters

// Doubles of a latitude-series block (conformal, authalic or rectifying).
constexpr int latitude_series = 18;

// Allocates the integer constants {2, n} and n zeroed doubles into the
// container; null (and nothing installed) when memory runs out.
double *allocate_constants(pe_constants_t *constants, int n);

// A module's constants are a struct of doubles (and arrays of doubles) in the
// order they are stored, the layout; the constants function builds one in the
// container and forward and inverse read the doubles through it.
template <class Layout>
constexpr int count_of() {
  static_assert(std::is_standard_layout<Layout>::value && std::is_trivially_copyable<Layout>::value,
                "a layout holds doubles only");
  static_assert(sizeof(Layout) % sizeof(double) == 0 && alignof(Layout) == alignof(double),
                "a layout holds doubles only");
  return static_cast<int>(sizeof(Layout) / sizeof(double));
}

// The layout made in the container, zeroed, with the integers {2, N}; null
// when memory runs out.
template <class Layout>
Layout *allocate_layout(pe_constants_t *constants) {
  double *d = allocate_constants(constants, count_of<Layout>());
  return d == nullptr ? nullptr : new (d) Layout();
}

// A module whose ellipsoidal constants are its spherical ones followed by
// more: makes the one for the surface in the container and returns the
// spherical part, with the whole ellipsoidal layout in *ellipsoid (null on a
// sphere). Null when memory runs out.
template <class Sphere, class Ellipsoid>
Sphere *allocate_sphere_or_ellipsoid(pe_constants_t *constants, bool sphere, Ellipsoid **ellipsoid) {
  static_assert(offsetof(Ellipsoid, s) == 0, "the ellipsoidal layout begins with the spherical one");
  *ellipsoid = nullptr;
  if (sphere) return allocate_layout<Sphere>(constants);
  *ellipsoid = allocate_layout<Ellipsoid>(constants);
  return *ellipsoid == nullptr ? nullptr : &(*ellipsoid)->s;
}

// The layout that the constants begin with (a layout also begins with its
// first member's).
template <class Layout>
const Layout &layout_of(const double *dvals) {
  static_assert(count_of<Layout>() > 0, "a layout holds doubles");
  return *std::launder(reinterpret_cast<const Layout *>(dvals));
}

// Constants made for one forward or inverse call when the caller passed none.
class Call_constants {
 public:
  Call_constants(pe_prj_constants_func make, const double sphere[2], const double parm[PE_PARM_MAX],
                 const int32_t *ivals, const double *dvals);
  ~Call_constants();
  Call_constants(const Call_constants &) = delete;
  Call_constants &operator=(const Call_constants &) = delete;

  bool ok() const { return ok_; }
  const int32_t *ivals() const { return ivals_; }
  const double *dvals() const { return dvals_; }

 private:
  pe_constants_t *own_ = nullptr;
  const int32_t *ivals_ = nullptr;
  const double *dvals_ = nullptr;
  bool ok_ = true;
};

// The points a point loop takes at a time where it evaluates its sines,
// logarithms and the like over a whole block (numerics/bounded_trig.h).
constexpr std::size_t block_points = 64;

// f(points, m) for the consecutive blocks of at most block_points points of
// coord (none for n <= 0); the sum of what f returns (the points it
// converted).
template <class F>
int for_each_block(int n, double coord[][2], F f) {
  const auto total = n > 0 ? static_cast<std::size_t>(n) : 0;
  int count = 0;
  for (std::size_t start = 0; start < total; start += block_points)
    count += f(coord + start, total - start < block_points ? total - start : block_points);
  return count;
}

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

// One parameter a valid function tests, with the level of a missing one
// (PE_ERR_LEVEL_WARNING or _ERROR). The slot is tested for a parameter object,
// the parameter's name goes into the report.
struct Required_parameter {
  Parameter parameter;
  int level;
};

// Reports every missing parameter (message 347 with the parameter's name, the
// coordinate system's name as source); 0 when an error-level one is missing.
int check_parameters(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err,
                     std::initializer_list<Required_parameter> list);

// The comparison of a comp function: 1 when the slots of the parameters
// listed hold equal values in a and b (==, no tolerance), else 0.
int same_values(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX],
                std::initializer_list<Parameter> list);

// Auxiliary sphere type: the integer part of Auxiliary_Sphere_Type + 0.001,
// toward zero.
inline int auxiliary_sphere_type(const double parm[PE_PARM_MAX]) {
  return static_cast<int>(std::trunc(parm[parameters::Auxiliary_Sphere_Type.slot] + 0.001));
}

constexpr int warning = PE_ERR_LEVEL_WARNING;
constexpr int error = PE_ERR_LEVEL_ERROR;

}  // namespace pe_prj

#endif
