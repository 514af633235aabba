// Parameter objects made from rows of the parameter definition list, and the
// code a parameter object takes from the row of its name.
#include "parameters/projection_impl.h"
#include "parmlist/parmlist_rows.h"

extern "C" {

void pe_parmlist_set_code(pe_parameter_t *p) {
  if (!pe_parameter_p(p)) return;
  const pe_parmlist_row_t *r = pe_impl::parmlist_from_plain_name(p->hdr.name);
  if (r) pe_impl::header_code_set(&p->hdr, r->code, 0, r->authority, r->version);
}

pe_parameter_t *pe_parmlist_parameter_from_code(int code, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PARAMETER_FACTORY_CODE,
               "pe_parmlist_parameter_from_code", 'd', code);
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, r->dflt, err);
  if (p) p->hdr.status = PE_STATUS_CODE;
  return p;
}

pe_parameter_t *pe_parmlist_parameter_from_code_value(int code, double value, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PARAMETER_FACTORY_CODE,
               "pe_parmlist_parameter_from_code_value", 'd', code);
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, value, err);
  if (p) p->hdr.status = PE_STATUS_STRING;
  return p;
}

pe_parameter_t *pe_parmlist_parameter_from_name(const char *name, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_name(name);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_PARAMETER_NAME_ARGUMENT,
               "pe_parmlist_parameter_from_name", 's', name ? name : "");
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, r->dflt, err);
  if (p) p->hdr.status = PE_STATUS_STRING;
  return p;
}

}  // extern "C"
