// Internal layout of projections and parameters.
#ifndef PE_SRC_PARAMETERS_PROJECTION_IMPL_H
#define PE_SRC_PARAMETERS_PROJECTION_IMPL_H

#include "objects/object_impl.h"
#include "pe/pe_projection.h"
#include "text/wkt_sink.h"

struct pe_projection_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_prj_forward_func forward;
  pe_prj_inverse_func inverse;
  pe_prj_horizon_func horizon_gcs;
  pe_prj_horizon_func horizon_pcs;
  pe_prj_horizon_func horizon_gcs_raster;
  pe_prj_horizon_func horizon_pcs_raster;
  pe_prj_constants_func constfunc;
};

struct pe_parameter_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  double value;
};

namespace pe_impl {
void write_projection(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_parameter(const void *obj, Wkt_sink &s, const char *auth, int flags);
// Writes ",PARAMETER[...]" for each filled slot.
void write_parameters(pe_parameter_t *const parms[PE_PARM_MAX], Wkt_sink &s, const char *auth, int flags);
void free_parameters(pe_parameter_t *parms[PE_PARM_MAX]);
// Clones 16 slots into out; false (nothing left allocated) on failure.
bool clone_parameters(pe_parameter_t *const in[PE_PARM_MAX], pe_parameter_t *out[PE_PARM_MAX]);
// Parameter equality slot by slot (both empty, or both equal).
bool parameters_equal(pe_parameter_t *const a[PE_PARM_MAX], pe_parameter_t *const b[PE_PARM_MAX]);
}  // namespace pe_impl

#endif
