// Geographic coordinate systems: a datum, a prime meridian and an angular
// unit.
#include "coordsys/coordsys_impl.h"
#include "pe/pe_synonyms.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
// Builds, copies, compares, writes and reads geographic systems. A system owns its datum, prime
// meridian, unit and metadata: construction takes over the three required parts only when it
// succeeds, and pe_geogcs_del frees them all. Cloning copies the parts first and joins them
// through assemble_geogcs, which cleans up after a failure. Reading from tokens collects the
// parts, builds the system and then attaches the optional ones; reading from a string may correct
// the name afterwards.
const char *const kFn = "pe_geogcs_new_errext";

// Names compare without a leading "GCS_" (exactly these four characters).
const char *without_prefix(const char *name) { return std::strncmp(name, "GCS_", 4) == 0 ? name + 4 : name; }

// One correction: a system named read whose unit factor and datum name also match is renamed to
// corrected.
struct Name_correction {
  const char *read;
  double factor;
  const char *datum;
  const char *corrected;
};
// The factors are radians per unit: pi/180 for the degree and pi/200 for the grad. The Carthage
// and Voirol rows therefore rename only systems measured in grads.
const Name_correction corrections[] = {
    {"GCS_Hong_Kong_1963", 0.017453292519943295, "D_Hong_Kong_1963_67", "GCS_Hong_Kong_1963_67"},
    {"GCS_Carthage", 0.015707963267948967, "D_Carthage", "GCS_Carthage_Grad"},
    {"GCS_Voirol_1875", 0.015707963267948967, "D_Voirol_1875", "GCS_Voirol_1875_Grad"},
    {"GCS_Voirol_1879", 0.015707963267948967, "D_Voirol_1879", "GCS_Voirol_1879_Grad"},
};
}  // namespace

namespace pe_impl {

void write_geogcs(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *g = const_cast<pe_geogcs_t *>(static_cast<const pe_geogcs_t *>(obj));
  // The flags are split here: the parts are written with ef.child, while ef.dispname and
  // ef.authority decide what this element adds for itself.
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "GEOGCS", wkt_name(&g->hdr, PE_TYPE_GEOGCS, auth, flags, nbuf));
  if (g->datum) {
    s.put(',');
    write_datum(g->datum, s, auth, ef.child);
  }
  if (g->primem) {
    s.put(',');
    write_primem(g->primem, s, auth, ef.child);
  }
  if (g->unit) {
    s.put(',');
    write_unit_element(g->unit, s, auth, ef.child);
  }
  // Metadata depends on the caller's own flags, not on ef.
  if (g->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    write_metadata(g->metadata, s, auth, ef.child);
  }
  if (ef.dispname) put_dispname(s, g->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(g)), flags);
  s.put(']');
}

// Renames only when name, datum, unit factor and a prime meridian at longitude 0 all agree.
// "GCS_Carthage" in grads becomes "GCS_Carthage_Grad", and in degrees it stays as it is. orig_name
// is not touched.
void correct_geogcs_name(pe_geogcs_t *g) {
  if (!pe_geogcs_p(g)) return;
  for (const Name_correction &c : corrections) {
    if (pe_strcmp_ci(g->hdr.name, c.read) == 0 && pe_double_eq(g->primem->longitude, 0.0) &&
        pe_double_eq(g->unit->factor, c.factor) && pe_strcmp_ci(g->datum->hdr.name, c.datum) == 0) {
      copy_text(g->hdr.name, c.corrected, PE_NAME_LEN);
      return;
    }
  }
}

pe_geogcs_t *assemble_geogcs(const char *name, pe_datum_t *datum, pe_primem_t *primem, pe_unit_t *unit) {
  pe_geogcs_t *c = (datum && primem && unit) ? pe_geogcs_new(name, datum, primem, unit) : nullptr;
  // pe_geogcs_new leaves the parts alone when it fails, so they are freed here, including those
  // that were made when another one is null.
  if (!c) {
    pe_datum_del(datum);
    pe_primem_del(primem);
    pe_angunit_del(unit);
  }
  return c;
}

}  // namespace pe_impl

extern "C" {

int pe_geogcs_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_GEOGCS); }

// On success the new system owns datum, primem and unit. On failure the result is null and they
// still belong to the caller, who must free them.
pe_geogcs_t *pe_geogcs_new_errext(const char *name, pe_datum_t *datum, pe_primem_t *primem, pe_unit_t *unit,
                                  pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  // A problem with the name does not stop the construction, since only bad decides that.
  pe_impl::check_name(name, kFn, err);
  // Only the first unsuitable part is reported, in the order datum, prime meridian, unit.
  int bad = 0;
  if (!pe_datum_p(datum))
    bad = 334;
  else if (!pe_primem_p(primem))
    bad = 329;
  else if (!pe_angunit_p(unit))
    bad = 322;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, kFn, 's', name);
    return nullptr;
  }
  auto *g = pe_impl::alloc_kind<pe_geogcs_t>(PE_TYPE_GEOGCS, name);
  if (!g) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  g->datum = datum;
  g->primem = primem;
  g->unit = unit;
  return g;
}

pe_geogcs_t *pe_geogcs_new(const char *name, pe_datum_t *datum, pe_primem_t *primem, pe_unit_t *unit) {
  return pe_geogcs_new_errext(name, datum, primem, unit, nullptr);
}

PE_IMPL_STANDARD_ROW(geogcs, pe_geogcs_t, pe_geogcs_p)
PE_IMPL_METADATA_ROW(geogcs, pe_geogcs_t, pe_geogcs_p, metadata)

pe_datum_t *pe_geogcs_datum(const pe_geogcs_t *g) { return pe_geogcs_p(g) ? g->datum : nullptr; }
// The pointer is borrowed: the system still owns the part and frees it in pe_geogcs_del.
pe_primem_t *pe_geogcs_primem(const pe_geogcs_t *g) { return pe_geogcs_p(g) ? g->primem : nullptr; }
pe_unit_t *pe_geogcs_unit(const pe_geogcs_t *g) { return pe_geogcs_p(g) ? g->unit : nullptr; }

}  // extern "C"

namespace pe_impl {
pe_geogcs_t *copy_geogcs(const pe_geogcs_t *g) {
  auto *c = clone_flat(g);
  if (!c) return nullptr;
  // The flat copy still holds the pointers of g. They must be cleared before anything can fail, or
  // pe_geogcs_del(c) would free parts that belong to g.
  c->metadata = nullptr;
  c->datum = nullptr;
  c->primem = nullptr;
  c->unit = nullptr;
  pe_datum_t *d = clone_flat(g->datum);
  if (d) {
    // Until this line d shares the spheroid of the original datum. If the copy fails the pointer
    // is null, so pe_datum_del(d) does not reach the original's spheroid.
    d->spheroid = clone_flat(g->datum->spheroid);
    if (!d->spheroid) {
      pe_datum_del(d);
      d = nullptr;
    }
  }
  c->datum = d;
  c->primem = clone_flat(g->primem);
  c->unit = clone_flat(g->unit);
  // One test covers the failures of all the copies above; metadata counts only when g has some.
  // pe_geogcs_del then frees whatever was made.
  if (!c->datum || !c->primem || !c->unit ||
      (g->metadata && !(c->metadata = pe_metadata_clone(g->metadata)))) {
    pe_geogcs_del(c);
    return nullptr;
  }
  return c;
}
}  // namespace pe_impl

extern "C" {

// Unlike copy_geogcs, this goes through the constructor, so name and parts are checked again.
pe_geogcs_t *pe_geogcs_clone(const pe_geogcs_t *g) {
  if (!pe_geogcs_p(g)) return nullptr;
  pe_datum_t *d = pe_datum_clone(g->datum);
  pe_primem_t *p = pe_primem_clone(g->primem);
  pe_unit_t *u = pe_angunit_clone(g->unit);
  // No test of d, p and u is needed before this call: if one is null, assemble_geogcs frees the
  // others and returns null.
  pe_geogcs_t *c = pe_impl::assemble_geogcs(g->hdr.name, d, p, u);
  if (!c) return nullptr;
  if (!pe_impl::clone_identity_with_metadata(c, g)) {
    pe_geogcs_del(c);
    return nullptr;
  }
  return c;
}

// A clone with another angular unit. angunit is cloned, so the caller keeps it; if it is not an
// angular unit, the result is a plain clone with the unit of g.
pe_geogcs_t *pe_geogcs_clone_alterunits(const pe_geogcs_t *g, const pe_unit_t *angunit) {
  if (!pe_geogcs_p(g)) return nullptr;
  if (!pe_angunit_p(angunit)) return pe_geogcs_clone(g);
  pe_datum_t *d = pe_datum_clone(g->datum);
  pe_primem_t *p = pe_primem_clone(g->primem);
  pe_unit_t *u = pe_angunit_clone(angunit);
  pe_geogcs_t *c = pe_impl::assemble_geogcs(g->hdr.name, d, p, u);
  if (!c) return nullptr;
  // Only the original name, display name and metadata are carried over. The authority is not, so
  // the copy has none taken from g.
  std::memcpy(c->hdr.orig_name, g->hdr.orig_name, PE_NAME_LEN);
  bool ok = true;
  // The result goes straight into c, so that the pe_geogcs_del(c) below also frees a display name
  // made before the metadata failed.
  if (g->dispname) ok = (c->dispname = pe_dispname_clone(g->dispname)) != nullptr;
  if (ok && g->metadata) ok = (c->metadata = pe_metadata_clone(g->metadata)) != nullptr;
  if (!ok) {
    pe_geogcs_del(c);
    return nullptr;
  }
  return c;
}

// Does nothing for a pointer that is not a geographic system. The object itself goes last, because
// the pointers to its parts are read from it.
void pe_geogcs_del(pe_geogcs_t *g) {
  if (!pe_geogcs_p(g)) return;
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(g));
  pe_metadata_del(g->metadata);
  pe_datum_del(g->datum);
  pe_primem_del(g->primem);
  pe_angunit_del(g->unit);
  pe_impl::free_object(g);
}

// "GCS_WGS_1984" and "WGS_1984" count as the same name, but "gcs_" in small letters is not
// skipped. Datum, prime meridian and unit must be equal as well; authority, display name and
// metadata play no part.
int pe_geogcs_eq(const pe_geogcs_t *a, const pe_geogcs_t *b) {
  return pe_geogcs_p(a) && pe_geogcs_p(b) &&
         pe_strcmp_ci(without_prefix(a->hdr.name), without_prefix(b->hdr.name)) == 0 &&
         pe_datum_eq(a->datum, b->datum) && pe_primem_eq(a->primem, b->primem) &&
         pe_angunit_eq(a->unit, b->unit);
}

PE_IMPL_TO_STRING_ROW(geogcs, pe_geogcs_t, pe_geogcs_p, pe_impl::write_geogcs)
PE_IMPL_FROM_WKT(geogcs, pe_geogcs_t, "geogcs", nullptr, pe_impl::Second_keyword::none)
PE_IMPL_FROM_STRING_SHORT(geogcs, pe_geogcs_t)

pe_geogcs_t *pe_geogcs_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  void *r = nullptr;
  pe_geogcs_t *g;
  if (pe_impl::common_read_start(text, PE_TYPE_GEOGCS, auth, err, "pe_geogcs_from_string_errext", r))
    g = static_cast<pe_geogcs_t *>(r);
  else
    g = pe_geogcs_from_wkt_errext(text, auth, err);
  // Applied to both ways of reading. pe_geogcs_from_tokens does not do it, so a system read
  // directly from tokens keeps its uncorrected name.
  pe_impl::correct_geogcs_name(g);
  return g;
}

pe_geogcs_t *pe_geogcs_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  static const char *const kw[] = {"geogcs", nullptr};
  Wkt_walk w(list, "pe_geogcs_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // All start as null so that the cleanup at the end can run whichever parts were read.
  void *a = nullptr, *d = nullptr, *m = nullptr, *dat = nullptr, *pm = nullptr, *u = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(405, pe_datum_from_tokens, dat, "datum"),
      PE_WKT_SUB(412, pe_primem_from_tokens, pm, "primem"),
      PE_WKT_SUB(401, pe_angunit_from_tokens, u, "angunit", "unit"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
  };
  pe_impl::scan_subs(w, w.first_value(), subs, 6, auth);
  // Each missing required part gets its own report, so one call can name several. Metadata,
  // authority and display name are optional.
  if (!w.must_stop()) {
    if (!dat) w.report(431);
    if (!pm) w.report(440);
    if (!u) w.report(427);
  }
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    // The name may be replaced through the synonym lookup; orig goes on to adopt_read_parts below.
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_GEOGCS, w.name(), auth, fb, orig);
    pe_geogcs_t *g = pe_geogcs_new_errext(name, static_cast<pe_datum_t *>(dat),
                                          static_cast<pe_primem_t *>(pm), static_cast<pe_unit_t *>(u), err);
    if (g) {
      // From here on the system owns the optional parts too, and the return skips the deletes
      // below, which would free them a second time.
      pe_impl::adopt_read_parts(g, orig, a, d);
      g->metadata = static_cast<pe_metadata_t *>(m);
      return g;
    }
  }
  // Reached only on failure. pe_geogcs_new_errext takes over nothing when it fails, so the parts
  // are still held here and are freed once.
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_datum_del(static_cast<pe_datum_t *>(dat));
  pe_primem_del(static_cast<pe_primem_t *>(pm));
  pe_angunit_del(static_cast<pe_unit_t *>(u));
  return nullptr;
}

}  // extern "C"
