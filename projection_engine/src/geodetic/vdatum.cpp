// Vertical datums (a name only) and the union of horizontal and vertical
// datums.
#include "geodetic/geodetic_impl.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Handles vertical datums, which carry a name and no numbers, and a set of functions that accept
// either a datum or a vertical datum through an untyped pointer. Those functions find the kind
// with the two predicates and forward to the matching one, or read the leading fields that both
// structures share. An object of neither kind yields a neutral result such as null, 0, -1 or empty
// text. Reading from text picks the kind by looking for a vertical datum element and otherwise
// leaves the text to the datum reader.
const char *const kFn = "pe_vdatum_new_errext";
// A vertical datum's element goes by either keyword, in every reader of it.
const char *const kKeywords[] = {"vdatum", "VERT_DATUM", nullptr};
}  // namespace

namespace pe_impl {
void write_vdatum(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  write_plain_element(obj, "VDATUM", PE_TYPE_VDATUM, s, auth, flags);
}

// An object of neither kind writes nothing, not even an empty element.
void write_hvdatum(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  if (pe_datum_p(obj))
    write_datum(obj, s, auth, flags);
  else if (pe_vdatum_p(obj))
    write_vdatum(obj, s, auth, flags);
}
}  // namespace pe_impl

extern "C" {

int pe_vdatum_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_VDATUM); }

pe_vdatum_t *pe_vdatum_new_errext(const char *name, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name || !*name) {
    // Reported, but the vertical datum is still made with an empty name.
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_VERTICAL_DATUM_NAME_ARGUMENT, kFn);
    name = "";
  }
  // Runs after a null name has become empty text. As with the error above, its result does not
  // stop the construction.
  pe_impl::check_name(name, kFn, err);
  auto *v = pe_impl::alloc_kind<pe_vdatum_t>(PE_TYPE_VDATUM, name);
  if (!v) pe_impl::report_no_memory(err, kFn);
  return v;
}

pe_vdatum_t *pe_vdatum_new(const char *name) { return pe_vdatum_new_errext(name, nullptr); }

PE_IMPL_STANDARD_ROW(vdatum, pe_vdatum_t, pe_vdatum_p)

pe_vdatum_t *pe_vdatum_clone(const pe_vdatum_t *v) {
  if (!pe_vdatum_p(v)) return nullptr;
  // Allocated directly instead of through the constructor, so the name is not checked again and an
  // empty one is copied as it stands.
  pe_vdatum_t *c = pe_impl::alloc_kind<pe_vdatum_t>(PE_TYPE_VDATUM, v->hdr.name);
  if (!c) return nullptr;
  if (!pe_impl::clone_identity(c, v)) {
    pe_vdatum_del(c);
    return nullptr;
  }
  return c;
}

void pe_vdatum_del(pe_vdatum_t *v) {
  if (pe_vdatum_p(v)) pe_impl::free_with_parts(v);
}

// The name is the sole criterion, compared without regard to case; authority and display name may
// differ.
int pe_vdatum_eq(const pe_vdatum_t *a, const pe_vdatum_t *b) {
  return pe_vdatum_p(a) && pe_vdatum_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0;
}

PE_IMPL_TO_STRING_ROW(vdatum, pe_vdatum_t, pe_vdatum_p, pe_impl::write_vdatum)
PE_IMPL_FROM_STRING_ROW(vdatum, pe_vdatum_t, PE_TYPE_VDATUM)
PE_IMPL_FROM_WKT(vdatum, pe_vdatum_t, kKeywords[0], kKeywords[1], pe_impl::Second_keyword::on_not_found)

pe_vdatum_t *pe_vdatum_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  Wkt_walk w(list, "pe_vdatum_from_tokens", err);
  if (!w.start(first, next, 2, kKeywords)) return nullptr;
  // The name comes from the shared reader, which starts at the first value since no number follows
  // the name here.
  auto make = [&](const char *name) { return pe_vdatum_new_errext(name, err); };
  return static_cast<pe_vdatum_t *>(
      pe_impl::read_plain_element(w, w.first_value(), PE_TYPE_VDATUM, auth, make));
}

// ---- datum or vertical datum ----------------------------------------------

#define PE_HV(op_datum, op_vdatum, dflt)  \
  if (pe_datum_p(obj)) return op_datum;   \
  if (pe_vdatum_p(obj)) return op_vdatum; \
  return dflt;

// The buffer is emptied first, so an object of another kind gives an empty string. There is no
// length argument: the buffer must hold the whole name stored in the header.
char *pe_hvdatum_name(const void *obj, char *buf) {
  if (!buf) return nullptr;
  buf[0] = '\0';
  if (pe_hvdatum_p(obj)) std::strcpy(buf, static_cast<const pe_header_t *>(obj)->name);
  return buf;
}
int pe_hvdatum_p(const void *obj) { return pe_datum_p(obj) || pe_vdatum_p(obj); }
int pe_hvdatum_type(const void *obj) {
  // The cast works for both kinds because their structures begin with the same header. A change to
  // that order would break these getters.
  return pe_hvdatum_p(obj) ? static_cast<int>(static_cast<const pe_header_t *>(obj)->type) : 0;
}
int pe_hvdatum_status(const void *obj) {
  return pe_hvdatum_p(obj) ? static_cast<const pe_header_t *>(obj)->status : 0;
}
int pe_hvdatum_code(const void *obj) {
  // Absence is -1 here and for dbid, whereas type and status use 0.
  return pe_hvdatum_p(obj) ? static_cast<const pe_header_t *>(obj)->code : -1;
}
int pe_hvdatum_dbid(const void *obj) {
  return pe_hvdatum_p(obj) ? static_cast<const pe_header_t *>(obj)->dbid : -1;
}
pe_authority_t *pe_hvdatum_authority(void *obj) {
  // Treating the object as a Base relies on header, authority and display name leading both
  // structures in the same order.
  return pe_hvdatum_p(obj) ? pe_impl::base_authority(static_cast<pe_impl::Base *>(obj)) : nullptr;
}
void pe_hvdatum_authority_set(void *obj, pe_authority_t *a) {
  if (pe_hvdatum_p(obj)) pe_impl::base_authority_set(static_cast<pe_impl::Base *>(obj), a);
}
pe_dispname_t *pe_hvdatum_dispname(const void *obj) {
  return pe_hvdatum_p(obj) ? static_cast<const pe_impl::Base *>(obj)->dispname : nullptr;
}
void pe_hvdatum_dispname_set(void *obj, pe_dispname_t *d) {
  if (pe_hvdatum_p(obj)) pe_impl::base_dispname_set(static_cast<pe_impl::Base *>(obj), d);
}
pe_uchar *pe_hvdatum_uname(const void *obj, pe_uchar *out) {
  if (!out) return nullptr;
  // Ended at once, so the text is empty when the object is of neither kind.
  out[0] = 0;
  return pe_hvdatum_p(obj) ? pe_impl::base_uname(static_cast<const pe_impl::Base *>(obj), out) : out;
}
pe_uchar *pe_hvdatum_uname_ext(const void *obj, int mode, pe_uchar *out) {
  if (!out) return nullptr;
  out[0] = 0;
  return pe_hvdatum_p(obj) ? pe_impl::base_uname_ext(static_cast<const pe_impl::Base *>(obj), mode, out)
                           : out;
}
void pe_hvdatum_uname_set(void *obj, const pe_uchar *text) {
  if (pe_hvdatum_p(obj)) pe_impl::base_uname_set(static_cast<pe_impl::Base *>(obj), text);
}
void *pe_hvdatum_clone(const void *obj) {
  // PE_HV expands to tests that return on each path, so no statement may follow it. It refers to a
  // variable named obj, which the enclosing function must provide, and evaluates just the
  // expression chosen for the kind, so one clone is made.
  PE_HV(static_cast<void *>(pe_datum_clone(static_cast<const pe_datum_t *>(obj))),
        static_cast<void *>(pe_vdatum_clone(static_cast<const pe_vdatum_t *>(obj))), nullptr)
}
// Goes through the kind's own delete function because a datum must also free its spheroid, which a
// vertical datum does not have.
void pe_hvdatum_del(void *obj) {
  if (pe_datum_p(obj))
    pe_datum_del(static_cast<pe_datum_t *>(obj));
  else if (pe_vdatum_p(obj))
    pe_vdatum_del(static_cast<pe_vdatum_t *>(obj));
}
// A datum and a vertical datum are unequal even under the same name.
int pe_hvdatum_eq(const void *a, const void *b) {
  if (pe_datum_p(a) && pe_datum_p(b))
    return pe_datum_eq(static_cast<const pe_datum_t *>(a), static_cast<const pe_datum_t *>(b));
  if (pe_vdatum_p(a) && pe_vdatum_p(b))
    return pe_vdatum_eq(static_cast<const pe_vdatum_t *>(a), static_cast<const pe_vdatum_t *>(b));
  return 0;
}
// Returns -1 for a null buffer or an object of neither kind. In the latter case the buffer has
// already been emptied, and the variants below rely on that because they drop the return value.
int pe_hvdatum_to_string_auth_len(void *obj, const char *auth, int flags, int len, char *buf) {
  if (!buf) return -1;
  buf[0] = '\0';
  PE_HV(pe_datum_to_string_auth_len(static_cast<pe_datum_t *>(obj), auth, flags, len, buf),
        pe_vdatum_to_string_auth_len(static_cast<pe_vdatum_t *>(obj), auth, flags, len, buf), -1)
}
int pe_hvdatum_to_string_len(void *obj, int flags, int len, char *buf) {
  return pe_hvdatum_to_string_auth_len(obj, nullptr, flags, len, buf);
}
char *pe_hvdatum_to_string_auth_ext(void *obj, const char *auth, int flags, char *buf) {
  // No length is taken from the caller, so PE_BUFFER_MAX is the assumed size and the buffer must
  // be that large. This holds for the three variants that follow as well.
  pe_hvdatum_to_string_auth_len(obj, auth, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_hvdatum_to_string_ext(void *obj, int flags, char *buf) {
  pe_hvdatum_to_string_auth_len(obj, nullptr, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_hvdatum_to_string_auth(void *obj, const char *auth, char *buf) {
  pe_hvdatum_to_string_auth_len(obj, auth, 0, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_hvdatum_to_string(void *obj, char *buf) {
  pe_hvdatum_to_string_auth_len(obj, nullptr, 0, PE_BUFFER_MAX, buf);
  return buf;
}

// A true result from the common start is final. Otherwise the chosen reader begins afresh with its
// own kind, so a datum read this way also gets the renaming done in its string reader.
void *pe_hvdatum_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  void *r = nullptr;
  if (pe_impl::common_read_start(text, PE_TYPE_HVDATUM, auth, err, "pe_hvdatum_from_string_errext", r))
    return r;
  // By the element, not a mention: a DATUM may name "vdatum".
  for (const char *const *k = kKeywords; *k; ++k)
    if (pe_wkt_holds_element(text, *k)) return pe_vdatum_from_string_auth_errext(text, auth, err);
  // Text with neither vertical keyword as an element ends up here, so errors for unrecognisable
  // text come from the datum reader.
  return pe_datum_from_string_auth_errext(text, auth, err);
}
void *pe_hvdatum_from_string_errext(const char *text, pe_errext_t *err) {
  return pe_hvdatum_from_string_auth_errext(text, nullptr, err);
}
void *pe_hvdatum_from_string_auth(const char *text, const char *auth) {
  // Without an error record the caller learns of a failure just from the null result.
  return pe_hvdatum_from_string_auth_errext(text, auth, nullptr);
}
void *pe_hvdatum_from_string(const char *text) {
  return pe_hvdatum_from_string_auth_errext(text, nullptr, nullptr);
}

}  // extern "C"
