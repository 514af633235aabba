// Projection objects made from the projection list, the code lookup by name,
// and the accessors that hand out a record's functions for a projection
// object (found again by the object's code on every call).
#include "objects/list_object.h"
#include "pe/pe_messages.h"
#include "pe/pe_projection.h"
#include "pe/projection_list.h"
#include "internal/projection_list_horizons.h"

// The horizon list sits above this folder (its records call the projected
// coordinate systems and the drivers), so it is reached through late-bound
// hooks; the library's link options keep its definitions in every program.
extern "C" pe_prj_horizon_func pe_horzlist_get_horizon_gcs(const pe_projection_t *) __attribute__((weak));
extern "C" pe_prj_horizon_func pe_horzlist_get_horizon_pcs(const pe_projection_t *) __attribute__((weak));
extern "C" pe_prj_horizon_func pe_horzlist_get_raster_gcs(const pe_projection_t *) __attribute__((weak));
extern "C" pe_prj_horizon_func pe_horzlist_get_raster_pcs(const pe_projection_t *) __attribute__((weak));
extern "C" pe_pcsinfo_func pe_horzlist_get_infofunc(const pe_projection_t *) __attribute__((weak));
extern "C" pe_prj_defaults_func pe_horzlist_get_dfltsfunc(const pe_projection_t *) __attribute__((weak));

namespace {

const pe_prj_vector_t *record_of(const pe_projection_t *projection) {
  if (projection == nullptr) return nullptr;
  return pe_projlist_from_code(pe_projection_code(projection));
}

}  // namespace

extern "C" {

pe_projection_t *pe_projlist_projection_from_code(int code, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_projlist_from_code(code), pe_projection_new_projlist, PE_STATUS_CODE,
                                  PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PROJECTION_FACTORY_CODE,
                                  "pe_projlist_projection_from_code", 'd', code, err);
}

pe_projection_t *pe_projlist_projection_from_name(const char *name, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_projlist_from_name(name), pe_projection_new_projlist, PE_STATUS_STRING,
                                  PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_PROJECTION_NAME_ARGUMENT,
                                  "pe_projlist_projection_from_name", 's', name ? name : "", err);
}

void pe_projlist_set_code(pe_projection_t *projection) {
  pe_impl::set_list_code(projection, pe_projection_p, pe_projlist_from_name);
}

pe_prj_forward_func pe_projlist_get_forward(const pe_projection_t *projection) {
  const pe_prj_vector_t *r = record_of(projection);
  return r ? r->forward : nullptr;
}

pe_prj_inverse_func pe_projlist_get_inverse(const pe_projection_t *projection) {
  const pe_prj_vector_t *r = record_of(projection);
  return r ? r->inverse : nullptr;
}

pe_prj_constants_func pe_projlist_get_constfunc(const pe_projection_t *projection) {
  const pe_prj_vector_t *r = record_of(projection);
  return r ? r->constants : nullptr;
}

pe_prj_valid_func pe_projlist_get_validfunc(const pe_projection_t *projection) {
  const pe_prj_vector_t *r = record_of(projection);
  return r ? r->valid : nullptr;
}

pe_prj_comp_func pe_projlist_get_compfunc(const pe_projection_t *projection) {
  const pe_prj_vector_t *r = record_of(projection);
  return r ? r->comp : nullptr;
}

pe_prj_parm_func pe_projlist_get_parmfunc(const pe_projection_t *projection) {
  const pe_prj_vector_t *r = record_of(projection);
  return r ? r->parm : nullptr;
}

pe_prj_horizon_func pe_projlist_get_horizon_gcs(const pe_projection_t *projection) {
  return projection && pe_horzlist_get_horizon_gcs ? pe_horzlist_get_horizon_gcs(projection) : nullptr;
}

pe_prj_horizon_func pe_projlist_get_horizon_pcs(const pe_projection_t *projection) {
  return projection && pe_horzlist_get_horizon_pcs ? pe_horzlist_get_horizon_pcs(projection) : nullptr;
}

pe_prj_horizon_func pe_projlist_get_raster_gcs(const pe_projection_t *projection) {
  return projection && pe_horzlist_get_raster_gcs ? pe_horzlist_get_raster_gcs(projection) : nullptr;
}

pe_prj_horizon_func pe_projlist_get_raster_pcs(const pe_projection_t *projection) {
  return projection && pe_horzlist_get_raster_pcs ? pe_horzlist_get_raster_pcs(projection) : nullptr;
}

pe_pcsinfo_func pe_projlist_get_infofunc(const pe_projection_t *projection) {
  return projection && pe_horzlist_get_infofunc ? pe_horzlist_get_infofunc(projection) : nullptr;
}

pe_prj_defaults_func pe_projlist_get_dfltsfunc(const pe_projection_t *projection) {
  return projection && pe_horzlist_get_dfltsfunc ? pe_horzlist_get_dfltsfunc(projection) : nullptr;
}

}  // extern "C"
