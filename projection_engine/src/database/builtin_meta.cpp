// Built-in metadata (areas of use and accuracies) and definition-string
// macro names.
#include "database/builtin_lookups.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Radians in one degree (pi / 180). It is stored beside the extent as its unit factor; the bounds
// themselves stay in degrees.
constexpr double DEGREE = 0.017453292519943295;

// Binary search, so the area rows must be in ascending order of code. lower_bound gives the first
// row whose code is not smaller, which may be the end or a larger code; hence both tests before
// the row is returned.
const pe_db_builtin_area_row_t *area_lookup(int code) {
  const pe_db_builtin_areatbl_t &t = pe_obj_areacode_tbl;
  const pe_db_builtin_area_row_t *end = t.rows + t.count;
  const pe_db_builtin_area_row_t *it = std::lower_bound(
      t.rows, end, code, [](const pe_db_builtin_area_row_t &r, int c) { return r.code < c; });
  return (it != end && it->code == code) ? it : nullptr;
}

// Works like area_lookup but accepts a null table, which is what mda_table returns for a type
// without metadata. The rows must ascend by code.
const pe_db_builtin_mda_row_t *mda_lookup(const pe_db_builtin_mdatbl_t *t, int code) {
  if (!t || !t->rows) return nullptr;
  const pe_db_builtin_mda_row_t *end = t->rows + t->count;
  const pe_db_builtin_mda_row_t *it = std::lower_bound(
      t->rows, end, code, [](const pe_db_builtin_mda_row_t &r, int c) { return r.code < c; });
  return (it != end && it->code == code) ? it : nullptr;
}

// Fills a metadata record from an area row: the name, code and type, the
// area of use and the accuracy.
int fill(pe_db_rec_t *rec, int type, int code, const pe_db_builtin_area_row_t *area, double accuracy) {
  // A row without a name gives an empty string instead of a null source for the copy.
  pe_strncpy(rec->name, area->name ? area->name : "", sizeof rec->name);
  pe_db_metadata_t &m = rec->data.metadata;
  m.code = code;
  m.type = type;
  m.areacode = area->code;
  m.reserved = 0;
  m.extent.llon = area->west;
  m.extent.slat = area->south;
  m.extent.rlon = area->east;
  m.extent.nlat = area->north;
  m.extent.primem = 0.0;
  m.extent.factor = DEGREE;
  m.accuracy = accuracy;
  // The authority follows from the area code, not from the object's code: area 1262 gets EPSG,
  // area 100001 gets WEXO. For codes of 0 or less the authority fields are left as the caller had
  // them.
  if (area->code > 0) {
    const bool own = area->code > 99999;
    pe_strncpy(rec->auth_name, own ? "WEXO" : "EPSG", sizeof rec->auth_name);
    pe_strncpy(rec->auth_version, own ? "10.2.1" : "8.2.6", sizeof rec->auth_version);
  }
  rec->status = PE_STATUS_CODE;
  return 0;
}

const pe_db_builtin_mdatbl_t *mda_table(int type) {
  for (const pe_db_builtin_mda_type_t *r = pe_db_builtin_mda_tbl; r->type; ++r)
    if (r->type == type) return r->table;
  return nullptr;
}

const pe_db_builtin_defstring_type_t *def_row(int type) {
  for (const pe_db_builtin_defstring_type_t *r = pe_db_builtin_defstring_tbl; r->type; ++r)
    if (r->type == type) return r;
  return nullptr;
}

// Scans row by row because the rows are ordered by macro for def_by_name, which says nothing about
// the order of codes. If a code occurs twice, the first row wins.
const pe_db_builtin_def_row_t *def_by_code(int type, int code) {
  const pe_db_builtin_defstring_type_t *r = def_row(type);
  if (!r || !r->table->rows) return nullptr;
  for (int i = 0; i < r->table->count; ++i)
    if (r->table->rows[i].code == code) return &r->table->rows[i];
  return nullptr;
}

// Binary search that relies on the rows being sorted by macro under the same comparison,
// pe_strcmp_i; a row out of order can become unreachable. With 5 rows the first probe is row 2,
// and a smaller text continues with rows 0 to 1.
const pe_db_builtin_def_row_t *def_by_name(const pe_db_builtin_def_row_t *rows, int count, const char *text) {
  if (!rows || count <= 0) return nullptr;
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = pe_strcmp_i(text, rows[mid].macro);
    if (c == 0) return &rows[mid];
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

}  // namespace

extern "C" {

int pe_db_builtin_metadata_lookup(pe_db_rec_t *rec, int type, int code) {
  if (!rec) return -1;
  // Here the code names an area directly, so there is no object: the record gets object code 0 and
  // the fixed accuracy 999.0.
  if (type == PE_TYPE_METADATA) {
    const pe_db_builtin_area_row_t *area = area_lookup(code);
    return area ? fill(rec, PE_TYPE_METADATA, 0, area, 999.0) : -1;
  }
  // Two steps for an object: its metadata row gives the area code and accuracy, then the area row
  // gives name and bounds. If either is missing the result is -1 and rec is untouched.
  const pe_db_builtin_mda_row_t *m = mda_lookup(mda_table(type), code);
  if (!m) return -1;
  const pe_db_builtin_area_row_t *area = area_lookup(m->areacode);
  return area ? fill(rec, type, code, area, m->accuracy) : -1;
}

// Treats the tables as one long list in the order of pe_db_builtin_mda_tbl. If the first table had
// 10 rows, position 12 would become 12 - 10 = 2, the third row of the second table.
int pe_db_builtin_metadata_index(pe_db_rec_t *rec, int position) {
  if (!rec || position < 0) return -1;
  for (const pe_db_builtin_mda_type_t *r = pe_db_builtin_mda_tbl; r->type; ++r) {
    if (position < r->table->count) {
      const pe_db_builtin_mda_row_t &m = r->table->rows[position];
      const pe_db_builtin_area_row_t *area = area_lookup(m.areacode);
      return area ? fill(rec, r->type, m.code, area, m.accuracy) : -1;
    }
    position -= r->table->count;
  }
  return -1;
}

int pe_db_builtin_metadata_count(void) {
  int n = 0;
  for (const pe_db_builtin_mda_type_t *r = pe_db_builtin_mda_tbl; r->type; ++r) n += r->table->count;
  return n;
}

int pe_db_builtin_defstring_from_code(pe_db_rec_t *rec, int type, int code) {
  if (!rec || code <= 0) return -1;
  const pe_db_builtin_def_row_t *row = nullptr;
  // A combined type has no table of its own, so its member types are tried in turn and the first
  // one holding the code wins. The record still reports the combined type that was asked for.
  if (type == PE_TYPE_COORDSYS) {
    row = def_by_code(PE_TYPE_GEOGCS, code);
    if (!row) row = def_by_code(PE_TYPE_PROJCS, code);
  } else if (type == PE_TYPE_HVDATUM) {
    row = def_by_code(PE_TYPE_DATUM, code);
    if (!row) row = def_by_code(PE_TYPE_VDATUM, code);
  } else {
    row = def_by_code(type, code);
  }
  if (!row) return -1;
  pe_strncpy(rec->name, row->macro, sizeof rec->name);
  rec->data.defstring.code = code;
  rec->data.defstring.type = type;
  return 0;
}

int pe_db_builtin_defstring_from_name(pe_db_rec_t *rec, const char *text) {
  if (!rec || !text) return -1;
  const char *p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return -1;
  int code = 0, type = 0;
  // Only the leading digits count, so "4326 x" gives 4326. The code is not looked up in the tables
  // here.
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    code = std::atoi(p);
    if (code == 0) return -1;
  } else {
    // A matching prefix without a matching name does not end the walk, because a later type may
    // have the same prefix. The walk stops once a positive code is found.
    for (const pe_db_builtin_defstring_type_t *r = pe_db_builtin_defstring_tbl; r->type && !code; ++r) {
      if (pe_strncmp_ci2(p, r->prefix) != 0) continue;
      const pe_db_builtin_def_row_t *hit = def_by_name(r->table->rows, r->table->count, p);
      // Aliases are searched only when the main names fail, so a main name takes precedence over
      // an equal alias.
      if (!hit) hit = def_by_name(r->table->aliases, r->table->alias_count, p);
      if (hit && hit->code > 0) {
        code = hit->code;
        type = r->type;
      }
    }
    if (!code) return -1;
  }
  // Keeps the text as the caller wrote it, with its leading blanks and its own letter case, not
  // the macro spelling of the table.
  pe_strncpy(rec->name, text, sizeof rec->name);
  rec->data.defstring.code = code;
  rec->data.defstring.type = type;
  return 0;
}

// Numbers the main rows of all tables in sequence, as pe_db_builtin_defstring_count adds them up.
// Aliases have no position.
int pe_db_builtin_defstring_from_index(pe_db_rec_t *rec, int position) {
  if (!rec || position < 0) return -1;
  for (const pe_db_builtin_defstring_type_t *r = pe_db_builtin_defstring_tbl; r->type; ++r) {
    if (position < r->table->count) {
      const pe_db_builtin_def_row_t &d = r->table->rows[position];
      pe_strncpy(rec->name, d.macro, sizeof rec->name);
      rec->data.defstring.code = d.code;
      rec->data.defstring.type = r->type;
      return 0;
    }
    position -= r->table->count;
  }
  return -1;
}

int pe_db_builtin_defstring_count(void) {
  int n = 0;
  for (const pe_db_builtin_defstring_type_t *r = pe_db_builtin_defstring_tbl; r->type; ++r)
    n += r->table->count;
  return n;
}

}  // extern "C"
