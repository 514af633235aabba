// Display names: human-readable names in 16-bit units.
#include "objects/object_impl.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Stores a display name as 16-bit text inside the object and converts it to and from WKT. UTF-8
// input, including parsed text, is widened first and then goes through pe_dispname_new_errext_u,
// which refuses empty text. Cloning allocates directly, and pe_dispname_uname_set can change or
// empty the text afterwards.
void write_element(const void *obj, pe_impl::Wkt_sink &s, const char *, int) {
  pe_impl::write_dispname(s, static_cast<const pe_dispname_t *>(obj));
}
}  // namespace

extern "C" {

int pe_dispname_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_DISPNAME); }

pe_dispname_t *pe_dispname_new_errext_u(const pe_uchar *text, pe_errext_t *err) {
  pe_err_clear(err);
  if (!text || !*text) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_DISPNAME_NAME_ARGUMENT, "pe_dispname_new_errext");
    return nullptr;
  }
  // The header name stays empty, as the text is kept in d->text.
  auto *d = pe_impl::alloc_kind<pe_dispname_t>(PE_TYPE_DISPNAME, "");
  if (!d) {
    pe_impl::report_no_memory(err, "pe_dispname_new_errext");
    return nullptr;
  }
  pe_strncpy_u(d->text, text, PE_NAME_LEN);
  return d;
}

pe_dispname_t *pe_dispname_new_u(const pe_uchar *text) { return pe_dispname_new_errext_u(text, nullptr); }

pe_dispname_t *pe_dispname_new_errext(const char *utf8, pe_errext_t *err) {
  pe_uchar wide[PE_NAME_LEN];
  // A local buffer is enough, because the constructor copies the text into the object.
  pe_str_utf8_to_uni(wide, utf8, PE_NAME_LEN);
  return pe_dispname_new_errext_u(wide, err);
}

pe_dispname_t *pe_dispname_new(const char *utf8) { return pe_dispname_new_errext(utf8, nullptr); }

PE_IMPL_HEADER_ROW(dispname, pe_dispname_t, pe_dispname_p)

pe_dispname_t *pe_dispname_clone(const pe_dispname_t *d) {
  if (!pe_dispname_p(d)) return nullptr;
  // Allocating here instead of calling the constructor lets a name emptied by
  // pe_dispname_uname_set be cloned too.
  pe_dispname_t *c = pe_impl::alloc_kind<pe_dispname_t>(PE_TYPE_DISPNAME, "");
  if (!c) return nullptr;
  std::memcpy(c->text, d->text, sizeof c->text);
  pe_impl::copy_header_fields(&c->hdr, &d->hdr, false);
  return c;
}

void pe_dispname_del(pe_dispname_t *d) {
  if (pe_dispname_p(d)) pe_impl::free_object(d);
}

// Only the texts count, compared without regard to case; the headers are ignored.
int pe_dispname_eq(const pe_dispname_t *a, const pe_dispname_t *b) {
  return pe_dispname_p(a) && pe_dispname_p(b) && pe_strcmp_ci_u(a->text, b->text) == 0;
}

// The out buffer must have room for the whole stored text, since no length is passed.
pe_uchar *pe_dispname_uname(const pe_dispname_t *d, pe_uchar *out) {
  if (!out) return nullptr;
  out[0] = 0;
  if (pe_dispname_p(d)) pe_strcpy_u(out, d->text);
  return out;
}

// Empty text gives null here, while pe_dispname_uname gives an empty string. The pointer leads
// into the object and ends with it.
const pe_uchar *pe_dispname_uname_get(const pe_dispname_t *d) {
  return (pe_dispname_p(d) && d->text[0]) ? d->text : nullptr;
}

int pe_dispname_uname_set(pe_dispname_t *d, const pe_uchar *text) {
  if (!pe_dispname_p(d)) return 0;
  // Clearing first makes a null text empty the name and still return 1. For the same reason text
  // must not point to d's own buffer: its first unit would be gone before the copy.
  d->text[0] = 0;
  if (text) pe_strncpy_u(d->text, text, PE_NAME_LEN);
  return 1;
}

PE_IMPL_TO_STRING_ROW(dispname, pe_dispname_t, pe_dispname_p, write_element)
PE_IMPL_FROM_STRING_ROW(dispname, pe_dispname_t, PE_TYPE_DISPNAME)
PE_IMPL_FROM_WKT(dispname, pe_dispname_t, "dispname", nullptr, pe_impl::Second_keyword::none)

pe_dispname_t *pe_dispname_from_tokens(const pe_wkt_tokens_t *list, const char *, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"dispname", nullptr};
  Wkt_walk w(list, "pe_dispname_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // The element's name is the display text itself, so an empty one is refused by the constructor.
  pe_dispname_t *d = pe_dispname_new_errext(w.name(), err);
  if (d) d->hdr.status = PE_STATUS_STRING;
  return d;
}

}  // extern "C"
