// Projection objects: a name whose functions are found by code in the
// projection list, or functions supplied by the caller.
#include "objects/list_object.h"
#include "pe/projection_list.h"
#include "internal/projection_list_horizons.h"
#include "parameters/projection_impl.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace pe_impl {
void write_projection(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  write_plain_element(obj, "PROJECTION", PE_TYPE_PROJECTION, s, auth, flags);
}
}  // namespace pe_impl

extern "C" {

int pe_projection_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_PROJECTION); }

pe_projection_t *pe_projection_new_projlist(const pe_prj_vector_t *record, pe_errext_t *err) {
  return pe_impl::new_list_object<pe_projection_t>(PE_TYPE_PROJECTION, record, "pe_projection_new_projlist",
                                                   err);
}

pe_projection_t *pe_projection_new_extended(const char *name, pe_prj_forward_func forward,
                                            pe_prj_inverse_func inverse, pe_prj_horizon_func horizon_gcs,
                                            pe_prj_horizon_func horizon_pcs,
                                            pe_prj_horizon_func horizon_gcs_raster,
                                            pe_prj_horizon_func horizon_pcs_raster,
                                            pe_prj_constants_func constfunc, pe_errext_t *err) {
  return pe_impl::new_named_list_object<pe_projection_t>(
      PE_TYPE_PROJECTION, name, forward && inverse, pe_projlist_from_name, pe_projection_new_projlist,
      "pe_projection_new_extended", err, [&](pe_projection_t *p) {
        p->forward = forward;
        p->inverse = inverse;
        p->horizon_gcs = horizon_gcs;
        p->horizon_pcs = horizon_pcs;
        p->horizon_gcs_raster = horizon_gcs_raster;
        p->horizon_pcs_raster = horizon_pcs_raster;
        p->constfunc = constfunc;
      });
}

pe_projection_t *pe_projection_new_errext(const char *name, pe_prj_forward_func forward,
                                          pe_prj_inverse_func inverse, pe_prj_horizon_func horizon_gcs,
                                          pe_errext_t *err) {
  return pe_projection_new_extended(name, forward, inverse, horizon_gcs, nullptr, nullptr, nullptr, nullptr,
                                    err);
}

pe_projection_t *pe_projection_new(const char *name, pe_prj_forward_func forward, pe_prj_inverse_func inverse,
                                   pe_prj_horizon_func horizon_gcs) {
  return pe_projection_new_errext(name, forward, inverse, horizon_gcs, nullptr);
}

PE_IMPL_STANDARD_ROW(projection, pe_projection_t, pe_projection_p)

pe_projection_t *pe_projection_clone(const pe_projection_t *p) {
  return pe_projection_p(p) ? pe_impl::clone_flat(p) : nullptr;
}

void pe_projection_del(pe_projection_t *p) {
  if (pe_projection_p(p)) pe_impl::free_with_parts(p);
}

static bool gauss_kruger_pair(const char *a, const char *b) {
  return (pe_strcmp_ci(a, "Gauss_Kruger") == 0 && pe_strcmp_ci(b, "Transverse_Mercator") == 0) ||
         (pe_strcmp_ci(b, "Gauss_Kruger") == 0 && pe_strcmp_ci(a, "Transverse_Mercator") == 0);
}

int pe_projection_eq(const pe_projection_t *a, const pe_projection_t *b) {
  if (!pe_projection_p(a) || !pe_projection_p(b)) return 0;
  if (a->forward != b->forward || a->inverse != b->inverse || a->horizon_gcs != b->horizon_gcs ||
      a->horizon_pcs != b->horizon_pcs || a->horizon_gcs_raster != b->horizon_gcs_raster ||
      a->horizon_pcs_raster != b->horizon_pcs_raster)
    return 0;
  return pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 || gauss_kruger_pair(a->hdr.name, b->hdr.name);
}

pe_prj_forward_func pe_projection_forward(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->forward ? p->forward : pe_projlist_get_forward(p);
}
pe_prj_inverse_func pe_projection_inverse(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->inverse ? p->inverse : pe_projlist_get_inverse(p);
}
pe_prj_constants_func pe_projection_constfunc(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->constfunc ? p->constfunc : pe_projlist_get_constfunc(p);
}
pe_prj_horizon_func pe_projection_horizon_gcs(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_gcs ? p->horizon_gcs : pe_projlist_get_horizon_gcs(p);
}
pe_prj_horizon_func pe_projection_horizon_pcs(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_pcs ? p->horizon_pcs : pe_projlist_get_horizon_pcs(p);
}
pe_prj_horizon_func pe_projection_horizon_gcs_raster(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_gcs_raster ? p->horizon_gcs_raster : pe_projlist_get_raster_gcs(p);
}
pe_prj_horizon_func pe_projection_horizon_pcs_raster(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_pcs_raster ? p->horizon_pcs_raster : pe_projlist_get_raster_pcs(p);
}

int pe_projection_defaults(const pe_projection_t *p, pe_parameter_t *parms[PE_PARM_MAX]) {
  if (!pe_projection_p(p) || !parms) return 0;
  return pe_impl::list_defaults(pe_projlist_get_dfltsfunc(p), parms);
}

int pe_projection_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err) {
  return pe_impl::list_valid(parms, name, code, pe_projlist_from_code, 349, "pe_projection_valid", err);
}

PE_IMPL_TO_STRING_ROW(projection, pe_projection_t, pe_projection_p, pe_impl::write_projection)
PE_IMPL_FROM_STRING_ROW(projection, pe_projection_t, PE_TYPE_PROJECTION)
PE_IMPL_FROM_WKT(projection, pe_projection_t, "projection", nullptr, pe_impl::Second_keyword::none)

pe_projection_t *pe_projection_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first,
                                           int *next, pe_errext_t *err) {
  static const char *const kw[] = {"projection", nullptr};
  Wkt_walk w(list, "pe_projection_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  auto make = [err](const char *name) { return pe_projlist_projection_from_name(name, err); };
  return static_cast<pe_projection_t *>(
      pe_impl::read_plain_element(w, w.first_value(), PE_TYPE_PROJECTION, auth, make));
}

}  // extern "C"
