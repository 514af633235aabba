// Spheroids: semi-major axis and flattening, with snapping of numbers read
// from text to the built-in values.
#include "internal/ellipsoid.h"
#include "geodetic/geodetic_impl.h"
#include "pe/pe_synonyms.h"
#include "objects/text_row.h"

#include <cmath>

using pe_impl::Wkt_walk;

namespace {
// Makes, copies, compares, frees, writes and reads spheroids, kept as a semi-major axis and a
// flattening. Text carries the inverse flattening instead, so the writer and the token reader
// convert in opposite directions, with 0 standing for a sphere in both. The token reader first
// resolves the name, then snaps the numbers to the built-in row of that name, and only then calls
// the constructor, so the stored values are the snapped ones.
const char *const kFn = "pe_spheroid_new_errext";

// The tolerance is absolute for small values and relative for large ones. With the axis limit used
// below, an axis near 6378137 may differ by about 0.012, a flattening by about 3.7e-9.
bool near(double a, double b, double eps) {
  return a == b || std::fabs(a - b) <= (1.0 + (std::fabs(a) + std::fabs(b)) / 2.0) * eps;
}
}  // namespace

namespace pe_impl {

// A flattening within the tolerance of zero is written as 0 instead of a huge quotient; 1/297 is
// written as 297.
double inverse_flattening(double f) { return std::fabs(f) <= PE_EPS_DOUBLE ? 0.0 : 1.0 / f; }

void write_spheroid(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *sp = const_cast<pe_spheroid_t *>(static_cast<const pe_spheroid_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "SPHEROID", wkt_name(&sp->hdr, PE_TYPE_SPHEROID, auth, flags, nbuf));
  s.put(',');
  s.put_number(sp->axis);
  s.put(',');
  s.put_number(inverse_flattening(sp->flattening));
  if (ef.dispname) put_dispname(s, sp->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(sp)), flags);
  s.put(']');
}

}  // namespace pe_impl

extern "C" {

int pe_spheroid_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_SPHEROID); }

pe_spheroid_t *pe_spheroid_new_errext(const char *name, double axis, double flattening, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, kFn, err);
  // The negated comparison also refuses NaN; infinity needs its own test because it is greater
  // than 0.
  if (!(axis > 0 && std::isfinite(axis))) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_SEMIMAJOR_AXIS_ARGUMENT_IS_LE_0, kFn,
               "%s: %f", name, axis);
    return nullptr;
  }
  // Both ends are allowed: 0 is a sphere, and 1 flattens the semi-minor axis to zero.
  if (!(flattening >= 0 && flattening <= 1)) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_FLATTENING_ARGUMENT_IS_LT_0_OR_GT_1,
               kFn, "%s: %f", name, flattening);
    return nullptr;
  }
  auto *s = pe_impl::alloc_kind<pe_spheroid_t>(PE_TYPE_SPHEROID, name);
  if (!s) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  s->axis = axis;
  s->flattening = flattening;
  return s;
}

pe_spheroid_t *pe_spheroid_new(const char *name, double axis, double flattening) {
  return pe_spheroid_new_errext(name, axis, flattening, nullptr);
}

PE_IMPL_STANDARD_ROW(spheroid, pe_spheroid_t, pe_spheroid_p)

pe_spheroid_t *pe_spheroid_clone(const pe_spheroid_t *s) {
  if (!pe_spheroid_p(s)) return nullptr;
  pe_spheroid_t *c = pe_spheroid_new(s->hdr.name, s->axis, s->flattening);
  if (!c) return nullptr;
  if (!pe_impl::clone_identity(c, s)) {
    pe_spheroid_del(c);
    return nullptr;
  }
  return c;
}

void pe_spheroid_del(pe_spheroid_t *s) {
  if (pe_spheroid_p(s)) pe_impl::free_with_parts(s);
}

int pe_spheroid_eq(const pe_spheroid_t *a, const pe_spheroid_t *b) {
  if (!pe_spheroid_p(a) || !pe_spheroid_p(b)) return 0;
  if (pe_strcmp_ci(a->hdr.name, b->hdr.name) != 0 || !pe_double_eq(a->axis, b->axis)) return 0;
  // Equal flattenings settle the matter. Otherwise two slightly different ones may still pass, if
  // pe_q90 gives values less than 1e-6 apart for the two shapes.
  if (pe_double_eq(a->flattening, b->flattening)) return 1;
  // The second argument is the squared eccentricity, f(2 - f); a flattening of 0.5 gives 0.75.
  const double qa = pe_q90(a->axis, a->flattening * (2 - a->flattening));
  const double qb = pe_q90(b->axis, b->flattening * (2 - b->flattening));
  return std::fabs(qa - qb) < 1e-6 ? 1 : 0;
}

// For an object that is not a spheroid, this getter and the next three agree on a unit sphere:
// axes of 1, flattening and squared eccentricity of 0.
double pe_spheroid_axis(const pe_spheroid_t *s) { return pe_spheroid_p(s) ? s->axis : 1.0; }
double pe_spheroid_flattening(const pe_spheroid_t *s) { return pe_spheroid_p(s) ? s->flattening : 0.0; }
double pe_spheroid_esquared(const pe_spheroid_t *s) {
  return pe_spheroid_p(s) ? s->flattening * (2 - s->flattening) : 0.0;
}
double pe_spheroid_semiminor_axis(const pe_spheroid_t *s) {
  return pe_spheroid_p(s) ? (1 - s->flattening) * s->axis : 1.0;
}

// Replaces the caller's numbers in place with the table's when they differ by no more than text
// rounding would explain. An unknown name leaves them untouched.
void pe_spheroid_validate(const char *name, double *axis, double *flattening) {
  if (!axis || !flattening) return;
  for (int i = 0; i < pe_spheroid_tbl_cnt; ++i) {
    const pe_spheroid_row_t &r = pe_spheroid_tbl[i];
    if (pe_strcmp_ci(name, r.name) != 0) continue;
    // Both numbers must fit before either is replaced, so a table axis is not paired with a
    // foreign flattening.
    if (near(*axis, r.axis, 1.862645149230957e-9) && near(*flattening, r.flattening, 3.725290298461914e-9)) {
      *axis = r.axis;
      *flattening = r.flattening;
    }
    // The first row with this name decides, even when its numbers did not fit.
    return;
  }
}

PE_IMPL_TO_STRING_ROW(spheroid, pe_spheroid_t, pe_spheroid_p, pe_impl::write_spheroid)
PE_IMPL_FROM_STRING_ROW(spheroid, pe_spheroid_t, PE_TYPE_SPHEROID)
PE_IMPL_FROM_WKT(spheroid, pe_spheroid_t, "spheroid", "ELLIPSOID", pe_impl::Second_keyword::on_any_diagnostic)

pe_spheroid_t *pe_spheroid_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"spheroid", "ELLIPSOID", nullptr};
  const char *fn = "pe_spheroid_from_tokens";
  Wkt_walk w(list, fn, err);
  if (!w.start(first, next, 4, kw)) return nullptr;
  const int i = w.first_value();
  if (!w.is_plain_value(i)) {
    w.report(451);
    return nullptr;
  }
  double axis = pe_atod(w.text(i));
  // A number too large for a double (1e999) reads as an infinite axis, on
  // which no position can be computed: refused as 0 is.
  if (!(axis > 0 && std::isfinite(axis))) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_SEMIMAJOR_AXIS_IN_WKT_STRING_IS_LE_0, fn,
               "%s: %f", w.name(), axis);
    return nullptr;
  }
  // The values are positional: the axis comes first and the inverse flattening right after it.
  if (!w.is_plain_value(i + 1)) {
    w.report(452);
    return nullptr;
  }
  const double x = pe_atod(w.text(i + 1));
  // 0 is let through as the mark of a sphere. Other values below 1, negative ones included, would
  // give a flattening outside 0 to 1; 0.5 would give 2.
  if (x != 0 && x < 1) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_FLATTENING_INVERSE_IN_WKT_STRING_IS_NOT_0_AND_IS_LT_1, fn, "%s: %f", w.name(), x);
    // The element is marked as failed, yet reading goes on unless a stop is due, so the
    // sub-elements are still scanned. The test of failed() further down then prevents
    // construction.
    w.fail();
    if (w.must_stop()) return nullptr;
  }
  char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
  char name[PE_NAME_LEN];
  pe_impl::copy_text(name, pe_synonym_lookup_by_syn(PE_TYPE_SPHEROID, w.name(), auth, fb, orig), PE_NAME_LEN);
  // An inverse of 0 cannot be divided by, and 1e12 is likewise taken as a sphere instead of a
  // flattening of 1e-12.
  double f = (x == 0 || x == 1e12) ? 0.0 : 1.0 / x;
  // Needs the name found by the lookup, since the table is searched by name and a synonym might
  // not match.
  pe_spheroid_validate(name, &axis, &f);

  void *a = nullptr, *d = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
  };
  pe_impl::scan_subs(w, i + 2, subs, 2, auth);
  pe_spheroid_t *s = w.failed() ? nullptr : pe_spheroid_new_errext(name, axis, f, err);
  // Covers a failed scan and a failed constructor alike; in both cases the authority and display
  // name have no owner yet.
  if (!s) {
    pe_authority_del(static_cast<pe_authority_t *>(a));
    pe_dispname_del(static_cast<pe_dispname_t *>(d));
    return nullptr;
  }
  // From here on the spheroid owns the parts that were read.
  pe_impl::adopt_read_parts(s, orig, a, d);
  return s;
}

}  // extern "C"
