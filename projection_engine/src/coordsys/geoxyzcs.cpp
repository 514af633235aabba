// Geocentric coordinate systems: a geographic system and a linear unit.
#include "coordsys/coordsys_impl.h"
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_synonyms.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

// The system owns its geogcs, unit and optional authority, display name and metadata, and
// pe_geoxyzcs_del frees them. The struct is also reached through a cast to pe_impl::Base, so the
// leading fields must keep the layout that type expects.
struct pe_geoxyzcs_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  pe_geogcs_t *geogcs;
  pe_unit_t *unit;
};

namespace {
// Writes the parts in a fixed order, each preceded by its own comma, so an absent part leaves no
// stray separator. Children get ef.child rather than the caller's flags, which lets the outer
// element and the nested ones be written under different options.
void write_geoxyzcs(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  auto *g = const_cast<pe_geoxyzcs_t *>(static_cast<const pe_geoxyzcs_t *>(obj));
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  char nbuf[PE_NAME_LEN];
  pe_impl::put_header(s, "GEOXYZCS", pe_impl::wkt_name(&g->hdr, PE_TYPE_GEOXYZCS, auth, flags, nbuf));
  if (g->geogcs) {
    s.put(',');
    pe_impl::write_geogcs(g->geogcs, s, auth, ef.child);
  }
  if (g->unit) {
    s.put(',');
    pe_impl::write_unit_element(g->unit, s, auth, ef.child);
  }
  if (g->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    pe_impl::write_metadata(g->metadata, s, auth, ef.child);
  }
  if (ef.dispname) pe_impl::put_dispname(s, g->dispname);
  if (ef.authority)
    pe_impl::put_authority(s, pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(g)), flags);
  s.put(']');
}
}  // namespace

extern "C" {

int pe_geoxyzcs_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_GEOXYZCS); }

// On success the new system takes over geogcs and linunit. On failure it frees neither, so the
// caller still owns both. A null name is read as an empty one.
pe_geoxyzcs_t *pe_geoxyzcs_new_errext(const char *name, pe_geogcs_t *geogcs, pe_unit_t *linunit,
                                      pe_errext_t *err) {
  const char *fn = "pe_geoxyzcs_new_errext";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  // Only the first bad argument is reported: the geographic system (331) is tested before the unit
  // (323), so when both are wrong the error is 331.
  const int bad = !pe_geogcs_p(geogcs) ? 331 : !pe_linunit_p(linunit) ? 323 : 0;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, fn, 's', name);
    return nullptr;
  }
  auto *g = pe_impl::alloc_kind<pe_geoxyzcs_t>(PE_TYPE_GEOXYZCS, name);
  if (!g) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, fn, 's', name);
    return nullptr;
  }
  g->geogcs = geogcs;
  g->unit = linunit;
  return g;
}

pe_geoxyzcs_t *pe_geoxyzcs_new(const char *name, pe_geogcs_t *geogcs, pe_unit_t *linunit) {
  return pe_geoxyzcs_new_errext(name, geogcs, linunit, nullptr);
}

PE_IMPL_STANDARD_ROW(geoxyzcs, pe_geoxyzcs_t, pe_geoxyzcs_p)
PE_IMPL_METADATA_ROW(geoxyzcs, pe_geoxyzcs_t, pe_geoxyzcs_p, metadata)

pe_geogcs_t *pe_geoxyzcs_geogcs(const pe_geoxyzcs_t *g) { return pe_geoxyzcs_p(g) ? g->geogcs : nullptr; }
pe_unit_t *pe_geoxyzcs_unit(const pe_geoxyzcs_t *g) { return pe_geoxyzcs_p(g) ? g->unit : nullptr; }

// Makes a deep copy: the parts are cloned first, then built into a new system, and the identity
// and metadata are added last.
pe_geoxyzcs_t *pe_geoxyzcs_clone(const pe_geoxyzcs_t *g) {
  if (!pe_geoxyzcs_p(g)) return nullptr;
  pe_geogcs_t *gc = pe_geogcs_clone(g->geogcs);
  pe_unit_t *u = pe_linunit_clone(g->unit);
  pe_geoxyzcs_t *c = (gc && u) ? pe_geoxyzcs_new(g->hdr.name, gc, u) : nullptr;
  // Either a clone or the constructor failed, so the two parts still belong to this function and
  // are released here. Once c exists it owns them, and later failures delete only c.
  if (!c) {
    pe_geogcs_del(gc);
    pe_linunit_del(u);
    return nullptr;
  }
  if (!pe_impl::clone_identity_with_metadata(c, g)) {
    pe_geoxyzcs_del(c);
    return nullptr;
  }
  return c;
}

// Frees the parts before the object that holds their pointers. The type check turns a call on
// another kind of object into a no-op.
void pe_geoxyzcs_del(pe_geoxyzcs_t *g) {
  if (!pe_geoxyzcs_p(g)) return;
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(g));
  pe_metadata_del(g->metadata);
  pe_geogcs_del(g->geogcs);
  pe_linunit_del(g->unit);
  pe_impl::free_object(g);
}

// Names are compared without regard to case. Authority, display name and metadata of the two
// systems themselves play no part.
int pe_geoxyzcs_eq(const pe_geoxyzcs_t *a, const pe_geoxyzcs_t *b) {
  return pe_geoxyzcs_p(a) && pe_geoxyzcs_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         pe_geogcs_eq(a->geogcs, b->geogcs) && pe_linunit_eq(a->unit, b->unit);
}

PE_IMPL_TO_STRING_ROW(geoxyzcs, pe_geoxyzcs_t, pe_geoxyzcs_p, write_geoxyzcs)
PE_IMPL_FROM_STRING_ROW(geoxyzcs, pe_geoxyzcs_t, PE_TYPE_GEOXYZCS)
PE_IMPL_FROM_WKT(geoxyzcs, pe_geoxyzcs_t, "geoxyzcs", nullptr, pe_impl::Second_keyword::none)

pe_geoxyzcs_t *pe_geoxyzcs_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"geoxyzcs", nullptr};
  Wkt_walk w(list, "pe_geoxyzcs_from_tokens", err);
  // Nothing has been read at this point, so there is nothing to release on this return.
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *a = nullptr, *d = nullptr, *m = nullptr, *g = nullptr, *u = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
      PE_WKT_SUB(406, pe_geogcs_from_tokens, g, "geogcs"),
      PE_WKT_SUB(409, pe_linunit_from_tokens, u, "linunit", "unit"),
  };
  // The count must match the number of rows in subs. Each part that is read lands in the variable
  // named in its row; the others stay null.
  pe_impl::scan_subs(w, w.first_value(), subs, 5, auth);
  // Missing parts are reported only when the scan need not stop, and both can be reported in one
  // pass.
  if (!w.must_stop()) {
    if (!g) w.report(433);
    if (!u) w.report(438);
  }
  // The reports above also count as failures, so the constructor is reached only with both
  // required parts present.
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_GEOXYZCS, w.name(), auth, fb, orig);
    pe_geoxyzcs_t *x =
        pe_geoxyzcs_new_errext(name, static_cast<pe_geogcs_t *>(g), static_cast<pe_unit_t *>(u), err);
    if (x) {
      // From here x owns a, d and m as well as g and u, so this path must not fall through to the
      // deletions below.
      pe_impl::adopt_read_parts(x, orig, a, d);
      x->metadata = static_cast<pe_metadata_t *>(m);
      return x;
    }
  }
  // Shared exit for a failed scan, a missing part and a refused construction. In each case the
  // parts read so far still belong to this function.
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_geogcs_del(static_cast<pe_geogcs_t *>(g));
  pe_linunit_del(static_cast<pe_unit_t *>(u));
  return nullptr;
}

}  // extern "C"
