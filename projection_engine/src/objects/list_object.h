// Helpers of the kinds whose objects stand for an entry of a compiled list
// (transformation methods, planar and vertical methods, projections). An
// object holds its entry's name and code and finds the entry again by code;
// the list records of these kinds all begin with code, authority, version
// and name. Every object starts with pe_header_t.
#ifndef PE_SRC_OBJECTS_LIST_OBJECT_H
#define PE_SRC_OBJECTS_LIST_OBJECT_H

#include "objects/object_impl.h"

namespace pe_impl {

// A new object of kind T named and coded after a list record; null (and a
// report) when memory is exhausted, null without report for no record.
template <typename T, typename R>
T *new_list_object(uint32_t type, const R *record, const char *function, pe_errext_t *err) {
  if (!record) return nullptr;
  auto *obj = alloc_kind<T>(type, record->name);
  if (!obj) {
    report_no_memory(err, function);
    return nullptr;
  }
  header_code_set(&obj->hdr, record->code, 0, record->authority, record->version);
  return obj;
}

// Gives an object of the kind (is_kind) the code of the list entry named
// like it, when there is one.
template <typename R>
void set_list_code(void *obj, int (*is_kind)(const void *), const R *(*by_name)(const char *)) {
  if (!is_kind(obj)) return;
  auto *h = static_cast<pe_header_t *>(obj);
  if (const R *r = by_name(h->name)) header_code_set(h, r->code, 0, r->authority, r->version);
}

// The constructor from a name that the list kinds share. With its own
// functions (`own`) the object is the caller's: the name is cut to 79
// characters (warning 354), `fill` stores the functions, and a list entry of
// that name gives the object its code. Without them the name must name a
// list entry (error 340 otherwise), whose object is made.
template <typename T, typename R, typename Fill>
T *new_named_list_object(uint32_t type, const char *name, bool own, const R *(*by_name)(const char *),
                         T *(*from_record)(const R *, pe_errext_t *), const char *function, pe_errext_t *err,
                         Fill fill) {
  pe_err_clear(err);
  if (!name) name = "";
  check_name(name, function, err);
  char bounded[PE_NAME_LEN];
  copy_text(bounded, name, PE_NAME_LEN);
  if (!own) {
    const R *record = by_name(bounded);
    if (!record) {
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
                 PE_ERR_NULL_FORWARD_OR_INVERSE_FUNCTION_ARGUMENT, function, 's', bounded);
      return nullptr;
    }
    return from_record(record, err);
  }
  auto *obj = alloc_kind<T>(type, bounded);
  if (!obj) {
    report_no_memory(err, function);
    return nullptr;
  }
  fill(obj);
  if (const R *r = by_name(obj->hdr.name)) header_code_set(&obj->hdr, r->code, 0, r->authority, r->version);
  return obj;
}

// The object of a list record found by code (argtype 'd') or by name ('s'):
// a missing record is reported as (category, number, function) with the key;
// a found one gets `status`, which says how it was found.
template <typename T, typename R, typename Key>
T *list_object_for(const R *record, T *(*from_record)(const R *, pe_errext_t *), int status, int category,
                   int number, const char *function, int argtype, Key key, pe_errext_t *err) {
  pe_err_clear(err);
  if (!record) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, category, number, function, argtype, key);
    return nullptr;
  }
  T *obj = from_record(record, err);
  if (obj) reinterpret_cast<pe_header_t *>(obj)->status = static_cast<int16_t>(status);
  return obj;
}

// Default parameters of a list entry: all 16 slots emptied, then filled by
// the entry's defaults function when it has one; the number it sets.
template <typename Defaults>
int list_defaults(Defaults defaults, pe_parameter_t *parms[PE_PARM_MAX]) {
  for (int i = 0; i < PE_PARM_MAX; ++i) parms[i] = nullptr;
  return defaults ? defaults(parms) : 0;
}

// Parameter validation through the list entry of `code`: no array is error
// 330; a code below 1 has nothing to check; an unknown code is `unknown`.
template <typename R>
int list_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, const R *(*by_code)(int),
               int unknown, const char *function, pe_errext_t *err) {
  if (!name) name = "";
  if (!parms) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_NULL_PARAMETERS_ARRAY_ARGUMENT,
               function, 's', name);
    return 0;
  }
  if (code < 1) return 1;
  const R *r = by_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, unknown, function, 's', name);
    return 0;
  }
  return r->valid ? r->valid(parms, name, err) : 1;
}

}  // namespace pe_impl

#endif
