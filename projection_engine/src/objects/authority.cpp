// Authorities: which body issued an object's code, in which version.
#include "objects/object_impl.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Ties an authority name to a positive code and a version text. Direct creation, cloning and
// parsing pass through pe_authority_new_errext, which checks the name and code and fills in a
// version for two known names. The parser first splits a combined name and version, so the same
// defaults apply to parsed text.
const char *const kFn = "pe_authority_new_errext";

void write_element(const void *obj, pe_impl::Wkt_sink &s, const char *, int flags) {
  pe_impl::write_authority(s, static_cast<const pe_authority_t *>(obj), flags);
}
}  // namespace

extern "C" {

int pe_authority_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_AUTHORITY); }

pe_authority_t *pe_authority_new_errext(const char *name, int code, const char *version, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name || !*name) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_AUTHORITY_NAME_ARGUMENT, kFn);
    return nullptr;
  }
  pe_impl::check_name(name, kFn, err);
  // Zero cannot be a real code: pe_authority_authcode returns it for an invalid object, and the
  // parser passes it when the code is absent.
  if (code <= 0) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_AUTHORITY_CODE_ARGUMENT, kFn,
               "%s: %d", name, code);
    return nullptr;
  }
  if (!version) version = "";
  // A default applies just to an empty version, and the name may be in either case: "epsg" with no
  // version gets "8.2.6". Other names keep the empty version.
  if (!*version) {
    if (pe_strcmp_ci(name, "WEXO") == 0)
      version = "10.2.1";
    else if (pe_strcmp_ci(name, "EPSG") == 0)
      version = "8.2.6";
  }
  auto *a = pe_impl::alloc_kind<pe_authority_t>(PE_TYPE_AUTHORITY, name);
  if (!a) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  a->authcode = code;
  pe_impl::copy_text(a->version, version, PE_VERSION_LEN);
  return a;
}

pe_authority_t *pe_authority_new(const char *name, int code, const char *version) {
  return pe_authority_new_errext(name, code, version, nullptr);
}

PE_IMPL_HEADER_ROW(authority, pe_authority_t, pe_authority_p)

pe_authority_t *pe_authority_clone(const pe_authority_t *a) {
  if (!pe_authority_p(a)) return nullptr;
  pe_authority_t *c = pe_authority_new(a->hdr.name, a->authcode, a->version);
  if (c) pe_impl::copy_header_fields(&c->hdr, &a->hdr, false);
  return c;
}

void pe_authority_del(pe_authority_t *a) {
  if (pe_authority_p(a)) pe_impl::free_object(a);
}

// The version is left out, so authorities with the same name and code are equal even when their
// versions differ.
int pe_authority_eq(const pe_authority_t *a, const pe_authority_t *b) {
  return pe_authority_p(a) && pe_authority_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         a->authcode == b->authcode;
}

int pe_authority_authcode(const pe_authority_t *a) { return pe_authority_p(a) ? a->authcode : 0; }

// No length is passed, so buf must have room for the longest stored version. It is emptied first,
// so an invalid object yields an empty string.
char *pe_authority_version(const pe_authority_t *a, char *buf) {
  if (!buf) return nullptr;
  buf[0] = '\0';
  if (pe_authority_p(a)) std::strcpy(buf, a->version);
  return buf;
}

PE_IMPL_TO_STRING_ROW(authority, pe_authority_t, pe_authority_p, write_element)
PE_IMPL_FROM_STRING_ROW(authority, pe_authority_t, PE_TYPE_AUTHORITY)
PE_IMPL_FROM_WKT(authority, pe_authority_t, "authority", nullptr, pe_impl::Second_keyword::none)

pe_authority_t *pe_authority_from_tokens(const pe_wkt_tokens_t *list, const char *, int first, int *next,
                                         pe_errext_t *err) {
  static const char *const kw[] = {"authority", nullptr};
  Wkt_walk w(list, "pe_authority_from_tokens", err);
  if (!w.start(first, next, 3, kw)) return nullptr;
  char name[PE_NAME_LEN];
  // The name is copied because the split below writes into it.
  pe_impl::copy_text(name, w.name(), sizeof name);
  const char *version = "";
  // "EPSG:8.2.6" becomes the name "EPSG" and the version "8.2.6". The first colon splits, so later
  // ones stay in the version. Without a colon, or with nothing after it, the version is empty and
  // the constructor's default applies. The version points into the local name buffer, which lasts
  // until the constructor has copied it.
  char *colon = std::strchr(name, ':');
  if (colon) {
    *colon = '\0';
    version = colon + 1;
  }
  // An absent code becomes 0, which the constructor reports as an invalid code.
  const char *code = w.value_at(w.first_value());
  pe_authority_t *a = pe_authority_new_errext(name, code ? pe_atoi(code) : 0, version, err);
  if (a) a->hdr.status = PE_STATUS_STRING;
  return a;
}

}  // extern "C"
