// Finding definition records: by code (following code changes), by name
// (through synonyms) and auxiliary records by object type and code.
#include "database/database_impl.h"
#include "factory/factory_impl.h"
#include "pe/pe_methods.h"
#include "pe/pe_projection.h"
#include "pe/pe_strings.h"
#include "pe/projection_list.h"

#include <cstring>

namespace {

struct list_entry {
  int code;
  const char *authority;
  const char *version;
  const char *name;
};

template <typename R>
list_entry entry_of(const R *r) {
  return r ? list_entry{r->code, r->authority, r->version, r->name}
           : list_entry{0, nullptr, nullptr, nullptr};
}

list_entry list_lookup(int type, const void *key, int keymode) {
  const bool by_code = keymode == PE_DB_KEY_CODE;
  if (!by_code && keymode != PE_DB_KEY_NAME) return {};
  const int code = by_code ? *static_cast<const int32_t *>(key) : 0;
  const char *name = by_code ? nullptr : static_cast<const char *>(key);
  switch (type) {
    case PE_TYPE_METHOD:
      return entry_of(by_code ? pe_methlist_from_code(code) : pe_methlist_from_name(name));
    case PE_TYPE_HTMETHOD:
      return entry_of(by_code ? pe_htmethlist_from_code(code) : pe_htmethlist_from_name(name));
    case PE_TYPE_PROJECTION:
      return entry_of(by_code ? pe_projlist_from_code(code) : pe_projlist_from_name(name));
    case PE_TYPE_PARAMETER:
      return entry_of(by_code ? pe_parmlist_from_code(code) : pe_parmlist_from_name(name));
    case PE_TYPE_VTMETHOD:
      return entry_of(by_code ? pe_vtmethlist_from_code(code) : pe_vtmethlist_from_name(name));
    default:
      return {};
  }
}

bool database_kind(int type) {
  switch (type) {
    case PE_TYPE_GEOGCS:
    case PE_TYPE_PROJCS:
    case PE_TYPE_GEOXYZCS:
    case PE_TYPE_VERTCS:
    case PE_TYPE_HVCOORDSYS:
    case PE_TYPE_DATUM:
    case PE_TYPE_VDATUM:
    case PE_TYPE_GEOGTRAN:
    case PE_TYPE_VERTTRAN:
    case PE_TYPE_LINUNIT:
    case PE_TYPE_ANGUNIT:
    case PE_TYPE_AREAUNIT:
    case PE_TYPE_PRIMEM:
    case PE_TYPE_SPHEROID:
      return true;
    default:
      return false;
  }
}

using pe_dbstack::Clear;

// Code-change records are read here only (new code and database).
constexpr Clear kScratch = Clear::read_fields;

// One lookup of an object record; returns the single kind found or 0.
int lookup(int type, const void *key, int keymode, int dbid, pe_db_rec_t *rec, Clear how) {
  if (database_kind(type))
    return pe_dbstack::search(dbid, nullptr, type, PE_DB_REC_OBJ, key, keymode, rec, how) == 0 ? type : 0;
  if (pe_factory_impl::list_kind(type)) {
    pe_dbstack::clear(rec, type, PE_DB_REC_OBJ, how);
    const list_entry e = list_lookup(type, key, keymode);
    if (!e.name) return 0;
    pe_strncpy(rec->name, e.name, sizeof rec->name);
    pe_strncpy(rec->auth_name, e.authority, sizeof rec->auth_name);
    pe_strncpy(rec->auth_version, e.version, sizeof rec->auth_version);
    rec->data.words[0] = e.code;
    rec->status = PE_STATUS_CODE;
    return type;
  }
  int kinds[2];
  const int n = pe_factory_impl::parts(type, false, kinds);
  if (n < 2) return 0;
  for (int i = 0; i < n; ++i)
    if (int t = lookup(kinds[i], key, keymode, dbid, rec, how)) return t;
  return 0;
}

// Display name of a found record from the databases' dispname records. The
// name is copied whole, so the dispname record is cleared as the record it
// goes into.
void add_display_name(int type, pe_db_rec_t *rec, Clear how) {
  if (rec->status & PE_STATUS_DONOTUSE || rec->uname[0]) return;
  const int32_t key[2] = {type, rec->data.words[0]};
  pe_db_rec_t disp;
  if (pe_dbstack::search(0, nullptr, PE_TYPE_DISPNAME, PE_DB_REC_OBJ, key, PE_DB_KEY_TYPECODE, &disp, how) ==
      0)
    std::memcpy(rec->uname, disp.uname, sizeof rec->uname);
}

// The code change whose old code is `code`, trying the kinds of a composite
// type in turn (geogcs then projcs, datum then vdatum, angunit then linunit).
bool find_change(int type, int code, pe_db_rec_t *chg) {
  int kinds[2];
  const int n = pe_factory_impl::parts(type, true, kinds);
  for (int i = 0; i < n; ++i)
    if (pe_dbstack::search(0, nullptr, kinds[i], PE_DB_REC_CHG, &code, PE_DB_KEY_OLDCODE, chg, kScratch) == 0)
      return true;
  return false;
}

void synonym_key(char key[PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN], const char *name, const char *ctx) {
  std::memset(key, 0, PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN);
  pe_strncpy(key, name, PE_DB_SYN_NAME_LEN);
  pe_strncpy(key + PE_DB_SYN_NAME_LEN, ctx ? ctx : "", PE_DB_SYN_CONTEXT_LEN);
}

// Both directions of the synonym lookup: finds the row whose synonym (or, with
// by_synonym false, whose object name) is text in the context, copies the row's
// other side into out and, for a row with flag 0, the side matched into
// matched_out. Returns out, or text when no row matches; an empty text
// empties out.
const char *synonym_lookup(int type, const char *text, const char *context, bool by_synonym, char *out,
                           char *matched_out) {
  if (matched_out) matched_out[0] = '\0';
  if (!out) return text;
  if (!text || !*text) {
    out[0] = '\0';
    return out;
  }
  pe_factory_impl::ensure_init();
  char key[PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN];
  synonym_key(key, text, context);
  pe_db_rec_t rec;
  const int kind = by_synonym ? PE_DB_KEY_SYNONYM : PE_DB_KEY_ACTUAL;
  if (pe_database_search(0, nullptr, type, PE_DB_REC_SYN, key, kind, &rec) != 0) return text;
  const pe_db_synonym_t &row = rec.data.synonym;
  pe_strncpy(out, by_synonym ? row.name : row.synonym, PE_DB_SYN_NAME_LEN);
  if (matched_out && row.flag == 0)
    pe_strncpy(matched_out, by_synonym ? row.synonym : row.name, PE_DB_SYN_NAME_LEN);
  return out;
}

}  // namespace

namespace pe_factory_impl {

// Every path below clears the record through its search or on failure, so
// there is no clearing up front. The compiled lists are not cached: they
// are not database answers and are found as fast.
int find_by_code(int type, int code, pe_db_rec_t *rec, Clear how) {
  ensure_init();
  pe_dbstack::Fixed_state state;
  const bool cacheable = !list_kind(type) && pe_dbstack::fixed_state(&state);
  if (cacheable)
    if (const int found = cached_find(state, type, code, rec, how)) return found;
  pe_db_rec_t chg;
  int found = 0;
  if (!list_kind(type) && find_change(type, code, &chg)) {
    const int32_t new_code = chg.data.codechange.new_code;
    found = lookup(type, &new_code, PE_DB_KEY_CODE, chg.dbid, rec, how);
    if (found) rec->status = PE_STATUS_CODECHANGE;
  } else {
    found = lookup(type, &code, PE_DB_KEY_CODE, 0, rec, how);
  }
  if (!found) {
    pe_dbstack::clear(rec, type, PE_DB_REC_OBJ, how);
    return 0;
  }
  rec->code_asked = code;
  add_display_name(found, rec, how);
  if (cacheable) cache_found(state, type, code, *rec, found);
  return found;
}

}  // namespace pe_factory_impl

extern "C" {

int pe_factory_find_by_code(int type, int code, pe_db_rec_t *rec) {
  if (!rec) return 0;
  return pe_factory_impl::find_by_code(type, code, rec, Clear::whole);
}

int pe_factory_find_by_name(int type, const char *name, const char *authority, pe_db_rec_t *rec) {
  if (!rec) return 0;
  pe_factory_impl::ensure_init();
  std::memset(rec, 0, sizeof *rec);
  if (!name || !*name) return 0;
  char key[PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN];
  synonym_key(key, name, authority);
  int found = 0;
  int kinds[2];
  const int n = pe_factory_impl::parts(type, false, kinds);
  pe_db_rec_t syn;
  for (int i = 0; i < n && !found; ++i) {
    if (pe_database_search(0, nullptr, kinds[i], PE_DB_REC_SYN, key, PE_DB_KEY_SYNONYM, &syn) != 0) continue;
    found = lookup(kinds[i], syn.data.synonym.name, PE_DB_KEY_NAME, syn.dbid, rec, Clear::whole);
  }
  // A synonym whose object name no database holds does not hide the name
  // itself.
  if (!found) found = lookup(type, name, PE_DB_KEY_NAME, 0, rec, Clear::whole);
  if (!found) {
    std::memset(rec, 0, sizeof *rec);
    return 0;
  }
  add_display_name(found, rec, Clear::whole);
  return found;
}

int pe_factory_find_by_type_code(int rectype, const int32_t key[2], pe_db_rec_t *rec) {
  if (!rec || !key) return -1;
  pe_factory_impl::ensure_init();
  std::memset(rec, 0, sizeof *rec);
  int32_t k[2] = {key[0], key[1]};
  int dbid = 0;
  pe_db_rec_t chg;
  if (find_change(key[0], key[1], &chg)) {
    k[1] = chg.data.codechange.new_code;
    dbid = chg.dbid;
  }
  return pe_database_search(dbid, nullptr, rectype, PE_DB_REC_OBJ, k, PE_DB_KEY_TYPECODE, rec) == 0 ? 0 : -1;
}

const char *pe_factory_synonym_lookup_by_synonym(int type, const char *synonym, const char *context,
                                                 char *name, char *synonym_out) {
  return synonym_lookup(type, synonym, context, true, name, synonym_out);
}

const char *pe_factory_synonym_lookup_by_name(int type, const char *name, const char *context, char *synonym,
                                              char *name_out) {
  return synonym_lookup(type, name, context, false, synonym, name_out);
}

}  // extern "C"
