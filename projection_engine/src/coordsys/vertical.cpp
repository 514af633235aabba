// Vertical coordinate systems, combined horizontal and vertical systems and
// adjusted horizontal systems.
#include "coordsys/coordsys_impl.h"
#include "methods/methods_impl.h"
#include "pe/pe_synonyms.h"
#include "pe/pe_vertical.h"
#include "parameters/projection_impl.h"
#include "objects/text_row.h"

#include <string>

using pe_impl::Wkt_walk;

// Builds, reads, writes, copies, compares and frees vertical systems, pairs of a horizontal and a
// vertical system, and horizontal systems adjusted by a method and an array of values. For each
// kind a token reader gathers the parts and passes them to a constructor, which checks them and
// keeps the pointers; from then on the object's delete function frees them, while a refusal leaves
// them with the caller. A pair without a name or other identity has no element of its own in text:
// it is written as its parts joined by a comma, and the text reader puts it together again from
// those.
struct pe_vertcs_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  void *datum;  // a datum or a vertical datum
  pe_parameter_t *parameters[PE_PARM_MAX];
  pe_unit_t *unit;
};

// Either part may be null, but the constructor refuses a pair with neither, so code that uses one
// of them has to test it first.
struct pe_hvcoordsys_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  void *coordsys;
  pe_vertcs_t *vertcs;
};

// The constructor requires all four parts below the display name. There is no metadata member, so
// the helpers that copy metadata for the other kinds do not fit here. unit may be angular or
// linear.
struct pe_adjhcs_s {
  pe_header_t hdr;
  pe_authority_t *authority;  // always empty
  pe_dispname_t *dispname;
  void *coordsys;
  pe_htmethod_t *method;
  pe_array_t *values;
  pe_unit_t *unit;
};

namespace {

// write_hvcoordsys calls this directly, and vertical transformations reach it through
// pe_vertcs_to_string_auth_len, so a change of layout here shows in their texts as well.
void write_vertcs(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  auto *v = const_cast<pe_vertcs_t *>(static_cast<const pe_vertcs_t *>(obj));
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  char nbuf[PE_NAME_LEN];
  pe_impl::put_header(s, "VERTCS", pe_impl::wkt_name(&v->hdr, PE_TYPE_VERTCS, auth, flags, nbuf));
  if (v->datum) {
    s.put(',');
    pe_impl::write_hvdatum(v->datum, s, auth, ef.child);
  }
  pe_impl::write_parameters(v->parameters, s, auth, ef.child);
  if (v->unit) {
    s.put(',');
    pe_impl::write_unit_element(v->unit, s, auth, ef.child);
  }
  if (v->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    pe_impl::write_metadata(v->metadata, s, auth, ef.child);
  }
  if (ef.dispname) pe_impl::put_dispname(s, v->dispname);
  if (ef.authority)
    pe_impl::put_authority(s, pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(v)), flags);
  s.put(']');
}

void write_hvcoordsys(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  auto *h = const_cast<pe_hvcoordsys_t *>(static_cast<const pe_hvcoordsys_t *>(obj));
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  char nbuf[PE_NAME_LEN];
  // The keyword written is HVCOORDSYS even if the pair was read from a COMPD_CS element.
  pe_impl::put_header(s, "HVCOORDSYS", pe_impl::wkt_name(&h->hdr, PE_TYPE_HVCOORDSYS, auth, flags, nbuf));
  if (h->coordsys) {
    s.put(',');
    pe_impl::write_coordsys(h->coordsys, s, auth, ef.child);
  }
  if (h->vertcs) {
    s.put(',');
    write_vertcs(h->vertcs, s, auth, ef.child);
  }
  if (h->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    pe_impl::write_metadata(h->metadata, s, auth, ef.child);
  }
  if (ef.dispname) pe_impl::put_dispname(s, h->dispname);
  if (ef.authority)
    pe_impl::put_authority(s, pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(h)), flags);
  s.put(']');
}

void write_adjhcs(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  const auto *a = static_cast<const pe_adjhcs_t *>(obj);
  // No authority of its own: the authority bits go on to the elements.
  int child = flags | PE_STR_NESTED;
  bool disp = false;
  // With 0x10 this level writes its display name and both bits are dropped for the parts; with
  // 0x20 it writes the name and the parts keep the bit. With 0 or 0x30 no display name is written
  // here, yet the bits reach the parts unchanged.
  switch (flags & 0x30) {
    case 0x10:
      disp = true;
      child &= ~0x30;
      break;
    case 0x20:
      disp = true;
      break;
    default:
      break;
  }
  // The other two writers get the name from wkt_name, which takes auth into account; here the
  // stored name is written as it is.
  pe_impl::put_header(s, "ADJHCS", a->hdr.name);
  if (a->coordsys) {
    s.put(',');
    pe_impl::write_coordsys(a->coordsys, s, auth, child);
  }
  if (a->method) {
    s.put(',');
    pe_impl::write_htmethod(a->method, s, auth, child);
  }
  if (a->values) {
    char tmp[PE_BUFFER_MAX];
    pe_array_to_string_len(a->values, child, sizeof tmp, tmp);
    s.put(',');
    s.put(tmp);
  }
  if (a->unit) {
    s.put(',');
    pe_impl::write_unit_element(a->unit, s, auth, child);
  }
  if (disp) pe_impl::put_dispname(s, a->dispname);
  s.put(']');
}

// Takes over prm: it is stored in the slot its name stands for, or reported and deleted. After a
// result of -1 the caller must not use the pointer any more.
int parameter_slot(Wkt_walk &w, pe_parameter_t *prm, pe_parameter_t **parms, int mask) {
  const pe_parmlist_row_t *row = pe_parmlist_from_name(prm->hdr.name);
  // The row is tested first because the later tests read it. 411 means that the slot is taken; the
  // earlier parameter stays and the new one is dropped.
  const int number = !row ? 423 : !(row->mask & mask) ? 424 : parms[row->index] ? 411 : 0;
  if (number) {
    w.report_fmt_s(number, prm->hdr.name);
    pe_parameter_del(prm);
    return -1;
  }
  parms[row->index] = prm;
  return row->index;
}

}  // namespace

extern "C" {

// ---- vertical coordinate systems ------------------------------------------

int pe_vertcs_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_VERTCS); }

// The unit must be a linear one. On success v keeps the datum, the unit and the parameter pointers
// and frees them later; on null they still belong to the caller.
pe_vertcs_t *pe_vertcs_new_errext(const char *name, void *datum, pe_parameter_t *parameters[PE_PARM_MAX],
                                  pe_unit_t *linunit, pe_errext_t *err) {
  const char *fn = "pe_vertcs_new_errext";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  // The first failure gives the number, so an invalid datum hides an invalid unit: 337 is reported
  // and not 323.
  const int bad = !pe_hvdatum_p(datum) ? 337 : !parameters ? 330 : !pe_linunit_p(linunit) ? 323 : 0;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, fn, 's', name);
    return nullptr;
  }
  auto *v = pe_impl::alloc_kind<pe_vertcs_t>(PE_TYPE_VERTCS, name);
  if (!v) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  v->datum = datum;
  // The slots are taken over without a look at their contents, whereas transformations pass theirs
  // through the rules of a method. Empty slots stay null.
  for (int i = 0; i < PE_PARM_MAX; ++i) v->parameters[i] = parameters[i];
  v->unit = linunit;
  return v;
}

pe_vertcs_t *pe_vertcs_new(const char *name, void *datum, pe_parameter_t *parameters[PE_PARM_MAX],
                           pe_unit_t *linunit) {
  return pe_vertcs_new_errext(name, datum, parameters, linunit, nullptr);
}

PE_IMPL_STANDARD_ROW(vertcs, pe_vertcs_t, pe_vertcs_p)
PE_IMPL_METADATA_ROW(vertcs, pe_vertcs_t, pe_vertcs_p, metadata)

void *pe_vertcs_hvdatum(const pe_vertcs_t *v) { return pe_vertcs_p(v) ? v->datum : nullptr; }
pe_unit_t *pe_vertcs_unit(const pe_vertcs_t *v) { return pe_vertcs_p(v) ? v->unit : nullptr; }
// Gives access to the object's own array. A parameter that a caller stores there will be freed by
// pe_vertcs_del.
pe_parameter_t **pe_vertcs_parameters_ptr(pe_vertcs_t *v) { return pe_vertcs_p(v) ? v->parameters : nullptr; }
// An invalid v still fills the slots of out, with nulls. The parameters remain the property of v.
void pe_vertcs_parameters(const pe_vertcs_t *v, pe_parameter_t *out[PE_PARM_MAX]) {
  if (!out) return;
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = pe_vertcs_p(v) ? v->parameters[i] : nullptr;
}
int pe_vertcs_model(const pe_vertcs_t *v) {
  if (!pe_vertcs_p(v)) return -1;
  // The result is 2 for a datum and 1 for a vertical datum, the two kinds that the field can hold;
  // -1 above marks an invalid object.
  return pe_datum_p(v->datum) ? 2 : 1;
}

pe_vertcs_t *pe_vertcs_clone(const pe_vertcs_t *v) {
  if (!pe_vertcs_p(v)) return nullptr;
  void *d = pe_hvdatum_clone(v->datum);
  pe_unit_t *u = pe_linunit_clone(v->unit);
  pe_parameter_t *parms[PE_PARM_MAX];
  const bool ok_p = pe_impl::clone_parameters(v->parameters, parms);
  // The copies are tested together, so that one cleanup serves each kind of failure, a refusal by
  // the constructor included.
  pe_vertcs_t *c = (d && u && ok_p) ? pe_vertcs_new(v->hdr.name, d, parms, u) : nullptr;
  if (!c) {
    pe_hvdatum_del(d);
    pe_linunit_del(u);
    // parms has no defined content unless the cloning succeeded.
    if (ok_p) pe_impl::free_parameters(parms);
    return nullptr;
  }
  // c owns the copies by now, so on failure deleting c is enough and the pieces must not be freed
  // again.
  if (!pe_impl::clone_identity_with_metadata(c, v)) {
    pe_vertcs_del(c);
    return nullptr;
  }
  return c;
}

// Gives the same system measured in another linear unit. A converted copy does not take over the
// identity and metadata of v, as clone_identity_with_metadata is called only by the plain clone.
pe_vertcs_t *pe_vertcs_clone_alterunits(const pe_vertcs_t *v, const pe_unit_t *linunit) {
  if (!pe_vertcs_p(v)) return nullptr;
  // An invalid unit, or one with an equal factor, calls for no conversion and gives a plain copy.
  // That copy keeps the unit of v and not the one passed in.
  if (!pe_linunit_p(linunit) || pe_double_eq(linunit->factor, v->unit->factor)) return pe_vertcs_clone(v);
  void *d = pe_hvdatum_clone(v->datum);
  pe_unit_t *u = pe_linunit_clone(linunit);
  pe_parameter_t *parms[PE_PARM_MAX];
  const bool ok_p = pe_impl::clone_parameters(v->parameters, parms);
  // Slot 0 holds the vertical shift as a length in the system's unit, so its number must change
  // for the length to stay the same. From metres (factor 1) to feet (factor 0.3048) a shift of
  // 3.048 becomes 3.048 * 1 / 0.3048 = 10. Only the cloned parameter is changed, so v is
  // untouched.
  if (ok_p && parms[0]) parms[0]->value *= v->unit->factor / linunit->factor;
  pe_vertcs_t *c = (d && u && ok_p) ? pe_vertcs_new(v->hdr.name, d, parms, u) : nullptr;
  if (!c) {
    pe_hvdatum_del(d);
    pe_linunit_del(u);
    if (ok_p) pe_impl::free_parameters(parms);
  }
  return c;
}

// Frees the parts along with the object, so pointers fetched earlier through the getters are dead
// afterwards.
void pe_vertcs_del(pe_vertcs_t *v) {
  if (!pe_vertcs_p(v)) return;
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(v));
  pe_metadata_del(v->metadata);
  pe_hvdatum_del(v->datum);
  pe_impl::free_parameters(v->parameters);
  pe_linunit_del(v->unit);
  pe_impl::free_object(v);
}

// Names are compared without regard to case. Authority, display name and metadata are left out of
// the comparison.
int pe_vertcs_eq(const pe_vertcs_t *a, const pe_vertcs_t *b) {
  return pe_vertcs_p(a) && pe_vertcs_p(b) && pe_impl::parameters_equal(a->parameters, b->parameters) &&
         pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 && pe_hvdatum_eq(a->datum, b->datum) &&
         pe_linunit_eq(a->unit, b->unit);
}

PE_IMPL_TO_STRING_ROW(vertcs, pe_vertcs_t, pe_vertcs_p, write_vertcs)
PE_IMPL_FROM_STRING_ROW(vertcs, pe_vertcs_t, PE_TYPE_VERTCS)
PE_IMPL_FROM_WKT(vertcs, pe_vertcs_t, "vertcs", nullptr, pe_impl::Second_keyword::none)

pe_vertcs_t *pe_vertcs_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  static const char *const kw[] = {"vertcs", nullptr};
  const char *fn = "pe_vertcs_from_tokens";
  Wkt_walk w(list, fn, err);
  // A wrong start ends here, before any part has been made, so no cleanup is needed.
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *a = nullptr, *d = nullptr, *m = nullptr, *dat = nullptr, *u = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  // DATUM and VDATUM (or VERT_DATUM) fill the same variable, and the unit is accepted as LINUNIT
  // or plain UNIT, both through the linear reader. The 6 passed to scan_subs below must match the
  // number of rows.
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(408, pe_datum_from_tokens, dat, "datum"),
      PE_WKT_SUB(408, pe_vdatum_from_tokens, dat, "vdatum", "VERT_DATUM"),
      PE_WKT_SUB(409, pe_linunit_from_tokens, u, "linunit", "unit"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
  };
  // PARAMETER can occur several times, so it is handled here and not in the table. A result of -1
  // leaves the token to the scan, while a parameter that fails or is refused still returns nxt, so
  // that the scan moves past it.
  pe_impl::scan_subs(w, w.first_value(), subs, 6, auth, [&](int i) -> int {
    if (!w.is_keyword(i, "parameter") || !w.is_element(i)) return -1;
    int nxt = w.skip(i);
    pe_parameter_t *prm = pe_parameter_from_tokens(list, auth, i, &nxt, err);
    if (!prm)
      w.fail();
    else
      parameter_slot(w, prm, parms, PE_TYPE_VERTCS);
    return nxt;
  });
  // Datum and unit are both required, and one text can get both reports: 437 for the datum and 438
  // for the unit.
  if (!w.must_stop()) {
    if (!dat) w.report(437);
    if (!u) w.report(438);
  }
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    char name_read[PE_NAME_LEN];
    // Keeps the name as it stood in the text, because the warnings below quote that and not the
    // name which the synonym lookup returns.
    pe_impl::copy_text(name_read, w.name(), PE_NAME_LEN);
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_VERTCS, w.name(), auth, fb, orig);
    pe_vertcs_t *v = pe_vertcs_new_errext(name, dat, parms, static_cast<pe_unit_t *>(u), err);
    if (v) {
      // The warnings below have to come after the constructor, because it clears err at its start.
      // A text without any PARAMETER gets both warnings and still yields a system, with slots 0
      // and 1 empty, so users of the system must expect nulls there.
      pe_impl::adopt_read_parts(v, orig, a, d);
      v->metadata = static_cast<pe_metadata_t *>(m);
      // Tolerated gaps: the system is made, the record keeps a warning.
      if (!parms[0])
        pe_err_arg(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_TEXT,
                   PE_ERR_MISSING_VERTICAL_SHIFT_PARAMETER_IN_WKT_STRING, fn, 's', name_read);
      if (!parms[1])
        pe_err_arg(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_TEXT,
                   PE_ERR_MISSING_DIRECTION_PARAMETER_IN_WKT_STRING, fn, 's', name_read);
      return v;
    }
  }
  // Reached after a failed scan and after a refused construction; in both cases the parts have no
  // other owner.
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_hvdatum_del(dat);
  pe_linunit_del(static_cast<pe_unit_t *>(u));
  pe_impl::free_parameters(parms);
  return nullptr;
}

// ---- combined coordinate systems -------------------------------------------

int pe_hvcoordsys_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_HVCOORDSYS); }

// The other constructors of this kind end here. Both pointers pass to the object on success only.
pe_hvcoordsys_t *pe_hvcoordsys_new_extended_errext(const char *name, void *horizontal, pe_vertcs_t *vertical,
                                                   pe_errext_t *err) {
  const char *fn = "pe_hvcoordsys_new_extended_errext";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  // At least one part must be given, and each given part must be valid. A horizontal system alone
  // passes, but a valid one next to an invalid vertical system is refused.
  if ((!horizontal && !vertical) || (horizontal && !pe_coordsys_p(horizontal)) ||
      (vertical && !pe_vertcs_p(vertical))) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_COORDSYS_AND_VERTCS_OBJECT_ARGUMENTS, fn, 's', name);
    return nullptr;
  }
  auto *h = pe_impl::alloc_kind<pe_hvcoordsys_t>(PE_TYPE_HVCOORDSYS, name);
  if (!h) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  h->coordsys = horizontal;
  h->vertcs = vertical;
  return h;
}

pe_hvcoordsys_t *pe_hvcoordsys_new_extended(const char *name, void *horizontal, pe_vertcs_t *vertical) {
  return pe_hvcoordsys_new_extended_errext(name, horizontal, vertical, nullptr);
}
// The null name becomes an empty one, and that decides the text form: as long as no other identity
// is added, the pair is written as its joined parts and not as an HVCOORDSYS element.
pe_hvcoordsys_t *pe_hvcoordsys_new_errext(void *horizontal, pe_vertcs_t *vertical, pe_errext_t *err) {
  return pe_hvcoordsys_new_extended_errext(nullptr, horizontal, vertical, err);
}
pe_hvcoordsys_t *pe_hvcoordsys_new(void *horizontal, pe_vertcs_t *vertical) {
  return pe_hvcoordsys_new_extended_errext(nullptr, horizontal, vertical, nullptr);
}

PE_IMPL_STANDARD_ROW(hvcoordsys, pe_hvcoordsys_t, pe_hvcoordsys_p)
PE_IMPL_METADATA_ROW(hvcoordsys, pe_hvcoordsys_t, pe_hvcoordsys_p, metadata)

void *pe_hvcoordsys_coordsys(const pe_hvcoordsys_t *h) { return pe_hvcoordsys_p(h) ? h->coordsys : nullptr; }
pe_vertcs_t *pe_hvcoordsys_vertcs(const pe_hvcoordsys_t *h) {
  return pe_hvcoordsys_p(h) ? h->vertcs : nullptr;
}

pe_hvcoordsys_t *pe_hvcoordsys_clone(const pe_hvcoordsys_t *h) {
  if (!pe_hvcoordsys_p(h)) return nullptr;
  // A part that the original lacks is no failure. The test below therefore sets each copy against
  // its original: null from null is fine, null from a real part is not.
  void *cs = h->coordsys ? pe_coordsys_clone(h->coordsys) : nullptr;
  pe_vertcs_t *v = h->vertcs ? pe_vertcs_clone(h->vertcs) : nullptr;
  pe_hvcoordsys_t *c =
      ((cs || !h->coordsys) && (v || !h->vertcs)) ? pe_hvcoordsys_new_extended(h->hdr.name, cs, v) : nullptr;
  if (!c) {
    pe_coordsys_del(cs);
    pe_vertcs_del(v);
    return nullptr;
  }
  if (!pe_impl::clone_identity_with_metadata(c, h)) {
    pe_hvcoordsys_del(c);
    return nullptr;
  }
  return c;
}

void pe_hvcoordsys_del(pe_hvcoordsys_t *h) {
  if (!pe_hvcoordsys_p(h)) return;
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(h));
  pe_metadata_del(h->metadata);
  pe_coordsys_del(h->coordsys);
  pe_vertcs_del(h->vertcs);
  pe_impl::free_object(h);
}

// The name is not compared, unlike in the other kinds: a named pair and an unnamed one with equal
// parts are equal.
int pe_hvcoordsys_eq(const pe_hvcoordsys_t *a, const pe_hvcoordsys_t *b) {
  if (!pe_hvcoordsys_p(a) || !pe_hvcoordsys_p(b)) return 0;
  if ((a->coordsys || b->coordsys) && !pe_coordsys_eq(a->coordsys, b->coordsys)) return 0;
  // Two pairs without a vertical part are equal once they get here, since their horizontal parts
  // have already matched.
  if (!a->vertcs && !b->vertcs) return 1;
  return pe_vertcs_eq(a->vertcs, b->vertcs);
}

int pe_hvcoordsys_to_string_auth_len(pe_hvcoordsys_t *h, const char *auth, int flags, int len, char *buf) {
  if (!buf) return -1;
  // The buffer is emptied before the object is checked, so an invalid object leaves an empty text
  // and not old content.
  buf[0] = '\0';
  if (!pe_hvcoordsys_p(h)) return -1;
  // A negative len stands for a buffer of PE_BUFFER_MAX characters.
  if (len < 0) len = PE_BUFFER_MAX;
  if (flags & PE_STR_XML) return pe_impl::xml_object_to_buf(h, auth, flags, len, buf);
  // Name, display name, metadata and authority have no place in the joined form, so having one of
  // them calls for the full element.
  if (h->hdr.name[0] || h->dispname || h->metadata || h->authority)
    return pe_impl::wkt_write_top(h, write_hvcoordsys, auth, flags, len, buf);
  // Unnamed: the horizontal text and the vertical text joined by a comma,
  // each written (and laid out) as a top-level text.
  std::string parts[2];
  void *objs[2] = {h->coordsys, h->vertcs};
  for (int i = 0; i < 2; ++i) {
    if (!objs[i]) continue;
    std::string tmp(PE_BUFFER_MAX, '\0');
    // The first try uses PE_BUFFER_MAX; a positive result is the length needed and sets the size
    // of the next try, with one more for the terminating zero. Three tries bound the loop. A part
    // that fails stays empty and adds neither text nor comma.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int rc = pe_object_to_string_auth_len(objs[i], auth, flags & ~PE_STR_NESTED,
                                                  static_cast<int>(tmp.size()), &tmp[0]);
      if (rc == 0) {
        parts[i] = tmp.c_str();
        break;
      }
      if (rc < 0) break;
      tmp.assign(static_cast<size_t>(rc) + 1, '\0');
    }
  }
  // The extra 1 is for the comma. Parts of 300 and 200 characters make 501, and the terminating
  // zero raises the need to 502, so a len of 501 gives an empty buffer and returns 501. A second
  // call with the returned length plus one fits.
  const size_t total = parts[0].size() + parts[1].size() + 1;
  std::string joined = parts[0];
  if (!parts[0].empty() && !parts[1].empty()) joined += ',';
  joined += parts[1];
  if (total + 1 > static_cast<size_t>(len)) {
    buf[0] = '\0';
    return static_cast<int>(total);
  }
  std::memcpy(buf, joined.c_str(), joined.size() + 1);
  return 0;
}

int pe_hvcoordsys_to_string_len(pe_hvcoordsys_t *h, int flags, int len, char *buf) {
  return pe_hvcoordsys_to_string_auth_len(h, nullptr, flags, len, buf);
}
// The buffer must hold PE_BUFFER_MAX characters, since no length is passed in. The result code is
// dropped, so a caller who needs to know whether the text fitted should use the _len form.
char *pe_hvcoordsys_to_string_auth_ext(pe_hvcoordsys_t *h, const char *auth, int flags, char *buf) {
  pe_hvcoordsys_to_string_auth_len(h, auth, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_hvcoordsys_to_string_ext(pe_hvcoordsys_t *h, int flags, char *buf) {
  pe_hvcoordsys_to_string_auth_len(h, nullptr, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_hvcoordsys_to_string_auth(pe_hvcoordsys_t *h, const char *auth, char *buf) {
  pe_hvcoordsys_to_string_auth_len(h, auth, 0, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_hvcoordsys_to_string(pe_hvcoordsys_t *h, char *buf) {
  pe_hvcoordsys_to_string_auth_len(h, nullptr, 0, PE_BUFFER_MAX, buf);
  return buf;
}

// read_wkt is given a reader that returns void *, and a function with another return type cannot
// stand in for it directly, so this one forwards the call.
static void *hvcoordsys_tokens_thunk(const pe_wkt_tokens_t *l, const char *a, int f, int *n, pe_errext_t *e) {
  return pe_hvcoordsys_from_tokens(l, a, f, n, e);
}

// There are two routes. A text that holds an HVCOORDSYS or COMPD_CS element is read as that one
// element; any other text is searched for a horizontal and a vertical element, which are read
// separately and joined into an unnamed pair.
pe_hvcoordsys_t *pe_hvcoordsys_from_wkt_errext(const char *text, const char *auth, pe_errext_t *err) {
  const char *fn = "pe_hvcoordsys_from_wkt_errext";
  // The element read is the one the text holds, whichever keyword comes
  // first as a mention: a part's name may say "hvcoordsys" in a COMPD_CS.
  const char *keyword = pe_wkt_holds_element(text, "hvcoordsys") ? "hvcoordsys"
                        : pe_wkt_holds_element(text, "COMPD_CS") ? "COMPD_CS"
                                                                 : nullptr;
  if (keyword) {
    auto *h = static_cast<pe_hvcoordsys_t *>(pe_impl::read_wkt(text, auth, err, keyword, "COMPD_CS",
                                                               pe_impl::Second_keyword::on_not_found, fn,
                                                               hvcoordsys_tokens_thunk));
    // The element's brackets may close before a part the text goes on to
    // hold ("COMPD_CS["C",VERTCS[…]]],GEOGCS[…]"): read without it, the text
    // would stand for another system.
    if (h &&
        ((!h->coordsys && (pe_wkt_holds_element(text, "projcs") || pe_wkt_holds_element(text, "geogcs"))) ||
         (!h->vertcs && pe_wkt_holds_element(text, "vertcs")))) {
      // The pair owns the part that was read, so deleting it frees that part too.
      pe_hvcoordsys_del(h);
      pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_EXPECTING_OR_IN_WKT_STRING, fn);
      return nullptr;
    }
    return h;
  }
  // Each part is read from its element, not from a mention of its keyword:
  // a name or an authority may say "projcs" in a text whose horizontal
  // system is a GEOGCS, or "COMPD_CS" in an unnamed combined text.
  void *horizontal = nullptr;
  // PROJCS is looked for first because it contains a GEOGCS of its own. g stays null when a PROJCS
  // is found, so a projected system that does not read is not replaced by the geographic one
  // inside it.
  const char *p = pe_wkt_holds_element(text, "projcs");
  const char *g = p ? nullptr : pe_wkt_holds_element(text, "geogcs");
  if (p)
    horizontal = pe_projcs_from_string_auth_errext(p, auth, err);
  else if (g)
    horizontal = pe_geogcs_from_string_auth_errext(g, auth, err);
  // Found but not read is kept apart from not found: the second is allowed, the first is not.
  const bool horizontal_unread = !horizontal && (p || g);
  // The vertical reader clears the record: the horizontal failure is kept.
  pe_errext_t horizontal_err{};
  if (horizontal_unread && err) horizontal_err = *err;
  pe_vertcs_t *vertical = nullptr;
  const char *v = pe_wkt_holds_element(text, "vertcs");
  if (v) vertical = pe_vertcs_from_string_auth_errext(v, auth, err);
  const bool vertical_unread = !vertical && v;
  // With nothing read there is one common error, even if an element was found and its own reader
  // failed on it.
  if (!horizontal && !vertical) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_MISSING_BOTH_COORDSYS_AND_VERTCS_IN_WKT_STRING, fn);
    return nullptr;
  }
  // Either system may be missing, but one whose element does not read fails
  // the text: without it the text would stand for another system.
  if (horizontal_unread || vertical_unread) {
    // If only the vertical part failed, err still stands as its reader left it. One of the two
    // systems does exist here, since the case of neither has returned above, and it is freed
    // because no pair will own it.
    if (horizontal_unread && err) *err = horizontal_err;
    pe_coordsys_del(horizontal);
    pe_vertcs_del(vertical);
    return nullptr;
  }
  pe_hvcoordsys_t *h = pe_hvcoordsys_new(horizontal, vertical);
  if (!h) {
    pe_coordsys_del(horizontal);
    pe_vertcs_del(vertical);
    return nullptr;
  }
  // The pair was put together here and not by the token reader, so its status has to be set by
  // hand.
  h->hdr.status = PE_STATUS_STRING;
  return h;
}

PE_IMPL_FROM_STRING_ROW(hvcoordsys, pe_hvcoordsys_t, PE_TYPE_HVCOORDSYS)

pe_hvcoordsys_t *pe_hvcoordsys_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first,
                                           int *next, pe_errext_t *err) {
  // The two keywords are read alike and give the same kind of object.
  static const char *const kw[] = {"hvcoordsys", "COMPD_CS", nullptr};
  Wkt_walk w(list, "pe_hvcoordsys_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *a = nullptr, *d = nullptr, *m = nullptr, *cs = nullptr, *v = nullptr;
  // PROJCS and GEOGCS share cs, so the pair has one horizontal system whichever keyword names it.
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
      PE_WKT_SUB(404, pe_projcs_from_tokens, cs, "projcs"),
      PE_WKT_SUB(404, pe_geogcs_from_tokens, cs, "geogcs"),
      PE_WKT_SUB(418, pe_vertcs_from_tokens, v, "vertcs"),
  };
  // A part where the name should be ("COMPD_CS[GEOGCS[…],VERTCS[…]]") would
  // be taken for the name, and the system read without it.
  const bool part_as_name =
      w.is_element(first + 1) && (w.is_keyword(first + 1, "projcs") || w.is_keyword(first + 1, "geogcs") ||
                                  w.is_keyword(first + 1, "vertcs"));
  // Token first + 1 is where the name belongs. With a part found there the scan is skipped, so
  // nothing is created that would have to be freed.
  if (part_as_name)
    w.report(PE_ERR_NAME_NOT_FOUND_IN_WKT_STRING);
  else
    pe_impl::scan_subs(w, w.first_value(), subs, 6, auth);
  // One part is enough; 430 is for a text that has neither.
  if (!w.must_stop() && !cs && !v) w.report(430);
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_HVCOORDSYS, w.name(), auth, fb, orig);
    pe_hvcoordsys_t *h = pe_hvcoordsys_new_extended_errext(name, cs, static_cast<pe_vertcs_t *>(v), err);
    if (h) {
      pe_impl::adopt_read_parts(h, orig, a, d);
      h->metadata = static_cast<pe_metadata_t *>(m);
      return h;
    }
  }
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_coordsys_del(cs);
  pe_vertcs_del(static_cast<pe_vertcs_t *>(v));
  return nullptr;
}

// ---- adjusted horizontal coordinate systems --------------------------------

int pe_adjhcs_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_ADJHCS); }

// The four parts are all required, and they pass to the object on success only.
pe_adjhcs_t *pe_adjhcs_new_errext(const char *name, void *coordsys, pe_htmethod_t *method, pe_array_t *values,
                                  pe_unit_t *unit, pe_errext_t *err) {
  const char *fn = "pe_adjhcs_new_errext";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  // values is tested before method, which differs from the order of the arguments: with both
  // invalid the error is 325 and not 336.
  const int bad = !pe_coordsys_p(coordsys) ? 338
                  : !pe_array_p(values)    ? 325
                  : !pe_htmethod_p(method) ? 336
                  : !pe_unit_p(unit)       ? 324
                                           : 0;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, fn, 's', name);
    return nullptr;
  }
  auto *a = pe_impl::alloc_kind<pe_adjhcs_t>(PE_TYPE_ADJHCS, name);
  if (!a) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  a->coordsys = coordsys;
  a->method = method;
  a->values = values;
  a->unit = unit;
  return a;
}

pe_adjhcs_t *pe_adjhcs_new(const char *name, void *coordsys, pe_htmethod_t *method, pe_array_t *values,
                           pe_unit_t *unit) {
  return pe_adjhcs_new_errext(name, coordsys, method, values, unit, nullptr);
}

// Only the header and display name rows are used, because this kind has no authority or metadata
// to hand out.
PE_IMPL_HEADER_ROW(adjhcs, pe_adjhcs_t, pe_adjhcs_p)
PE_IMPL_DISPNAME_ROW(adjhcs, pe_adjhcs_t, pe_adjhcs_p)

void *pe_adjhcs_coordsys(const pe_adjhcs_t *a) { return pe_adjhcs_p(a) ? a->coordsys : nullptr; }
pe_htmethod_t *pe_adjhcs_htmethod(const pe_adjhcs_t *a) { return pe_adjhcs_p(a) ? a->method : nullptr; }
pe_array_t *pe_adjhcs_array(const pe_adjhcs_t *a) { return pe_adjhcs_p(a) ? a->values : nullptr; }
pe_unit_t *pe_adjhcs_unit(const pe_adjhcs_t *a) { return pe_adjhcs_p(a) ? a->unit : nullptr; }

pe_adjhcs_t *pe_adjhcs_clone(const pe_adjhcs_t *a) {
  if (!pe_adjhcs_p(a)) return nullptr;
  void *cs = pe_coordsys_clone(a->coordsys);
  pe_htmethod_t *m = pe_htmethod_clone(a->method);
  pe_array_t *v = pe_array_clone(a->values);
  // The unit can be angular or linear, so it is copied, and later freed, through the general
  // object functions.
  pe_unit_t *u = static_cast<pe_unit_t *>(pe_object_clone(a->unit));
  pe_adjhcs_t *c = (cs && m && v && u) ? pe_adjhcs_new(a->hdr.name, cs, m, v, u) : nullptr;
  if (!c) {
    pe_coordsys_del(cs);
    pe_htmethod_del(m);
    pe_array_del(v);
    pe_object_del(u);
    return nullptr;
  }
  // The other kinds call clone_identity_with_metadata at this point; without a metadata member,
  // the header fields and the display name are copied one after the other.
  pe_impl::copy_header_fields(&c->hdr, &a->hdr, false);
  // A display name that cannot be copied fails the whole clone, and deleting c frees the four
  // parts it already owns.
  if (a->dispname && !(c->dispname = pe_dispname_clone(a->dispname))) {
    pe_adjhcs_del(c);
    return nullptr;
  }
  return c;
}

// authority is left out here because it stays empty for this kind, so the display name is freed
// directly.
void pe_adjhcs_del(pe_adjhcs_t *a) {
  if (!pe_adjhcs_p(a)) return;
  pe_dispname_del(a->dispname);
  pe_coordsys_del(a->coordsys);
  pe_htmethod_del(a->method);
  pe_array_del(a->values);
  pe_object_del(a->unit);
  pe_impl::free_object(a);
}

// The values and the unit count as well as the name, system and method; the display name does not.
int pe_adjhcs_eq(const pe_adjhcs_t *a, const pe_adjhcs_t *b) {
  return pe_adjhcs_p(a) && pe_adjhcs_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         pe_coordsys_eq(a->coordsys, b->coordsys) && pe_htmethod_eq(a->method, b->method) &&
         pe_array_eq(a->values, b->values) && pe_unit_eq(a->unit, b->unit);
}

PE_IMPL_TO_STRING_ROW(adjhcs, pe_adjhcs_t, pe_adjhcs_p, write_adjhcs)
PE_IMPL_FROM_WKT(adjhcs, pe_adjhcs_t, "adjhcs", nullptr, pe_impl::Second_keyword::none)
PE_IMPL_FROM_STRING_SHORT(adjhcs, pe_adjhcs_t)

pe_adjhcs_t *pe_adjhcs_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  void *r = nullptr;
  // A true result means that the answer is already in r, which is returned as it is; otherwise the
  // text is read as WKT.
  if (pe_impl::common_read_start(text, PE_TYPE_ADJHCS, auth, err, "pe_adjhcs_from_string_auth_errext", r))
    return static_cast<pe_adjhcs_t *>(r);
  return pe_adjhcs_from_wkt_errext(text, auth, err);
}

pe_adjhcs_t *pe_adjhcs_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  static const char *const kw[] = {"adjhcs", nullptr};
  Wkt_walk w(list, "pe_adjhcs_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *d = nullptr, *cs = nullptr, *m = nullptr, *v = nullptr, *u = nullptr;
  // PROJCS and GEOGCS share cs, and the three unit keywords share u, each with its own reader.
  // There is no row for an authority, since this kind has none. The 8 passed below must match the
  // number of rows.
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(404, pe_projcs_from_tokens, cs, "projcs"),
      PE_WKT_SUB(404, pe_geogcs_from_tokens, cs, "geogcs"),
      PE_WKT_SUB(407, pe_htmethod_from_tokens, m, "htmethod"),
      PE_WKT_SUB(402, pe_array_from_tokens, v, "array"),
      PE_WKT_SUB(416, pe_angunit_from_tokens, u, "angunit"),
      PE_WKT_SUB(416, pe_linunit_from_tokens, u, "linunit"),
      PE_WKT_SUB(416, pe_unit_from_tokens, u, "unit"),
  };
  pe_impl::scan_subs(w, w.first_value(), subs, 8, auth);
  // Each missing part is reported on its own: a text with only a PROJCS gets 436, 428 and 446.
  if (!w.must_stop()) {
    if (!cs) w.report(429);
    if (!m) w.report(436);
    if (!v) w.report(428);
    if (!u) w.report(446);
  }
  if (!w.failed()) {
    // The name is used as read, without the synonym lookup that the other readers make.
    pe_adjhcs_t *a = pe_adjhcs_new_errext(w.name(), cs, static_cast<pe_htmethod_t *>(m),
                                          static_cast<pe_array_t *>(v), static_cast<pe_unit_t *>(u), err);
    if (a) {
      // The display name is attached only after the constructor has succeeded; until then d
      // belongs to this function and is freed below on failure.
      a->hdr.status = PE_STATUS_STRING;
      a->dispname = static_cast<pe_dispname_t *>(d);
      return a;
    }
  }
  // A refused construction ends up here as well, with the parts still owned by this function. u
  // goes through pe_object_del because any of three readers may have made it.
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_coordsys_del(cs);
  pe_htmethod_del(static_cast<pe_htmethod_t *>(m));
  pe_array_del(static_cast<pe_array_t *>(v));
  pe_object_del(u);
  return nullptr;
}

}  // extern "C"
