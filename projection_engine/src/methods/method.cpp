// Geographic transformation methods.
#include "methods/methods_impl.h"
#include "objects/list_object.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// The lookup goes by the code in the header, never by name. An object with code 0 has no record,
// because no entry in the list uses that code, and the pe_methlist_get_ functions then return null
// for it.
const pe_mth_vector_t *record_of(const pe_method_t *m) {
  return pe_method_p(m) ? pe_methlist_from_code(m->hdr.code) : nullptr;
}
}  // namespace

namespace pe_impl {
void write_method(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  write_plain_element(obj, "METHOD", PE_TYPE_METHOD, s, auth, flags);
}
}  // namespace pe_impl

extern "C" {

int pe_method_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_METHOD); }

// Unlike the HTMETHOD counterpart, this function copies no function pointers itself. The accessors
// below find them through the code when the object's own fields are null.
pe_method_t *pe_method_new_methlist(const pe_mth_vector_t *record, pe_errext_t *err) {
  return pe_impl::new_list_object<pe_method_t>(PE_TYPE_METHOD, record, "pe_method_new_methlist", err);
}

// Stores the caller's functions in the object, where they take precedence over the list. The
// constants and unload functions are optional and are not part of the condition, while forward and
// inverse are both needed.
pe_method_t *pe_method_new_extended(const char *name, pe_mth_ext_func forward, pe_mth_ext_func inverse,
                                    pe_mth_constants_func constfunc, pe_mth_unload_func unloadfunc,
                                    pe_errext_t *err) {
  return pe_impl::new_named_list_object<pe_method_t>(PE_TYPE_METHOD, name, forward && inverse,
                                                     pe_methlist_from_name, pe_method_new_methlist,
                                                     "pe_method_new_extended", err, [&](pe_method_t *m) {
                                                       m->forward_ext = forward;
                                                       m->inverse_ext = inverse;
                                                       m->constfunc = constfunc;
                                                       m->unloadfunc = unloadfunc;
                                                     });
}

pe_method_t *pe_method_ext_new_errext(const char *name, pe_mth_ext_func forward, pe_mth_ext_func inverse,
                                      pe_errext_t *err) {
  // With null in both places, the constants and unload accessors fall back to the list record, if
  // the object's code leads to one.
  return pe_method_new_extended(name, forward, inverse, nullptr, nullptr, err);
}
pe_method_t *pe_method_ext_new(const char *name, pe_mth_ext_func forward, pe_mth_ext_func inverse) {
  return pe_method_ext_new_errext(name, forward, inverse, nullptr);
}

// Makes a method from the plain function type, kept in fields separate from the extended pair.
// There is no list lookup here, unlike in pe_method_new_extended.
pe_method_t *pe_method_new_errext(const char *name, pe_mth_func forward, pe_mth_func inverse,
                                  pe_errext_t *err) {
  const char *fn = "pe_method_new";
  pe_err_clear(err);
  // A null name becomes an empty string before anything reads it, since the error report and the
  // allocation below both receive it.
  if (!name) name = "";
  // The result is not examined, so construction goes on after the name check whatever it reports.
  pe_impl::check_name(name, fn, err);
  if (!forward || !inverse) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_FORWARD_OR_INVERSE_FUNCTION_ARGUMENT, fn, 's', name);
    return nullptr;
  }
  auto *m = pe_impl::alloc_kind<pe_method_t>(PE_TYPE_METHOD, name);
  if (!m) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  // These two fields have no fallback: pe_method_forward and pe_method_inverse return them as
  // stored, so they are null on an object that never received plain functions.
  m->forward = forward;
  m->inverse = inverse;
  // Code 0 keeps the object apart from the list even when its name matches an entry, because
  // record_of() looks only at the code.
  m->hdr.code = 0;
  return m;
}

pe_method_t *pe_method_new(const char *name, pe_mth_func forward, pe_mth_func inverse) {
  return pe_method_new_errext(name, forward, inverse, nullptr);
}

PE_IMPL_STANDARD_ROW(method, pe_method_t, pe_method_p)

// A clone copies every field directly, so that a method made under a name
// the method list does not know can be cloned too.
pe_method_t *pe_method_clone(const pe_method_t *m) {
  return pe_method_p(m) ? pe_impl::clone_flat(m) : nullptr;
}

void pe_method_del(pe_method_t *m) {
  if (pe_method_p(m)) pe_impl::free_with_parts(m);
}

// HARN and NADCON count as the same method in either order, provided the stored extended pointers
// agree. Those pointers are compared raw, so a null field and a field holding the list's own
// function are different, although pe_method_forward_ext could return the same function for both.
int pe_method_eq(const pe_method_t *a, const pe_method_t *b) {
  if (!pe_method_p(a) || !pe_method_p(b)) return 0;
  if (a->forward_ext != b->forward_ext || a->inverse_ext != b->inverse_ext) return 0;
  if (pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0) return 1;
  return (pe_strcmp_ci(a->hdr.name, "HARN") == 0 && pe_strcmp_ci(b->hdr.name, "NADCON") == 0) ||
         (pe_strcmp_ci(a->hdr.name, "NADCON") == 0 && pe_strcmp_ci(b->hdr.name, "HARN") == 0);
}

pe_mth_func pe_method_forward(const pe_method_t *m) { return pe_method_p(m) ? m->forward : nullptr; }
pe_mth_func pe_method_inverse(const pe_method_t *m) { return pe_method_p(m) ? m->inverse : nullptr; }
// The object's own extended function is preferred, and the list record is the fallback. The
// inverse accessor follows the same rule independently, field by field.
pe_mth_ext_func pe_method_forward_ext(const pe_method_t *m) {
  if (!pe_method_p(m)) return nullptr;
  return m->forward_ext ? m->forward_ext : pe_methlist_get_forward(m);
}
pe_mth_ext_func pe_method_inverse_ext(const pe_method_t *m) {
  if (!pe_method_p(m)) return nullptr;
  return m->inverse_ext ? m->inverse_ext : pe_methlist_get_inverse(m);
}
pe_mth_constants_func pe_method_constfunc(const pe_method_t *m) {
  if (!pe_method_p(m)) return nullptr;
  return m->constfunc ? m->constfunc : pe_methlist_get_constfunc(m);
}
pe_mth_unload_func pe_method_unloadfunc(const pe_method_t *m) {
  if (!pe_method_p(m)) return nullptr;
  // The test is on constfunc, not on unloadfunc, so that a loader and its unloader stay a pair. An
  // object with its own loader and a null unloader returns null here; falling back to the list
  // would release its data with a function meant for another loader.
  return m->constfunc ? m->unloadfunc : pe_methlist_get_unloadfunc(m);
}

// The number returned is 0 when the object or the array is unusable. Otherwise the defaults
// function comes from the list record, as an object has no field of its own for it.
int pe_method_defaults(const pe_method_t *m, pe_parameter_t *parms[PE_PARM_MAX]) {
  if (!pe_method_p(m) || !parms) return 0;
  return pe_impl::list_defaults(pe_methlist_get_dfltsfunc(m), parms);
}

// Needs only a code and no method object, so the list lookup itself is passed along to find the
// record.
int pe_method_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err) {
  return pe_impl::list_valid(parms, name, code, pe_methlist_from_code, 350, "pe_method_valid", err);
}

int pe_parameter_method_defaults(const pe_method_t *m, pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_method_defaults(m, parms);
}
int pe_parameter_method_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code,
                              pe_errext_t *err) {
  return pe_method_valid(parms, name, code, err);
}

void pe_methlist_set_code(pe_method_t *m) { pe_impl::set_list_code(m, pe_method_p, pe_methlist_from_name); }

// The lookup result is passed on even when null, together with the code as an integer argument for
// the error report.
pe_method_t *pe_methlist_method_from_code(int code, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_methlist_from_code(code), pe_method_new_methlist, PE_STATUS_CODE,
                                  PE_ERR_CATEGORY_FACTORY, 215, "pe_methlist_method_from_code", 'd', code,
                                  err);
}

// A null name finds no record, and the report then receives an empty string so that its string
// argument is never null.
pe_method_t *pe_methlist_method_from_name(const char *name, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_methlist_from_name(name), pe_method_new_methlist, PE_STATUS_STRING,
                                  PE_ERR_CATEGORY_ARGUMENT, 305, "pe_methlist_method_from_name", 's',
                                  name ? name : "", err);
}

// This and the getters that follow read only the list record and ignore functions stored in the
// object. Use pe_method_forward_ext and its companions to have those honoured.
pe_mth_ext_func pe_methlist_get_forward(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->forward : nullptr;
}
pe_mth_ext_func pe_methlist_get_inverse(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->inverse : nullptr;
}
pe_mth_constants_func pe_methlist_get_constfunc(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->constants : nullptr;
}
// Null has two meanings here: the object has no record, or the record is an equation method that
// loads no grids and so has nothing to unload.
pe_mth_unload_func pe_methlist_get_unloadfunc(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->unload : nullptr;
}
pe_mth_defaults_func pe_methlist_get_dfltsfunc(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->defaults : nullptr;
}
pe_mth_valid_func pe_methlist_get_validfunc(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->valid : nullptr;
}
pe_mth_usable_func pe_methlist_get_usablefunc(const pe_method_t *m) {
  auto r = record_of(m);
  return r ? r->usable : nullptr;
}

PE_IMPL_TO_STRING_ROW(method, pe_method_t, pe_method_p, pe_impl::write_method)
PE_IMPL_FROM_STRING_ROW(method, pe_method_t, PE_TYPE_METHOD)
PE_IMPL_FROM_WKT(method, pe_method_t, "method", nullptr, pe_impl::Second_keyword::none)

pe_method_t *pe_method_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  static const char *const kw[] = {"method", nullptr};
  Wkt_walk w(list, "pe_method_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // The name is resolved through the list, so a method read from text gets its functions from a
  // list record. The err pointer is captured by value and still refers to the caller's record.
  auto make = [err](const char *name) { return pe_methlist_method_from_name(name, err); };
  return static_cast<pe_method_t *>(
      pe_impl::read_plain_element(w, w.first_value(), PE_TYPE_METHOD, auth, make));
}

}  // extern "C"
