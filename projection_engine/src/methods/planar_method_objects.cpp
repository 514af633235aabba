// Planar transformation method objects made from the method list, and the
// accessors that hand out a record's functions for a method object.
#include "objects/list_object.h"
#include "pe/pe_messages.h"
#include "pe/pe_methods.h"
#include "internal/planar_methods.h"

namespace {

// Finds planar method records by code or name, builds method objects from them and hands out the
// functions they hold. The accessors go through the method's code, so they give the record's
// functions and not the pointers stored in the object. A null method or a missing record gives
// null.
const pe_htm_vector_t *record_of(const pe_htmethod_t *method) {
  if (method == nullptr) return nullptr;
  return pe_htmethlist_from_code(pe_htmethod_code(method));
}

}  // namespace

extern "C" {

pe_htmethod_t *pe_htmethlist_htmethod_from_code(int code, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_htmethlist_from_code(code), pe_htmethod_new_htmethlist, PE_STATUS_CODE,
                                  PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_HTMETHOD_FACTORY_CODE,
                                  "pe_htmethlist_htmethod_from_code", 'd', code, err);
}

pe_htmethod_t *pe_htmethlist_htmethod_from_name(const char *name, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_htmethlist_from_name(name), pe_htmethod_new_htmethlist, PE_STATUS_STRING,
                                  PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_HTMETHOD_NAME_ARGUMENT,
                                  "pe_htmethlist_htmethod_from_name", 's', name ? name : "", err);
}

void pe_htmethlist_set_code(pe_htmethod_t *method) {
  pe_impl::set_list_code(method, pe_htmethod_p, pe_htmethlist_from_name);
}

pe_htm_func pe_htmethlist_get_forward(const pe_htmethod_t *method) {
  const pe_htm_vector_t *r = record_of(method);
  return r ? r->forward : nullptr;
}

pe_htm_func pe_htmethlist_get_inverse(const pe_htmethod_t *method) {
  const pe_htm_vector_t *r = record_of(method);
  return r ? r->inverse : nullptr;
}

pe_array_t *pe_htmethlist_array(const pe_htmethod_t *method) {
  const pe_htm_vector_t *r = record_of(method);
  // A record may lack an array function, so the pointer is tested as well as the record before the
  // call.
  return r && r->array ? r->array() : nullptr;
}

}  // extern "C"
