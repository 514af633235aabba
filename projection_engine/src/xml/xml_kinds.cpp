// XML converters of the coordinate-system kinds, their components and the
// transformations.
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_transform.h"
#include "xml/xml_impl.h"
#include "xml/xml_kinds.h"

#include <cmath>
#include <initializer_list>

using pe_impl::Xml_flags;
using pe_impl::Xml_reader;

namespace {

// Converts coordinate systems, their components and transformations to XML nodes and back. Writers
// feed a Builder with attributes and parts, which remembers the first failure and gives the node
// out at the end only if nothing went wrong. Readers walk the children of a node, collect the
// parts in local slots, and pass them to the constructor of the object. Until that constructor
// succeeds the reader owns what it collected and frees it on failure; afterwards the authority,
// display name and metadata are attached. Composite kinds call the converters of their parts, so
// one call handles a whole nested tree.
const pe_header_t *hdr(const void *obj) { return static_cast<const pe_header_t *>(obj); }

// Builds one element; a part that is present but cannot be converted makes
// the whole element fail rather than vanish from the text.
class Builder {
 public:
  // With use_name_rule off the element takes the name in the header as it stands, with no synonym
  // and no original name. obj is read through its header, so the caller must have checked its type
  // before.
  Builder(const char *element, const void *obj, int type, const char *auth, int flags,
          bool use_name_rule = true)
      : f_(pe_impl::xml_flags(flags)) {
    // name may point into buf, so buf has to live until the element has been created.
    char buf[PE_NAME_LEN];
    const char *name = use_name_rule ? pe_impl::xml_name(hdr(obj), type, auth, flags, buf) : hdr(obj)->name;
    node_ = pe_impl::xml_element(element, name);
    ok_ = node_ != nullptr;
  }
  // Frees the node if release() did not hand it out, which covers a failed part or attribute as
  // well as an early return.
  ~Builder() {
    if (node_) pe_xd_free_list(node_);
  }
  const Xml_flags &flags() const { return f_; }
  // Parts must get this word, not the flags of the element itself; otherwise a request meant for
  // the outer element alone would spread through the tree.
  int child_flags() const { return f_.child; }
  // The test of ok_ comes first because node_ is null when the element could not be created. A
  // failure sticks: later calls cannot turn ok_ back to true.
  void attr_num(const char *name, double v) { ok_ = ok_ && pe_impl::xml_attr_num(node_, name, v); }
  // Takes over child in each case: it is added to the node or freed. present is the source object
  // and serves as a mere mark, so that a null child can be told apart from a part the object does
  // not have.
  void part(const void *present, pe_xd_t *child) {
    if (!ok_) {
      // The caller converted the child before this call could look at ok_, so it has to be freed
      // here or it would leak.
      pe_xd_free_list(child);
      return;
    }
    if (present && !child)
      ok_ = false;
    else
      pe_xd_add_item(node_, child);
  }
  // Empty slots are skipped, so parameters appear in the order of their slots and not in the order
  // in which they were once read. A null array counts as no parameters.
  void parameters(pe_parameter_t *const *parms, const char *auth) {
    if (!parms) return;
    for (int i = 0; i < PE_PARM_MAX; ++i)
      if (parms[i]) part(parms[i], pe_xml_xd_from_parameter(parms[i], auth, f_.child));
  }
  // flags is the word given to the element, since PE_STR_NO_METADATA is tested for the element
  // that holds the metadata; the metadata itself is written with the child word.
  void metadata(pe_metadata_t *m, const char *auth, int flags) {
    if (m && !(flags & PE_STR_NO_METADATA)) part(m, pe_xml_xd_from_metadata(m, auth, f_.child));
  }
  // Goes through part(), so a display name or authority that is wanted and present but cannot be
  // converted makes the element fail. The display name comes before the authority.
  void subobjects(pe_dispname_t *d, pe_authority_t *a) {
    if (f_.dispname && d) part(d, pe_xml_xd_from_dispname(d));
    if (f_.authority && a) part(a, pe_xml_xd_from_authority(a));
  }
  // The caller owns the returned node. On failure the node stays in node_ and the destructor frees
  // it with the parts added so far.
  pe_xd_t *release() {
    if (!ok_) return nullptr;
    pe_xd_t *n = node_;
    // Without this the destructor would free the node that the caller has just received.
    node_ = nullptr;
    return n;
  }

 private:
  Xml_flags f_;
  pe_xd_t *node_ = nullptr;
  // True as long as the node exists and no attribute or part has failed.
  bool ok_ = false;
};

// Children of one element: reads the common ones and hands the rest on.
template <typename Other>
void walk_children(Xml_reader &r, pe_xd_t *node, const char *auth, pe_authority_t **a, pe_dispname_t **d,
                   pe_metadata_t **m, bool stop_at_first, Other other) {
  // A null a, d or m means that the kind does not collect that child here; such an element then
  // goes to other like the rest. Elements with names that other does not handle are passed over
  // without an error.
  for (pe_xd_t *c = node->child; c; c = c->next) {
    // With stop_at_first off the later children are still read after a failure, but r.failed stays
    // set and the caller still drops the result.
    if (stop_at_first && r.failed) break;
    const int t = pe_name_to_type(c->name);
    if (t == PE_TYPE_AUTHORITY && a)
      pe_impl::xml_read_authority(r, c, auth, *a);
    else if (t == PE_TYPE_DISPNAME && d)
      pe_impl::xml_read_dispname(r, c, auth, *d);
    else if (t == PE_TYPE_METADATA && m)
      pe_impl::xml_read_metadata(r, c, auth, *m);
    else
      other(c, t);
  }
}

// Takes over obj: it goes into the empty slot or is deleted. The argument is evaluated before the
// call, so a repeated element is converted in full and then refused with the dup number, while the
// first stays in the slot for the caller to free. The slots are void pointers so that one helper
// serves every kind; the caller must cast back to the kind it stored.
template <typename T>
bool read_once(Xml_reader &r, void *&slot, int dup, T *obj) {
  if (slot) {
    r.report(dup);
    pe_object_del(obj);
    return false;
  }
  // A null object means that its converter failed and had err to describe the reason, so the
  // failure is marked here without a second report.
  if (!obj) {
    r.failed = true;
    return false;
  }
  slot = obj;
  return true;
}

// The slot comes from the parameter itself, so the order of PARAMETER elements in the text does
// not matter. parms needs PE_PARM_MAX entries that start as null, since a filled slot is read as a
// duplicate.
void place_parameter(Xml_reader &r, pe_xd_t *c, const char *auth, pe_parameter_t **parms) {
  pe_parameter_t *p = pe_xml_xd_to_parameter(c, auth, r.err);
  if (!p) {
    r.failed = true;
    return;
  }
  const int idx = pe_parameter_index(p);
  char name[PE_NAME_LEN];
  // The name is taken out now because both error paths report it and delete the parameter.
  pe_parameter_name(p, name);
  // A negative index means that the parameter has no slot and gives 604; a slot already in use
  // gives 411 and keeps the earlier parameter. Neither error path stores p, so each must delete
  // it.
  if (idx < 0) {
    r.report_s(604, name);
    pe_parameter_del(p);
  } else if (parms[idx]) {
    r.report_s(411, name);
    pe_parameter_del(p);
  } else {
    parms[idx] = p;
  }
}

// Used while the three parts still belong to the reader. Calling it after attach() would free
// parts that the new object holds.
void free_all(pe_authority_t *a, pe_dispname_t *d, pe_metadata_t *m) {
  pe_authority_del(a);
  pe_dispname_del(d);
  pe_metadata_del(m);
}

// Hands the parts over to a finished object, so the caller must not free them afterwards. Null
// parts are skipped and leave the object as its constructor made it.
void attach(void *obj, pe_authority_t *a, pe_dispname_t *d, pe_metadata_t *m) {
  if (a) pe_object_authority_set(obj, a);
  if (d) pe_object_dispname_set(obj, d);
  // Metadata has a setter for each family of objects, so the kind of obj is tested to find the
  // right one. An object that fits none of them gets its metadata deleted, as nobody else would
  // free it.
  if (m) {
    if (pe_coordsys_p(obj))
      pe_coordsys_metadata_set(obj, m);
    else if (pe_vertcs_p(obj))
      pe_vertcs_metadata_set(static_cast<pe_vertcs_t *>(obj), m);
    else if (pe_hvcoordsys_p(obj))
      pe_hvcoordsys_metadata_set(static_cast<pe_hvcoordsys_t *>(obj), m);
    else if (pe_geoxyzcs_p(obj))
      pe_geoxyzcs_metadata_set(static_cast<pe_geoxyzcs_t *>(obj), m);
    else if (pe_geogtran_p(obj))
      pe_geogtran_metadata_set(static_cast<pe_geogtran_t *>(obj), m);
    else if (pe_verttran_p(obj))
      pe_verttran_metadata_set(static_cast<pe_verttran_t *>(obj), m);
    else
      pe_metadata_del(m);
  }
}

// Simple kinds: a name and the optional display name and authority.
template <typename T>
pe_xd_t *from_simple(T *obj, const char *element, int type, const char *auth, int flags) {
  // The type is passed in for the synonym lookup and is not checked against obj; the callers test
  // the kind first. The generic object accessors let one body serve each kind without values or
  // parts.
  Builder b(element, obj, type, auth, flags);
  b.subobjects(pe_object_dispname(obj), pe_object_authority(obj));
  return b.release();
}

}  // namespace

extern "C" {

// ---- components --------------------------------------------------------------

pe_xd_t *pe_xml_xd_from_spheroid(pe_spheroid_t *s, const char *auth, int flags) {
  if (!pe_spheroid_p(s)) return nullptr;
  Builder b("SPHEROID", s, PE_TYPE_SPHEROID, auth, flags);
  b.attr_num("axis", pe_spheroid_axis(s));
  const double f = pe_spheroid_flattening(s);
  // The attribute holds the inverse flattening: 0.0033528106647 is written as about 298.257. A
  // sphere has flattening 0 and no finite inverse, so 0 is written for it, and the reader turns
  // that back into 0.
  b.attr_num("flattening", std::fabs(f) <= PE_EPS_DOUBLE ? 0.0 : 1.0 / f);
  b.subobjects(pe_spheroid_dispname(s), pe_spheroid_authority(s));
  return b.release();
}

// Both attributes are required and are checked before any child is read, so the early returns have
// nothing to free. A missing name is read as an empty one and left to the constructor to judge.
pe_spheroid_t *pe_xml_xd_to_spheroid(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_spheroid", err, pe_xd_get_attr(node, "name", "")};
  const char *axis = pe_xd_get_attr(node, "axis", nullptr);
  const char *flat = pe_xd_get_attr(node, "flattening", nullptr);
  if (!axis) return r.report(451), nullptr;
  if (!flat) return r.report(452), nullptr;
  // x is the inverse flattening as written, so it is inverted again below: 298.257 gives about
  // 0.0033528. A value within PE_EPS_DOUBLE of zero stands for a sphere and must not be divided
  // by.
  const double x = pe_atod(flat);
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  walk_children(r, node, auth, &a, &d, nullptr, true, [](pe_xd_t *, int) {});
  pe_spheroid_t *s = r.failed ? nullptr
                              : pe_spheroid_new_errext(r.name, pe_atod(axis),
                                                       std::fabs(x) > PE_EPS_DOUBLE ? 1.0 / x : 0.0, err);
  // A child that failed and a constructor that refused its input both end here, with the display
  // name and authority still owned by this function.
  if (!s) return free_all(a, d, nullptr), nullptr;
  attach(s, a, d, nullptr);
  return s;
}

pe_xd_t *pe_xml_xd_from_datum(pe_datum_t *d, const char *auth, int flags) {
  if (!pe_datum_p(d)) return nullptr;
  Builder b("DATUM", d, PE_TYPE_DATUM, auth, flags);
  // The spheroid gets the child word. With flags of 1 the DATUM carries an AUTHORITY and its
  // SPHEROID none; with 2 both carry one if they have it.
  pe_spheroid_t *s = pe_datum_spheroid(d);
  b.part(s, pe_xml_xd_from_spheroid(s, auth, b.child_flags()));
  b.subobjects(pe_datum_dispname(d), pe_datum_authority(d));
  return b.release();
}

// The spheroid is collected by read_once, so a second SPHEROID is refused with 415. A missing one
// reaches the constructor as null, which then decides whether a datum can be made.
pe_datum_t *pe_xml_xd_to_datum(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_datum", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  void *s = nullptr;
  walk_children(r, node, auth, &a, &d, nullptr, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_SPHEROID) read_once(r, s, 415, pe_xml_xd_to_spheroid(c, auth, err));
  });
  pe_datum_t *dt = r.failed ? nullptr : pe_datum_new_errext(r.name, static_cast<pe_spheroid_t *>(s), err);
  if (!dt) {
    // The constructor gave no datum, so the spheroid is still owned here. On success it belongs to
    // the datum and must not be freed.
    pe_spheroid_del(static_cast<pe_spheroid_t *>(s));
    return free_all(a, d, nullptr), nullptr;
  }
  attach(dt, a, d, nullptr);
  return dt;
}

pe_xd_t *pe_xml_xd_from_vdatum(pe_vdatum_t *v, const char *auth, int flags) {
  return pe_vdatum_p(v) ? from_simple(v, "VDATUM", PE_TYPE_VDATUM, auth, flags) : nullptr;
}

// Nothing but the name and the two common children is read; other elements inside VDATUM are
// ignored.
pe_vdatum_t *pe_xml_xd_to_vdatum(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_vdatum", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  walk_children(r, node, auth, &a, &d, nullptr, true, [](pe_xd_t *, int) {});
  pe_vdatum_t *v = r.failed ? nullptr : pe_vdatum_new_errext(r.name, err);
  if (!v) return free_all(a, d, nullptr), nullptr;
  attach(v, a, d, nullptr);
  return v;
}

// Accepts either kind of datum through a void pointer, as a vertical system may rest on both. An
// object of another kind gives null, which part() turns into a failure when the object is present.
pe_xd_t *pe_xml_xd_from_hvdatum(void *obj, const char *auth, int flags) {
  if (pe_datum_p(obj)) return pe_xml_xd_from_datum(static_cast<pe_datum_t *>(obj), auth, flags);
  if (pe_vdatum_p(obj)) return pe_xml_xd_from_vdatum(static_cast<pe_vdatum_t *>(obj), auth, flags);
  return nullptr;
}

// The element name decides the kind, and the caller has to test the returned object before casting
// it.
void *pe_xml_xd_to_hvdatum(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  const int t = pe_name_to_type(node->name);
  if (t == PE_TYPE_DATUM) return pe_xml_xd_to_datum(node, auth, err);
  if (t == PE_TYPE_VDATUM) return pe_xml_xd_to_vdatum(node, auth, err);
  pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INVALID_OBJECT_TYPE, node->name);
  return nullptr;
}

pe_xd_t *pe_xml_xd_from_primem(pe_primem_t *p, const char *auth, int flags) {
  if (!pe_primem_p(p)) return nullptr;
  Builder b("PRIMEM", p, PE_TYPE_PRIMEM, auth, flags);
  // The longitude is written as stored, without a unit or a conversion, and the reader takes it
  // back the same way.
  b.attr_num("longitude", pe_primem_longitude(p));
  b.subobjects(pe_primem_dispname(p), pe_primem_authority(p));
  return b.release();
}

// A missing longitude is refused with 449 before any child is read, so nothing has to be freed at
// that point.
pe_primem_t *pe_xml_xd_to_primem(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_primem", err, pe_xd_get_attr(node, "name", "")};
  const char *lon = pe_xd_get_attr(node, "longitude", nullptr);
  if (!lon) return r.report(449), nullptr;
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  walk_children(r, node, auth, &a, &d, nullptr, true, [](pe_xd_t *, int) {});
  pe_primem_t *p = r.failed ? nullptr : pe_primem_new_errext(r.name, pe_atod(lon), err);
  if (!p) return free_all(a, d, nullptr), nullptr;
  attach(p, a, d, nullptr);
  return p;
}

pe_xd_t *pe_xml_xd_from_parameter(pe_parameter_t *p, const char *auth, int flags) {
  if (!pe_parameter_p(p)) return nullptr;
  Builder b("PARAMETER", p, PE_TYPE_PARAMETER, auth, flags);
  // Just the name and value are written. The slot number is left out because place_parameter()
  // finds it again from the parameter.
  b.attr_num("value", pe_parameter_value(p));
  b.subobjects(pe_parameter_dispname(p), pe_parameter_authority(p));
  return b.release();
}

// The finite check also stops text that parses as infinity or not-a-number before the constructor
// sees it. Both cases share error 450 with a missing value.
pe_parameter_t *pe_xml_xd_to_parameter(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_parameter", err, pe_xd_get_attr(node, "name", "")};
  const char *v = pe_xd_get_attr(node, "value", nullptr);
  // A value that reads as no finite number is refused as a missing one.
  if (!v || !std::isfinite(pe_atod(v))) return r.report(450), nullptr;
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  walk_children(r, node, auth, &a, &d, nullptr, true, [](pe_xd_t *, int) {});
  pe_parameter_t *p = r.failed ? nullptr : pe_parameter_new_errext(r.name, pe_atod(v), err);
  if (!p) return free_all(a, d, nullptr), nullptr;
  attach(p, a, d, nullptr);
  return p;
}

// Defines the writer and reader of a kind whose objects come from a built-in list. The reader asks
// make for the object by name, so a name it does not accept gives null and the children read so
// far are freed. kind is pasted into the function names, the type test and the function name used
// in errors, so it must match the names of that family.
#define PE_XML_LISTED(kind, T, ELEMENT, TYPE, make)                                     \
  pe_xd_t *pe_xml_xd_from_##kind(T *obj, const char *auth, int flags) {                 \
    return pe_##kind##_p(obj) ? from_simple(obj, ELEMENT, TYPE, auth, flags) : nullptr; \
  }                                                                                     \
  T *pe_xml_xd_to_##kind(pe_xd_t *node, const char *auth, pe_errext_t *err) {           \
    pe_err_clear(err);                                                                  \
    if (!node) return nullptr;                                                          \
    Xml_reader r{"pe_xml_xd_to_" #kind, err, pe_xd_get_attr(node, "name", "")};         \
    pe_authority_t *a = nullptr;                                                        \
    pe_dispname_t *d = nullptr;                                                         \
    walk_children(r, node, auth, &a, &d, nullptr, true, [](pe_xd_t *, int) {});         \
    T *obj = r.failed ? nullptr : make(r.name, err);                                    \
    if (!obj) return free_all(a, d, nullptr), nullptr;                                  \
    attach(obj, a, d, nullptr);                                                         \
    return obj;                                                                         \
  }

PE_XML_LISTED(projection, pe_projection_t, "PROJECTION", PE_TYPE_PROJECTION, pe_projlist_projection_from_name)
PE_XML_LISTED(method, pe_method_t, "METHOD", PE_TYPE_METHOD, pe_methlist_method_from_name)
PE_XML_LISTED(htmethod, pe_htmethod_t, "HTMETHOD", PE_TYPE_HTMETHOD, pe_htmethlist_htmethod_from_name)
PE_XML_LISTED(vtmethod, pe_vtmethod_t, "VTMETHOD", PE_TYPE_VTMETHOD, pe_vtmethlist_vtmethod_from_name)

// ---- coordinate systems ----------------------------------------------------

pe_xd_t *pe_xml_xd_from_geogcs(pe_geogcs_t *g, const char *auth, int flags) {
  if (!pe_geogcs_p(g)) return nullptr;
  Builder b("GEOGCS", g, PE_TYPE_GEOGCS, auth, flags);
  pe_datum_t *d = pe_geogcs_datum(g);
  pe_primem_t *p = pe_geogcs_primem(g);
  pe_unit_t *u = pe_geogcs_unit(g);
  // A part that is present but cannot be written makes the whole GEOGCS fail, so no text is
  // produced that lacks its datum or unit.
  b.part(d, pe_xml_xd_from_datum(d, auth, b.child_flags()));
  b.part(p, pe_xml_xd_from_primem(p, auth, b.child_flags()));
  b.part(u, pe_xml_xd_from_unit(u, auth, b.child_flags()));
  // Metadata is tested against the flags of this element, while its content gets the child word
  // inside the Builder.
  b.metadata(pe_geogcs_metadata(g), auth, flags);
  b.subobjects(pe_geogcs_dispname(g), pe_geogcs_authority(g));
  return b.release();
}

// Reads the datum, prime meridian and unit in any order. A missing part stays null and is left to
// the constructor to judge.
pe_geogcs_t *pe_xml_xd_to_geogcs(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_geogcs", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *dat = nullptr, *pm = nullptr, *u = nullptr;
  // Passes false for stop_at_first, unlike the other readers here, so the remaining children are
  // still read after one fails. ANGUNIT and the plain UNIT share one slot and are both read as
  // angular, so one of each counts as a duplicate with 401.
  walk_children(r, node, auth, &a, &d, &m, false, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_DATUM)
      read_once(r, dat, 405, pe_xml_xd_to_datum(c, auth, err));
    else if (t == PE_TYPE_PRIMEM)
      read_once(r, pm, 412, pe_xml_xd_to_primem(c, auth, err));
    else if (t == PE_TYPE_ANGUNIT || t == PE_TYPE_UNIT)
      read_once(r, u, 401, pe_xml_xd_to_angunit(c, auth, err));
  });
  pe_geogcs_t *g =
      r.failed ? nullptr
               : pe_geogcs_new_errext(r.name, static_cast<pe_datum_t *>(dat), static_cast<pe_primem_t *>(pm),
                                      static_cast<pe_unit_t *>(u), err);
  // The slots hold whatever was read before the failure, and none of it has an owner but this
  // function.
  if (!g) {
    pe_object_del(dat);
    pe_object_del(pm);
    pe_object_del(u);
    return free_all(a, d, m), nullptr;
  }
  attach(g, a, d, m);
  return g;
}

pe_xd_t *pe_xml_xd_from_projcs(pe_projcs_t *p, const char *auth, int flags) {
  if (!pe_projcs_p(p)) return nullptr;
  Builder b("PROJCS", p, PE_TYPE_PROJCS, auth, flags);
  pe_geogcs_t *g = pe_projcs_geogcs(p);
  pe_projection_t *pr = pe_projcs_projection(p);
  pe_unit_t *u = pe_projcs_unit(p);
  b.part(g, pe_xml_xd_from_geogcs(g, auth, b.child_flags()));
  b.part(pr, pe_xml_xd_from_projection(pr, auth, b.child_flags()));
  // The unit of a projected system is written as a linear one, whereas pe_xml_xd_from_geogcs uses
  // the general unit writer.
  b.part(u, pe_xml_xd_from_linunit(u, auth, b.child_flags()));
  b.parameters(pe_projcs_parameters_ptr(p), auth);
  b.metadata(pe_projcs_metadata(p), auth, flags);
  b.subobjects(pe_projcs_dispname(p), pe_projcs_authority(p));
  return b.release();
}

// A nested GEOGCS is read by its own converter, which frees its own parts when it fails, so just
// the finished objects in the slots have to be cleaned up here.
pe_projcs_t *pe_xml_xd_to_projcs(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_projcs", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *g = nullptr, *pr = nullptr, *u = nullptr;
  // Starting with nulls matters twice: place_parameter() reads a filled slot as a duplicate, and
  // the cleanup below runs over the whole array.
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  walk_children(r, node, auth, &a, &d, &m, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_GEOGCS)
      read_once(r, g, 406, pe_xml_xd_to_geogcs(c, auth, err));
    else if (t == PE_TYPE_PROJECTION)
      read_once(r, pr, 414, pe_xml_xd_to_projection(c, auth, err));
    else if (t == PE_TYPE_LINUNIT || t == PE_TYPE_UNIT)
      read_once(r, u, 409, pe_xml_xd_to_linunit(c, auth, err));
    else if (t == PE_TYPE_PARAMETER)
      place_parameter(r, c, auth, parms);
  });
  pe_projcs_t *p = r.failed ? nullptr
                            : pe_projcs_new_errext(r.name, static_cast<pe_geogcs_t *>(g),
                                                   static_cast<pe_projection_t *>(pr), parms,
                                                   static_cast<pe_unit_t *>(u), err);
  // On success the system holds its parts, so this cleanup must stay limited to the case of a null
  // result.
  if (!p) {
    pe_object_del(g);
    pe_object_del(pr);
    pe_object_del(u);
    for (pe_parameter_t *x : parms) pe_parameter_del(x);
    return free_all(a, d, m), nullptr;
  }
  attach(p, a, d, m);
  return p;
}

// Picks the writer by the kind of the object. A system that is neither geographic nor projected
// gives null, which a calling Builder treats as a failed part.
pe_xd_t *pe_xml_xd_from_coordsys(void *cs, const char *auth, int flags) {
  if (pe_geogcs_p(cs)) return pe_xml_xd_from_geogcs(static_cast<pe_geogcs_t *>(cs), auth, flags);
  if (pe_projcs_p(cs)) return pe_xml_xd_from_projcs(static_cast<pe_projcs_t *>(cs), auth, flags);
  return nullptr;
}

// Accepts GEOGCS and PROJCS elements and refuses others with an error. The result is untyped, and
// the kind follows from the element name.
void *pe_xml_xd_to_coordsys(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  const int t = pe_name_to_type(node->name);
  if (t == PE_TYPE_GEOGCS) return pe_xml_xd_to_geogcs(node, auth, err);
  if (t == PE_TYPE_PROJCS) return pe_xml_xd_to_projcs(node, auth, err);
  pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INVALID_OBJECT_TYPE, node->name);
  return nullptr;
}

pe_xd_t *pe_xml_xd_from_geoxyzcs(pe_geoxyzcs_t *x, const char *auth, int flags) {
  if (!pe_geoxyzcs_p(x)) return nullptr;
  Builder b("GEOXYZCS", x, PE_TYPE_GEOXYZCS, auth, flags);
  // Holds a whole GEOGCS and a linear unit, but has no projection or parameters of its own.
  pe_geogcs_t *g = pe_geoxyzcs_geogcs(x);
  pe_unit_t *u = pe_geoxyzcs_unit(x);
  b.part(g, pe_xml_xd_from_geogcs(g, auth, b.child_flags()));
  b.part(u, pe_xml_xd_from_linunit(u, auth, b.child_flags()));
  b.metadata(pe_geoxyzcs_metadata(x), auth, flags);
  b.subobjects(pe_geoxyzcs_dispname(x), pe_geoxyzcs_authority(x));
  return b.release();
}

pe_geoxyzcs_t *pe_xml_xd_to_geoxyzcs(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_geoxyzcs", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *g = nullptr, *u = nullptr;
  // UNIT is accepted in place of LINUNIT and goes into the same slot, so one of each is refused
  // with 409.
  walk_children(r, node, auth, &a, &d, &m, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_GEOGCS)
      read_once(r, g, 406, pe_xml_xd_to_geogcs(c, auth, err));
    else if (t == PE_TYPE_LINUNIT || t == PE_TYPE_UNIT)
      read_once(r, u, 409, pe_xml_xd_to_linunit(c, auth, err));
  });
  pe_geoxyzcs_t *x = r.failed ? nullptr
                              : pe_geoxyzcs_new_errext(r.name, static_cast<pe_geogcs_t *>(g),
                                                       static_cast<pe_unit_t *>(u), err);
  if (!x) {
    pe_object_del(g);
    pe_object_del(u);
    return free_all(a, d, m), nullptr;
  }
  attach(x, a, d, m);
  return x;
}

pe_xd_t *pe_xml_xd_from_vertcs(pe_vertcs_t *v, const char *auth, int flags) {
  if (!pe_vertcs_p(v)) return nullptr;
  Builder b("VERTCS", v, PE_TYPE_VERTCS, auth, flags);
  // The datum may be a horizontal or a vertical one, so it stays untyped and the hvdatum writer
  // chooses between DATUM and VDATUM.
  void *dat = pe_vertcs_hvdatum(v);
  pe_unit_t *u = pe_vertcs_unit(v);
  b.part(dat, pe_xml_xd_from_hvdatum(dat, auth, b.child_flags()));
  b.part(u, pe_xml_xd_from_linunit(u, auth, b.child_flags()));
  b.parameters(pe_vertcs_parameters_ptr(v), auth);
  b.metadata(pe_vertcs_metadata(v), auth, flags);
  b.subobjects(pe_vertcs_dispname(v), pe_vertcs_authority(v));
  return b.release();
}

pe_vertcs_t *pe_xml_xd_to_vertcs(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_vertcs", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *dat = nullptr, *u = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  // DATUM and VDATUM fill the same slot, because a vertical system rests on one of them. An
  // element that contains both fails with 408 at the second.
  walk_children(r, node, auth, &a, &d, &m, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_DATUM)
      read_once(r, dat, 408, pe_xml_xd_to_datum(c, auth, err));
    else if (t == PE_TYPE_VDATUM)
      read_once(r, dat, 408, pe_xml_xd_to_vdatum(c, auth, err));
    else if (t == PE_TYPE_LINUNIT || t == PE_TYPE_UNIT)
      read_once(r, u, 409, pe_xml_xd_to_linunit(c, auth, err));
    else if (t == PE_TYPE_PARAMETER)
      place_parameter(r, c, auth, parms);
  });
  pe_vertcs_t *v =
      r.failed ? nullptr : pe_vertcs_new_errext(r.name, dat, parms, static_cast<pe_unit_t *>(u), err);
  // dat may be of either datum kind, so the generic delete is needed for it here.
  if (!v) {
    pe_object_del(dat);
    pe_object_del(u);
    for (pe_parameter_t *x : parms) pe_parameter_del(x);
    return free_all(a, d, m), nullptr;
  }
  attach(v, a, d, m);
  return v;
}

// Joins a geographic or projected system with a vertical one. Both get the same child word, so a 2
// in the authority bits reaches the systems nested in them, while a 1 ends at the HVCOORDSYS.
pe_xd_t *pe_xml_xd_from_hvcoordsys(pe_hvcoordsys_t *h, const char *auth, int flags) {
  if (!pe_hvcoordsys_p(h)) return nullptr;
  Builder b("HVCOORDSYS", h, PE_TYPE_HVCOORDSYS, auth, flags);
  void *cs = pe_hvcoordsys_coordsys(h);
  pe_vertcs_t *v = pe_hvcoordsys_vertcs(h);
  b.part(cs, pe_xml_xd_from_coordsys(cs, auth, b.child_flags()));
  b.part(v, pe_xml_xd_from_vertcs(v, auth, b.child_flags()));
  b.metadata(pe_hvcoordsys_metadata(h), auth, flags);
  b.subobjects(pe_hvcoordsys_dispname(h), pe_hvcoordsys_authority(h));
  return b.release();
}

pe_hvcoordsys_t *pe_xml_xd_to_hvcoordsys(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_hvcoordsys", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *cs = nullptr, *v = nullptr;
  // GEOGCS and PROJCS share the slot cs, so one of each fails with 404. If just one half is found,
  // the other is passed to the constructor as null, as xml_wrap_hvcoordsys() does on purpose.
  walk_children(r, node, auth, &a, &d, &m, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_GEOGCS || t == PE_TYPE_PROJCS)
      read_once(r, cs, 404, pe_xml_xd_to_coordsys(c, auth, err));
    else if (t == PE_TYPE_VERTCS)
      read_once(r, v, 418, pe_xml_xd_to_vertcs(c, auth, err));
  });
  pe_hvcoordsys_t *h =
      r.failed ? nullptr : pe_hvcoordsys_new_extended_errext(r.name, cs, static_cast<pe_vertcs_t *>(v), err);
  if (!h) {
    pe_object_del(cs);
    pe_object_del(v);
    return free_all(a, d, m), nullptr;
  }
  attach(h, a, d, m);
  return h;
}

pe_xd_t *pe_xml_xd_from_adjhcs(pe_adjhcs_t *j, const char *auth, int flags) {
  if (!pe_adjhcs_p(j)) return nullptr;
  // The adjusted system writes its own name and passes the authority bits on.
  Builder b("ADJHCS", j, PE_TYPE_ADJHCS, auth, flags, false);
  // The low two bits go on unchanged, since the ADJHCS writes no AUTHORITY of its own. Of the
  // display name bits just 0x20 survives: 0x11 becomes 0x01, so the nested system still writes its
  // own authority, and 0x22 stays 0x22.
  const int child = (flags & ~0x30) | ((flags & 0x30) == 0x20 ? 0x20 : 0);
  void *cs = pe_adjhcs_coordsys(j);
  pe_htmethod_t *m = pe_adjhcs_htmethod(j);
  pe_array_t *v = pe_adjhcs_array(j);
  pe_unit_t *u = pe_adjhcs_unit(j);
  b.part(cs, pe_xml_xd_from_coordsys(cs, auth, child));
  b.part(m, pe_xml_xd_from_htmethod(m, auth, child));
  b.part(v, pe_xml_xd_from_array(v, auth, child));
  b.part(u, pe_xml_xd_from_unit(u, auth, child));
  // Written by hand instead of through subobjects(), which would take an authority as well. Like
  // the other parts, a display name that cannot be converted makes the element fail.
  if (b.flags().dispname) b.part(pe_adjhcs_dispname(j), pe_xml_xd_from_dispname(pe_adjhcs_dispname(j)));
  return b.release();
}

pe_adjhcs_t *pe_xml_xd_to_adjhcs(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_adjhcs", err, pe_xd_get_attr(node, "name", "")};
  pe_dispname_t *d = nullptr;
  void *cs = nullptr, *m = nullptr, *v = nullptr, *u = nullptr;
  // The null arguments leave AUTHORITY and METADATA to the lambda, which ignores them, so neither
  // is kept and neither is an error.
  walk_children(r, node, auth, nullptr, &d, nullptr, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_GEOGCS || t == PE_TYPE_PROJCS)
      read_once(r, cs, 404, pe_xml_xd_to_coordsys(c, auth, err));
    else if (t == PE_TYPE_HTMETHOD)
      read_once(r, m, 407, pe_xml_xd_to_htmethod(c, auth, err));
    else if (t == PE_TYPE_ARRAY)
      read_once(r, v, 402, pe_xml_xd_to_array(c, auth, err));
    else if (t == PE_TYPE_LINUNIT || t == PE_TYPE_ANGUNIT || t == PE_TYPE_UNIT)
      read_once(r, u, 416, pe_xml_xd_to_unit(c, auth, err));
  });
  // The unit may be linear, angular or general, so it was read by the general unit reader; the
  // three element names share one slot and a second unit gives 416.
  pe_adjhcs_t *j = r.failed
                       ? nullptr
                       : pe_adjhcs_new_errext(r.name, cs, static_cast<pe_htmethod_t *>(m),
                                              static_cast<pe_array_t *>(v), static_cast<pe_unit_t *>(u), err);
  if (!j) {
    // There is no authority, metadata or parameter list to free, so the four slots and the display
    // name cover everything that was read.
    for (void *o : {cs, m, v, u}) pe_object_del(o);
    pe_dispname_del(d);
    return nullptr;
  }
  // The setter for this kind is called directly, as the display name is the one common child
  // collected above.
  if (d) pe_adjhcs_dispname_set(j, d);
  return j;
}

// ---- transformations -------------------------------------------------------

pe_xd_t *pe_xml_xd_from_geogtran(pe_geogtran_t *t, const char *auth, int flags) {
  if (!pe_geogtran_p(t)) return nullptr;
  Builder b("GEOGTRAN", t, PE_TYPE_GEOGTRAN, auth, flags);
  pe_geogcs_t *g1 = pe_geogtran_geogcs1(t);
  pe_geogcs_t *g2 = pe_geogtran_geogcs2(t);
  pe_method_t *m = pe_geogtran_method(t);
  // The order of these two calls carries meaning: both elements are called GEOGCS, and the reader
  // tells the first system from the second by position alone. Swapping them would reverse the
  // transformation when it is read back.
  b.part(g1, pe_xml_xd_from_geogcs(g1, auth, b.child_flags()));
  b.part(g2, pe_xml_xd_from_geogcs(g2, auth, b.child_flags()));
  b.part(m, pe_xml_xd_from_method(m, auth, b.child_flags()));
  b.parameters(pe_geogtran_parameters_ptr(t), auth);
  b.metadata(pe_geogtran_metadata(t), auth, flags);
  b.subobjects(pe_geogtran_dispname(t), pe_geogtran_authority(t));
  return b.release();
}

pe_geogtran_t *pe_xml_xd_to_geogtran(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_geogtran", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *g1 = nullptr, *g2 = nullptr, *meth = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  // The first GEOGCS fills g1 and the next g2; other elements may stand between them. A third is
  // reported with 406 without being converted, since no slot is left for it.
  walk_children(r, node, auth, &a, &d, &m, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_GEOGCS) {
      if (g1 && g2)
        r.report(406);
      else
        read_once(r, g1 ? g2 : g1, 406, pe_xml_xd_to_geogcs(c, auth, err));
    } else if (t == PE_TYPE_METHOD) {
      read_once(r, meth, 410, pe_xml_xd_to_method(c, auth, err));
    } else if (t == PE_TYPE_PARAMETER) {
      place_parameter(r, c, auth, parms);
    }
  });
  pe_geogtran_t *t = r.failed ? nullptr
                              : pe_geogtran_new_errext(r.name, static_cast<pe_geogcs_t *>(g1),
                                                       static_cast<pe_geogcs_t *>(g2),
                                                       static_cast<pe_method_t *>(meth), parms, err);
  // g1 may be set while g2 is still null when the text breaks off early, so each slot is handed to
  // the delete call on its own.
  if (!t) {
    for (void *o : {g1, g2, meth}) pe_object_del(o);
    for (pe_parameter_t *x : parms) pe_parameter_del(x);
    return free_all(a, d, m), nullptr;
  }
  attach(t, a, d, m);
  return t;
}

pe_xd_t *pe_xml_xd_from_verttran(pe_verttran_t *t, const char *auth, int flags) {
  if (!pe_verttran_p(t)) return nullptr;
  Builder b("VERTTRAN", t, PE_TYPE_VERTTRAN, auth, flags);
  void *cs = pe_verttran_coordsys(t);
  pe_vertcs_t *v1 = pe_verttran_vertcs1(t);
  pe_vertcs_t *v2 = pe_verttran_vertcs2(t);
  pe_vtmethod_t *m = pe_verttran_vtmethod(t);
  // The horizontal system is a part of its own beside the two vertical ones, and it may be
  // geographic or projected.
  b.part(cs, pe_xml_xd_from_coordsys(cs, auth, b.child_flags()));
  // As in a GEOGTRAN, the order of the two VERTCS elements is the sole mark of direction in the
  // text.
  b.part(v1, pe_xml_xd_from_vertcs(v1, auth, b.child_flags()));
  b.part(v2, pe_xml_xd_from_vertcs(v2, auth, b.child_flags()));
  b.part(m, pe_xml_xd_from_vtmethod(m, auth, b.child_flags()));
  b.parameters(pe_verttran_parameters_ptr(t), auth);
  b.metadata(pe_verttran_metadata(t), auth, flags);
  b.subobjects(pe_verttran_dispname(t), pe_verttran_authority(t));
  return b.release();
}

pe_verttran_t *pe_xml_xd_to_verttran(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!node) return nullptr;
  Xml_reader r{"pe_xml_xd_to_verttran", err, pe_xd_get_attr(node, "name", "")};
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  pe_metadata_t *m = nullptr;
  void *cs = nullptr, *v1 = nullptr, *v2 = nullptr, *meth = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  // The first VERTCS goes to v1 and the second to v2, and a third gives 418. GEOGCS and PROJCS
  // share the slot cs, so a second horizontal system of either kind gives 404.
  walk_children(r, node, auth, &a, &d, &m, true, [&](pe_xd_t *c, int t) {
    if (t == PE_TYPE_GEOGCS || t == PE_TYPE_PROJCS) {
      read_once(r, cs, 404, pe_xml_xd_to_coordsys(c, auth, err));
    } else if (t == PE_TYPE_VERTCS) {
      if (v1 && v2)
        r.report(418);
      else
        read_once(r, v1 ? v2 : v1, 418, pe_xml_xd_to_vertcs(c, auth, err));
    } else if (t == PE_TYPE_VTMETHOD) {
      read_once(r, meth, 417, pe_xml_xd_to_vtmethod(c, auth, err));
    } else if (t == PE_TYPE_PARAMETER) {
      place_parameter(r, c, auth, parms);
    }
  });
  pe_verttran_t *t = r.failed ? nullptr
                              : pe_verttran_new_errext(r.name, cs, static_cast<pe_vertcs_t *>(v1),
                                                       static_cast<pe_vertcs_t *>(v2),
                                                       static_cast<pe_vtmethod_t *>(meth), parms, err);
  // The systems, the method and the parameters are freed here on failure; on success they belong
  // to the transformation.
  if (!t) {
    for (void *o : {cs, v1, v2, meth}) pe_object_del(o);
    for (pe_parameter_t *x : parms) pe_parameter_del(x);
    return free_all(a, d, m), nullptr;
  }
  attach(t, a, d, m);
  return t;
}

}  // extern "C"

namespace pe_impl {

// Makes a combined system from text that describes just a horizontal or a vertical one. root_type
// must be the type of the root element; for types other than the three tested the result is null
// and err is left untouched. The caller keeps the tree and owns the returned object.
void *xml_wrap_hvcoordsys(pe_xd_t *root, int root_type, const char *auth, pe_errext_t *err) {
  void *part = nullptr;
  if (root_type == PE_TYPE_PROJCS || root_type == PE_TYPE_GEOGCS)
    part = pe_xml_xd_to_coordsys(root, auth, err);
  else if (root_type == PE_TYPE_VERTCS)
    part = pe_xml_xd_to_vertcs(root, auth, err);
  else
    return nullptr;
  if (!part) return nullptr;
  // The kind of the part decides which half it fills; the other half is null. The wrapper gets an
  // empty name, while the part keeps the name, authority and metadata it was read with.
  pe_hvcoordsys_t *h = pe_vertcs_p(part) ? pe_hvcoordsys_new_extended_errext(
                                               "", nullptr, static_cast<pe_vertcs_t *>(part), err)
                                         : pe_hvcoordsys_new_extended_errext("", part, nullptr, err);
  // Without a wrapper nobody else holds the part, so it is deleted before null is returned.
  if (!h) pe_object_del(part);
  return h;
}

}  // namespace pe_impl
