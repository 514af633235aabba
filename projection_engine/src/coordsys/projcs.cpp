// Projected coordinate systems: a geographic system, a projection with up
// to sixteen parameters and a linear unit.
#include "coordsys/coordsys_impl.h"
#include "coordsys/mercator_forms.h"
#include "pe/pe_projcs.h"
#include "pe/pe_synonyms.h"
#include "pe/projection_list.h"
#include "internal/projection_list_horizons.h"
#include "parameters/projection_impl.h"
#include "objects/text_row.h"

#include <cmath>
#include <cstdlib>

using pe_impl::Wkt_walk;

// Owns every part it points to. The parameters array is sparse: a parameter sits at the index its
// parameter-list row gives, and an unused slot is null. The struct is also reached through a cast
// to pe_impl::Base, so the leading fields must keep the layout that type expects.
struct pe_projcs_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  pe_geogcs_t *geogcs;
  pe_projection_t *projection;
  pe_parameter_t *parameters[PE_PARM_MAX];
  pe_unit_t *unit;
  pe_constants_t *constants;
  // Constants state: 0 not loaded, 1 loaded, 2 none needed, -1 failed. The
  // lock makes the first load happen once when threads race for it.
  std::atomic<int> cstate;
  std::mutex lock;
};

namespace {
const char *const kFn = "pe_projcs_new_errext";
// Slots whose values are in the geographic system's angular unit. They are turned to radians in
// pe_projcs_parm_array and rescaled in pe_projcs_clone_alterunits, so a change here affects both.
// Slots 0 and 1 are lengths, and slot 5 is a plain ratio.
const int kAngularSlots[] = {2, 3, 4, 6, 7, 8, 9, 10, 11, 14};

// The atomic and the mutex are C++ objects inside allocated storage, so they are constructed in
// place here. Any new path that creates a system must go through this function, or the first lock
// would act on a mutex that was never constructed.
pe_projcs_t *alloc_projcs(const char *name) {
  auto *p = pe_impl::alloc_kind<pe_projcs_t>(PE_TYPE_PROJCS, name);
  if (!p) return nullptr;
  new (&p->cstate) std::atomic<int>(0);
  new (&p->lock) std::mutex();
  return p;
}

// Squared eccentricity from the flattening, e2 = f * (2 - f). A flattening of 0.1 gives 0.19, and
// a true sphere with flattening 0 gives 0.
double sphere_e2(const pe_geogcs_t *g) {
  const pe_spheroid_t *s = g->datum->spheroid;
  return s->flattening * (2 - s->flattening);
}

// Returns the system to the not-loaded state, which also clears a recorded failure, so the next
// load tries again. It takes no lock itself; that is left to the caller.
void unload(pe_projcs_t *p) {
  pe_constants_del(p->constants);
  p->constants = nullptr;
  p->cstate.store(0, std::memory_order_release);
}

// A projected coordinate system made of the given parts, which it takes over.
// When a part is missing (null, or parameters that could not be copied) or the
// system cannot be made, the parts are freed and the result is null.
pe_projcs_t *assemble_projcs(const char *name, pe_geogcs_t *g, pe_projection_t *pr,
                             pe_parameter_t *parms[PE_PARM_MAX], bool parms_ok, pe_unit_t *u) {
  // The constructor takes the parts over only when it succeeds, so a null result means all of them
  // are still to be freed here. The parameter array is touched only when parms_ok says its
  // contents are usable.
  pe_projcs_t *c = (g && pr && u && parms_ok) ? pe_projcs_new(name, g, pr, parms, u) : nullptr;
  if (!c) {
    pe_geogcs_del(g);
    pe_projection_del(pr);
    pe_linunit_del(u);
    if (parms_ok) pe_impl::free_parameters(parms);
  }
  return c;
}
}  // namespace

// The domain functions belong to the horizon records, which sit above this
// folder; they are late-bound hooks that the library's link options keep in
// every program.
extern "C" pe_pcsminmax_func pe_horzlist_get_pcsminmaxfunc(const pe_projection_t *p) __attribute__((weak));
// An undefined weak function has a null address, so a caller must test the name before calling it,
// as pe_pcsinfo_generate_extended does.
extern "C" int pe_horizon_default_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2])
    __attribute__((weak));

namespace pe_impl {
// Writes the parts in a fixed order: geographic system, projection, parameters, unit, metadata,
// display name, authority. Single parts get their comma here, inside the test for their presence,
// while write_parameters is left to separate its own entries.
void write_projcs(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *p = const_cast<pe_projcs_t *>(static_cast<const pe_projcs_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "PROJCS", wkt_name(&p->hdr, PE_TYPE_PROJCS, auth, flags, nbuf));
  if (p->geogcs) {
    s.put(',');
    write_geogcs(p->geogcs, s, auth, ef.child);
  }
  if (p->projection) {
    s.put(',');
    write_projection(p->projection, s, auth, ef.child);
  }
  write_parameters(p->parameters, s, auth, ef.child);
  if (p->unit) {
    s.put(',');
    write_unit_element(p->unit, s, auth, ef.child);
  }
  if (p->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    write_metadata(p->metadata, s, auth, ef.child);
  }
  if (ef.dispname) put_dispname(s, p->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(p)), flags);
  s.put(']');
}

// Copies part by part without running the parameter check again, unlike pe_projcs_clone, which
// goes through the constructor. Computed constants are not copied: the new system starts in state
// 0 and loads its own.
pe_projcs_t *copy_projcs(const pe_projcs_t *p) {
  pe_projcs_t *c = alloc_projcs(p->hdr.name);
  if (!c) return nullptr;
  c->hdr = p->hdr;
  // The chain stops at the first part that cannot be copied, and the parameter loop then does not
  // run. The half-built copy goes to pe_projcs_del, which releases whatever it already holds.
  bool ok = base_clone_subobjects(reinterpret_cast<Base *>(c), reinterpret_cast<const Base *>(p)) &&
            (!p->metadata || (c->metadata = pe_metadata_clone(p->metadata)) != nullptr) &&
            (c->geogcs = copy_geogcs(p->geogcs)) != nullptr &&
            (c->projection = clone_flat(p->projection)) != nullptr &&
            (c->unit = clone_flat(p->unit)) != nullptr;
  for (int i = 0; ok && i < PE_PARM_MAX; ++i)
    if (p->parameters[i]) ok = (c->parameters[i] = clone_flat(p->parameters[i])) != nullptr;
  if (!ok) {
    pe_projcs_del(c);
    return nullptr;
  }
  return c;
}

// Repeats the constructor's parameter check on a finished system. The check gets a scratch array
// of the pointers, so the system's own slots cannot be rearranged by it.
int check_projcs(const pe_projcs_t *p, pe_errext_t *err) {
  pe_parameter_t *slots[PE_PARM_MAX];
  for (int i = 0; i < PE_PARM_MAX; ++i) slots[i] = p->parameters[i];
  return pe_projection_valid(slots, p->hdr.name, p->projection->hdr.code, err);
}

// Picks the writer by the object's actual type. An object that is neither geographic nor projected
// produces no text.
void write_coordsys(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  if (pe_geogcs_p(obj))
    write_geogcs(obj, s, auth, flags);
  else if (pe_projcs_p(obj))
    write_projcs(obj, s, auth, flags);
}
}  // namespace pe_impl

extern "C" {

int pe_projcs_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_PROJCS); }

// On success the system takes over geogcs, projection, linunit and the parameter objects, but not
// the array that held them. On failure nothing is freed and the caller keeps everything. The unit
// is checked after the parameters, so a call with both wrong reports the parameters.
pe_projcs_t *pe_projcs_new_errext(const char *name, pe_geogcs_t *geogcs, pe_projection_t *projection,
                                  pe_parameter_t *parameters[PE_PARM_MAX], pe_unit_t *linunit,
                                  pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, kFn, err);
  int bad = 0;
  if (!pe_geogcs_p(geogcs))
    bad = 331;
  else if (!pe_projection_p(projection))
    bad = 328;
  else if (!parameters)
    bad = 330;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, kFn, 's', name);
    return nullptr;
  }
  // The check works on a copy of the pointers, so the caller's array keeps its order. The name is
  // cut to PE_NAME_LEN for the same call.
  pe_parameter_t *copy[PE_PARM_MAX];
  for (int i = 0; i < PE_PARM_MAX; ++i) copy[i] = parameters[i];
  char bounded[PE_NAME_LEN];
  pe_impl::copy_text(bounded, name, PE_NAME_LEN);
  if (!pe_projection_valid(copy, bounded, projection->hdr.code, err)) return nullptr;
  if (!pe_linunit_p(linunit)) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_LINEAR_UNIT_OBJECT_ARGUMENT, kFn, 's', name);
    return nullptr;
  }
  pe_projcs_t *p = alloc_projcs(name);
  if (!p) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  p->geogcs = geogcs;
  p->projection = projection;
  for (int i = 0; i < PE_PARM_MAX; ++i) p->parameters[i] = parameters[i];
  p->unit = linunit;
  return p;
}

pe_projcs_t *pe_projcs_new(const char *name, pe_geogcs_t *geogcs, pe_projection_t *projection,
                           pe_parameter_t *parameters[PE_PARM_MAX], pe_unit_t *linunit) {
  return pe_projcs_new_errext(name, geogcs, projection, parameters, linunit, nullptr);
}

PE_IMPL_STANDARD_ROW(projcs, pe_projcs_t, pe_projcs_p)
PE_IMPL_METADATA_ROW(projcs, pe_projcs_t, pe_projcs_p, metadata)

pe_geogcs_t *pe_projcs_geogcs(const pe_projcs_t *p) { return pe_projcs_p(p) ? p->geogcs : nullptr; }
pe_projection_t *pe_projcs_projection(const pe_projcs_t *p) {
  return pe_projcs_p(p) ? p->projection : nullptr;
}
pe_unit_t *pe_projcs_unit(const pe_projcs_t *p) { return pe_projcs_p(p) ? p->unit : nullptr; }
// Gives direct access to the system's own slots. Constants that are already loaded do not follow a
// change made through this pointer; pe_projcs_unload_constants must be called for the next load to
// use the new values.
pe_parameter_t **pe_projcs_parameters_ptr(pe_projcs_t *p) { return pe_projcs_p(p) ? p->parameters : nullptr; }

// For an object of the wrong type the output is still filled, with nulls, so the caller never
// reads stale pointers.
void pe_projcs_parameters(const pe_projcs_t *p, pe_parameter_t *out[PE_PARM_MAX]) {
  if (!out) return;
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = pe_projcs_p(p) ? p->parameters[i] : nullptr;
}

// Turns the stored parameters into the plain numbers the projection formulas take: angles in
// radians and lengths in metres. The result is the code of the parameter in slot 15, or 0 when
// that slot is empty. The system is used without a type check, so it must be valid and complete.
int pe_projcs_parm_array(const pe_projcs_t *p, double out[PE_PARM_MAX]) {
  const double a = p->geogcs->unit->factor;
  const double m = p->unit->factor;
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = p->parameters[i] ? p->parameters[i]->value : 0.0;
  // The projection's hook runs before the unit conversion, so angles and lengths it writes must
  // still be in the system's own units.
  if (pe_prj_parm_func hook = pe_projlist_get_parmfunc(p->projection)) {
    pe_parameter_t *slots[PE_PARM_MAX];
    for (int i = 0; i < PE_PARM_MAX; ++i) slots[i] = p->parameters[i];
    hook(slots, out);
  }
  for (int i : kAngularSlots) out[i] *= a;
  out[0] *= m;
  out[1] *= m;
  // Slot 15 can hold parameters of different kinds, told apart by code. The one with code 100005
  // is a length and is converted; the others pass through as stored.
  const bool height = p->parameters[15] && p->parameters[15]->hdr.code == 100005;
  if (height) out[15] *= m;
  // An absent slot 5 means a scale of 1, since the 0 set above would collapse the projection.
  if (!p->parameters[5]) out[5] = 1.0;
  // When one of slots 3 and 4 is missing it takes the other's value, already in radians. With 33
  // degrees in slot 3 and slot 4 empty, both become about 0.57596.
  if (!p->parameters[4])
    out[4] = out[3];
  else if (!p->parameters[3])
    out[3] = out[4];
  return p->parameters[15] ? p->parameters[15]->hdr.code : 0;
}

// Returns 1 when the projection can be used, either with its constants loaded or because it needs
// none, and 0 on failure. A failure is remembered, so later calls return 0 at once until the
// constants are unloaded.
int pe_projcs_load_constants(pe_projcs_t *p) {
  if (!pe_projcs_p(p)) return 0;
  int state = p->cstate.load(std::memory_order_acquire);
  if (state == 1 || state == 2) return 1;
  if (state == -1) return 0;
  // The state is read again under the lock because another thread may have finished the load while
  // this one waited. Without the second look the constants would be computed twice and the first
  // set lost.
  std::lock_guard<std::mutex> guard(p->lock);
  state = p->cstate.load(std::memory_order_relaxed);
  if (state == 1 || state == 2) return 1;
  if (state == -1) return 0;
  pe_prj_constants_func fn = pe_projection_constfunc(p->projection);
  if (!fn) {
    p->cstate.store(2, std::memory_order_release);
    return 1;
  }
  pe_constants_t *c = pe_constants_new();
  if (!c) {
    p->cstate.store(-1, std::memory_order_release);
    return 0;
  }
  const double sphere[2] = {p->geogcs->datum->spheroid->axis, sphere_e2(p->geogcs)};
  double parm[PE_PARM_MAX];
  pe_projcs_parm_array(p, parm);
  if (fn(c, sphere, parm) >= 0) {
    // The pointer is stored before the state. The release store pairs with the acquire loads
    // elsewhere, so a thread that sees state 1 also sees the finished constants.
    p->constants = c;
    p->cstate.store(1, std::memory_order_release);
    return 1;
  }
  pe_constants_del(c);
  p->cstate.store(-1, std::memory_order_release);
  return 0;
}

int pe_projcs_isconstloaded(const pe_projcs_t *p) {
  return pe_projcs_p(p) && p->cstate.load(std::memory_order_acquire) == 1 && p->constants ? 1 : 0;
}
// Gives the raw state, including 2 and -1. An object of the wrong type gives 0, the same answer as
// a system not yet loaded.
int pe_projcs_constants_status(const pe_projcs_t *p) {
  return pe_projcs_p(p) ? p->cstate.load(std::memory_order_acquire) : 0;
}
// The pointer stays the system's property and is valid only until the constants are unloaded or
// the system is deleted. It is null in state 2, which is not an error.
pe_constants_t *pe_projcs_constants(const pe_projcs_t *p) {
  return pe_projcs_p(p) && p->cstate.load(std::memory_order_acquire) == 1 ? p->constants : nullptr;
}

// The lock keeps this apart from a load in progress, but not from a thread still using a pointer
// it got from pe_projcs_constants. Callers must have finished with that pointer first.
void pe_projcs_unload_constants(pe_projcs_t *p) {
  if (!pe_projcs_p(p)) return;
  std::lock_guard<std::mutex> guard(p->lock);
  unload(p);
}

// Builds the copy through the constructor, so the parameters are checked again. assemble_projcs
// frees the cloned parts if it fails; after that only the new system itself needs deleting.
pe_projcs_t *pe_projcs_clone(const pe_projcs_t *p) {
  if (!pe_projcs_p(p)) return nullptr;
  pe_geogcs_t *g = pe_geogcs_clone(p->geogcs);
  pe_projection_t *pr = pe_projection_clone(p->projection);
  pe_unit_t *u = pe_linunit_clone(p->unit);
  pe_parameter_t *parms[PE_PARM_MAX];
  const bool parms_ok = pe_impl::clone_parameters(p->parameters, parms);
  pe_projcs_t *c = assemble_projcs(p->hdr.name, g, pr, parms, parms_ok, u);
  if (!c) return nullptr;
  if (!pe_impl::clone_identity_with_metadata(c, p)) {
    pe_projcs_del(c);
    return nullptr;
  }
  return c;
}

// Runs without taking the lock, so no other thread may still be using the system.
void pe_projcs_del(pe_projcs_t *p) {
  if (!pe_projcs_p(p)) return;
  unload(p);
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(p));
  pe_metadata_del(p->metadata);
  pe_geogcs_del(p->geogcs);
  pe_projection_del(p->projection);
  pe_impl::free_parameters(p->parameters);
  pe_linunit_del(p->unit);
  // The mutex was constructed in place, so it is destroyed by hand before its storage is released.
  p->lock.~mutex();
  pe_impl::free_object(p);
}

// Compares everything that affects the projected coordinates but leaves out the system's own name;
// pe_projcs_eq adds that test.
int pe_projcs_eqnn(const pe_projcs_t *a, const pe_projcs_t *b) {
  if (!pe_projcs_p(a) || !pe_projcs_p(b)) return 0;
  if (!pe_geogcs_eq(a->geogcs, b->geogcs) || !pe_projection_eq(a->projection, b->projection) ||
      !pe_linunit_eq(a->unit, b->unit))
    return 0;
  bool same = true;
  for (int i = 0; i < PE_PARM_MAX && same; ++i) {
    const pe_parameter_t *x = a->parameters[i];
    const pe_parameter_t *y = b->parameters[i];
    if (x && y) {
      same = pe_parameter_eq(x, y) != 0;
    } else if (x || y) {
      // A parameter present on one side only is accepted when its code is 100001 to 100003 and its
      // value is the list's default, because leaving it out means the same thing. Any other
      // one-sided parameter counts as a difference.
      const pe_parameter_t *one = x ? x : y;
      const int code = one->hdr.code;
      same =
          code >= 100001 && code <= 100003 && pe_double_eq(one->value, pe_parmlist_default_from_code(code));
    }
  }
  if (same) return 1;
  // Different parameter sets can still describe the same projection, so a projection may supply
  // its own comparison for that case. Units need no conversion here, as both systems have already
  // matched on geographic system and linear unit.
  pe_prj_comp_func comp = pe_projlist_get_compfunc(a->projection);
  if (!comp) return 0;
  double va[PE_PARM_MAX], vb[PE_PARM_MAX];
  for (int i = 0; i < PE_PARM_MAX; ++i) {
    // An absent parameter counts as 0, except slot 5, where it counts as a scale of 1.
    va[i] = a->parameters[i] ? a->parameters[i]->value : (i == 5 ? 1.0 : 0.0);
    vb[i] = b->parameters[i] ? b->parameters[i]->value : (i == 5 ? 1.0 : 0.0);
  }
  return comp(va, vb);
}

int pe_projcs_eq(const pe_projcs_t *a, const pe_projcs_t *b) {
  return pe_projcs_eqnn(a, b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0;
}

// Changes the units while keeping the same projection on the ground, by rescaling the stored
// values. A unit that fails its type check, or whose factor equals the present one, leaves that
// side unchanged. When something does change, only the name is carried over, not the authority,
// display name or metadata.
pe_projcs_t *pe_projcs_clone_alterunits(const pe_projcs_t *p, const pe_unit_t *linunit,
                                        const pe_unit_t *angunit) {
  if (!pe_projcs_p(p)) return nullptr;
  const bool lin = pe_linunit_p(linunit) && !pe_double_eq(linunit->factor, p->unit->factor);
  const bool ang = pe_angunit_p(angunit) && !pe_double_eq(angunit->factor, p->geogcs->unit->factor);
  if (!lin && !ang) return pe_projcs_clone(p);
  pe_projection_t *pr = pe_projection_clone(p->projection);
  pe_parameter_t *parms[PE_PARM_MAX];
  const bool parms_ok = pe_impl::clone_parameters(p->parameters, parms);
  pe_geogcs_t *g = nullptr;
  if (ang) {
    pe_datum_t *d = pe_datum_clone(p->geogcs->datum);
    pe_primem_t *pm = pe_primem_clone(p->geogcs->primem);
    pe_unit_t *u = pe_angunit_clone(angunit);
    g = pe_impl::assemble_geogcs(p->geogcs->hdr.name, d, pm, u);
    if (parms_ok) {
      // Old factor over new factor, both in radians per unit. From degrees to grads this is about
      // 1.1111, so 45 becomes 50.
      const double r = p->geogcs->unit->factor / angunit->factor;
      for (int i : kAngularSlots)
        if (parms[i]) parms[i]->value *= r;
    }
  } else {
    g = pe_geogcs_clone(p->geogcs);
  }
  if (parms_ok && lin) {
    // The same ratio in metres per unit. From metres to kilometres it is 0.001, so 500000 in slot
    // 0 becomes 500.
    const double r = p->unit->factor / linunit->factor;
    for (int i : {0, 1})
      if (parms[i]) parms[i]->value *= r;
  }
  pe_unit_t *u = pe_linunit_clone(lin ? linunit : p->unit);
  return assemble_projcs(p->hdr.name, g, pr, parms, parms_ok, u);
}

// The low two bits of mode control the domain: 0 leaves it out, 3 gives it as computed, and 1 or 2
// give it widened and rounded. The caller frees the result with pe_pcsinfo_del.
pe_pcsinfo_t *pe_pcsinfo_generate_extended(const pe_projcs_t *p, int mode) {
  if (!pe_projcs_p(p)) return nullptr;
  pe_pcsinfo_func facts = pe_projlist_get_infofunc(p->projection);
  if (!facts) return nullptr;
  const double sphere[2] = {p->geogcs->datum->spheroid->axis, sphere_e2(p->geogcs)};
  double parm[PE_PARM_MAX];
  pe_projcs_parm_array(p, parm);
  auto *info = static_cast<pe_pcsinfo_t *>(pe_allocate_rtn(sizeof(pe_pcsinfo_t)));
  if (!info) return nullptr;
  std::memset(info, 0, sizeof *info);
  if (facts(info, p, sphere, p->geogcs->unit->factor, parm) != 0) {
    pe_deallocate_rtn(info);
    return nullptr;
  }
  if ((mode & 3) == 0) return info;
  double mn[2] = {0, 0}, mx[2] = {0, 0};
  pe_pcsminmax_func domain =
      pe_horzlist_get_pcsminmaxfunc ? pe_horzlist_get_pcsminmaxfunc(p->projection) : nullptr;
  int rc = domain ? domain(p, mn, mx) : 0;
  // The default domain is tried when the projection has no function of its own or that function
  // does not return 1. If both fail, the facts are still returned, without the domain flag.
  if (rc != 1) rc = pe_horizon_default_pcsminmax ? pe_horizon_default_pcsminmax(p, mn, mx) : 0;
  if (rc != 1) return info;
  if ((mode & 3) != 3) {
    const double m = p->unit->factor;
    // Chooses a rounding step of about 100 metres in the system's unit. Metres give a step of 100
    // and kilometres (log 3, k = -1) a step of 0.1; units shorter than a metre keep a step of 100
    // units.
    const double lg = std::log10(m);
    const int k = lg < 0 ? 2 : 2 - static_cast<int>(std::floor(lg + 0.5));
    const double step = std::pow(10.0, k);
    double *mins[2] = {&mn[0], &mn[1]};
    double *maxs[2] = {&mx[0], &mx[1]};
    char tmp[32];
    // Widens each side by 100 metres, then rounds outward to the step. In metres a minimum of
    // 166021.44 becomes 165921.44 and then 165900, while a maximum of 833978.56 becomes 834078.56
    // and then 834100.
    for (double *v : mins) *v = pe_atod(pe_dtoa(std::floor(((*v * m - 100) / m) / step) * step, tmp, 16));
    for (double *v : maxs) *v = pe_atod(pe_dtoa(std::ceil(((*v * m + 100) / m) / step) * step, tmp, 16));
  }
  info->domain_minx = mn[0];
  info->domain_miny = mn[1];
  info->domain_maxx = mx[0];
  info->domain_maxy = mx[1];
  info->flags1 |= PE_PCSINFO_DOMAIN_PRESENT;
  return info;
}

pe_pcsinfo_t *pe_pcsinfo_generate(const pe_projcs_t *p) { return pe_pcsinfo_generate_extended(p, 1); }
void pe_pcsinfo_del(pe_pcsinfo_t *info) { pe_deallocate_rtn(info); }

PE_IMPL_TO_STRING_ROW(projcs, pe_projcs_t, pe_projcs_p, pe_impl::write_projcs)
PE_IMPL_FROM_WKT(projcs, pe_projcs_t, "projcs", nullptr, pe_impl::Second_keyword::none)
PE_IMPL_FROM_STRING_SHORT(projcs, pe_projcs_t)

pe_projcs_t *pe_projcs_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  // When common_read_start returns true, what it left in r is the final answer and the text is not
  // parsed as WKT. That answer may be null, hence the test on p below.
  void *r = nullptr;
  pe_projcs_t *p;
  if (pe_impl::common_read_start(text, PE_TYPE_PROJCS, auth, err, "pe_projcs_from_string_errext", r))
    p = static_cast<pe_projcs_t *>(r);
  else
    p = pe_projcs_from_wkt_errext(text, auth, err);
  // The British National Grid's scale factor rounded to 9 digits gets its
  // exact value, when the system is read on its own.
  if (p && pe_strcmp_ci(p->hdr.name, "British_National_Grid") == 0 && p->parameters[5] &&
      pe_double_eq(p->parameters[5]->value, 0.999601272) &&
      pe_strcmp_ci(p->geogcs->hdr.name, "GCS_OSGB_1936") == 0 &&
      pe_strcmp_ci(p->projection->hdr.name, "Transverse_Mercator") == 0 &&
      pe_double_eq(p->unit->factor, 1.0) && pe_double_eq(p->geogcs->unit->factor, 0.017453292519943295) &&
      p->parameters[2] && p->parameters[6] && p->parameters[0] && p->parameters[1] &&
      pe_double_eq(p->parameters[2]->value, -2) && pe_double_eq(p->parameters[6]->value, 49) &&
      pe_double_eq(p->parameters[0]->value, 400000) && pe_double_eq(p->parameters[1]->value, -100000))
    p->parameters[5]->value = 0.9996012717;
  return p;
}

pe_projcs_t *pe_projcs_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                   pe_errext_t *err) {
  static const char *const kw[] = {"projcs", nullptr};
  const char *fn = "pe_projcs_from_tokens";
  Wkt_walk w(list, fn, err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  void *a = nullptr, *d = nullptr, *m = nullptr, *g = nullptr, *pr = nullptr, *u = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(406, pe_geogcs_from_tokens, g, "geogcs"),
      PE_WKT_SUB(414, pe_projection_from_tokens, pr, "projection"),
      PE_WKT_SUB(409, pe_linunit_from_tokens, u, "linunit", "unit"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
  };
  const char *proj4 = nullptr;
  // The callback sees elements the table does not cover. It returns the index just past an element
  // it has dealt with, or -1 for one it does not know.
  pe_impl::scan_subs(w, w.first_value(), subs, 6, auth, [&](int i) -> int {
    if (w.is_keyword(i, "extension") && w.is_element(i)) {
      // EXTENSION["PROJ4","..."] is the only sign of web map Mercator in
      // the texts that write it as Mercator on the datum's ellipsoid.
      const int nxt = w.skip(i);
      // The element must hold exactly two values: with the keyword at index 10, the texts are at
      // 11 and 12 and the next element starts at 13. The pointer is borrowed from the token list.
      if (nxt == i + 3 && pe_strcmp_ci(w.text(i + 1), "PROJ4") == 0) proj4 = w.text(i + 2);
      return nxt;
    }
    if (!w.is_keyword(i, "parameter") || !w.is_element(i)) return -1;
    // The end of the element is found before it is read, so the scan has a place to go on from if
    // the parameter cannot be read.
    int nxt = w.skip(i);
    pe_parameter_t *prm = pe_parameter_from_tokens(list, auth, i, &nxt, err);
    if (!prm) {
      w.fail();
      return nxt;
    }
    const pe_parmlist_row_t *row = pe_parmlist_from_name(prm->hdr.name);
    // The tests run in order: unknown name (423), a parameter not meant for projected systems
    // (424), then a slot already filled (411). On a duplicate the first parameter stays and the
    // new one is deleted.
    const int number = !row ? 423 : !(row->mask & PE_TYPE_PROJCS) ? 424 : parms[row->index] ? 411 : 0;
    if (number) {
      w.report_fmt_s(number, prm->hdr.name);
      pe_parameter_del(prm);
    } else {
      parms[row->index] = prm;
    }
    return nxt;
  });
  if (!w.must_stop()) {
    if (!g) w.report(433);
    if (!pr) w.report(441);
    if (!u) w.report(438);
  }
  if (!w.failed()) {
    auto *projection = static_cast<pe_projection_t *>(pr);
    // Must come before the constructor, whose parameter check would otherwise see the Mercator
    // form as it was written.
    pe_impl::settle_mercator_forms(static_cast<pe_geogcs_t *>(g), proj4, &projection, parms);
    // The rewrite may have deleted the old projection and put another in its place. The cleanup
    // below frees pr, so pr must follow it.
    pr = projection;
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_PROJCS, w.name(), auth, fb, orig);
    pe_projcs_t *p =
        pe_projcs_new_errext(name, static_cast<pe_geogcs_t *>(g), static_cast<pe_projection_t *>(pr), parms,
                             static_cast<pe_unit_t *>(u), err);
    if (p) {
      pe_impl::adopt_read_parts(p, orig, a, d);
      p->metadata = static_cast<pe_metadata_t *>(m);
      return p;
    }
  }
  // Reached by every failure after the scan began. The parts are still owned here, because the
  // constructor takes nothing when it returns null, and unread parameter slots are null from the
  // initialiser.
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_geogcs_del(static_cast<pe_geogcs_t *>(g));
  pe_projection_del(static_cast<pe_projection_t *>(pr));
  pe_linunit_del(static_cast<pe_unit_t *>(u));
  pe_impl::free_parameters(parms);
  return nullptr;
}

}  // extern "C"
