// XML converters of authorities, display names, metadata, units and arrays.
#include "pe/pe_array.h"
#include "pe/pe_units.h"
#include "units/unit_impl.h"
#include "xml/xml_impl.h"

#include <vector>

using pe_impl::Xml_reader;

namespace {

const char *unit_element(uint32_t type) {
  switch (type) {
    case PE_TYPE_LINUNIT:
      return "LINUNIT";
    case PE_TYPE_ANGUNIT:
      return "ANGUNIT";
    case PE_TYPE_AREAUNIT:
      return "AREAUNIT";
    default:
      return "UNIT";
  }
}

// Callers have already checked that u is a unit. The element name follows the type stored in the
// unit, not the function that was called.
pe_xd_t *from_unit(pe_unit_t *u, const char *auth, int flags) {
  const pe_impl::Xml_flags f = pe_impl::xml_flags(flags);
  char nbuf[PE_NAME_LEN];
  pe_xd_t *n =
      pe_impl::xml_element(unit_element(u->hdr.type),
                           pe_impl::xml_name(&u->hdr, static_cast<int>(u->hdr.type), auth, flags, nbuf));
  if (!n) return nullptr;
  bool ok = true;
  if (flags & PE_STR_UNIT_TEXTS) {
    char t[3 * PE_NAME_LEN];
    const struct {
      const char *name;
      const pe_uchar *text;
    } texts[] = {{"display", u->display}, {"plural", u->plural}, {"abbr", u->abbr}};
    for (const auto &x : texts) {
      pe_str_uni_to_utf8(t, x.text, sizeof t);
      // Empty texts are left out, which loses nothing because to_unit reads a missing attribute as
      // an empty string. Once one attribute has failed, the remaining ones are skipped.
      if (t[0]) ok = ok && pe_impl::xml_attr(n, x.name, t);
    }
  }
  ok = ok && pe_impl::xml_attr_num(n, "factor", u->factor);
  // The node is not yet in any tree, so it must be freed here together with the attributes it
  // already has.
  if (!ok) {
    pe_xd_free_list(n);
    return nullptr;
  }
  pe_impl::xml_add_subobjects(n, f, u->dispname,
                              pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(u)));
  return n;
}

// The shared signature of the four unit constructors, which lets to_unit serve them all. The
// strings are name, display, plural and abbr, in that order; swapping two of them would still
// compile.
typedef pe_unit_t *(*Unit_maker)(const char *, const char *, const char *, const char *, double,
                                 pe_errext_t *);

// Reads the attributes and children of node and passes them to make. The element name is not
// checked, so the caller has to choose the right constructor. On failure the result is null.
pe_unit_t *to_unit(pe_xd_t *node, const char *auth, pe_errext_t *err, const char *fn, Unit_maker make) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{fn, err, pe_xd_get_attr(node, "name", "")};
  const char *factor = pe_xd_get_attr(node, "factor", nullptr);
  // The factor has no default: without it the unit would have no defined size, so the element is
  // refused before any child is read.
  if (!factor) {
    r.report(455);
    return nullptr;
  }
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  // Children of other types are skipped, and the loop ends at the first child that fails to read.
  for (pe_xd_t *c = node->child; c && !r.failed; c = c->next) {
    const int t = pe_name_to_type(c->name);
    if (t == PE_TYPE_AUTHORITY)
      pe_impl::xml_read_authority(r, c, auth, a);
    else if (t == PE_TYPE_DISPNAME)
      pe_impl::xml_read_dispname(r, c, auth, d);
  }
  pe_unit_t *u = r.failed
                     ? nullptr
                     : make(r.name, pe_xd_get_attr(node, "display", ""), pe_xd_get_attr(node, "plural", ""),
                            pe_xd_get_attr(node, "abbr", ""), pe_atod(factor), err);
  // Until a unit exists, the authority and display name belong to this function, so they are
  // deleted on every failure. After success the unit holds them.
  if (!u) {
    pe_authority_del(a);
    pe_dispname_del(d);
    return nullptr;
  }
  u->authority = a;
  u->dispname = d;
  return u;
}

}  // namespace

extern "C" {

// The code is always written, but the version only if it is not empty. pe_xml_xd_to_authority
// matches this: it requires name and code and reads a missing version as empty.
pe_xd_t *pe_xml_xd_from_authority(pe_authority_t *a) {
  if (!pe_authority_p(a)) return nullptr;
  pe_xd_t *n = pe_xd_new_item_e("AUTHORITY", "", 0x20);
  if (!n) return nullptr;
  bool ok =
      pe_impl::xml_attr(n, "authname", a->hdr.name) && pe_impl::xml_attr_int(n, "authcode", a->authcode);
  if (ok && a->version[0]) ok = pe_impl::xml_attr(n, "authver", a->version);
  if (!ok) {
    pe_xd_free_list(n);
    return nullptr;
  }
  return n;
}

pe_authority_t *pe_xml_xd_to_authority(pe_xd_t *node, const char *, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  const char *name = pe_xd_get_attr(node, "authname", nullptr);
  if (!name) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_MISSING_AUTHORITY_NAME,
               "pe_xml_xd_to_authority");
    return nullptr;
  }
  // Name and code are tested for presence alone. The name is checked first, so that the message
  // about a missing code can say which authority it concerns.
  const char *code = pe_xd_get_attr(node, "authcode", nullptr);
  if (!code) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_MISSING_AUTHORITY_CODE,
               "pe_xml_xd_to_authority", 's', name);
    return nullptr;
  }
  return pe_authority_new_errext(name, pe_atoi(code), pe_xd_get_attr(node, "authver", ""), err);
}

pe_xd_t *pe_xml_xd_from_dispname(pe_dispname_t *d) {
  if (!pe_dispname_p(d)) return nullptr;
  pe_xd_t *n = pe_xd_new_item_e("DISPNAME", "", 0x20);
  char utf8[3 * PE_NAME_LEN];
  pe_str_uni_to_utf8(utf8, d->text, sizeof utf8);
  // A failed allocation leaves n null, which skips this branch and is returned as it is.
  if (n && !pe_impl::xml_attr(n, "uname", utf8)) {
    pe_xd_free_list(n);
    return nullptr;
  }
  return n;
}

pe_dispname_t *pe_xml_xd_to_dispname(pe_xd_t *node, const char *, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  // A missing uname is passed on as an empty text, so whether that is acceptable is up to the
  // constructor.
  return pe_dispname_new_errext(pe_xd_get_attr(node, "uname", ""), err);
}

pe_xd_t *pe_xml_xd_from_metadata(pe_metadata_t *m, const char *, int flags) {
  if (!pe_metadata_p(m)) return nullptr;
  const pe_impl::Xml_flags f = pe_impl::xml_flags(flags);
  pe_xd_t *n = pe_impl::xml_element("METADATA", m->hdr.name);
  if (!n) return nullptr;
  // The chain of && stops at the first attribute that cannot be added, and the partly filled
  // element is then freed as a whole.
  const bool ok =
      pe_impl::xml_attr_num(n, "llon", m->extent.llon) && pe_impl::xml_attr_num(n, "slat", m->extent.slat) &&
      pe_impl::xml_attr_num(n, "rlon", m->extent.rlon) && pe_impl::xml_attr_num(n, "nlat", m->extent.nlat) &&
      pe_impl::xml_attr_num(n, "primem", m->extent.primem) &&
      pe_impl::xml_attr_num(n, "factor", m->extent.factor) &&
      pe_impl::xml_attr_num(n, "accuracy", m->accuracy) && pe_impl::xml_attr_int(n, "areacode", m->areacode);
  if (!ok) {
    pe_xd_free_list(n);
    return nullptr;
  }
  // Metadata is written without a display name, hence the null; the reader below likewise looks
  // for an authority only.
  pe_impl::xml_add_subobjects(n, f, nullptr, pe_metadata_authority(m));
  return n;
}

// The four limits are required, while the other numbers have defaults. The authority is attached
// last, once the object exists.
pe_metadata_t *pe_xml_xd_to_metadata(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_metadata", err, pe_xd_get_attr(node, "name", "")};
  double lim[4] = {0, 0, 0, 0};
  // The order must match the initializer of the extent below, where lim[0] to lim[3] are filled in
  // by position.
  const char *names[4] = {"llon", "slat", "rlon", "nlat"};
  // The loop runs through all four names even after one is missing; the test behind it stops
  // before any half-filled extent is used.
  for (int i = 0; i < 4; ++i) {
    const char *v = pe_xd_get_attr(node, names[i], nullptr);
    if (!v)
      r.report(471);
    else
      lim[i] = pe_atod(v);
  }
  if (r.failed) return nullptr;
  // If absent, primem is 0 and factor is pi/180, the number of radians in a degree, so the limits
  // then count as degrees.
  pe_gcs_extent_t e = {lim[0],
                       lim[1],
                       lim[2],
                       lim[3],
                       pe_atod(pe_xd_get_attr(node, "primem", "0.0")),
                       pe_atod(pe_xd_get_attr(node, "factor", "0.017453292519943295"))};
  pe_authority_t *a = nullptr;
  for (pe_xd_t *c = node->child; c && !r.failed; c = c->next)
    if (pe_name_to_type(c->name) == PE_TYPE_AUTHORITY) pe_impl::xml_read_authority(r, c, auth, a);
  pe_metadata_t *m =
      r.failed ? nullptr
               : pe_metadata_new_errext(r.name, &e, pe_atod(pe_xd_get_attr(node, "accuracy", "999.0")),
                                        pe_atoi(pe_xd_get_attr(node, "areacode", "0")), err);
  // The authority has no owner yet if construction failed or was never tried, so it is deleted
  // here.
  if (!m) {
    pe_authority_del(a);
    return nullptr;
  }
  m->authority = a;
  return m;
}

// This and the next three functions differ only in the check made before from_unit: a unit of the
// wrong kind gives null instead of an element.
pe_xd_t *pe_xml_xd_from_linunit(pe_unit_t *u, const char *auth, int flags) {
  return pe_linunit_p(u) ? from_unit(u, auth, flags) : nullptr;
}
pe_xd_t *pe_xml_xd_from_angunit(pe_unit_t *u, const char *auth, int flags) {
  return pe_angunit_p(u) ? from_unit(u, auth, flags) : nullptr;
}
pe_xd_t *pe_xml_xd_from_areaunit(pe_unit_t *u, const char *auth, int flags) {
  return pe_areaunit_p(u) ? from_unit(u, auth, flags) : nullptr;
}
pe_xd_t *pe_xml_xd_from_unit(pe_unit_t *u, const char *auth, int flags) {
  return pe_unit_p(u) ? from_unit(u, auth, flags) : nullptr;
}

// The function name passed along is what error reports show as their source, so it should match
// the function that the caller used.
pe_unit_t *pe_xml_xd_to_linunit(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  return to_unit(node, auth, err, "pe_xml_xd_to_linunit", pe_linunit_ext_utf8_new_errext);
}
pe_unit_t *pe_xml_xd_to_angunit(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  return to_unit(node, auth, err, "pe_xml_xd_to_angunit", pe_angunit_ext_utf8_new_errext);
}
pe_unit_t *pe_xml_xd_to_areaunit(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  return to_unit(node, auth, err, "pe_xml_xd_to_areaunit", pe_areaunit_ext_utf8_new_errext);
}
// Picks the constructor by element name, ignoring case. A null node falls through to to_unit,
// which clears err and returns null.
pe_unit_t *pe_xml_xd_to_unit(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  if (node && pe_vxml_strcmp_ci(node->name, "LINUNIT") == 0) return pe_xml_xd_to_linunit(node, auth, err);
  if (node && pe_vxml_strcmp_ci(node->name, "ANGUNIT") == 0) return pe_xml_xd_to_angunit(node, auth, err);
  return to_unit(node, auth, err, "pe_xml_xd_to_unit", pe_unit_ext_utf8_new_errext);
}

pe_xd_t *pe_xml_xd_from_array(pe_array_t *a, const char *, int flags) {
  if (!pe_array_p(a)) return nullptr;
  const pe_impl::Xml_flags f = pe_impl::xml_flags(flags);
  char name[PE_NAME_LEN];
  pe_array_name(a, name);
  pe_xd_t *n = pe_impl::xml_element("ARRAY", name);
  if (!n) return nullptr;
  const int count = pe_array_num_values(a);
  // The count is written under the attribute name that the reader asks for,
  // so that arrays (and adjusted systems) survive a round trip.
  if (!pe_impl::xml_attr_int(n, "num_values", count)) {
    pe_xd_free_list(n);
    return nullptr;
  }
  const double *v = pe_array_values_pointer(a);
  for (int i = 0; i < count; ++i) {
    char tmp[32];
    // The digits are copied into the new element, so tmp can be used again for the next value.
    pe_xd_t *item = pe_xd_new_item_e("VALUE", pe_dtoa(v[i], tmp, 16), 0x20);
    if (!item) {
      pe_xd_free_list(n);
      return nullptr;
    }
    // Attached at once, so that a failure on a later value frees the earlier ones together with n.
    pe_xd_add_item(n, item);
  }
  pe_impl::xml_add_subobjects(n, f, pe_array_dispname(a), nullptr);
  return n;
}

// The stated count and the number of VALUE elements must agree exactly. A mismatch in either
// direction is an error, and no array is made.
pe_array_t *pe_xml_xd_to_array(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_array", err, pe_xd_get_attr(node, "name", "")};
  // num_values takes precedence; num is accepted as a second spelling when it is absent.
  const char *num = pe_xd_get_attr(node, "num_values", pe_xd_get_attr(node, "num", nullptr));
  if (!num) {
    r.report(448);
    return nullptr;
  }
  const int count = pe_atoi(num);
  // Checked before the children are read, so the list of values can never grow past PE_PARM_MAX by
  // more than one entry.
  if (count < 1 || count > PE_PARM_MAX) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_NUM_VALUES_IN_WKT_STRING_IS_NE_NUMBER_OF_VALUES, r.fn, "%s: %d", r.name, count);
    return nullptr;
  }
  std::vector<double> values;
  pe_dispname_t *d = nullptr;
  for (pe_xd_t *c = node->child; c && !r.failed; c = c->next) {
    if (pe_vxml_strcmp_ci(c->name, "VALUE") == 0) {
      // With a count of 2, the third VALUE finds two entries stored and fails. The loop ends after
      // this pass, so the surplus entry pushed below is never used.
      if (static_cast<int>(values.size()) >= count) {
        pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
                   PE_ERR_NUM_VALUES_IN_WKT_STRING_IS_NE_NUMBER_OF_VALUES, r.fn, "%s: %d", r.name, count);
        r.failed = true;
      }
      values.push_back(pe_atod(c->value));
    } else if (pe_name_to_type(c->name) == PE_TYPE_DISPNAME) {
      pe_impl::xml_read_dispname(r, c, auth, d);
    }
  }
  // Catches too few values. It is skipped after an earlier failure, so that the first error is not
  // overwritten.
  if (!r.failed && static_cast<int>(values.size()) != count) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_NUM_VALUES_IN_WKT_STRING_IS_NE_NUMBER_OF_VALUES, r.fn, "%s: %d", r.name, count);
    r.failed = true;
  }
  pe_array_t *a = r.failed ? nullptr : pe_array_new_errext(r.name, count, values.data(), err);
  if (!a) {
    // Covers both a failed read and a failed constructor; the display name is not attached to
    // anything yet. It may be null if the element had none.
    pe_dispname_del(d);
    return nullptr;
  }
  pe_array_dispname_set(a, d);
  return a;
}

}  // extern "C"
