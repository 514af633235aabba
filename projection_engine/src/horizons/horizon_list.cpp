// The horizon list: one record per projection module, in order of module
// name, found by projection code with a linear walk. Each record states its
// code and the parameters its projection takes; the horizon, facts and
// domain functions of each family are added to its record as the family's
// horizons are built, and an empty slot makes the generators answer null.
#include "horizons/horizon_support.h"

#include "pe/pe_projection.h"

namespace {

// Parameter codes of the parameter list, by the slot they fill.
enum Parameter_code {
  FE = 100001,   // False_Easting
  FN = 100002,   // False_Northing
  SF = 100003,   // Scale_Factor
  AZ = 100004,   // Azimuth
  HT = 100005,   // Height
  CM = 100010,   // Central_Meridian
  LO = 100011,   // Longitude_Of_Origin
  LC = 100012,   // Longitude_Of_Center
  L1 = 100013,   // Longitude_Of_1st_Point
  L2 = 100014,   // Longitude_Of_2nd_Point
  CP = 100020,   // Central_Parallel
  LAO = 100021,  // Latitude_Of_Origin
  LAC = 100022,  // Latitude_Of_Center
  P1 = 100023,   // Latitude_Of_1st_Point
  P2 = 100024,   // Latitude_Of_2nd_Point
  SP1 = 100025,  // Standard_Parallel_1
  SP2 = 100026,  // Standard_Parallel_2
  PSP = 100027,  // Pseudo_Standard_Parallel_1
  AUX = 100035,  // Auxiliary_Sphere_Type
  OPT = 100036,  // Option
  XS = 100037,   // X_Scale
  YS = 100038,   // Y_Scale
  ROT = 100039,  // XY_Plane_Rotation
};

// Stores each parameter with its list default at its slot; the count stored.
template <size_t N>
int store_defaults(const int (&codes)[N], pe_parameter_t *parms[PE_PARM_MAX]) {
  int stored = 0;
  for (int code : codes) {
    pe_parameter_t *p = pe_parmlist_parameter_from_code(code, nullptr);
    if (!p) continue;
    const int slot = pe_parameter_index(p);
    if (slot < 0 || slot >= PE_PARM_MAX) {
      pe_parameter_del(p);
      continue;
    }
    parms[slot] = p;
    ++stored;
  }
  return stored;
}

}  // namespace

extern "C" {

#define PE_HZN(key, code, own, ...)                                 \
  int pe_hzn_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]) { \
    static const int codes[] = {__VA_ARGS__};                       \
    return store_defaults(codes, parms);                            \
  }
#include "horizons/horizon_table.h"
#undef PE_HZN

// The records no family has replaced yet: defaults only, so every generator
// answers null for them.
#define PE_HZN(key, code, own, ...)                                                                          \
  PE_HZN_UNLESS(                                                                                             \
      own, const pe_hzn_vector_t pe_hzn_##key##_vector = {code, nullptr, nullptr, nullptr, nullptr, nullptr, \
                                                          pe_hzn_##key##_defaults, nullptr};)
#include "horizons/horizon_table.h"
#undef PE_HZN

const pe_hzn_vector_t *const pe_horzlist_tbl[] = {
#define PE_HZN(key, code, own, ...) &pe_hzn_##key##_vector,
#include "horizons/horizon_table.h"
#undef PE_HZN
    nullptr,
};

const int pe_horzlist_tbl_cnt = static_cast<int>(sizeof(pe_horzlist_tbl) / sizeof(pe_horzlist_tbl[0])) - 1;

}  // extern "C"

namespace {

const pe_hzn_vector_t *record_of(const pe_projection_t *projection) {
  if (!pe_projection_p(projection)) return nullptr;
  const int code = pe_projection_code(projection);
  for (const pe_hzn_vector_t *const *r = pe_horzlist_tbl; *r; ++r)
    if ((*r)->code == code) return *r;
  return nullptr;
}

}  // namespace

extern "C" {

#define PE_HZN_LOOKUP(function, type, slot)           \
  type function(const pe_projection_t *projection) {  \
    const pe_hzn_vector_t *r = record_of(projection); \
    return r ? r->slot : nullptr;                     \
  }
PE_HZN_LOOKUP(pe_horzlist_get_horizon_gcs, pe_prj_horizon_func, horizon_gcs)
PE_HZN_LOOKUP(pe_horzlist_get_horizon_pcs, pe_prj_horizon_func, horizon_pcs)
PE_HZN_LOOKUP(pe_horzlist_get_raster_gcs, pe_prj_horizon_func, raster_gcs)
PE_HZN_LOOKUP(pe_horzlist_get_raster_pcs, pe_prj_horizon_func, raster_pcs)
PE_HZN_LOOKUP(pe_horzlist_get_infofunc, pe_pcsinfo_func, info)
PE_HZN_LOOKUP(pe_horzlist_get_dfltsfunc, pe_hzn_defaults_func, defaults)
PE_HZN_LOOKUP(pe_horzlist_get_pcsminmaxfunc, pe_pcsminmax_func, pcsminmax)
#undef PE_HZN_LOOKUP

}  // extern "C"
