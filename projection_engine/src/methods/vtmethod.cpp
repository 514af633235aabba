// Vertical transformation methods.
#include "methods/methods_impl.h"
#include "objects/list_object.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Creates, compares, writes and parses vertical method objects and ties them to the records of the
// method list. An object can carry its own functions; where one is null, the accessor falls back
// to the record found through the code in the header. Defaults, checks and the coordinate system
// type come from the record alone. The type check precedes the use of an object's members, and a
// pointer that fails it yields null or 0, or is left alone.
const pe_vtm_vector_t *record_of(const pe_vtmethod_t *m) {
  return pe_vtmethod_p(m) ? pe_vtmethlist_from_code(m->hdr.code) : nullptr;
}
}  // namespace

namespace pe_impl {
// Takes an untyped pointer so that it can be handed to the to-string macro as a writer;
// PE_TYPE_VTMETHOD goes along to say which type is expected.
void write_vtmethod(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  write_plain_element(obj, "VTMETHOD", PE_TYPE_VTMETHOD, s, auth, flags);
}
}  // namespace pe_impl

extern "C" {

int pe_vtmethod_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_VTMETHOD); }

pe_vtmethod_t *pe_vtmethod_new_vtmethlist(const pe_vtm_vector_t *record, pe_errext_t *err) {
  return pe_impl::new_list_object<pe_vtmethod_t>(PE_TYPE_VTMETHOD, record, "pe_vtmethod_new_vtmethlist", err);
}

pe_vtmethod_t *pe_vtmethod_new_extended(const char *name, pe_vtm_func forward, pe_vtm_func inverse,
                                        pe_vtm_constants_func constfunc, pe_mth_unload_func unloadfunc,
                                        pe_errext_t *err) {
  // A method needs both directions, hence the combined condition, whereas constfunc and unloadfunc
  // may be null. The list lookup and the record constructor are passed as well, for names that the
  // list knows.
  return pe_impl::new_named_list_object<pe_vtmethod_t>(
      PE_TYPE_VTMETHOD, name, forward && inverse, pe_vtmethlist_from_name, pe_vtmethod_new_vtmethlist,
      "pe_vtmethod_new_extended", err, [&](pe_vtmethod_t *m) {
        // The pointers are stored as given. A null constfunc or unloadfunc is not replaced here
        // but looked up in the list when an accessor asks for it.
        m->forward = forward;
        m->inverse = inverse;
        m->constfunc = constfunc;
        m->unloadfunc = unloadfunc;
      });
}

pe_vtmethod_t *pe_vtmethod_new_errext(const char *name, pe_vtm_func forward, pe_vtm_func inverse,
                                      pe_errext_t *err) {
  // Without functions of its own for loading and unloading, the method depends on its list record
  // for them.
  return pe_vtmethod_new_extended(name, forward, inverse, nullptr, nullptr, err);
}
pe_vtmethod_t *pe_vtmethod_new(const char *name, pe_vtm_func forward, pe_vtm_func inverse) {
  return pe_vtmethod_new_errext(name, forward, inverse, nullptr);
}

PE_IMPL_STANDARD_ROW(vtmethod, pe_vtmethod_t, pe_vtmethod_p)

pe_vtmethod_t *pe_vtmethod_clone(const pe_vtmethod_t *m) {
  return pe_vtmethod_p(m) ? pe_impl::clone_flat(m) : nullptr;
}

void pe_vtmethod_del(pe_vtmethod_t *m) {
  // The type check comes before the release, so an object of another type is not freed through
  // this function.
  if (pe_vtmethod_p(m)) pe_impl::free_with_parts(m);
}

// Compares the names and the stored forward and inverse pointers; the code, the authority and the
// load functions do not count. The pointers are compared before any fallback, so an object with a
// null forward differs from one that stores the record's function, even though pe_vtmethod_forward
// gives the same result for both.
int pe_vtmethod_eq(const pe_vtmethod_t *a, const pe_vtmethod_t *b) {
  return pe_vtmethod_p(a) && pe_vtmethod_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         a->forward == b->forward && a->inverse == b->inverse;
}

pe_vtm_func pe_vtmethod_forward(const pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return nullptr;
  // The object's own function wins over the record's, so a method created with its own functions
  // keeps them even if its code belongs to a list entry.
  return m->forward ? m->forward : pe_vtmethlist_get_forward(m);
}
pe_vtm_func pe_vtmethod_inverse(const pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return nullptr;
  return m->inverse ? m->inverse : pe_vtmethlist_get_inverse(m);
}
pe_vtm_constants_func pe_vtmethod_constfunc(const pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return nullptr;
  return m->constfunc ? m->constfunc : pe_vtmethlist_get_constfunc(m);
}
pe_mth_unload_func pe_vtmethod_unloadfunc(const pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return nullptr;
  return m->unloadfunc ? m->unloadfunc : pe_vtmethlist_get_unloadfunc(m);
}
// The object has no field for this type, so a method without a list record gives 0.
int pe_vtmethod_coordsys_type(const pe_vtmethod_t *m) {
  const pe_vtm_vector_t *r = record_of(m);
  return r ? r->cstype : 0;
}

int pe_vtmethod_defaults(const pe_vtmethod_t *m, pe_parameter_t *parms[PE_PARM_MAX]) {
  if (!pe_vtmethod_p(m) || !parms) return 0;
  // The defaults function is taken from the record, so functions supplied by the caller have no
  // influence on the defaults.
  return pe_impl::list_defaults(pe_vtmethlist_get_dfltsfunc(m), parms);
}

// Works from a code instead of a method object, so parameters can be checked before a method has
// been built.
int pe_vtmethod_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err) {
  return pe_impl::list_valid(parms, name, code, pe_vtmethlist_from_code, 351, "pe_vtmethod_valid", err);
}

int pe_parameter_vtmethod_defaults(const pe_vtmethod_t *m, pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_vtmethod_defaults(m, parms);
}
int pe_parameter_vtmethod_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code,
                                pe_errext_t *err) {
  return pe_vtmethod_valid(parms, name, code, err);
}

// The record is searched by name here, while the fallbacks search by the code in the header and
// therefore depend on that code being set.
void pe_vtmethlist_set_code(pe_vtmethod_t *m) {
  pe_impl::set_list_code(m, pe_vtmethod_p, pe_vtmethlist_from_name);
}

pe_vtmethod_t *pe_vtmethlist_vtmethod_from_code(int code, pe_errext_t *err) {
  return pe_impl::list_object_for(pe_vtmethlist_from_code(code), pe_vtmethod_new_vtmethlist, PE_STATUS_CODE,
                                  PE_ERR_CATEGORY_FACTORY, 222, "pe_vtmethlist_vtmethod_from_code", 'd', code,
                                  err);
}

pe_vtmethod_t *pe_vtmethlist_vtmethod_from_name(const char *name, pe_errext_t *err) {
  // An empty string stands in for a null name in the error argument only; the lookup receives the
  // name itself.
  return pe_impl::list_object_for(pe_vtmethlist_from_name(name), pe_vtmethod_new_vtmethlist, PE_STATUS_STRING,
                                  PE_ERR_CATEGORY_ARGUMENT, 307, "pe_vtmethlist_vtmethod_from_name", 's',
                                  name ? name : "", err);
}

// Gives the record's function even if the object stores another. It must not go through
// pe_vtmethod_forward, which calls it as a fallback and would recurse without end.
pe_vtm_func pe_vtmethlist_get_forward(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->forward : nullptr;
}
pe_vtm_func pe_vtmethlist_get_inverse(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->inverse : nullptr;
}
pe_vtm_constants_func pe_vtmethlist_get_constfunc(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->constants : nullptr;
}
pe_mth_unload_func pe_vtmethlist_get_unloadfunc(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->unload : nullptr;
}
// The object has no members for the defaults, valid and usable functions, so these getters are the
// way to reach them and have no counterpart that prefers the object's own.
pe_mth_defaults_func pe_vtmethlist_get_dfltsfunc(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->defaults : nullptr;
}
pe_mth_valid_func pe_vtmethlist_get_validfunc(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->valid : nullptr;
}
pe_mth_usable_func pe_vtmethlist_get_usablefunc(const pe_vtmethod_t *m) {
  auto r = record_of(m);
  return r ? r->usable : nullptr;
}

PE_IMPL_TO_STRING_ROW(vtmethod, pe_vtmethod_t, pe_vtmethod_p, pe_impl::write_vtmethod)
PE_IMPL_FROM_STRING_ROW(vtmethod, pe_vtmethod_t, PE_TYPE_VTMETHOD)
PE_IMPL_FROM_WKT(vtmethod, pe_vtmethod_t, "vtmethod", nullptr, pe_impl::Second_keyword::none)

pe_vtmethod_t *pe_vtmethod_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  // The null entry ends the keyword list.
  static const char *const kw[] = {"vtmethod", nullptr};
  Wkt_walk w(list, "pe_vtmethod_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // The functions are not part of the text: the name is looked up in the method list, and the
  // object gets them through its record. The err pointer is captured so that a failed lookup
  // reports to the caller's error object.
  auto make = [err](const char *name) { return pe_vtmethlist_vtmethod_from_name(name, err); };
  // The cast back to the vertical type relies on make, which builds no other kind of object.
  return static_cast<pe_vtmethod_t *>(
      pe_impl::read_plain_element(w, w.first_value(), PE_TYPE_VTMETHOD, auth, make));
}

}  // extern "C"
