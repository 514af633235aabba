// Projection objects: a name whose functions are found by code in the
// projection list, or functions supplied by the caller.
#include "pe/pe_synonyms.h"
#include "pe/projection_list.h"
#include "pe/projection_list_horizons.h"
#include "projection/projection_impl.h"
#include "text/text_row.h"

using pe_impl::Wkt_walk;

namespace pe_impl {
// Creates, copies, compares, writes and parses projection objects, whose functions come from the
// caller or from the projection list. An object made from a list record stores no functions of its
// own, and the getters turn to the list whenever a stored pointer is null. Parsing resolves the
// name through the synonyms, creates the object through the list and then attaches the authority
// and display name that were read. Those two sub-objects belong to the projection, so cloning
// duplicates them and deleting frees them.
void write_projection(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  // The const is cast away because the authority helper is called with a plain Base pointer;
  // nothing is assigned through p here.
  auto *p = const_cast<pe_projection_t *>(static_cast<const pe_projection_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "PROJECTION", wkt_name(&p->hdr, PE_TYPE_PROJECTION, auth, flags, nbuf));
  if (ef.dispname) put_dispname(s, p->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(p)), flags);
  s.put(']');
}
}  // namespace pe_impl

extern "C" {

int pe_projection_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_PROJECTION); }

// A null record gives null without touching err, so the caller has to report that case. The
// function members are not filled in, which is what sends the getters to the list.
pe_projection_t *pe_projection_new_projlist(const pe_prj_vector_t *record, pe_errext_t *err) {
  if (!record) return nullptr;
  auto *p = pe_impl::alloc_kind<pe_projection_t>(PE_TYPE_PROJECTION, record->name);
  if (!p) {
    pe_impl::report_no_memory(err, "pe_projection_new_projlist");
    return nullptr;
  }
  pe_impl::header_code_set(&p->hdr, record->code, 0, record->authority, record->version);
  return p;
}

// Needs both forward and inverse to build a caller-defined projection. If either is missing, the
// name must be in the projection list and the object is made wholly from that record; functions
// the caller did pass are then not stored.
pe_projection_t *pe_projection_new_extended(const char *name, pe_prj_forward_func forward,
                                            pe_prj_inverse_func inverse, pe_prj_horizon_func horizon_gcs,
                                            pe_prj_horizon_func horizon_pcs,
                                            pe_prj_horizon_func horizon_gcs_raster,
                                            pe_prj_horizon_func horizon_pcs_raster,
                                            pe_prj_constants_func constfunc, pe_errext_t *err) {
  const char *fn = "pe_projection_new_extended";
  pe_err_clear(err);
  if (!name) name = "";
  // The outcome of the name check does not stop the call: work goes on with a copy bounded to
  // PE_NAME_LEN, and a null name has become an empty one.
  pe_impl::check_name(name, fn, err);
  char bounded[PE_NAME_LEN];
  pe_impl::copy_text(bounded, name, PE_NAME_LEN);
  if (!forward || !inverse) {
    const pe_prj_vector_t *record = pe_projlist_from_name(bounded);
    if (!record) {
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 340, fn, 's', bounded);
      return nullptr;
    }
    return pe_projection_new_projlist(record, err);
  }
  auto *p = pe_impl::alloc_kind<pe_projection_t>(PE_TYPE_PROJECTION, bounded);
  if (!p) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  p->forward = forward;
  p->inverse = inverse;
  p->horizon_gcs = horizon_gcs;
  p->horizon_pcs = horizon_pcs;
  p->horizon_gcs_raster = horizon_gcs_raster;
  p->horizon_pcs_raster = horizon_pcs_raster;
  p->constfunc = constfunc;
  pe_projlist_set_code(p);
  return p;
}

pe_projection_t *pe_projection_new_errext(const char *name, pe_prj_forward_func forward, pe_prj_inverse_func inverse,
                                          pe_prj_horizon_func horizon_gcs, pe_errext_t *err) {
  // The functions left null here are looked up in the list when a getter is asked for them.
  return pe_projection_new_extended(name, forward, inverse, horizon_gcs, nullptr, nullptr, nullptr, nullptr, err);
}

pe_projection_t *pe_projection_new(const char *name, pe_prj_forward_func forward, pe_prj_inverse_func inverse,
                                   pe_prj_horizon_func horizon_gcs) {
  // With no error object, a failure shows only as a null return.
  return pe_projection_new_errext(name, forward, inverse, horizon_gcs, nullptr);
}

PE_IMPL_STANDARD_ROW(projection, pe_projection_t, pe_projection_p)

pe_projection_t *pe_projection_clone(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  auto *c = pe_impl::alloc_kind<pe_projection_t>(PE_TYPE_PROJECTION, p->hdr.name);
  if (!c) return nullptr;
  std::memcpy(c, p, sizeof *c);
  // The memcpy made c point at the authority and display name of p. Both must be cleared before
  // anything can fail, or the pe_projection_del below would free objects that p still owns. The
  // function pointers can stay as copied.
  c->authority = nullptr;
  c->dispname = nullptr;
  if (!pe_impl::base_clone_subobjects(reinterpret_cast<pe_impl::Base *>(c),
                                      reinterpret_cast<const pe_impl::Base *>(p))) {
    pe_projection_del(c);
    return nullptr;
  }
  return c;
}

void pe_projection_del(pe_projection_t *p) {
  if (!pe_projection_p(p)) return;
  // The sub-objects go first, because their pointers are stored in the object freed next.
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(p));
  pe_impl::free_object(p);
}

// True when one name is Gauss_Kruger and the other Transverse_Mercator, in either order. Two equal
// names give false here and are matched by the caller's own comparison.
static bool gauss_kruger_pair(const char *a, const char *b) {
  return (pe_strcmp_ci(a, "Gauss_Kruger") == 0 && pe_strcmp_ci(b, "Transverse_Mercator") == 0) ||
         (pe_strcmp_ci(b, "Gauss_Kruger") == 0 && pe_strcmp_ci(a, "Transverse_Mercator") == 0);
}

// Compares the pointers as stored, not as the getters resolve them. An object holding its own
// forward function therefore differs from a list-made one of the same name, whose pointer is null.
// The constants function, the code, the authority and the display name take no part.
int pe_projection_eq(const pe_projection_t *a, const pe_projection_t *b) {
  if (!pe_projection_p(a) || !pe_projection_p(b)) return 0;
  if (a->forward != b->forward || a->inverse != b->inverse || a->horizon_gcs != b->horizon_gcs ||
      a->horizon_pcs != b->horizon_pcs || a->horizon_gcs_raster != b->horizon_gcs_raster ||
      a->horizon_pcs_raster != b->horizon_pcs_raster)
    return 0;
  return pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 || gauss_kruger_pair(a->hdr.name, b->hdr.name);
}

// A function stored in the object wins over the one from the list. The other getters follow the
// same rule, each for its own function.
pe_prj_forward_func pe_projection_forward(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->forward ? p->forward : pe_projlist_get_forward(p);
}
pe_prj_inverse_func pe_projection_inverse(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->inverse ? p->inverse : pe_projlist_get_inverse(p);
}
pe_prj_constants_func pe_projection_constfunc(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->constfunc ? p->constfunc : pe_projlist_get_constfunc(p);
}
pe_prj_horizon_func pe_projection_horizon_gcs(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_gcs ? p->horizon_gcs : pe_projlist_get_horizon_gcs(p);
}
pe_prj_horizon_func pe_projection_horizon_pcs(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_pcs ? p->horizon_pcs : pe_projlist_get_horizon_pcs(p);
}
pe_prj_horizon_func pe_projection_horizon_gcs_raster(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_gcs_raster ? p->horizon_gcs_raster : pe_projlist_get_raster_gcs(p);
}
pe_prj_horizon_func pe_projection_horizon_pcs_raster(const pe_projection_t *p) {
  if (!pe_projection_p(p)) return nullptr;
  return p->horizon_pcs_raster ? p->horizon_pcs_raster : pe_projlist_get_raster_pcs(p);
}

int pe_projection_defaults(const pe_projection_t *p, pe_parameter_t *parms[PE_PARM_MAX]) {
  if (!pe_projection_p(p) || !parms) return 0;
  // The slots are cleared before the list is asked, so a projection without a defaults function
  // returns 0 and leaves an array of nulls. An invalid projection returns earlier and leaves the
  // array untouched.
  for (int i = 0; i < PE_PARM_MAX; ++i) parms[i] = nullptr;
  pe_prj_defaults_func f = pe_projlist_get_dfltsfunc(p);
  return f ? f(parms) : 0;
}

int pe_projection_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err) {
  const char *fn = "pe_projection_valid";
  if (!parms) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 330, fn, 's', name ? name : "");
    return 0;
  }
  // A code below 1 names no list record, so there are no rules to check against and the parameters
  // pass. A positive code that is not in the list is an error.
  if (code < 1) return 1;
  const pe_prj_vector_t *record = pe_projlist_from_code(code);
  if (!record) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, 349, fn, 's', name ? name : "");
    return 0;
  }
  // A record without a check function accepts the parameters as they are.
  return record->valid ? record->valid(parms, name ? name : "", err) : 1;
}

PE_IMPL_TO_STRING_ROW(projection, pe_projection_t, pe_projection_p, pe_impl::write_projection)
PE_IMPL_FROM_STRING_ROW(projection, pe_projection_t, PE_TYPE_PROJECTION)
PE_IMPL_FROM_WKT(projection, pe_projection_t, "projection", nullptr, pe_impl::Second_keyword::none)

pe_projection_t *pe_projection_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                           pe_errext_t *err) {
  static const char *const kw[] = {"projection", nullptr};
  Wkt_walk w(list, "pe_projection_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // These receive the parsed authority and display name. This function owns them until the
  // projection takes them over; every other way out from here on must free them.
  void *a = nullptr, *d = nullptr;
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
  };
  pe_impl::scan_subs(w, w.first_value(), subs, 2, auth);
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    // The list knows projections by its own names, so a synonym has to be resolved before the
    // search.
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_PROJECTION, w.name(), auth, fb, orig);
    pe_projection_t *p = pe_projlist_projection_from_name(name, err);
    if (p) {
      p->hdr.status = PE_STATUS_STRING;
      // Keeps the name the lookup handed back in orig, next to the list name the object was
      // created with.
      pe_impl::copy_text(p->hdr.orig_name, orig, PE_NAME_LEN);
      // From here on the projection owns both sub-objects, so the successful return must skip the
      // deletes below.
      pe_impl::base_authority_set(reinterpret_cast<pe_impl::Base *>(p), static_cast<pe_authority_t *>(a));
      p->dispname = static_cast<pe_dispname_t *>(d);
      return p;
    }
  }
  // Reached when parsing failed or the name is not in the list. Either pointer may still be null
  // if its element was absent.
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  return nullptr;
}

}  // extern "C"
