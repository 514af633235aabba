// The auxiliary-sphere form of a projection module, shared by every module
// whose name ends in "_Auxiliary_Sphere".
#include "projections/auxiliary_sphere.h"

#include <algorithm>

#include "pe/ellipsoid.h"
#include "pe/pe_memory.h"

namespace pe_prj {

using pe_math::is_sphere;

namespace {

// A copy of the parameter array with the plain module's latitude parameters
// as authalic latitudes.
void authalic_parameters(const Auxiliary_sphere_module& m, double e2, const double* block,
                         const double parm[PE_PARM_MAX], double out[PE_PARM_MAX]) {
  std::copy(parm, parm + PE_PARM_MAX, out);
  for (int i = 0; i < m.latitude_count; ++i) {
    int slot = m.latitudes[i].slot;
    out[slot] = pe_phi_to_beta_wconst(e2, parm[slot], block);
  }
}

}  // namespace

double auxiliary_sphere_radius(double a, double e2, int t) {
  if (t == 1) return a * std::sqrt(1.0 - e2);
  if (t == 2 || t == 3) return pe_auth_r(a, e2);
  return a;
}

int auxiliary_sphere_forward(const Auxiliary_sphere_module& m, const double sphere[2],
                             const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t* ivals, const double* dvals) {
  if (is_sphere(sphere[1])) return m.forward(sphere, parm, n, coord, ivals, dvals);
  Call_constants k(m.constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  double aux[2] = {auxiliary_sphere_radius(a, e2, t), 0.0};
  if (t != 3 || n <= 0) return m.forward(aux, parm, n, coord, k.ivals(), k.dvals());
  const double* block = k.dvals() + m.block_at;
  double p[PE_PARM_MAX];
  authalic_parameters(m, e2, block, parm, p);
  for (int i = 0; i < n; ++i) coord[i][1] = pe_phi_to_beta_wconst(e2, coord[i][1], block);
  int result = m.forward(aux, p, n, coord, k.ivals(), k.dvals());
  if (result == 0)
    for (int i = 0; i < n; ++i) coord[i][1] = pe_beta_to_phi_wconst(e2, coord[i][1], block);
  return result;
}

int auxiliary_sphere_inverse(const Auxiliary_sphere_module& m, const double sphere[2],
                             const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t* ivals, const double* dvals) {
  if (is_sphere(sphere[1])) return m.inverse(sphere, parm, n, coord, ivals, dvals);
  Call_constants k(m.constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  double aux[2] = {auxiliary_sphere_radius(a, e2, t), 0.0};
  if (t != 3) return m.inverse(aux, parm, n, coord, k.ivals(), k.dvals());
  const double* block = k.dvals() + m.block_at;
  double p[PE_PARM_MAX];
  authalic_parameters(m, e2, block, parm, p);
  int result = m.inverse(aux, p, n, coord, k.ivals(), k.dvals());
  if (result != 0)
    for (int i = 0; i < n; ++i) coord[i][1] = pe_beta_to_phi_wconst(e2, coord[i][1], block);
  return result;
}

int auxiliary_sphere_constants(const Auxiliary_sphere_module& m, pe_constants_t* constants,
                               const double sphere[2], const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  int t = auxiliary_sphere_type(parm);
  bool authalic = !is_sphere(e2) && t == 3;
  // On a sphere the plain module's constants are those of the given pair.
  double aux[2] = {a, e2};
  if (!is_sphere(e2)) {
    aux[0] = auxiliary_sphere_radius(a, e2, t);
    aux[1] = 0.0;
  }
  double block[latitude_series];
  double p[PE_PARM_MAX];
  std::copy(parm, parm + PE_PARM_MAX, p);
  if (authalic) {
    pe_beta_authalic_constants(e2, block, 0);
    authalic_parameters(m, e2, block, parm, p);
  }

  int plain = 0;
  pe_constants_t* made = nullptr;
  if (m.plain_constants != nullptr) {
    made = pe_constants_new();
    if (made == nullptr) return -1;
    plain = m.plain_constants(made, aux, p);
    // The block's place is fixed by the module's layout.
    if (plain < 0 || (authalic && plain != m.block_at)) {
      pe_constants_del(made);
      return -1;
    }
  }
  int count = plain + (authalic ? latitude_series : 0);
  double* d = count > 0 ? allocate_constants(constants, count) : nullptr;
  if (count > 0 && d == nullptr) {
    pe_constants_del(made);
    return -1;
  }
  if (plain > 0) std::copy(pe_constants_dvals(made), pe_constants_dvals(made) + plain, d);
  if (authalic) std::copy(block, block + latitude_series, d + plain);
  pe_constants_del(made);
  return count;
}

}  // namespace pe_prj
