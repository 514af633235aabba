// Record functions of the grid-shift methods. NADCON and HARN share the grid
// code of grids/nadcon_grid.cpp and differ only in which data folder they
// search first and how strictly the usable check matches file names; NTv2
// shifts with the sub-grid files of grids/ntv2_transform.cpp.
#include "grids/nadcon_grid.h"
#include "grids/ntv2_transform.h"
#include "methods/datum_methods.h"
#include "parameters/projection_impl.h"
#include "pe/pe_paths.h"

extern "C" {
// The transformation objects sit above the method records; the constants are
// reached through a late-bound reference so that this folder does not depend
// on them.
pe_constants_t *pe_geogtran_constants(const pe_geogtran_t *t) __attribute__((weak));
}

namespace {

constexpr int dataset_codes[] = {100047};  // Dataset_
const pe_impl::Method_parameters dataset_parameters = {dataset_codes, 1};

template <typename Grid>
Grid *grid_of(const pe_geogtran_t *tran) {
  if (!pe_geogtran_constants) return nullptr;
  return static_cast<Grid *>(pe_constants_data(pe_geogtran_constants(tran)));
}

int load(pe_constants_t *c, const char *dataset, int flag, const pe_gcs_extent_t *extent, const char *dirs) {
  if (!c) return -1;
  pe_mth_nh_t *h = pe_mth_nh_open(dataset, dirs);
  if (!h) return -1;
  return pe_mth_nh_load_constants(c, h, flag, extent);
}

const char *dataset_of(pe_parameter_t *const parms[PE_PARM_MAX]) {
  return parms[15] ? parms[15]->hdr.name : nullptr;
}

// Both grids of the pair in one folder, found with the given matching mode.
bool pair_in(const char *dir, const char *name, int mode) {
  return pe_datahome_find(nullptr, dir, nullptr, name, "los", mode) &&
         pe_datahome_find(nullptr, dir, nullptr, name, "las", mode);
}

}  // namespace

extern "C" {

// Every grid method takes the one "Dataset_" parameter.
#define PE_DATASET_PARAMETER(key)                                                                    \
  int pe_mth_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {                                  \
    return pe_impl::store_method_defaults(dataset_parameters, parms) > 0 ? 1 : 0;                    \
  }                                                                                                  \
  int pe_mth_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) { \
    return pe_impl::check_method_parameters(dataset_parameters, parms, name, err);                   \
  }

#define PE_GRID_PAIR_METHOD(key, dirs)                                                                     \
  int pe_mth_##key##_fwd(const pe_geogtran_t *tran, const double *, const double *, const double *, int n, \
                         double coord[][2], double *) {                                                    \
    pe_mth_nh_t *h = grid_of<pe_mth_nh_t>(tran);                                                           \
    return h ? pe_mth_nh_fwd(h, n, coord) : 0;                                                             \
  }                                                                                                        \
  int pe_mth_##key##_inv(const pe_geogtran_t *tran, const double *, const double *, const double *, int n, \
                         double coord[][2], double *) {                                                    \
    pe_mth_nh_t *h = grid_of<pe_mth_nh_t>(tran);                                                           \
    return h ? pe_mth_nh_inv(h, n, coord) : 0;                                                             \
  }                                                                                                        \
  int pe_mth_##key##_constants(pe_constants_t *c, const char *dataset, int flag,                           \
                               const pe_gcs_extent_t *extent) {                                            \
    return load(c, dataset, flag, extent, dirs);                                                           \
  }                                                                                                        \
  void pe_mth_##key##_unload(pe_constants_t *c) { pe_mth_nh_unload_constants(c); }                         \
  PE_DATASET_PARAMETER(key)

PE_GRID_PAIR_METHOD(nadcon, "nadcon,harn")
PE_GRID_PAIR_METHOD(harn, "harn,nadcon")
#undef PE_GRID_PAIR_METHOD

int pe_mth_ntv2_fwd(const pe_geogtran_t *tran, const double *, const double *, const double *, int n,
                    double coord[][2], double *) {
  pe_ntv2_t *h = grid_of<pe_ntv2_t>(tran);
  return h ? pe_ntv2_fwd(h, n, coord) : 0;
}
int pe_mth_ntv2_inv(const pe_geogtran_t *tran, const double *, const double *, const double *, int n,
                    double coord[][2], double *) {
  pe_ntv2_t *h = grid_of<pe_ntv2_t>(tran);
  return h ? pe_ntv2_inv(h, n, coord) : 0;
}
int pe_mth_ntv2_constants(pe_constants_t *c, const char *dataset, int flag, const pe_gcs_extent_t *extent) {
  if (!c) return -1;
  pe_ntv2_t *h = pe_ntv2_open(dataset, 1);
  return h ? pe_ntv2_load(c, h, flag, extent) : -1;
}
void pe_mth_ntv2_unload(pe_constants_t *c) { pe_ntv2_unload(c); }
PE_DATASET_PARAMETER(ntv2)
#undef PE_DATASET_PARAMETER
int pe_mth_ntv2_usable(pe_parameter_t *(*parms)[PE_PARM_MAX]) {
  const char *name = parms ? dataset_of(*parms) : nullptr;
  return name && pe_datahome_find(nullptr, "ntv2", nullptr, name, "gsb", 1) ? 1 : 0;
}

// NADCON grids have been shipped with names of any case; HARN grids are
// matched exactly in their own folder.
int pe_mth_nadcon_usable(pe_parameter_t *(*parms)[PE_PARM_MAX]) {
  const char *name = parms ? dataset_of(*parms) : nullptr;
  if (!name) return 0;
  return pair_in("nadcon", name, 1) || pair_in("harn", name, 0) ? 1 : 0;
}

int pe_mth_harn_usable(pe_parameter_t *(*parms)[PE_PARM_MAX]) {
  const char *name = parms ? dataset_of(*parms) : nullptr;
  if (!name) return 0;
  return pair_in("harn", name, 0) || pair_in("nadcon", name, 1) ? 1 : 0;
}

}  // extern "C"
