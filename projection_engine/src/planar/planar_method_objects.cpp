// Planar transformation method objects made from the method list, and the
// accessors that hand out a record's functions for a method object.
#include "pe/pe_messages.h"
#include "pe/pe_methods.h"
#include "pe/planar_methods.h"

namespace {

// Builds planar method objects from records of the method list and fetches a record's functions
// for an existing object. Both creators look a record up, report an error when there is none, and
// leave the rest to from_record, which marks whether a code or a name identified the object. The
// getters start from record_of, so they depend on the object's code and return null for a null
// method or an unlisted code.
const pe_htm_vector_t* record_of(const pe_htmethod_t* method) {
  if (method == nullptr) return nullptr;
  return pe_htmethlist_from_code(pe_htmethod_code(method));
}

pe_htmethod_t* from_record(const pe_htm_vector_t* record, int status, pe_errext_t* err) {
  pe_htmethod_t* m = pe_htmethod_new_htmethlist(record, err);
  if (m != nullptr) pe_htmethod_status_set(m, status);
  return m;
}

}  // namespace

extern "C" {

pe_htmethod_t* pe_htmethlist_htmethod_from_code(int code, pe_errext_t* err) {
  pe_err_clear(err);
  const pe_htm_vector_t* record = pe_htmethlist_from_code(code);
  if (record == nullptr) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_HTMETHOD_FACTORY_CODE,
               "pe_htmethlist_htmethod_from_code", 'd', code);
    return nullptr;
  }
  return from_record(record, PE_STATUS_CODE, err);
}

pe_htmethod_t* pe_htmethlist_htmethod_from_name(const char* name, pe_errext_t* err) {
  pe_err_clear(err);
  const pe_htm_vector_t* record = pe_htmethlist_from_name(name);
  if (record == nullptr) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_HTMETHOD_NAME_ARGUMENT,
               "pe_htmethlist_htmethod_from_name", 's', name ? name : "");
    return nullptr;
  }
  return from_record(record, PE_STATUS_STRING, err);
}

// Finds the record by the method's own name and copies its code, authority and version onto the
// method; an unlisted name leaves the method unchanged. The getters below need that code to find a
// record.
void pe_htmethlist_set_code(pe_htmethod_t* method) {
  if (method == nullptr) return;
  char name[PE_NAME_LEN];
  pe_htmethod_name(method, name);
  const pe_htm_vector_t* record = pe_htmethlist_from_name(name);
  if (record != nullptr) pe_htmethod_code_set(method, record->code, 0, record->authority, record->version);
}

pe_htm_func pe_htmethlist_get_forward(const pe_htmethod_t* method) {
  const pe_htm_vector_t* r = record_of(method);
  return r ? r->forward : nullptr;
}

pe_htm_func pe_htmethlist_get_inverse(const pe_htmethod_t* method) {
  const pe_htm_vector_t* r = record_of(method);
  return r ? r->inverse : nullptr;
}

// Runs the record's factory anew at each call; a record without a factory gives null.
pe_array_t* pe_htmethlist_array(const pe_htmethod_t* method) {
  const pe_htm_vector_t* r = record_of(method);
  return r && r->array ? r->array() : nullptr;
}

}  // extern "C"
