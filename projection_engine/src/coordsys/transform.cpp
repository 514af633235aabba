// Geographic and vertical transformations.
#include "coordsys/coordsys_impl.h"
#include "methods/methods_impl.h"
#include "pe/pe_synonyms.h"
#include "pe/pe_transform.h"
#include "parameters/projection_impl.h"
#include "objects/text_row.h"

#include <cmath>
#include <string>

using pe_impl::Wkt_walk;

// Builds, reads, writes, copies, compares and frees transformations between two geographic or two
// vertical systems. A token reader gathers the parts of a text, checks that the required ones are
// there and hands them to the constructor, which keeps the pointers; the delete function later
// frees them. Each object also holds constants that its method computes on demand, guarded by an
// atomic state and a mutex because threads may race to load them. Deleting starts by unloading
// those constants, since the unload hook is found through the method. Both kinds share the
// templates for allocation, validation and loading.
struct pe_geogtran_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  pe_geogcs_t *geogcs1;
  pe_geogcs_t *geogcs2;
  pe_method_t *method;
  pe_parameter_t *parameters[PE_PARM_MAX];
  pe_constants_t *constants;
  // Constants state (see pe_geogtran_load_constants_with_extent); the lock
  // makes the first load happen once when threads race for it.
  std::atomic<int> cstate;
  std::mutex lock;
};

// The vertical counterpart of the struct above. coordsys is untyped because it may be a geographic
// or a projected system, and it may be null; the constructor requires both vertical systems and
// the method.
struct pe_verttran_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  void *coordsys;
  pe_vertcs_t *vertcs1;
  pe_vertcs_t *vertcs2;
  pe_vtmethod_t *vtmethod;
  pe_parameter_t *parameters[PE_PARM_MAX];
  pe_constants_t *constants;
  std::atomic<int> cstate;
  std::mutex lock;
};

namespace {

// The atomic and the mutex are constructed in place inside the storage from alloc_kind, which has
// to happen before any load touches them. The delete functions end the mutex by hand to match
// this.
template <typename T>
T *alloc_tran(uint32_t type, const char *name) {
  T *t = pe_impl::alloc_kind<T>(type, name);
  if (!t) return nullptr;
  new (&t->cstate) std::atomic<int>(0);
  new (&t->lock) std::mutex();
  return t;
}

// States 1 and 2 are loaded, -1 and -2 failed for good; any other value
// (0 or a failure code of the constants function) asks for a new attempt.
bool settled(int s, int &result) {
  // result is written only for a settled state; otherwise the caller must not read it. State -2
  // gives true with result 0, while -7 gives false and so leads to another attempt.
  if (s == 1 || s == 2) return result = 1, true;
  if (s == -1 || s == -2) return result = 0, true;
  return false;
}

// The name of the parameter in slot 15 is what the constants functions receive as their data set.
// Without that parameter they get an empty string, not a null pointer.
const char *dataset_name(pe_parameter_t *const parms[PE_PARM_MAX]) {
  return parms[15] ? parms[15]->hdr.name : "";
}

// The constants of a transformation are loaded once: the first caller runs
// the method's constants function (`load` (fn, constants) -> its result)
// under the lock; later callers read the settled state. A method without a
// constants function needs none (state 2).
template <typename T, typename Fn, typename Load>
int load_constants_once(T *t, Fn fn, Load load) {
  int result;
  // Fast path without the lock. The acquire load pairs with the release store at the end, so a
  // thread that sees state 1 also sees the constants pointer written before it.
  if (settled(t->cstate.load(std::memory_order_acquire), result)) return result;
  // The lock stays held while the constants function runs, so rival threads wait for its outcome.
  // That function must not load the same transformation again, since one thread cannot lock a
  // std::mutex twice.
  std::lock_guard<std::mutex> guard(t->lock);
  // A rival may have finished between the first check and getting the lock; without this second
  // check the constants would be loaded twice and the first set lost. Relaxed order is enough
  // because the mutex already orders the two threads.
  if (settled(t->cstate.load(std::memory_order_relaxed), result)) return result;
  if (!fn) {
    t->cstate.store(2, std::memory_order_release);
    return 1;
  }
  pe_constants_t *c = pe_constants_new();
  // Running out of memory is stored as -1, so later calls return 0 at once until an unload puts
  // the state back to 0.
  if (!c) {
    t->cstate.store(-1, std::memory_order_release);
    return 0;
  }
  // Only a result of 1 hands c over to the object; otherwise it is freed here. A result of -5, for
  // example, is stored as it is and this call returns 0; the next call finds the state unsettled
  // and runs the function again.
  const int rc = load(fn, c);
  if (rc == 1)
    t->constants = c;
  else
    pe_constants_del(c);
  // The state is published last: storing it before the pointer would let a reader without the lock
  // see 1 and fetch a pointer that is not yet set.
  t->cstate.store(rc, std::memory_order_release);
  return rc == 1 ? 1 : 0;
}

template <typename T>
void unload_constants(T *t, pe_mth_unload_func unload) {
  // Taking the loader's lock keeps an unload from running in the middle of a load. The hook has to
  // run before the constants object is freed, because it is given that object.
  std::lock_guard<std::mutex> guard(t->lock);
  if (unload) unload(t->constants);
  pe_constants_del(t->constants);
  t->constants = nullptr;
  // Going back to 0 also clears a stored failure such as -1, so the next load call tries again.
  t->cstate.store(0, std::memory_order_release);
}

template <typename T>
pe_constants_t *loaded_constants(const T *t) {
  // State 2 gives null too, as nothing had to be loaded. The pointer is borrowed and stops being
  // valid once the constants are unloaded.
  return t->cstate.load(std::memory_order_acquire) == 1 ? t->constants : nullptr;
}

// A part that is null is skipped together with its comma, so the element stays well formed.
void write_geogtran(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  auto *t = const_cast<pe_geogtran_t *>(static_cast<const pe_geogtran_t *>(obj));
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  char nbuf[PE_NAME_LEN];
  pe_impl::put_header(s, "GEOGTRAN", pe_impl::wkt_name(&t->hdr, PE_TYPE_GEOGTRAN, auth, flags, nbuf));
  // geogcs1 has to be written first: the reader tells the two systems apart only by their order in
  // the text.
  for (pe_geogcs_t *g : {t->geogcs1, t->geogcs2})
    if (g) {
      s.put(',');
      pe_impl::write_geogcs(g, s, auth, ef.child);
    }
  if (t->method) {
    s.put(',');
    pe_impl::write_method(t->method, s, auth, ef.child);
  }
  pe_impl::write_parameters(t->parameters, s, auth, ef.child);
  if (t->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    pe_impl::write_metadata(t->metadata, s, auth, ef.child);
  }
  // The display name and the authority follow the flags for this level, while the nested elements
  // above were given ef.child.
  if (ef.dispname) pe_impl::put_dispname(s, t->dispname);
  if (ef.authority)
    pe_impl::put_authority(s, pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(t)), flags);
  s.put(']');
}

// The vertical systems take a detour through a text buffer, because the function that writes them
// into a sink is local to vertical.cpp.
void write_verttran(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  auto *t = const_cast<pe_verttran_t *>(static_cast<const pe_verttran_t *>(obj));
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  char nbuf[PE_NAME_LEN];
  pe_impl::put_header(s, "VERTTRAN", pe_impl::wkt_name(&t->hdr, PE_TYPE_VERTTRAN, auth, flags, nbuf));
  char tmp[PE_BUFFER_MAX];
  if (t->coordsys) {
    s.put(',');
    pe_impl::write_coordsys(t->coordsys, s, auth, ef.child);
  }
  for (pe_vertcs_t *v : {t->vertcs1, t->vertcs2})
    if (v) {
      // Vertical systems are written through their own row.
      const int n = pe_vertcs_to_string_auth_len(v, auth, ef.child, sizeof tmp, tmp);
      // A result of 0 means that the text fitted; a positive one is the length it needs without
      // the terminating zero. With n = 9000 the retry allocates 9001 characters and passes 9001 as
      // the size. A negative result writes nothing, not even the comma.
      if (n == 0) {
        s.put(',');
        s.put(tmp);
      } else if (n > 0) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        pe_vertcs_to_string_auth_len(v, auth, ef.child, n + 1, &big[0]);
        s.put(',');
        s.put(big.c_str());
      }
    }
  if (t->vtmethod) {
    s.put(',');
    pe_impl::write_vtmethod(t->vtmethod, s, auth, ef.child);
  }
  pe_impl::write_parameters(t->parameters, s, auth, ef.child);
  if (t->metadata && !(flags & PE_STR_NO_METADATA)) {
    s.put(',');
    pe_impl::write_metadata(t->metadata, s, auth, ef.child);
  }
  if (ef.dispname) pe_impl::put_dispname(s, t->dispname);
  if (ef.authority)
    pe_impl::put_authority(s, pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(t)), flags);
  s.put(']');
}

// Takes over prm in either case: it ends up in its slot or is deleted, so the caller must not use
// it after a false result. The slot follows from the parameter's name, not from its position in
// the text.
bool place_parameter(Wkt_walk &w, pe_parameter_t *prm, pe_parameter_t **parms, int mask) {
  const pe_parmlist_row_t *row = pe_parmlist_from_name(prm->hdr.name);
  // A missing row must be ruled out before its mask and index are read. An unknown name gives 423,
  // a name not meant for this kind of transformation 424, and a slot already taken 411, in which
  // case the earlier parameter stays.
  const int number = !row ? 423 : !(row->mask & mask) ? 424 : parms[row->index] ? 411 : 0;
  if (number) {
    w.report_fmt_s(number, prm->hdr.name);
    pe_parameter_del(prm);
    return false;
  }
  parms[row->index] = prm;
  return true;
}

// The two systems of a transformation are two elements of one keyword read
// by `reader`; a third one is error `third`. Returns the index after it.
template <typename T>
int read_pair_member(Wkt_walk &w, const char *auth, int i,
                     T *(*reader)(const pe_wkt_tokens_t *, const char *, int, int *, pe_errext_t *),
                     T *&first, T *&second, int third) {
  // Starting from the index after the element means that a refused third system or a failed read
  // still moves the scan forward.
  int nxt = w.skip(i);
  // A third element is not even parsed, so there is nothing to free for it.
  if (first && second) {
    w.report(third);
    return nxt;
  }
  // The systems fill up in text order. A null result only marks the walk as failed, because the
  // reader was given the same error record to report in.
  T *x = reader(w.list(), auth, i, &nxt, w.err());
  if (!x)
    w.fail();
  else if (!first)
    first = x;
  else
    second = x;
  return nxt;
}

// A transformation takes over its parameters once the method's rules
// (`valid`) have accepted them; they are checked on a copy of the array.
template <typename T, typename Valid>
T *new_tran(uint32_t type, const char *name, pe_parameter_t *parameters[PE_PARM_MAX], Valid valid,
            int method_code, const char *function, pe_errext_t *err) {
  // The rules get a writable array, so the object is filled from work while the caller's array
  // keeps its own pointers. The callers rely on that: they free those pointers themselves when
  // null comes back.
  pe_parameter_t *work[PE_PARM_MAX];
  for (int i = 0; i < PE_PARM_MAX; ++i) work[i] = parameters[i];
  char bounded[PE_NAME_LEN];
  // The rules see a copy of the name held to PE_NAME_LEN, while the object is made from the name
  // as given.
  pe_impl::copy_text(bounded, name, PE_NAME_LEN);
  if (!valid(work, bounded, method_code, err)) return nullptr;
  auto *t = alloc_tran<T>(type, name);
  if (!t) {
    pe_impl::report_no_memory(err, function);
    return nullptr;
  }
  for (int i = 0; i < PE_PARM_MAX; ++i) t->parameters[i] = work[i];
  return t;
}

// A PARAMETER element at token i of a transformation of kind `mask` goes to
// its slot; returns the index after it.
int read_parameter(Wkt_walk &w, const char *auth, int i, pe_parameter_t **parms, int mask) {
  // nxt holds a usable position even if the parameter does not read. A parameter that reads but is
  // refused for its name or slot is reported by place_parameter.
  int nxt = w.skip(i);
  pe_parameter_t *prm = pe_parameter_from_tokens(w.list(), auth, i, &nxt, w.err());
  if (!prm)
    w.fail();
  else
    place_parameter(w, prm, parms, mask);
  return nxt;
}

}  // namespace

extern "C" {

// ---- geographic transformations --------------------------------------------

int pe_geogtran_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_GEOGTRAN); }

// On success the object keeps the given pointers and will delete them; on null they still belong
// to the caller. The array itself stays with the caller, as only the parameter pointers in it are
// taken.
pe_geogtran_t *pe_geogtran_new_errext(const char *name, pe_geogcs_t *geogcs1, pe_geogcs_t *geogcs2,
                                      pe_method_t *method, pe_parameter_t *parameters[PE_PARM_MAX],
                                      pe_errext_t *err) {
  const char *fn = "pe_geogtran_new_errext";
  pe_err_clear(err);
  if (!name) name = "";
  // The outcome of this check is not tested, so it does not end the construction by itself.
  pe_impl::check_name(name, fn, err);
  // The first failing test decides the number: with both geogcs2 and the method invalid, the error
  // is 333. The method must have passed before its hdr.code is read below.
  const int bad = !pe_geogcs_p(geogcs1)   ? 332
                  : !pe_geogcs_p(geogcs2) ? 333
                  : !pe_method_p(method)  ? 335
                  : !parameters           ? 330
                                          : 0;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, fn, 's', name);
    return nullptr;
  }
  auto *t =
      new_tran<pe_geogtran_t>(PE_TYPE_GEOGTRAN, name, parameters, pe_method_valid, method->hdr.code, fn, err);
  if (!t) return nullptr;
  t->geogcs1 = geogcs1;
  t->geogcs2 = geogcs2;
  t->method = method;
  return t;
}

pe_geogtran_t *pe_geogtran_new(const char *name, pe_geogcs_t *geogcs1, pe_geogcs_t *geogcs2,
                               pe_method_t *method, pe_parameter_t *parameters[PE_PARM_MAX]) {
  return pe_geogtran_new_errext(name, geogcs1, geogcs2, method, parameters, nullptr);
}

PE_IMPL_STANDARD_ROW(geogtran, pe_geogtran_t, pe_geogtran_p)
PE_IMPL_METADATA_ROW(geogtran, pe_geogtran_t, pe_geogtran_p, metadata)

pe_geogcs_t *pe_geogtran_geogcs1(const pe_geogtran_t *t) { return pe_geogtran_p(t) ? t->geogcs1 : nullptr; }
pe_geogcs_t *pe_geogtran_geogcs2(const pe_geogtran_t *t) { return pe_geogtran_p(t) ? t->geogcs2 : nullptr; }
pe_method_t *pe_geogtran_method(const pe_geogtran_t *t) { return pe_geogtran_p(t) ? t->method : nullptr; }
// Hands out the object's own array, so a write through it changes the transformation. Constants
// that are already loaded do not follow such a change.
pe_parameter_t **pe_geogtran_parameters_ptr(pe_geogtran_t *t) {
  return pe_geogtran_p(t) ? t->parameters : nullptr;
}
// Copies the pointers and not the parameters, which stay owned by t. An invalid object fills the
// array with nulls, so the caller does not read stale slots.
void pe_geogtran_parameters(const pe_geogtran_t *t, pe_parameter_t *out[PE_PARM_MAX]) {
  if (!out) return;
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = pe_geogtran_p(t) ? t->parameters[i] : nullptr;
}
pe_constants_t *pe_geogtran_constants(const pe_geogtran_t *t) {
  return pe_geogtran_p(t) ? loaded_constants(t) : nullptr;
}
// A method without a constants function ends in state 2, so loading returns 1 while this still
// returns 0.
int pe_geogtran_isconstloaded(const pe_geogtran_t *t) { return pe_geogtran_constants(t) ? 1 : 0; }
// An invalid object and one whose constants have not been loaded yet both give 0.
int pe_geogtran_constants_status(const pe_geogtran_t *t) {
  return pe_geogtran_p(t) ? t->cstate.load(std::memory_order_acquire) : 0;
}

// flag and extent count only in the call that runs the constants function. Once the state is
// settled, a call with another extent returns the earlier result; unload first to load for a new
// extent.
int pe_geogtran_load_constants_with_extent(pe_geogtran_t *t, int flag, const pe_gcs_extent_t *extent) {
  if (!pe_geogtran_p(t)) return 0;
  return load_constants_once(t, pe_method_constfunc(t->method),
                             [&](pe_mth_constants_func fn, pe_constants_t *c) {
                               return fn(c, dataset_name(t->parameters), flag, extent);
                             });
}

int pe_geogtran_load_constants(pe_geogtran_t *t) {
  return pe_geogtran_load_constants_with_extent(t, 1, nullptr);
}

void pe_geogtran_unload_constants(pe_geogtran_t *t) {
  if (pe_geogtran_p(t)) unload_constants(t, pe_method_unloadfunc(t->method));
}

int pe_geogtran_usable(pe_geogtran_t *t) {
  if (!pe_geogtran_p(t)) return 0;
  pe_mth_usable_func f = pe_methlist_get_usablefunc(t->method);
  // A method without a usability test counts as usable.
  return f ? f(&t->parameters) : 1;
}

// Copies deeply, since the new object deletes what it holds. The copy starts in state 0 from
// alloc_tran and has to load its own constants.
pe_geogtran_t *pe_geogtran_clone(const pe_geogtran_t *t) {
  if (!pe_geogtran_p(t)) return nullptr;
  pe_geogcs_t *g1 = pe_geogcs_clone(t->geogcs1);
  pe_geogcs_t *g2 = pe_geogcs_clone(t->geogcs2);
  pe_method_t *m = pe_method_clone(t->method);
  pe_parameter_t *parms[PE_PARM_MAX];
  // parms is uninitialised until this succeeds, so it may be freed only when ok_p is true.
  const bool ok_p = pe_impl::clone_parameters(t->parameters, parms);
  pe_geogtran_t *c = (g1 && g2 && m && ok_p) ? pe_geogtran_new(t->hdr.name, g1, g2, m, parms) : nullptr;
  if (!c) {
    pe_geogcs_del(g1);
    pe_geogcs_del(g2);
    pe_method_del(m);
    if (ok_p) pe_impl::free_parameters(parms);
    return nullptr;
  }
  // From here c owns the cloned parts, so deleting c frees them; freeing them one by one as above
  // would free them twice.
  if (!pe_impl::clone_identity_with_metadata(c, t)) {
    pe_geogtran_del(c);
    return nullptr;
  }
  return c;
}

void pe_geogtran_del(pe_geogtran_t *t) {
  if (!pe_geogtran_p(t)) return;
  // Must come before the method is deleted and the mutex destroyed: it finds the unload hook
  // through the method and takes the lock. The caller must make sure that no other thread still
  // uses the object.
  pe_geogtran_unload_constants(t);
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(t));
  pe_metadata_del(t->metadata);
  pe_geogcs_del(t->geogcs1);
  pe_geogcs_del(t->geogcs2);
  pe_method_del(t->method);
  pe_impl::free_parameters(t->parameters);
  t->lock.~mutex();
  pe_impl::free_object(t);
}

// Names are compared without regard to case. Authority, display name, metadata and loaded
// constants play no part, so equal objects can still differ in those.
int pe_geogtran_eq(const pe_geogtran_t *a, const pe_geogtran_t *b) {
  return pe_geogtran_p(a) && pe_geogtran_p(b) && pe_impl::parameters_equal(a->parameters, b->parameters) &&
         pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 && pe_geogcs_eq(a->geogcs1, b->geogcs1) &&
         pe_geogcs_eq(a->geogcs2, b->geogcs2) && pe_method_eq(a->method, b->method);
}

PE_IMPL_TO_STRING_ROW(geogtran, pe_geogtran_t, pe_geogtran_p, write_geogtran)
PE_IMPL_FROM_STRING_ROW(geogtran, pe_geogtran_t, PE_TYPE_GEOGTRAN)
PE_IMPL_FROM_WKT(geogtran, pe_geogtran_t, "geogtran", nullptr, pe_impl::Second_keyword::none)

pe_geogtran_t *pe_geogtran_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"geogtran", nullptr};
  Wkt_walk w(list, "pe_geogtran_from_tokens", err);
  // No part has been made at this point, so this exit can skip the cleanup at the end.
  if (!w.start(first, next, 2, kw)) return nullptr;
  // These start as null because the cleanup at the end runs over them whether the scan filled them
  // or not.
  void *a = nullptr, *d = nullptr, *m = nullptr, *meth = nullptr;
  pe_geogcs_t *g1 = nullptr, *g2 = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(410, pe_method_from_tokens, meth, "method"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
  };
  // GEOGCS and PARAMETER occur more than once, so they are taken here and not by the table. The
  // function returns the index after an element it used and -1 for one it leaves alone. The count
  // 4 has to match the rows in subs.
  pe_impl::scan_subs(w, w.first_value(), subs, 4, auth, [&](int i) -> int {
    if (!w.is_element(i)) return -1;
    if (w.is_keyword(i, "geogcs")) return read_pair_member(w, auth, i, pe_geogcs_from_tokens, g1, g2, 406);
    if (w.is_keyword(i, "parameter")) return read_parameter(w, auth, i, parms, PE_TYPE_GEOGTRAN);
    return -1;
  });
  if (!w.must_stop()) {
    // Each missing part is reported by itself. A text with one GEOGCS gives 435 but not 434,
    // because g1 is filled first; a text with none gives both.
    if (!g1) w.report(434);
    if (!g2) w.report(435);
    if (!meth) w.report(439);
  }
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_GEOGTRAN, w.name(), auth, fb, orig);
    pe_geogtran_t *t = pe_geogtran_new_errext(name, g1, g2, static_cast<pe_method_t *>(meth), parms, err);
    // A refused construction falls through to the same cleanup as a failed scan, since the parts
    // were not taken over.
    if (t) {
      pe_impl::adopt_read_parts(t, orig, a, d);
      t->metadata = static_cast<pe_metadata_t *>(m);
      return t;
    }
  }
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_method_del(static_cast<pe_method_t *>(meth));
  pe_geogcs_del(g1);
  pe_geogcs_del(g2);
  pe_impl::free_parameters(parms);
  return nullptr;
}

// ---- vertical transformations ----------------------------------------------

int pe_verttran_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_VERTTRAN); }

// coordsys may be null, but if given it must be valid. Ownership of the parts passes to the object
// on success only.
pe_verttran_t *pe_verttran_new_errext(const char *name, void *coordsys, pe_vertcs_t *vertcs1,
                                      pe_vertcs_t *vertcs2, pe_vtmethod_t *vtmethod,
                                      pe_parameter_t *parameters[PE_PARM_MAX], pe_errext_t *err) {
  const char *fn = "pe_verttran_new_errext";
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  // The tests run in this order, so a null parameter array gives 330 even when the method is
  // invalid as well, which alone would give 343.
  const int bad = (coordsys && !pe_coordsys_p(coordsys)) ? 338
                  : !pe_vertcs_p(vertcs1)                ? 341
                  : !pe_vertcs_p(vertcs2)                ? 342
                  : !parameters                          ? 330
                  : !pe_vtmethod_p(vtmethod)             ? 343
                                                         : 0;
  if (bad) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, bad, fn, 's', name);
    return nullptr;
  }
  // A type of 0 means that the method makes no demand, and a missing coordsys is accepted whatever
  // the type. Otherwise one common bit is enough, so a method can allow several types.
  const int mtype = pe_vtmethod_coordsys_type(vtmethod);
  if (mtype && coordsys && !(pe_coordsys_type(coordsys) & mtype)) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_COORDSYS_TYPE, fn,
               "%s: %s should be %s", name, pe_type_to_name(pe_coordsys_type(coordsys)),
               pe_type_to_name(mtype));
    return nullptr;
  }
  auto *t = new_tran<pe_verttran_t>(PE_TYPE_VERTTRAN, name, parameters, pe_vtmethod_valid, vtmethod->hdr.code,
                                    fn, err);
  if (!t) return nullptr;
  t->coordsys = coordsys;
  t->vertcs1 = vertcs1;
  t->vertcs2 = vertcs2;
  t->vtmethod = vtmethod;
  return t;
}

pe_verttran_t *pe_verttran_new(const char *name, void *coordsys, pe_vertcs_t *vertcs1, pe_vertcs_t *vertcs2,
                               pe_vtmethod_t *vtmethod, pe_parameter_t *parameters[PE_PARM_MAX]) {
  return pe_verttran_new_errext(name, coordsys, vertcs1, vertcs2, vtmethod, parameters, nullptr);
}

PE_IMPL_STANDARD_ROW(verttran, pe_verttran_t, pe_verttran_p)
PE_IMPL_METADATA_ROW(verttran, pe_verttran_t, pe_verttran_p, metadata)

void *pe_verttran_coordsys(const pe_verttran_t *t) { return pe_verttran_p(t) ? t->coordsys : nullptr; }
pe_vertcs_t *pe_verttran_vertcs1(const pe_verttran_t *t) { return pe_verttran_p(t) ? t->vertcs1 : nullptr; }
pe_vertcs_t *pe_verttran_vertcs2(const pe_verttran_t *t) { return pe_verttran_p(t) ? t->vertcs2 : nullptr; }
pe_vtmethod_t *pe_verttran_vtmethod(const pe_verttran_t *t) {
  return pe_verttran_p(t) ? t->vtmethod : nullptr;
}
pe_parameter_t **pe_verttran_parameters_ptr(pe_verttran_t *t) {
  return pe_verttran_p(t) ? t->parameters : nullptr;
}
void pe_verttran_parameters(const pe_verttran_t *t, pe_parameter_t *out[PE_PARM_MAX]) {
  if (!out) return;
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = pe_verttran_p(t) ? t->parameters[i] : nullptr;
}
pe_constants_t *pe_verttran_constants(const pe_verttran_t *t) {
  return pe_verttran_p(t) ? loaded_constants(t) : nullptr;
}
int pe_verttran_isconstloaded(const pe_verttran_t *t) { return pe_verttran_constants(t) ? 1 : 0; }
int pe_verttran_constants_status(const pe_verttran_t *t) {
  return pe_verttran_p(t) ? t->cstate.load(std::memory_order_acquire) : 0;
}

int pe_verttran_load_constants_with_extent(pe_verttran_t *t, int flag, const pe_gcs_extent_t *extent) {
  if (!pe_verttran_p(t)) return 0;
  return load_constants_once(
      t, pe_vtmethod_constfunc(t->vtmethod), [&](pe_vtm_constants_func fn, pe_constants_t *c) {
        // The value in slot 12 is cut towards zero: 2.9 becomes 2, -1.7 becomes -1, and a missing
        // parameter gives 0. It is read during the load, so a later change has no effect until the
        // constants are unloaded and loaded again.
        const int interp = t->parameters[12] ? static_cast<int>(std::trunc(t->parameters[12]->value)) : 0;
        return fn(c, dataset_name(t->parameters), interp, flag, extent);
      });
}

// The caller chooses the flag here, whereas the geographic version fixes it at 1.
int pe_verttran_load_constants(pe_verttran_t *t, int flag) {
  return pe_verttran_load_constants_with_extent(t, flag, nullptr);
}

void pe_verttran_unload_constants(pe_verttran_t *t) {
  if (pe_verttran_p(t)) unload_constants(t, pe_vtmethod_unloadfunc(t->vtmethod));
}

int pe_verttran_usable(pe_verttran_t *t) {
  if (!pe_verttran_p(t)) return 0;
  pe_mth_usable_func f = pe_vtmethlist_get_usablefunc(t->vtmethod);
  return f ? f(&t->parameters) : 1;
}

pe_verttran_t *pe_verttran_clone(const pe_verttran_t *t) {
  if (!pe_verttran_p(t)) return nullptr;
  void *cs = t->coordsys ? pe_coordsys_clone(t->coordsys) : nullptr;
  pe_vertcs_t *v1 = pe_vertcs_clone(t->vertcs1);
  pe_vertcs_t *v2 = pe_vertcs_clone(t->vertcs2);
  pe_vtmethod_t *m = pe_vtmethod_clone(t->vtmethod);
  pe_parameter_t *parms[PE_PARM_MAX];
  const bool ok_p = pe_impl::clone_parameters(t->parameters, parms);
  // A null cs counts as a failure only if the original has a coordsys; this keeps a failed copy
  // apart from a transformation that has no horizontal system.
  pe_verttran_t *c = ((cs || !t->coordsys) && v1 && v2 && m && ok_p)
                         ? pe_verttran_new(t->hdr.name, cs, v1, v2, m, parms)
                         : nullptr;
  if (!c) {
    pe_coordsys_del(cs);
    pe_vertcs_del(v1);
    pe_vertcs_del(v2);
    pe_vtmethod_del(m);
    if (ok_p) pe_impl::free_parameters(parms);
    return nullptr;
  }
  if (!pe_impl::clone_identity_with_metadata(c, t)) {
    pe_verttran_del(c);
    return nullptr;
  }
  return c;
}

void pe_verttran_del(pe_verttran_t *t) {
  if (!pe_verttran_p(t)) return;
  // Needs both the method and the mutex, so it has to stay ahead of the lines that end them.
  pe_verttran_unload_constants(t);
  pe_impl::base_free_subobjects(reinterpret_cast<pe_impl::Base *>(t));
  pe_metadata_del(t->metadata);
  pe_coordsys_del(t->coordsys);
  pe_vertcs_del(t->vertcs1);
  pe_vertcs_del(t->vertcs2);
  pe_vtmethod_del(t->vtmethod);
  pe_impl::free_parameters(t->parameters);
  t->lock.~mutex();
  pe_impl::free_object(t);
}

int pe_verttran_eq(const pe_verttran_t *a, const pe_verttran_t *b) {
  if (!pe_verttran_p(a) || !pe_verttran_p(b)) return 0;
  if (!pe_impl::parameters_equal(a->parameters, b->parameters)) return 0;
  // Two objects without a coordsys match on this point; as soon as one has it, pe_coordsys_eq
  // decides.
  if ((a->coordsys || b->coordsys) && !pe_coordsys_eq(a->coordsys, b->coordsys)) return 0;
  return pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 && pe_vertcs_eq(a->vertcs1, b->vertcs1) &&
         pe_vertcs_eq(a->vertcs2, b->vertcs2) && pe_vtmethod_eq(a->vtmethod, b->vtmethod);
}

PE_IMPL_TO_STRING_ROW(verttran, pe_verttran_t, pe_verttran_p, write_verttran)
PE_IMPL_FROM_STRING_ROW(verttran, pe_verttran_t, PE_TYPE_VERTTRAN)
PE_IMPL_FROM_WKT(verttran, pe_verttran_t, "verttran", nullptr, pe_impl::Second_keyword::none)

pe_verttran_t *pe_verttran_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"verttran", nullptr};
  Wkt_walk w(list, "pe_verttran_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // cs is filled from a GEOGCS or a PROJCS, whose rows share this one variable.
  void *a = nullptr, *d = nullptr, *m = nullptr, *meth = nullptr, *cs = nullptr;
  pe_vertcs_t *v1 = nullptr, *v2 = nullptr;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_impl::Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
      PE_WKT_SUB(417, pe_vtmethod_from_tokens, meth, "vtmethod"),
      PE_WKT_SUB(472, pe_metadata_from_tokens, m, "metadata"),
      PE_WKT_SUB(404, pe_geogcs_from_tokens, cs, "geogcs"),
      PE_WKT_SUB(404, pe_projcs_from_tokens, cs, "projcs"),
  };
  // The first VERTCS in the text becomes v1 and the second v2; a third is error 418.
  pe_impl::scan_subs(w, w.first_value(), subs, 6, auth, [&](int i) -> int {
    if (!w.is_element(i)) return -1;
    if (w.is_keyword(i, "vertcs")) return read_pair_member(w, auth, i, pe_vertcs_from_tokens, v1, v2, 418);
    if (w.is_keyword(i, "parameter")) return read_parameter(w, auth, i, parms, PE_TYPE_VERTTRAN);
    return -1;
  });
  if (!w.must_stop()) {
    // A missing horizontal system is not reported, because the constructor accepts a null
    // coordsys.
    if (!v1) w.report(443);
    if (!v2) w.report(444);
    if (!meth) w.report(445);
  }
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(PE_TYPE_VERTTRAN, w.name(), auth, fb, orig);
    pe_verttran_t *t =
        pe_verttran_new_errext(name, cs, v1, v2, static_cast<pe_vtmethod_t *>(meth), parms, err);
    if (t) {
      pe_impl::adopt_read_parts(t, orig, a, d);
      t->metadata = static_cast<pe_metadata_t *>(m);
      return t;
    }
  }
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  pe_metadata_del(static_cast<pe_metadata_t *>(m));
  pe_vtmethod_del(static_cast<pe_vtmethod_t *>(meth));
  // cs may hold either kind of horizontal system, hence the general delete function.
  pe_coordsys_del(cs);
  pe_vertcs_del(v1);
  pe_vertcs_del(v2);
  pe_impl::free_parameters(parms);
  return nullptr;
}

}  // extern "C"
