// The built-in database driver: read-only answers from the compiled tables.
#include "internal/pe_db_builtin.h"

#include "database/builtin_lookups.h"
#include "pe/pe_methods.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"
#include "pe/projection_list.h"

#include <cstring>

namespace {

// Every kind but authority, adjhcs, array and dispname.
constexpr uint32_t BUILTIN_TYPES = 0x778FFFF;

// Gives the constant -1 so that each writing entry point can return it directly; a null database
// is reported under the name builtin.
int read_only(pe_db_t *db, pe_errext_t *err) {
  pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_DATABASE_IS_READ_ONLY,
             db ? db->path : "builtin");
  return -1;
}

// The result -2 means the type has no list here, which keeps it apart from the -1 that
// pe_db_builtin_count gives for an unknown type.
int list_count(int type) {
  switch (type) {
    case PE_TYPE_METHOD:
      return pe_methlist_count();
    case PE_TYPE_HTMETHOD:
      return pe_htmethlist_count();
    case PE_TYPE_PROJECTION:
      return pe_projlist_count();
    case PE_TYPE_PARAMETER:
      return pe_parmlist_count();
    case PE_TYPE_VTMETHOD:
      return pe_vtmethlist_count();
    default:
      return -2;
  }
}

void copy_synonym(pe_db_rec_t *rec, const pe_synonym_t &s) {
  pe_strncpy(rec->data.synonym.synonym, s.synonym, PE_DB_SYN_NAME_LEN);
  pe_strncpy(rec->data.synonym.name, s.actual, PE_DB_SYN_NAME_LEN);
  pe_strncpy(rec->data.synonym.context, s.authority ? s.authority : "", PE_DB_SYN_CONTEXT_LEN);
  rec->data.synonym.flag = s.flag;
}

}  // namespace

extern "C" {

int pe_db_builtin_open(pe_db_t *db, pe_errext_t *err) {
  pe_err_clear(err);
  if (!db) return -1;
  if (!db->path[0]) pe_strncpy(db->path, "builtin", sizeof db->path);
  // A request to write is refused outright instead of being opened read-only.
  if (db->flags & PE_DB_FLAG_WRITE) return read_only(db, err);
  // Narrows the request to the types this driver serves: 0x10000001 becomes 0x1. A request with no
  // such type still opens, with a mask of 0.
  db->objtypes &= BUILTIN_TYPES;
  db->flags &= ~static_cast<uint32_t>(PE_DB_FLAG_LOADDATA);
  // PE_DB_FLAG_ANYPATH makes same_database ignore the path, so a later request under another path
  // can share this database. The tables are already in memory, hence the load flag is dropped
  // above.
  db->flags |= PE_DB_FLAG_ANYPATH | PE_DB_FLAG_CACHED;
  db->driver_ptr1 = nullptr;
  db->driver_ptr2 = nullptr;
  db->version[0] = 10;
  db->version[1] = 2;
  db->version[2] = 1;
  return 0;
}

// Open allocates nothing, so there is nothing to release.
void pe_db_builtin_close(pe_db_t *) {}
uint32_t pe_db_builtin_mask(pe_db_t *db) { return db ? db->objtypes : 0; }
int pe_db_builtin_create(pe_db_t *db, int, int, pe_errext_t *err) { return read_only(db, err); }
int pe_db_builtin_delete(pe_db_t *db, int, int, pe_errext_t *err) { return read_only(db, err); }
int pe_db_builtin_flush(pe_db_t *db, int, int, pe_errext_t *err) { return read_only(db, err); }
int pe_db_builtin_addrec(pe_db_t *db, int, int, pe_db_rec_t *, pe_errext_t *err) {
  return read_only(db, err);
}
int pe_db_builtin_updrec(pe_db_t *db, int, int, pe_db_rec_t *, pe_errext_t *err) {
  return read_only(db, err);
}
int pe_db_builtin_delrec(pe_db_t *db, int, int, const void *, pe_errext_t *err) { return read_only(db, err); }

// The record kind decides first. Then come the types with lists or tables of their own, and last
// the general row. A rectype other than the three named is treated as a request for data records.
int pe_db_builtin_count(pe_db_t *, int type, int rectype) {
  const pe_db_builtin_obj_t *row = pe_db_builtin_obj_row(type);
  switch (rectype) {
    case PE_DB_REC_DEP:
      return row && row->deprecated ? row->deprecated->count : 0;
    case PE_DB_REC_CHG:
      return row && row->codechange ? row->codechange->count : 0;
    case PE_DB_REC_SYN: {
      const pe_synonym_tbl_t *s = row && row->synonyms ? row->synonyms() : nullptr;
      return s ? s->count : 0;
    }
    default:
      break;
  }
  const int n = list_count(type);
  if (n != -2) return n;
  switch (type) {
    case PE_TYPE_AREAINFO:
      return pe_obj_prjs_tbl.count;
    case PE_TYPE_DESCRIPTION:
      return pe_obj_desc_tbl.count;
    case PE_TYPE_METADATA:
      return pe_db_builtin_metadata_count();
    case PE_TYPE_DEFSTRING:
      return pe_db_builtin_defstring_count();
    default:
      break;
  }
  // An unknown type gives -1, while a known one without data gives 0.
  if (!row) return -1;
  return row->data ? row->data->count : 0;
}

// Positions run from 0: a table of 5 rows answers 0 to 4 and gives -1 for 5. For the three
// secondary kinds only the data part of rec is written; its other fields stay as the caller left
// them.
int pe_db_builtin_index(pe_db_t *, int type, int rectype, int position, pe_db_rec_t *rec) {
  if (!rec || position < 0) return -1;
  const pe_db_builtin_obj_t *row = pe_db_builtin_obj_row(type);
  switch (rectype) {
    case PE_DB_REC_DEP: {
      if (!row || !row->deprecated || position >= row->deprecated->count) return -1;
      const pe_db_builtin_dep_t &d = row->deprecated->rows[position];
      rec->data.deprecated = {d.code, d.status};
      return 0;
    }
    case PE_DB_REC_CHG: {
      if (!row || !row->codechange || position >= row->codechange->count) return -1;
      const pe_db_builtin_chg_t &c = row->codechange->rows[position];
      rec->data.codechange = {c.old_code, c.new_code};
      return 0;
    }
    case PE_DB_REC_SYN: {
      const pe_synonym_tbl_t *s = row && row->synonyms ? row->synonyms() : nullptr;
      if (!s || position >= s->count) return -1;
      copy_synonym(rec, s->rows[position]);
      return 0;
    }
    default:
      break;
  }
  switch (type) {
    case PE_TYPE_AREAINFO:
      return pe_db_builtin_areainfo_index(position, rec);
    case PE_TYPE_DESCRIPTION:
      return pe_db_builtin_desc_index(position, rec);
    case PE_TYPE_METADATA:
      // This call and the defstring one take the record before the position, unlike their
      // neighbours.
      return pe_db_builtin_metadata_index(rec, position);
    case PE_TYPE_DEFSTRING:
      return pe_db_builtin_defstring_from_index(rec, position);
    default:
      break;
  }
  if (!row || !row->data) return -1;
  return pe_db_builtin_data_index(row->data, type, position, rec);
}

// What key points to depends on kind: a 32-bit code, a string, or two 32-bit words, type then
// code. The caller must match the two, as the pointer carries no type of its own.
int pe_db_builtin_search(pe_db_t *, int type, int rectype, const void *key, int kind, pe_db_rec_t *rec) {
  if (!key || !rec) return -1;
  const pe_db_builtin_obj_t *row = pe_db_builtin_obj_row(type);
  switch (rectype) {
    case PE_DB_REC_DEP: {
      // Tested before the key is read, since other kinds may point to a string.
      if (kind != PE_DB_KEY_CODE || !row) return -1;
      const pe_db_builtin_dep_t *d =
          pe_db_builtin_deprecated_lookup(row->deprecated, *static_cast<const int32_t *>(key));
      if (!d) return -1;
      rec->data.deprecated = {d->code, d->status};
      return 0;
    }
    case PE_DB_REC_SYN: {
      const pe_synonym_tbl_t *s = row && row->synonyms ? row->synonyms() : nullptr;
      const char *k = static_cast<const char *>(key);
      const pe_synonym_t *hit = kind == PE_DB_KEY_SYNONYM  ? pe_db_builtin_synonym_s_lookup(s, k)
                                : kind == PE_DB_KEY_ACTUAL ? pe_db_builtin_synonym_a_lookup(s, k)
                                                           : nullptr;
      if (!hit) return -1;
      copy_synonym(rec, *hit);
      return 0;
    }
    case PE_DB_REC_CHG: {
      if (!row) return -1;
      // Read before kind is tested, so key must point to four readable bytes for every search of
      // this record kind.
      const int32_t code = *static_cast<const int32_t *>(key);
      // A row with old code 10 and new code 20 is found by old code 10 or by new code 20, and both
      // return the whole pair.
      const pe_db_builtin_chg_t *c =
          kind == PE_DB_KEY_OLDCODE   ? pe_db_builtin_codechange_lookup_old(row->codechange, code)
          : kind == PE_DB_KEY_NEWCODE ? pe_db_builtin_codechange_lookup_new(row->codechange, code)
                                      : nullptr;
      if (!c) return -1;
      rec->data.codechange = {c->old_code, c->new_code};
      return 0;
    }
    default:
      break;
  }
  const auto *words = static_cast<const int32_t *>(key);
  switch (type) {
    case PE_TYPE_DESCRIPTION:
      return kind == PE_DB_KEY_TYPECODE ? pe_db_builtin_desc_lookup(words[0], words[1], rec) : -1;
    case PE_TYPE_AREAINFO:
      // Area records are reached by position only, through pe_db_builtin_index.
      return -1;
    case PE_TYPE_METADATA:
      return kind == PE_DB_KEY_TYPECODE ? pe_db_builtin_metadata_lookup(rec, words[0], words[1]) : -1;
    case PE_TYPE_DEFSTRING:
      if (kind == PE_DB_KEY_TYPECODE) return pe_db_builtin_defstring_from_code(rec, words[0], words[1]);
      if (kind == PE_DB_KEY_NAME)
        return pe_db_builtin_defstring_from_name(rec, static_cast<const char *>(key));
      return -1;
    default:
      break;
  }
  if (!row || !row->data) return -1;
  // Key and kind are handed on as given, without a check of the kind here.
  return pe_db_builtin_data_lookup(row->data, type, key, kind, rec);
}

// Filled by position, so the order must follow the members of pe_db_vector_t; several entries
// share a signature, and a swap of those would still compile.
const pe_db_vector_t pe_db_builtin_vector_tbl = {
    pe_db_builtin_open,   pe_db_builtin_close, pe_db_builtin_mask,   pe_db_builtin_create,
    pe_db_builtin_delete, pe_db_builtin_flush, pe_db_builtin_addrec, pe_db_builtin_updrec,
    pe_db_builtin_delrec, pe_db_builtin_count, pe_db_builtin_index,  pe_db_builtin_search};

const pe_db_vector_t *pe_db_builtin_vector(void) { return &pe_db_builtin_vector_tbl; }

}  // extern "C"
