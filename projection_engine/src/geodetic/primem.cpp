// Prime meridians: a named longitude in degrees.
#include "geodetic/geodetic_impl.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Makes, copies, compares, frees, writes and reads prime meridians, whose one value is a longitude
// from -180 to 180 degrees. The constructor and the token reader both enforce that range, and the
// token reader ends by calling the constructor through a small callback.
const char *const kFn = "pe_primem_new_errext";
}

namespace pe_impl {
// The longitude directly follows the name, which is the position where the token reader looks for
// it; the optional parts come after it.
void write_primem(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *p = const_cast<pe_primem_t *>(static_cast<const pe_primem_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "PRIMEM", wkt_name(&p->hdr, PE_TYPE_PRIMEM, auth, flags, nbuf));
  s.put(',');
  s.put_number(p->longitude);
  if (ef.dispname) put_dispname(s, p->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(p)), flags);
  s.put(']');
}
}  // namespace pe_impl

extern "C" {

int pe_primem_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_PRIMEM); }

pe_primem_t *pe_primem_new_errext(const char *name, double longitude, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, kFn, err);
  // Written as a negated range so that NaN, which fails every comparison, is refused too. Both
  // -180 and 180 are accepted; 180.5 is not.
  if (!(longitude >= -180 && longitude <= 180)) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_LONGITUDE_ARGUMENT_IS_LT_180_OR_GT_180, kFn, "%s: %f", name, longitude);
    return nullptr;
  }
  auto *p = pe_impl::alloc_kind<pe_primem_t>(PE_TYPE_PRIMEM, name);
  if (!p) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  p->longitude = longitude;
  return p;
}

pe_primem_t *pe_primem_new(const char *name, double longitude) {
  return pe_primem_new_errext(name, longitude, nullptr);
}

PE_IMPL_STANDARD_ROW(primem, pe_primem_t, pe_primem_p)

double pe_primem_longitude(const pe_primem_t *p) { return pe_primem_p(p) ? p->longitude : 0.0; }

pe_primem_t *pe_primem_clone(const pe_primem_t *p) {
  if (!pe_primem_p(p)) return nullptr;
  pe_primem_t *c = pe_primem_new(p->hdr.name, p->longitude);
  if (!c) return nullptr;
  // If the remaining identity cannot be copied, the half-made copy is deleted, so a caller gets a
  // complete clone or null.
  if (!pe_impl::clone_identity(c, p)) {
    pe_primem_del(c);
    return nullptr;
  }
  return c;
}

void pe_primem_del(pe_primem_t *p) {
  if (pe_primem_p(p)) pe_impl::free_with_parts(p);
}

// Names compare without regard to case. Longitudes are not wrapped, so -180 and 180 count as
// different although they mark the same meridian.
int pe_primem_eq(const pe_primem_t *a, const pe_primem_t *b) {
  return pe_primem_p(a) && pe_primem_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         pe_double_eq(a->longitude, b->longitude);
}

PE_IMPL_TO_STRING_ROW(primem, pe_primem_t, pe_primem_p, pe_impl::write_primem)
PE_IMPL_FROM_STRING_ROW(primem, pe_primem_t, PE_TYPE_PRIMEM)
PE_IMPL_FROM_WKT(primem, pe_primem_t, "primem", nullptr, pe_impl::Second_keyword::none)

pe_primem_t *pe_primem_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  static const char *const kw[] = {"primem", nullptr};
  const char *fn = "pe_primem_from_tokens";
  Wkt_walk w(list, fn, err);
  if (!w.start(first, next, 3, kw)) return nullptr;
  const int i = w.first_value();
  // Nothing has been allocated at this point, so the early returns have nothing to release.
  if (!w.is_plain_value(i)) {
    w.report(449);
    return nullptr;
  }
  const double lon = pe_atod(w.text(i));
  // The constructor would refuse the same values, but testing here files the error under text
  // instead of argument and names this reader as its source.
  if (!(lon >= -180 && lon <= 180)) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_LONGITUDE_IN_WKT_STRING_IS_LT_180_OR_GT_180, fn, "%s: %f", w.name(), lon);
    return nullptr;
  }
  // The shared reader supplies the name, while the longitude and the error record are captured
  // here. Reading resumes at i + 1, just past the longitude.
  auto make = [&](const char *name) { return pe_primem_new_errext(name, lon, err); };
  return static_cast<pe_primem_t *>(pe_impl::read_plain_element(w, i + 1, PE_TYPE_PRIMEM, auth, make));
}

}  // extern "C"
