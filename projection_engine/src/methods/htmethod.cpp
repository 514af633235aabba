// Horizontal (planar) transformation methods.
#include "methods/methods_impl.h"
#include "pe/pe_synonyms.h"
#include "text/text_row.h"

using pe_impl::Wkt_walk;

namespace pe_impl {
void write_htmethod(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *m = const_cast<pe_htmethod_t *>(static_cast<const pe_htmethod_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "HTMETHOD", wkt_name(&m->hdr, PE_TYPE_HTMETHOD, auth, flags, nbuf));
  if (ef.dispname) put_dispname(s, m->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(m)), flags);
  s.put(']');
}
}  // namespace pe_impl

extern "C" {

int pe_htmethod_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_HTMETHOD); }

pe_htmethod_t *pe_htmethod_new_htmethlist(const pe_htm_vector_t *record, pe_errext_t *err) {
  if (!record) return nullptr;
  auto *m = pe_impl::alloc_kind<pe_htmethod_t>(PE_TYPE_HTMETHOD, record->name);
  if (!m) {
    pe_impl::report_no_memory(err, "pe_htmethod_new_htmethlist");
    return nullptr;
  }
  pe_impl::header_code_set(&m->hdr, record->code, 0, record->authority, record->version);
  m->forward = record->forward;
  m->inverse = record->inverse;
  return m;
}

pe_htmethod_t *pe_htmethod_new_errext(const char *name, pe_htm_func forward, pe_htm_func inverse, pe_errext_t *err) {
  const char *fn = "pe_htmethod_new_errext";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  char bounded[PE_NAME_LEN];
  pe_impl::copy_text(bounded, name, PE_NAME_LEN);
  if (!forward || !inverse) {
    const pe_htm_vector_t *record = pe_htmethlist_from_name(bounded);
    if (!record) {
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 340, fn, 's', bounded);
      return nullptr;
    }
    return pe_htmethod_new_htmethlist(record, err);
  }
  auto *m = pe_impl::alloc_kind<pe_htmethod_t>(PE_TYPE_HTMETHOD, bounded);
  if (!m) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  m->forward = forward;
  m->inverse = inverse;
  pe_htmethlist_set_code(m);
  return m;
}

pe_htmethod_t *pe_htmethod_new(const char *name, pe_htm_func forward, pe_htm_func inverse) {
  return pe_htmethod_new_errext(name, forward, inverse, nullptr);
}

PE_IMPL_STANDARD_ROW(htmethod, pe_htmethod_t, pe_htmethod_p)

pe_htmethod_t *pe_htmethod_clone(const pe_htmethod_t *m) {
  if (!pe_htmethod_p(m)) return nullptr;
  auto *c = pe_impl::alloc_kind<pe_htmethod_t>(PE_TYPE_HTMETHOD, m->hdr.name);
  if (!c) return nullptr;
  std::memcpy(c, m, sizeof *c);
  c->authority = nullptr;
  c->dispname = nullptr;
  if (!pe_impl::base_clone_subobjects(reinterpret_cast<pe_impl::Base *>(c),
                                      reinterpret_cast<const pe_impl::Base *>(m))) {
    pe_htmethod_del(c);
    return nullptr;
  }
  return c;
}

void pe_htmethod_del(pe_htmethod_t *m) {
  if (!pe_htmethod_p(m)) return;
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(m));
  pe_impl::free_object(m);
}

int pe_htmethod_eq(const pe_htmethod_t *a, const pe_htmethod_t *b) {
  return pe_htmethod_p(a) && pe_htmethod_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         a->forward == b->forward && a->inverse == b->inverse;
}

pe_htm_func pe_htmethod_forward(const pe_htmethod_t *m) {
  if (!pe_htmethod_p(m)) return nullptr;
  return m->forward ? m->forward : pe_htmethlist_get_forward(m);
}
pe_htm_func pe_htmethod_inverse(const pe_htmethod_t *m) {
  if (!pe_htmethod_p(m)) return nullptr;
  return m->inverse ? m->inverse : pe_htmethlist_get_inverse(m);
}

PE_IMPL_TO_STRING_ROW(htmethod, pe_htmethod_t, pe_htmethod_p, pe_impl::write_htmethod)
PE_IMPL_FROM_STRING_ROW(htmethod, pe_htmethod_t, PE_TYPE_HTMETHOD)
PE_IMPL_FROM_WKT(htmethod, pe_htmethod_t, "htmethod", nullptr, pe_impl::Second_keyword::none)

pe_htmethod_t *pe_htmethod_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"htmethod", nullptr};
  Wkt_walk w(list, "pe_htmethod_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *a = nullptr, *d = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
  };
  pe_impl::scan_subs(w, w.first_value(), subs, 2, auth);
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_HTMETHOD, w.name(), auth, fb, orig);
    pe_htmethod_t *m = pe_htmethlist_htmethod_from_name(name, err);
    if (m) {
      m->hdr.status = PE_STATUS_STRING;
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
