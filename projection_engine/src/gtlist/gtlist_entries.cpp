// Entries of transformation lists: building from given transformations,
// copying, freeing, the classic list form and applying an entry.
#include "gtlist/gtlist_impl.h"
#include "internal/geographic_transformation.h"
#include "pe/pe_factory.h"
#include "pe/pe_memory.h"
#include "pe/pe_numbers.h"
#include "pe/pe_projcs.h"
#include "pe/pe_strings.h"
#include "pe/pe_units.h"

#include <cmath>
#include <cstring>

namespace pe_gtlist_impl {

// Builds, copies, frees and applies entries that own an ordered chain of transformations, each
// step stored with the direction it runs in. A single entry comes from new_entry and goes back
// through pe_factory_gtlist_ext_entry_del; a list is one array closed by an entry with zero steps
// and goes back through the list deleters. Zeroed memory matters to both: unfilled steps hold null
// transformations during cleanup, and the zero step count ends the walk. Applying an entry follows
// the chain in either direction and rescales coordinates where neighbouring steps differ in
// angular unit.
pe_gtlist_extended_t *new_entry(int steps) {
  auto *e = static_cast<pe_gtlist_extended_t *>(pe_allocate_rtn(sizeof(pe_gtlist_extended_t)));
  if (!e) return nullptr;
  std::memset(e, 0, sizeof *e);
  e->steps = steps;
  if (steps > 0) {
    e->entries = static_cast<pe_gtlist_extended_gts_t *>(
        pe_allocate_rtn(sizeof(pe_gtlist_extended_gts_t) * static_cast<size_t>(steps)));
    if (!e->entries) {
      pe_deallocate_rtn(e);
      return nullptr;
    }
    std::memset(e->entries, 0, sizeof(pe_gtlist_extended_gts_t) * static_cast<size_t>(steps));
  }
  return e;
}

void free_steps(pe_gtlist_extended_t *e) {
  if (!e->entries) return;
  for (int i = 0; i < e->steps; ++i) pe_geogtran_del(e->entries[i].geogtran);
  pe_deallocate_rtn(e->entries);
  // Clearing the pointer turns a second call on the same entry into a no-op.
  e->entries = nullptr;
}

pe_geogcs_t *geogcs_of(void *cs) {
  if (pe_geogcs_p(cs)) return static_cast<pe_geogcs_t *>(cs);
  if (pe_projcs_p(cs)) return pe_projcs_geogcs(static_cast<pe_projcs_t *>(cs));
  return nullptr;
}

}  // namespace pe_gtlist_impl

using namespace pe_gtlist_impl;

namespace {

// Angular unit factor of the geographic system a step leaves the points in
// (after) or expects them in (before).
double unit_after(const pe_gtlist_extended_gts_t &s, bool inverse) {
  // The flag is the effective direction worked out by the caller, not the direction stored in the
  // step. A step from A to B run inversely leaves the points in A, so the unit of A applies.
  pe_geogcs_t *g = inverse ? pe_geogtran_geogcs1(s.geogtran) : pe_geogtran_geogcs2(s.geogtran);
  return pe_angunit_factor(pe_geogcs_unit(g));
}
double unit_before(const pe_gtlist_extended_gts_t &s, bool inverse) {
  pe_geogcs_t *g = inverse ? pe_geogtran_geogcs2(s.geogtran) : pe_geogtran_geogcs1(s.geogtran);
  return pe_angunit_factor(pe_geogcs_unit(g));
}

}  // namespace

extern "C" {

// The given transformations are cloned and stay the caller's. They must be in path order; with n
// of 0 the call succeeds when both systems share an equal geographic system, and the entry then
// has no step array.
pe_gtlist_extended_t *pe_factory_gtlist_construct(void *cs1, void *cs2, pe_geogtran_t **trans, int n) {
  if (!pe_coordsys_p(cs1) || !pe_coordsys_p(cs2) || !trans || n < 0) return nullptr;
  const pe_geogcs_t *g1 = geogcs_of(cs1), *g2 = geogcs_of(cs2);
  pe_gtlist_extended_t *e = new_entry(n);
  if (!e) return nullptr;
  e->intersect_mode = 4;
  e->percent = 100.0;
  const pe_geogcs_t *current = g1;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    pe_geogtran_t *t = trans[i];
    if (!pe_geogtran_p(t)) {
      ok = false;
      break;
    }
    // The chain is followed from the system reached so far. Starting in A with transformations A
    // to B and C to B gives directions 0 and 1 and ends in C. Forward is tested first, so equal
    // end systems give 0.
    if (pe_geogcs_eq(pe_geogtran_geogcs1(t), current)) {
      e->entries[i].direction = 0;
      current = pe_geogtran_geogcs2(t);
    } else if (pe_geogcs_eq(pe_geogtran_geogcs2(t), current)) {
      e->entries[i].direction = 1;
      current = pe_geogtran_geogcs1(t);
    } else {
      ok = false;
      break;
    }
    e->entries[i].geogtran = pe_geogtran_clone(t);
    if (!e->entries[i].geogtran) ok = false;
  }
  // A chain that links up but stops short of the target system is rejected too, and the clones
  // made so far are released.
  if (!ok || !pe_geogcs_eq(current, g2)) {
    pe_factory_gtlist_ext_entry_del(e);
    return nullptr;
  }
  return e;
}

pe_gtlist_extended_t *pe_factory_gtlist_ext_clone(const pe_gtlist_extended_t *src) {
  if (!src) return nullptr;
  pe_gtlist_extended_t *e = new_entry(src->steps);
  if (!e) return nullptr;
  e->intersect_mode = src->intersect_mode;
  e->percent = src->percent;
  e->accuracy = src->accuracy;
  for (int i = 0; i < src->steps; ++i) {
    e->entries[i].direction = src->entries[i].direction;
    e->entries[i].geogtran = pe_geogtran_clone(src->entries[i].geogtran);
    if (!e->entries[i].geogtran) {
      pe_factory_gtlist_ext_entry_del(e);
      return nullptr;
    }
  }
  return e;
}

void pe_factory_gtlist_ext_entry_del(pe_gtlist_extended_t *e) {
  if (!e) return;
  free_steps(e);
  pe_deallocate_rtn(e);
}

void pe_factory_gtlist_ext_del(pe_gtlist_extended_t *list) {
  if (!list) return;
  // The walk relies on the closing entry with zero steps. The entries share one allocation, so
  // each gives up its steps and the array is freed once.
  for (pe_gtlist_extended_t *e = list; e->steps != 0; ++e) free_steps(e);
  pe_deallocate_rtn(list);
}

// The classic form has room for two steps, hence the cap. An empty search still returns an
// allocated list holding just its closing entry, with a count of 0; null means a null count or a
// failed allocation.
pe_gtlist_t *pe_factory_gtlist(void *cs1, void *cs2, int steps, int *count) {
  if (!count) return nullptr;
  int n = 0;
  pe_gtlist_extended_t *ext =
      pe_factory_gtlist_extended(cs1, cs2, steps > 2 ? 2 : steps, 0, nullptr, nullptr, &n);
  if (!ext) n = 0;
  auto *out = static_cast<pe_gtlist_t *>(pe_allocate_rtn(sizeof(pe_gtlist_t) * static_cast<size_t>(n + 1)));
  if (!out) {
    pe_factory_gtlist_ext_del(ext);
    *count = 0;
    return nullptr;
  }
  std::memset(out, 0, sizeof(pe_gtlist_t) * static_cast<size_t>(n + 1));
  for (int i = 0; i < n; ++i) {
    pe_gtlist_extended_t &e = ext[i];
    pe_gtlist_t &c = out[i];
    c.steps = e.steps;
    c.direction1 = e.entries[0].direction;
    c.code1 = pe_factory_code(e.entries[0].geogtran);
    pe_geogtran_name(e.entries[0].geogtran, c.name1);
    c.geogtran1 = e.entries[0].geogtran;
    // Zero is a valid direction, so -1 marks the missing second step.
    c.direction2 = -1;
    if (e.steps > 1) {
      c.direction2 = e.entries[1].direction;
      c.code2 = pe_factory_code(e.entries[1].geogtran);
      pe_geogtran_name(e.entries[1].geogtran, c.name2);
      c.geogtran2 = e.entries[1].geogtran;
    }
    // The transformations move into the classic list.
    pe_deallocate_rtn(e.entries);
    e.entries = nullptr;
  }
  pe_deallocate_rtn(ext);
  *count = n;
  return out;
}

void pe_factory_gtlist_del(pe_gtlist_t *list) {
  if (!list) return;
  for (pe_gtlist_t *c = list; c->steps != 0; ++c) {
    pe_geogtran_del(c->geogtran1);
    pe_geogtran_del(c->geogtran2);
  }
  pe_deallocate_rtn(list);
}

int pe_factory_gtlist_geog_to_geog(const pe_gtlist_extended_t *entry, int n, double coord[][2],
                                   double *heights, int direction) {
  // Bad arguments give -1 and nothing to do gives 0; otherwise the last step's result is returned.
  // Coordinates change in place, so a failure in a later step leaves the points already altered.
  if (!entry || !coord || n < 0) return -1;
  if (n == 0 || entry->steps <= 0 || !entry->entries) return 0;
  const bool inverse = direction == 1;
  int result = 0;
  // Applied inversely, the path is walked back: last step first, each one
  // inverted.
  for (int k = 0; k < entry->steps; ++k) {
    const int i = inverse ? entry->steps - 1 - k : k;
    const pe_gtlist_extended_gts_t &s = entry->entries[i];
    // The two reversals cancel: a step stored with direction 1 runs forward when the path is
    // applied inversely.
    const bool inv = (s.direction != 0) != inverse;
    if (k > 0) {
      const pe_gtlist_extended_gts_t &prev = entry->entries[inverse ? i + 1 : i - 1];
      const bool prev_inv = (prev.direction != 0) != inverse;
      const double from = unit_after(prev, prev_inv), to = unit_before(s, inv);
      // Going from grads to degrees the ratio is (pi/200)/(pi/180) = 0.9, so 100 becomes 90.
      const double ratio = from / to;
      if (!pe_double_eq(ratio, 1.0)) {
        for (int p = 0; p < n; ++p) {
          coord[p][0] *= ratio;
          coord[p][1] *= ratio;
        }
      }
    }
    result = pe_geog_to_geog(s.geogtran, n, coord, heights, inv ? 1 : 0);
    // A step that converted nothing fails the whole path: the later steps
    // would report success for points that never crossed the first datum.
    if (result <= 0) return result;
  }
  return result;
}

}  // extern "C"
