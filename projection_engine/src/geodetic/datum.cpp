// Horizontal datums: a named spheroid.
#include "geodetic/geodetic_impl.h"
#include "pe/pe_synonyms.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Makes, copies, compares, frees, writes and reads datums, each of which owns one spheroid. The
// string readers first try the common start and otherwise parse the text as WKT, while the token
// reader gathers the sub-elements and passes the spheroid to the constructor. A successful
// constructor takes over the spheroid pointer, and pe_datum_del later frees it. After a failed
// constructor the spheroid still belongs to the caller, so the clone and token paths release it
// themselves.
const char *const kFn = "pe_datum_new_errext";

// Names compare without a leading "D_" (exactly these two characters).
const char *without_prefix(const char *name) { return std::strncmp(name, "D_", 2) == 0 ? name + 2 : name; }
}  // namespace

namespace pe_impl {
// put_header leaves the element open, so the parts follow in a fixed order, spheroid, display
// name, authority, before the closing bracket. The nested spheroid is written under the child
// flags, not the datum's own.
void write_datum(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *d = const_cast<pe_datum_t *>(static_cast<const pe_datum_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "DATUM", wkt_name(&d->hdr, PE_TYPE_DATUM, auth, flags, nbuf));
  if (d->spheroid) {
    s.put(',');
    write_spheroid(d->spheroid, s, auth, ef.child);
  }
  if (ef.dispname) put_dispname(s, d->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(d)), flags);
  s.put(']');
}
}  // namespace pe_impl

extern "C" {

int pe_datum_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_DATUM); }

pe_datum_t *pe_datum_new_errext(const char *name, pe_spheroid_t *spheroid, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  // The outcome of the name check does not stop construction; a bad spheroid or lack of memory
  // does.
  pe_impl::check_name(name, kFn, err);
  if (!pe_spheroid_p(spheroid)) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_SPHEROID_OBJECT_ARGUMENT, kFn, 's', name);
    return nullptr;
  }
  auto *d = pe_impl::alloc_kind<pe_datum_t>(PE_TYPE_DATUM, name);
  if (!d) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  d->spheroid = spheroid;
  return d;
}

pe_datum_t *pe_datum_new(const char *name, pe_spheroid_t *spheroid) {
  return pe_datum_new_errext(name, spheroid, nullptr);
}

PE_IMPL_STANDARD_ROW(datum, pe_datum_t, pe_datum_p)

pe_spheroid_t *pe_datum_spheroid(const pe_datum_t *d) { return pe_datum_p(d) ? d->spheroid : nullptr; }

pe_datum_t *pe_datum_clone(const pe_datum_t *d) {
  if (!pe_datum_p(d)) return nullptr;
  pe_spheroid_t *s = pe_spheroid_clone(d->spheroid);
  // A failed spheroid copy skips the constructor, so both failures meet in the one cleanup below.
  pe_datum_t *c = s ? pe_datum_new(d->hdr.name, s) : nullptr;
  if (!c) {
    // No datum has taken over the copied spheroid yet, so it is freed here. Once c exists,
    // pe_datum_del frees the two together.
    pe_spheroid_del(s);
    return nullptr;
  }
  if (!pe_impl::clone_identity(c, d)) {
    pe_datum_del(c);
    return nullptr;
  }
  return c;
}

void pe_datum_del(pe_datum_t *d) {
  if (!pe_datum_p(d)) return;
  // The spheroid lies outside the parts shared by the object kinds and needs its own release. The
  // datum itself goes last because its spheroid pointer is still read before that.
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(d));
  pe_spheroid_del(d->spheroid);
  pe_impl::free_object(d);
}

// Authority and display name play no part. "D_Tokyo" equals "tokyo", since the prefix is dropped
// and case ignored, but a lower-case "d_" stays part of the name.
int pe_datum_eq(const pe_datum_t *a, const pe_datum_t *b) {
  return pe_datum_p(a) && pe_datum_p(b) &&
         pe_strcmp_ci(without_prefix(a->hdr.name), without_prefix(b->hdr.name)) == 0 &&
         pe_spheroid_eq(a->spheroid, b->spheroid);
}

PE_IMPL_TO_STRING_ROW(datum, pe_datum_t, pe_datum_p, pe_impl::write_datum)
PE_IMPL_FROM_WKT(datum, pe_datum_t, "datum", nullptr, pe_impl::Second_keyword::none)
PE_IMPL_FROM_STRING_SHORT(datum, pe_datum_t)

pe_datum_t *pe_datum_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  void *r = nullptr;
  pe_datum_t *d;
  // When the common start reports true, r is the final answer and the text is not parsed as WKT.
  // Either route can leave d null, hence the test before the renaming.
  if (pe_impl::common_read_start(text, PE_TYPE_DATUM, auth, err, "pe_datum_from_string_errext", r))
    d = static_cast<pe_datum_t *>(r);
  else
    d = pe_datum_from_wkt_errext(text, auth, err);
  // A datum read on its own under the old Hong Kong name gets its current name.
  if (d && pe_strcmp_ci(d->hdr.name, "D_Hong_Kong_1963") == 0 &&
      pe_strcmp_ci(d->spheroid->hdr.name, "International_1924") == 0 &&
      pe_double_eq(d->spheroid->axis, 6378388.0) && pe_double_eq(d->spheroid->flattening, 1.0 / 297.0))
    pe_impl::copy_text(d->hdr.name, "D_Hong_Kong_1963_67", PE_NAME_LEN);
  return d;
}

pe_datum_t *pe_datum_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                 pe_errext_t *err) {
  static const char *const kw[] = {"datum", nullptr};
  Wkt_walk w(list, "pe_datum_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // These start as null because the failure path passes them to their delete functions whether or
  // not the scan filled them.
  void *a = nullptr, *d = nullptr, *s = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(415, pe_spheroid_from_tokens, s, "spheroid", "ELLIPSOID"),
  };
  pe_impl::scan_subs(w, w.first_value(), subs, 3, auth);
  // A missing spheroid is reported only if the scan has not already demanded a stop.
  if (!w.must_stop() && !s) w.report(442);
  pe_datum_t *obj = nullptr;
  if (!w.failed()) {
    // Both buffers are passed to the lookup and must outlive the use of name, which may point into
    // one of them.
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_DATUM, w.name(), auth, fb, orig);
    obj = pe_datum_new_errext(name, static_cast<pe_spheroid_t *>(s), err);
    if (obj) {
      // The new datum already holds the spheroid and now receives authority and display name, so
      // the deletes below must be skipped.
      pe_impl::adopt_read_parts(obj, orig, a, d);
      return obj;
    }
  }
  // Reached when the scan or the constructor failed; no datum owns the parts that were read.
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_spheroid_del(static_cast<pe_spheroid_t *>(s));
  return nullptr;
}

}  // extern "C"
