// Vertical transformation methods.
#include "methods/methods_impl.h"
#include "pe/pe_synonyms.h"
#include "text/text_row.h"

using pe_impl::Wkt_walk;

namespace {
const pe_vtm_vector_t *record_of(const pe_vtmethod_t *m) {
  return pe_vtmethod_p(m) ? pe_vtmethlist_from_code(m->hdr.code) : nullptr;
}
}  // namespace

namespace pe_impl {
void write_vtmethod(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *m = const_cast<pe_vtmethod_t *>(static_cast<const pe_vtmethod_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "VTMETHOD", wkt_name(&m->hdr, PE_TYPE_VTMETHOD, auth, flags, nbuf));
  if (ef.dispname) put_dispname(s, m->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(m)), flags);
  s.put(']');
}
}  // namespace pe_impl

extern "C" {

int pe_vtmethod_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_VTMETHOD); }

pe_vtmethod_t *pe_vtmethod_new_vtmethlist(const pe_vtm_vector_t *record, pe_errext_t *err) {
  if (!record) return nullptr;
  auto *m = pe_impl::alloc_kind<pe_vtmethod_t>(PE_TYPE_VTMETHOD, record->name);
  if (!m) {
    pe_impl::report_no_memory(err, "pe_vtmethod_new_vtmethlist");
    return nullptr;
  }
  pe_impl::header_code_set(&m->hdr, record->code, 0, record->authority, record->version);
  return m;
}

pe_vtmethod_t *pe_vtmethod_new_extended(const char *name, pe_vtm_func forward, pe_vtm_func inverse,
                                        pe_vtm_constants_func constfunc, pe_mth_unload_func unloadfunc,
                                        pe_errext_t *err) {
  const char *fn = "pe_vtmethod_new_extended";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  char bounded[PE_NAME_LEN];
  pe_impl::copy_text(bounded, name, PE_NAME_LEN);
  if (!forward || !inverse) {
    const pe_vtm_vector_t *record = pe_vtmethlist_from_name(bounded);
    if (!record) {
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 340, fn, 's', bounded);
      return nullptr;
    }
    return pe_vtmethod_new_vtmethlist(record, err);
  }
  auto *m = pe_impl::alloc_kind<pe_vtmethod_t>(PE_TYPE_VTMETHOD, bounded);
  if (!m) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  m->forward = forward;
  m->inverse = inverse;
  m->constfunc = constfunc;
  m->unloadfunc = unloadfunc;
  pe_vtmethlist_set_code(m);
  return m;
}

pe_vtmethod_t *pe_vtmethod_new_errext(const char *name, pe_vtm_func forward, pe_vtm_func inverse, pe_errext_t *err) {
  return pe_vtmethod_new_extended(name, forward, inverse, nullptr, nullptr, err);
}
pe_vtmethod_t *pe_vtmethod_new(const char *name, pe_vtm_func forward, pe_vtm_func inverse) {
  return pe_vtmethod_new_errext(name, forward, inverse, nullptr);
}

PE_IMPL_STANDARD_ROW(vtmethod, pe_vtmethod_t, pe_vtmethod_p)

pe_vtmethod_t *pe_vtmethod_clone(const pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return nullptr;
  auto *c = pe_impl::alloc_kind<pe_vtmethod_t>(PE_TYPE_VTMETHOD, m->hdr.name);
  if (!c) return nullptr;
  std::memcpy(c, m, sizeof *c);
  c->authority = nullptr;
  c->dispname = nullptr;
  if (!pe_impl::base_clone_subobjects(reinterpret_cast<pe_impl::Base *>(c),
                                      reinterpret_cast<const pe_impl::Base *>(m))) {
    pe_vtmethod_del(c);
    return nullptr;
  }
  return c;
}

void pe_vtmethod_del(pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return;
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(m));
  pe_impl::free_object(m);
}

int pe_vtmethod_eq(const pe_vtmethod_t *a, const pe_vtmethod_t *b) {
  return pe_vtmethod_p(a) && pe_vtmethod_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         a->forward == b->forward && a->inverse == b->inverse;
}

pe_vtm_func pe_vtmethod_forward(const pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return nullptr;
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
int pe_vtmethod_coordsys_type(const pe_vtmethod_t *m) {
  const pe_vtm_vector_t *r = record_of(m);
  return r ? r->cstype : 0;
}

int pe_vtmethod_defaults(const pe_vtmethod_t *m, pe_parameter_t *parms[PE_PARM_MAX]) {
  if (!pe_vtmethod_p(m) || !parms) return 0;
  for (int i = 0; i < PE_PARM_MAX; ++i) parms[i] = nullptr;
  pe_mth_defaults_func f = pe_vtmethlist_get_dfltsfunc(m);
  return f ? f(parms) : 0;
}

int pe_vtmethod_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err) {
  const char *fn = "pe_vtmethod_valid";
  if (!parms) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 330, fn, 's', name ? name : "");
    return 0;
  }
  if (code < 1) return 1;
  const pe_vtm_vector_t *r = pe_vtmethlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 351, fn, 's', name ? name : "");
    return 0;
  }
  return r->valid ? r->valid(parms, name ? name : "", err) : 1;
}

int pe_parameter_vtmethod_defaults(const pe_vtmethod_t *m, pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_vtmethod_defaults(m, parms);
}
int pe_parameter_vtmethod_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err) {
  return pe_vtmethod_valid(parms, name, code, err);
}

void pe_vtmethlist_set_code(pe_vtmethod_t *m) {
  if (!pe_vtmethod_p(m)) return;
  if (const pe_vtm_vector_t *r = pe_vtmethlist_from_name(m->hdr.name))
    pe_impl::header_code_set(&m->hdr, r->code, 0, r->authority, r->version);
}

pe_vtmethod_t *pe_vtmethlist_vtmethod_from_code(int code, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_vtm_vector_t *r = pe_vtmethlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, 222, "pe_vtmethlist_vtmethod_from_code", 'd', code);
    return nullptr;
  }
  pe_vtmethod_t *m = pe_vtmethod_new_vtmethlist(r, err);
  if (m) m->hdr.status = PE_STATUS_CODE;
  return m;
}

pe_vtmethod_t *pe_vtmethlist_vtmethod_from_name(const char *name, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_vtm_vector_t *r = pe_vtmethlist_from_name(name);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 307, "pe_vtmethlist_vtmethod_from_name", 's',
               name ? name : "");
    return nullptr;
  }
  pe_vtmethod_t *m = pe_vtmethod_new_vtmethlist(r, err);
  if (m) m->hdr.status = PE_STATUS_STRING;
  return m;
}

pe_vtm_func pe_vtmethlist_get_forward(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->forward : nullptr; }
pe_vtm_func pe_vtmethlist_get_inverse(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->inverse : nullptr; }
pe_vtm_constants_func pe_vtmethlist_get_constfunc(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->constants : nullptr; }
pe_mth_unload_func pe_vtmethlist_get_unloadfunc(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->unload : nullptr; }
pe_mth_defaults_func pe_vtmethlist_get_dfltsfunc(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->defaults : nullptr; }
pe_mth_valid_func pe_vtmethlist_get_validfunc(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->valid : nullptr; }
pe_mth_usable_func pe_vtmethlist_get_usablefunc(const pe_vtmethod_t *m) { auto r = record_of(m); return r ? r->usable : nullptr; }

PE_IMPL_TO_STRING_ROW(vtmethod, pe_vtmethod_t, pe_vtmethod_p, pe_impl::write_vtmethod)
PE_IMPL_FROM_STRING_ROW(vtmethod, pe_vtmethod_t, PE_TYPE_VTMETHOD)
PE_IMPL_FROM_WKT(vtmethod, pe_vtmethod_t, "vtmethod", nullptr, pe_impl::Second_keyword::none)

pe_vtmethod_t *pe_vtmethod_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"vtmethod", nullptr};
  Wkt_walk w(list, "pe_vtmethod_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *a = nullptr, *d = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
  };
  pe_impl::scan_subs(w, w.first_value(), subs, 2, auth);
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_VTMETHOD, w.name(), auth, fb, orig);
    pe_vtmethod_t *m = pe_vtmethlist_vtmethod_from_name(name, err);
    if (m) {
      pe_impl::copy_text(m->hdr.orig_name, orig, PE_NAME_LEN);
      pe_impl::base_authority_set(reinterpret_cast<pe_impl::Base *>(m), static_cast<pe_authority_t *>(a));
      m->dispname = static_cast<pe_dispname_t *>(d);
      return m;
    }
  }
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  return nullptr;
}

}  // extern "C"
