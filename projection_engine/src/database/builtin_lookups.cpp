// Lookups over the built-in tables: deprecated entries, code changes,
// synonyms, object data, descriptions and catalogue entries. Lookups by code
// and by synonym are binary searches; by object name and by new code linear.
#include "database/builtin_lookups.h"
#include "pe/pe_factory.h"
#include "pe/pe_object.h"
#include "pe/pe_projection.h"
#include "pe/pe_strings.h"

#include <algorithm>
#include <cstring>

namespace {

// Every data row begins with its name and then its code.
struct row_head {
  const char *name;
  int32_t code;
};

// Steps by the table's own rowsize, so one function serves tables with different row structs. It
// does no bounds check: i must lie in 0 to count - 1, which the callers ensure before they get
// here.
const row_head *row_at(const pe_db_builtin_datatbl_t *t, int i) {
  return reinterpret_cast<const row_head *>(static_cast<const char *>(t->rows) +
                                            static_cast<size_t>(i) * static_cast<size_t>(t->rowsize));
}

// Context part of a synonym key: 16 characters after the 80-character name.
const char *key_context(const char *key) { return key + PE_DB_SYN_NAME_LEN; }

// Compares a key context with a row context under the synonym rule ("*" any,
// "!" rows without a context, otherwise the engine's name comparison with a
// missing row context counting as empty).
int context_cmp(const char *ctx, const char *row_ctx) {
  if (std::strcmp(ctx, "*") == 0) return 0;
  // A row that does have a context falls through to the ordinary comparison, so the result keeps a
  // sign that the binary search can follow.
  if (std::strcmp(ctx, "!") == 0 && (!row_ctx || !*row_ctx)) return 0;
  return pe_strcmp_ci(ctx, row_ctx ? row_ctx : "");
}

// A null source is stored as an empty string. size is the full size of the destination array.
void copy_name(char *dst, const char *src, size_t size) {
  pe_strncpy(dst, src ? src : "", static_cast<int>(size));
}

void to_uni(pe_uchar *dst, const char *src, int size) { pe_str_utf8_to_uni(dst, src ? src : "", size); }

// Looks up the code range that holds this code for the given type. When there is none, both
// authority fields keep whatever the record held before.
void set_authority(pe_db_rec_t *rec, int type, int code) {
  if (const pe_coderange_t *r = pe_factory_coderanges_entry(type, code)) {
    pe_strncpy(rec->auth_name, r->auth_name, sizeof rec->auth_name);
    pe_strncpy(rec->auth_version, r->auth_version, sizeof rec->auth_version);
  }
}

// Copies one object's slice of the shared parameter arrays: first 10 and n 3 read entries 10 to 12
// of both. The destination slot comes from the parameter code, not from the position in the slice,
// and slots the slice doesn't name are left as they were.
void copy_parms(pe_db_parm_t *out, const int32_t *codes, const double *values, int first, int n) {
  if (!codes || !values) return;
  for (int i = 0; i < n; ++i) {
    const int slot = pe_parmlist_index_from_code(codes[first + i]);
    // A code that maps to no slot inside parm is skipped, which keeps the writes below within the
    // array.
    if (slot < 0 || slot >= PE_PARM_MAX) continue;
    out[slot].code = codes[first + i];
    out[slot].reserved = 0;
    out[slot].value = values[first + i];
  }
}

// The prefixes end in a slash because the caller appends the folder directly. Other types get an
// empty prefix, so their path is the folder alone.
const char *prjs_prefix(int type) {
  switch (type) {
    case PE_TYPE_GEOGCS:
      return "Geographic Coordinate Systems/";
    case PE_TYPE_PROJCS:
      return "Projected Coordinate Systems/";
    case PE_TYPE_VERTCS:
      return "Vertical Coordinate Systems/";
    default:
      return "";
  }
}

// The fields the angular, linear and area unit rows share.
template <class Unit_row>
void fill_unit(pe_db_unit_t &d, const Unit_row &r) {
  d.code = r.code;
  d.factor = r.factor;
  to_uni(d.display, r.display, 80);
  to_uni(d.plural, r.plural, 80);
  to_uni(d.abbr, r.abbr, 16);
}

void fill_description(pe_db_rec_t *rec, const pe_db_builtin_desc_row_t &r) {
  rec->data.description.code = r.code;
  rec->data.description.type = r.type;
  to_uni(rec->data.description.text, r.text, 256);
  rec->status = PE_STATUS_CODE;
}

}  // namespace

extern "C" {

// Rows must be in ascending order of code. With codes 10, 20 and 30, a search for 25 stops at 30,
// so the equality test is what turns a near miss into null. An empty table gives it == end and
// also returns null.
const pe_db_builtin_dep_t *pe_db_builtin_deprecated_lookup(const pe_db_builtin_deptbl_t *tbl, int code) {
  if (!tbl || !tbl->rows) return nullptr;
  const pe_db_builtin_dep_t *end = tbl->rows + tbl->count;
  const pe_db_builtin_dep_t *it =
      std::lower_bound(tbl->rows, end, code, [](const pe_db_builtin_dep_t &r, int c) { return r.code < c; });
  return (it != end && it->code == code) ? it : nullptr;
}

// Needs rows ascending by old_code. If an old code occurs more than once, the first of its rows is
// returned.
const pe_db_builtin_chg_t *pe_db_builtin_codechange_lookup_old(const pe_db_builtin_chgtbl_t *tbl, int code) {
  if (!tbl || !tbl->rows) return nullptr;
  const pe_db_builtin_chg_t *end = tbl->rows + tbl->count;
  const pe_db_builtin_chg_t *it = std::lower_bound(
      tbl->rows, end, code, [](const pe_db_builtin_chg_t &r, int c) { return r.old_code < c; });
  return (it != end && it->old_code == code) ? it : nullptr;
}

// The table is ordered by old code, so new codes can't be bisected. When several old codes lead to
// the same new code, the first row in table order wins.
const pe_db_builtin_chg_t *pe_db_builtin_codechange_lookup_new(const pe_db_builtin_chgtbl_t *tbl, int code) {
  if (!tbl || !tbl->rows) return nullptr;
  for (int i = 0; i < tbl->count; ++i)
    if (tbl->rows[i].new_code == code) return &tbl->rows[i];
  return nullptr;
}

// Rows must be sorted by synonym and then by authority, using the same comparison as here. The key
// is a fixed-layout buffer: the name must be terminated within its 80 characters, and the context
// part must be filled in too, since it is read in every comparison that ties on the name.
const pe_synonym_t *pe_db_builtin_synonym_s_lookup(const pe_synonym_tbl_t *tbl, const char *key) {
  if (!tbl || !tbl->rows || !key) return nullptr;
  const char *ctx = key_context(key);
  int lo = 0, hi = tbl->count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const pe_synonym_t &r = tbl->rows[mid];
    int c = pe_strcmp_ci(key, r.synonym);
    // The context decides only between rows with equal names. With "*" the search stops at the
    // first such row it probes, not the first in the table: if rows 0 to 2 share the name, mid is
    // 1 and row 1 is returned.
    if (c == 0) c = context_cmp(ctx, r.authority);
    if (c == 0) return &r;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// Goes from actual name to synonym. The table isn't ordered by actual name, so it is scanned, and
// the first row matching both name and context is returned.
const pe_synonym_t *pe_db_builtin_synonym_a_lookup(const pe_synonym_tbl_t *tbl, const char *key) {
  if (!tbl || !tbl->rows || !key) return nullptr;
  const char *ctx = key_context(key);
  for (int i = 0; i < tbl->count; ++i) {
    const pe_synonym_t &r = tbl->rows[i];
    if (pe_strcmp_ci(key, r.actual) == 0 && context_cmp(ctx, r.authority) == 0) return &r;
  }
  return nullptr;
}

// The casts below are unchecked, so type must be the one the row's table was built for. Only the
// name and the type's data are filled in; authority and status are left to
// pe_db_builtin_data_index.
void pe_db_builtin_obj_copy(pe_db_rec_t *rec, const void *row, const int32_t *pc, const double *pv,
                            int type) {
  const auto *head = static_cast<const row_head *>(row);
  copy_name(rec->name, head->name, sizeof rec->name);
  switch (type) {
    case PE_TYPE_GEOGCS: {
      const auto *r = static_cast<const pe_db_builtin_geogcs_row_t *>(row);
      rec->data.geogcs = {r->code, r->datum, r->primem, r->unit};
      break;
    }
    case PE_TYPE_PROJCS: {
      const auto *r = static_cast<const pe_db_builtin_projcs_row_t *>(row);
      rec->data.projcs.code = r->code;
      rec->data.projcs.geogcs = r->geogcs;
      rec->data.projcs.projection = r->projection;
      rec->data.projcs.unit = r->unit;
      copy_parms(rec->data.projcs.parm, pc, pv, r->first_parm, r->nparms);
      break;
    }
    case PE_TYPE_VERTCS: {
      const auto *r = static_cast<const pe_db_builtin_vertcs_row_t *>(row);
      rec->data.vertcs.code = r->code;
      rec->data.vertcs.hvdatum = r->datum;
      rec->data.vertcs.unit = r->unit;
      // Vertical systems keep their two parameters in the row itself, so these go straight into
      // slots 0 and 1 without using the shared arrays.
      rec->data.vertcs.parm[0] = {100006, 0, r->shift};
      rec->data.vertcs.parm[1] = {100007, 0, r->direction};
      break;
    }
    case PE_TYPE_GEOXYZCS: {
      const auto *r = static_cast<const pe_db_builtin_geoxyzcs_row_t *>(row);
      rec->data.geoxyzcs = {r->code, r->geogcs, r->unit};
      break;
    }
    case PE_TYPE_HVCOORDSYS: {
      const auto *r = static_cast<const pe_db_builtin_hvcoordsys_row_t *>(row);
      rec->data.hvcoordsys = {r->code, r->hcs, r->vcs};
      break;
    }
    case PE_TYPE_DATUM: {
      const auto *r = static_cast<const pe_db_builtin_datum_row_t *>(row);
      rec->data.datum = {r->code, r->spheroid};
      break;
    }
    case PE_TYPE_VDATUM:
      rec->data.vdatum.code = head->code;
      break;
    case PE_TYPE_GEOGTRAN: {
      const auto *r = static_cast<const pe_db_builtin_geogtran_row_t *>(row);
      pe_db_geogtran_t &d = rec->data.geogtran;
      d.code = r->code;
      d.geogcs1 = r->gcs1;
      d.geogcs2 = r->gcs2;
      d.method = r->method;
      copy_name(d.dataset, r->dataset, sizeof d.dataset);
      copy_parms(d.parm, pc, pv, r->first_parm, r->nparms);
      break;
    }
    case PE_TYPE_VERTTRAN: {
      const auto *r = static_cast<const pe_db_builtin_verttran_row_t *>(row);
      pe_db_verttran_t &d = rec->data.verttran;
      d.code = r->code;
      d.geogcs = r->gcs;
      d.vertcs1 = r->vcs1;
      d.vertcs2 = r->vcs2;
      d.vtmethod = r->method;
      copy_name(d.dataset, r->dataset, sizeof d.dataset);
      copy_parms(d.parm, pc, pv, r->first_parm, r->nparms);
      break;
    }
    case PE_TYPE_ANGUNIT:
      fill_unit(rec->data.unit, *static_cast<const pe_db_builtin_angunit_row_t *>(row));
      break;
    case PE_TYPE_LINUNIT:
    // Area unit rows are read through the linear unit struct, so both tables must keep the same
    // row layout.
    case PE_TYPE_AREAUNIT: {
      const auto *r = static_cast<const pe_db_builtin_linunit_row_t *>(row);
      fill_unit(rec->data.unit, *r);
      rec->data.unit.refcode = r->related;
      break;
    }
    case PE_TYPE_PRIMEM: {
      const auto *r = static_cast<const pe_db_builtin_primem_row_t *>(row);
      rec->data.primem.code = r->code;
      rec->data.primem.longitude = r->longitude;
      break;
    }
    case PE_TYPE_SPHEROID: {
      const auto *r = static_cast<const pe_db_builtin_spheroid_row_t *>(row);
      rec->data.spheroid.code = r->code;
      rec->data.spheroid.axis = r->axis;
      rec->data.spheroid.flattening = r->flattening;
      break;
    }
    // For an unlisted type only the name has been copied.
    default:
      break;
  }
}

// Returns 0 on success. Bad arguments or a position outside the table return -1 before the record
// is touched.
int pe_db_builtin_data_index(const pe_db_builtin_datatbl_t *tbl, int type, int position, pe_db_rec_t *rec) {
  if (!tbl || !tbl->rows || !rec || position < 0 || position >= tbl->count) return -1;
  const row_head *r = row_at(tbl, position);
  pe_db_builtin_obj_copy(rec, r, tbl->parm_codes, tbl->parm_values, type);
  set_authority(rec, type, r->code);
  rec->status = PE_STATUS_CODE;
  return 0;
}

// kind decides how key is read: as a pointer to an int32_t for a code, or as a C string for a
// name. Any other kind returns -1. Both paths finish in pe_db_builtin_data_index, so records are
// filled the same way however they were found.
int pe_db_builtin_data_lookup(const pe_db_builtin_datatbl_t *tbl, int type, const void *key, int kind,
                              pe_db_rec_t *rec) {
  if (!tbl || !tbl->rows || !key || !rec) return -1;
  if (kind == PE_DB_KEY_CODE) {
    const int32_t code = *static_cast<const int32_t *>(key);
    int lo = 0, hi = tbl->count - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      // Relies on rows ascending by code. With codes 4, 7, 9 and 12, a search for 9 probes index 1
      // (7, too small), then index 2, and fills the record from there.
      const int32_t c = row_at(tbl, mid)->code;
      if (c == code) return pe_db_builtin_data_index(tbl, type, mid, rec);
      if (c < code)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return -1;
  }
  if (kind == PE_DB_KEY_NAME) {
    const char *name = static_cast<const char *>(key);
    // If names repeat, the lowest position wins.
    for (int i = 0; i < tbl->count; ++i)
      if (pe_strcmp_ci(name, row_at(tbl, i)->name) == 0) return pe_db_builtin_data_index(tbl, type, i, rec);
  }
  return -1;
}

int pe_db_builtin_desc_lookup(int type, int code, pe_db_rec_t *rec) {
  if (!rec) return -1;
  const pe_db_builtin_desctbl_t &t = pe_obj_desc_tbl;
  const pe_db_builtin_desc_row_t *end = t.rows + t.count;
  // Pairs compare by type first and code second, and the table must be sorted that way: (1, 50)
  // comes before (2, 10).
  const auto key = std::make_pair(type, code);
  const pe_db_builtin_desc_row_t *it =
      std::lower_bound(t.rows, end, key, [](const pe_db_builtin_desc_row_t &r, const std::pair<int, int> &k) {
        return std::make_pair(r.type, r.code) < k;
      });
  // The search may land on the next code of the same type or on the next type, so both fields are
  // checked.
  if (it == end || it->type != type || it->code != code) return -1;
  fill_description(rec, *it);
  return 0;
}

int pe_db_builtin_desc_index(int position, pe_db_rec_t *rec) {
  if (!rec || position < 0 || position >= pe_obj_desc_tbl.count) return -1;
  fill_description(rec, pe_obj_desc_tbl.rows[position]);
  return 0;
}

// Unlike the data rows, catalogue entries get no authority fields here.
int pe_db_builtin_areainfo_index(int position, pe_db_rec_t *rec) {
  if (!rec || position < 0 || position >= pe_obj_prjs_tbl.count) return -1;
  const pe_db_builtin_prjs_row_t &r = pe_obj_prjs_tbl.rows[position];
  rec->data.areainfo.code = r.code;
  rec->data.areainfo.type = r.type;
  to_uni(rec->data.areainfo.name, r.name, 80);
  char path[512];
  // A projected system in folder "UTM" gives "Projected Coordinate Systems/UTM"; a null folder
  // leaves just the prefix. The path is joined as narrow text first and then converted into the
  // record.
  pe_snprintf(path, sizeof path, "%s%s", prjs_prefix(r.type), r.folder ? r.folder : "");
  to_uni(rec->data.areainfo.path, path, 256);
  rec->status = PE_STATUS_CODE;
  return 0;
}

}  // extern "C"
