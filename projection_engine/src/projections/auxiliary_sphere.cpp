// The auxiliary-sphere form of a projection module, shared by every module
// whose name ends in "_Auxiliary_Sphere".
#include "projections/auxiliary_sphere.h"

#include <algorithm>

#include "internal/ellipsoid.h"
#include "pe/pe_memory.h"

namespace pe_prj {

using pe_math::is_sphere;

namespace {

// A copy of the parameter array with the plain module's latitude parameters
// as authalic latitudes.
void authalic_parameters(const Auxiliary_sphere_module &m, double e2, const double *block,
                         const double parm[PE_PARM_MAX], double out[PE_PARM_MAX]) {
  // The whole array is copied before any slot is replaced, so longitudes, the type and every slot
  // not listed in m.latitudes pass through unchanged. The caller's own parm keeps its geodetic
  // latitudes.
  std::copy(parm, parm + PE_PARM_MAX, out);
  for (int i = 0; i < m.latitude_count; ++i) {
    int slot = m.latitudes[i].slot;
    out[slot] = pe_phi_to_beta_wconst(e2, parm[slot], block);
  }
}

}  // namespace

// For a = 10 and e2 = 0.36, type 1 gives 10 * sqrt(0.64) = 8, while a type outside 1 to 3 gives
// 10.
double auxiliary_sphere_radius(double a, double e2, int t) {
  if (t == 1) return a * std::sqrt(1.0 - e2);
  if (t == 2 || t == 3) return pe_auth_r(a, e2);
  return a;
}

namespace {

// What a forward or inverse on an ellipsoid works with: the module's
// constants, the type, the auxiliary sphere and (type 3) the authalic block.
class Auxiliary_call {
 public:
  // Members are initialised in declaration order, so type_ has to stay declared before aux_, which
  // reads it. Build this only for an ellipsoid: e2 is not tested here, and on a sphere the
  // constants carry no block for block_ to point at.
  Auxiliary_call(const Auxiliary_sphere_module &m, const double sphere[2], const double parm[PE_PARM_MAX],
                 const int32_t *ivals, const double *dvals)
      : k_(m.constants, sphere, parm, ivals, dvals),
        e2_(sphere[1]),
        type_(auxiliary_sphere_type(parm)),
        aux_{auxiliary_sphere_radius(sphere[0], sphere[1], type_), 0.0} {
    // A null block_ is how authalic() reports that latitudes need no conversion.
    if (k_.ok() && type_ == 3) block_ = k_.dvals() + m.block_at;
  }

  bool ok() const { return k_.ok(); }
  bool authalic() const { return block_ != nullptr; }
  const double *sphere() const { return aux_; }
  const int32_t *ivals() const { return k_.ivals(); }
  const double *dvals() const { return k_.dvals(); }
  double to_beta(double phi) const { return pe_phi_to_beta_wconst(e2_, phi, block_); }
  double to_phi(double beta) const { return pe_beta_to_phi_wconst(e2_, beta, block_); }

 private:
  Call_constants k_;
  double e2_;
  int type_;
  double aux_[2];
  const double *block_ = nullptr;
};

}  // namespace

int auxiliary_sphere_forward(const Auxiliary_sphere_module &m, const double sphere[2],
                             const double parm[PE_PARM_MAX], int n, double coord[][2], const int32_t *ivals,
                             const double *dvals) {
  if (is_sphere(sphere[1])) return m.forward(sphere, parm, n, coord, ivals, dvals);
  Auxiliary_call c(m, sphere, parm, ivals, dvals);
  if (!c.ok()) return 0;
  // With no points the plain forward decides the result itself, and the latitude conversions below
  // are skipped.
  if (!c.authalic() || n <= 0) return m.forward(c.sphere(), parm, n, coord, c.ivals(), c.dvals());
  double p[PE_PARM_MAX];
  authalic_parameters(m, sphere[1], c.dvals() + m.block_at, parm, p);
  // The conversion overwrites the caller's array, which is why a zero result has to be undone
  // below.
  for (int i = 0; i < n; ++i) coord[i][1] = c.to_beta(coord[i][1]);
  int result = m.forward(c.sphere(), p, n, coord, c.ivals(), c.dvals());
  if (result == 0)
    for (int i = 0; i < n; ++i) coord[i][1] = c.to_phi(coord[i][1]);
  return result;
}

int auxiliary_sphere_inverse(const Auxiliary_sphere_module &m, const double sphere[2],
                             const double parm[PE_PARM_MAX], int n, double coord[][2], const int32_t *ivals,
                             const double *dvals) {
  if (is_sphere(sphere[1])) return m.inverse(sphere, parm, n, coord, ivals, dvals);
  Auxiliary_call c(m, sphere, parm, ivals, dvals);
  if (!c.ok()) return 0;
  if (!c.authalic()) return m.inverse(c.sphere(), parm, n, coord, c.ivals(), c.dvals());
  double p[PE_PARM_MAX];
  authalic_parameters(m, sphere[1], c.dvals() + m.block_at, parm, p);
  // The order is the reverse of the forward: the plain inverse runs first, and the latitudes it
  // leaves are authalic until the loop below converts them.
  int result = m.inverse(c.sphere(), p, n, coord, c.ivals(), c.dvals());
  // The count does not tell which points were converted, so the loop runs over all n.
  if (result != 0)
    for (int i = 0; i < n; ++i) coord[i][1] = c.to_phi(coord[i][1]);
  return result;
}

int auxiliary_sphere_constants(const Auxiliary_sphere_module &m, pe_constants_t *constants,
                               const double sphere[2], const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  // Must agree with the test that sets block_ in Auxiliary_call, which expects a block under
  // exactly this condition.
  bool authalic = !is_sphere(e2) && t == 3;
  // On a sphere the plain module's constants are those of the given pair.
  double aux[2] = {a, e2};
  if (!is_sphere(e2)) {
    aux[0] = auxiliary_sphere_radius(a, e2, t);
    aux[1] = 0.0;
  }
  // Filled only when authalic is true; each later read is behind the same condition.
  double block[latitude_series];
  double p[PE_PARM_MAX];
  std::copy(parm, parm + PE_PARM_MAX, p);
  if (authalic) {
    pe_beta_authalic_constants(e2, block, 0);
    authalic_parameters(m, e2, block, parm, p);
  }

  int plain = 0;
  pe_constants_t *made = nullptr;
  if (m.plain_constants != nullptr) {
    // The plain function allocates inside the object it is given, so it gets a temporary one; its
    // doubles are then copied into a single array with room for the block.
    made = pe_constants_new();
    if (made == nullptr) return -1;
    plain = m.plain_constants(made, aux, p);
    // The block's place is fixed by the module's layout.
    if (plain < 0 || (authalic && plain != m.block_at)) {
      pe_constants_del(made);
      return -1;
    }
  }
  // With two plain constants and type 3 on an ellipsoid, the block takes the indices from 2 to 2 +
  // latitude_series - 1.
  int count = plain + (authalic ? latitude_series : 0);
  double *d = count > 0 ? allocate_constants(constants, count) : nullptr;
  if (count > 0 && d == nullptr) {
    pe_constants_del(made);
    return -1;
  }
  // The copy has to come before made is deleted, since it reads the temporary object's doubles.
  if (plain > 0) std::copy(pe_constants_dvals(made), pe_constants_dvals(made) + plain, d);
  if (authalic) std::copy(block, block + latitude_series, d + plain);
  pe_constants_del(made);
  return count;
}

}  // namespace pe_prj
