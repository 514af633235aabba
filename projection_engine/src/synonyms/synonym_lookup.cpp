// Synonym lookups by written form (bisection) and by canonical name.
#include "pe/pe_object.h"
#include "pe/pe_strings.h"
#include "pe/pe_synonyms.h"
#include "synonyms/synonym_tables.h"

#include <cstring>

namespace {

// Translates names in both directions through one static table per object type: a synonym is found
// by bisection, a canonical name by scanning the rows. A callback, when set, replaces the table
// search for its direction. A name that is not found comes back as the caller's own pointer, so a
// miss is not reported as an error. The two callback pointers are shared by the whole process
// without a lock, so set them before other threads look names up.
pe_synonym_func g_by_syn = nullptr;
pe_synonym_func g_by_act = nullptr;

inline const char *nz(const char *s) { return s ? s : ""; }

// Authority test of a row: "!" matches rows without authority; with `star`
// "*" matches every row; otherwise case-insensitive comparison.
int compare_authority(const char *sought, const char *row, bool star) {
  // Only the bisection passes star as true; in the scan by canonical name "*" is compared like any
  // other authority.
  if (star && std::strcmp(sought, "*") == 0) return 0;
  // The -1 sends the bisection to lower rows, where a row without authority sorts among rows of
  // the same synonym.
  if (std::strcmp(sought, "!") == 0) return (row && *row) ? -1 : 0;
  return pe_strcmp_ci(sought, nz(row));
}

}  // namespace

extern "C" {

// Takes exactly one type value: a union such as 0x3 has no table and gives null.
const pe_synonym_tbl_t *pe_synonym_tbl(int type) {
  switch (type) {
    case 0x1:
      return &pe_impl::synonyms_geogcs;
    case 0x2:
      return &pe_impl::synonyms_projcs;
    case 0x4:
      return &pe_impl::synonyms_geoxyzcs;
    case 0x8:
      return &pe_impl::synonyms_vertcs;
    case 0x10:
      return &pe_impl::synonyms_hvcoordsys;
    case 0x20:
      return &pe_impl::synonyms_datum;
    case 0x40:
      return &pe_impl::synonyms_vdatum;
    case 0x80:
      return &pe_impl::synonyms_geogtran;
    case 0x100:
      return &pe_impl::synonyms_linunit;
    case 0x200:
      return &pe_impl::synonyms_angunit;
    case 0x400:
      return &pe_impl::synonyms_primem;
    case 0x800:
      return &pe_impl::synonyms_spheroid;
    case 0x1000:
      return &pe_impl::synonyms_method;
    case 0x2000:
      return &pe_impl::synonyms_htmethod;
    case 0x4000:
      return &pe_impl::synonyms_projection;
    case 0x8000:
      return &pe_impl::synonyms_parameter;
    case 0x80000:
      return &pe_impl::synonyms_verttran;
    case 0x100000:
      return &pe_impl::synonyms_vtmethod;
    case 0x4000000:
      return &pe_impl::synonyms_areaunit;
    default:
      return nullptr;
  }
}

// A new kind needs a line below as well as a case in the switch above.
#define PE_SYN_RTN(kind) \
  const pe_synonym_tbl_t *pe_obj_##kind##_synonym_tbl_rtn(void) { return &pe_impl::synonyms_##kind; }
PE_SYN_RTN(geogcs)
PE_SYN_RTN(projcs)
PE_SYN_RTN(geoxyzcs)
PE_SYN_RTN(vertcs)
PE_SYN_RTN(hvcoordsys)
PE_SYN_RTN(datum)
PE_SYN_RTN(vdatum)
PE_SYN_RTN(geogtran)
PE_SYN_RTN(linunit)
PE_SYN_RTN(angunit)
PE_SYN_RTN(primem)
PE_SYN_RTN(spheroid)
PE_SYN_RTN(method)
PE_SYN_RTN(htmethod)
PE_SYN_RTN(projection)
PE_SYN_RTN(parameter)
PE_SYN_RTN(verttran)
PE_SYN_RTN(vtmethod)
PE_SYN_RTN(areaunit)

const char *pe_synonym_lookup_by_syn(int type, const char *name, const char *authority, char *fallback,
                                     char *out_orig) {
  if (out_orig) out_orig[0] = '\0';
  // With no name the result is the emptied fallback buffer, or null if the caller gave none.
  if (!name || !*name) {
    if (fallback) fallback[0] = '\0';
    return fallback;
  }
  authority = nz(authority);
  // The callback gets a non-null authority, and its result is returned as it is.
  if (g_by_syn) return g_by_syn(type, name, authority, fallback, out_orig);
  const pe_synonym_tbl_t *tbl = pe_synonym_tbl(type);
  if (!tbl || tbl->count == 0) return name;
  // Relies on rows sorted by synonym, then by authority, in the order of the comparisons below.
  // With "*" and several rows for one synonym, the row returned is whichever the bisection meets
  // first.
  int lo = 0;
  int hi = tbl->count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const pe_synonym_t &row = tbl->rows[mid];
    int c = pe_strcmp_ci(name, row.synonym);
    if (c == 0) c = compare_authority(authority, row.authority, true);
    if (c == 0) {
      // A row with a nonzero flag still gives its canonical name but leaves out_orig empty. The
      // buffer must hold PE_NAME_LEN characters.
      if (out_orig && row.flag == 0) {
        pe_strncpy(out_orig, row.synonym, PE_NAME_LEN);
      }
      return row.actual;
    }
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return name;
}

const char *pe_synonym_lookup_by_act(int type, const char *name, const char *authority, char *fallback,
                                     char *out_syn) {
  if (out_syn) out_syn[0] = '\0';
  if (!name || !*name) {
    if (fallback) fallback[0] = '\0';
    return fallback;
  }
  authority = nz(authority);
  if (g_by_act) return g_by_act(type, name, authority, fallback, out_syn);
  const pe_synonym_tbl_t *tbl = pe_synonym_tbl(type);
  if (!tbl) return name;
  // The rows are ordered by synonym, not by canonical name, so this scans them all and the first
  // match wins.
  for (int i = 0; i < tbl->count; ++i) {
    const pe_synonym_t &row = tbl->rows[i];
    if (pe_strcmp_ci(name, row.actual) != 0) continue;
    if (compare_authority(authority, row.authority, false) != 0) continue;
    if (out_syn && row.flag == 0) {
      pe_strncpy(out_syn, row.synonym, PE_NAME_LEN);
    }
    // Returns the table's spelling, which may differ from name in letter case.
    return row.actual;
  }
  return name;
}

// Sets both directions at once; a null pointer returns that direction to its table.
void pe_synonym_set_cb(pe_synonym_func by_syn, pe_synonym_func by_act) {
  g_by_syn = by_syn;
  g_by_act = by_act;
}

}  // extern "C"
