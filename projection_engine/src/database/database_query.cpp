// Searches, counts, enumerations and record updates over the open
// databases, newest first.
#include "database/database_impl.h"
#include "pe/pe_factory.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"

#include <cstddef>
#include <cstring>

// The records are the interface of definition libraries built apart from
// the engine: their sizes are fixed.
static_assert(sizeof(pe_db_desc_t) == 888, "database description");
static_assert(sizeof(pe_db_rec_t) == 4104, "object record");
// pe_database_object_size adds this header size to a kind's data size, which holds only while the
// data part starts exactly there.
static_assert(offsetof(pe_db_rec_t, data) == PE_DB_REC_HEADER_SIZE, "object record header");
static_assert(sizeof(pe_db_projcs_t) == 272 && sizeof(pe_db_geogtran_t) == 352 &&
                  sizeof(pe_db_verttran_t) == 360,
              "parameter records");
static_assert(sizeof(pe_db_unit_t) == 376 && sizeof(pe_db_metadata_t) == 72 &&
                  sizeof(pe_db_areainfo_t) == 680 && sizeof(pe_db_description_t) == 520 &&
                  sizeof(pe_db_synonym_t) == 180,
              "record data parts");

namespace {

// Kinds whose records carry no authority code of their own.
bool uncoded_kind(int type) {
  // For these kinds the search skips the custom-code test and does not fill in a missing
  // authority, because the first data word is not a code it could judge.
  switch (type) {
    case PE_TYPE_METHOD:
    case PE_TYPE_HTMETHOD:
    case PE_TYPE_PROJECTION:
    case PE_TYPE_PARAMETER:
    case PE_TYPE_VTMETHOD:
    case PE_TYPE_AREAINFO:
    case PE_TYPE_DESCRIPTION:
    case PE_TYPE_DISPNAME:
    case PE_TYPE_METADATA:
    case PE_TYPE_DEFSTRING:
      return true;
    default:
      return false;
  }
}

// A nonzero id picks one database and makes the language irrelevant; otherwise the language must
// match, and a null language accepts every database. A disabled database is left out even when
// named by id.
bool takes_part(const pe_db_t *db, int id, const char *language, int type) {
  if (!db->enabled || !(db->objtypes & static_cast<uint32_t>(type))) return false;
  if (id != 0) return db->id == id;
  return !language || pe_strcmp_ci(db->language, language) == 0;
}

// A code outside all ranges of its kind is not custom either: the missing range gives false.
bool custom_code(int type, int code) {
  const pe_coderange_t *r = pe_factory_coderanges_entry(type, code);
  return r && std::strcmp(r->auth_name, "CUSTOM") == 0;
}

// Shared start of the record updates. The error is cleared first so that no old one survives a
// success, and *out is set only when every check passes, so callers can use the database as soon
// as they see 0.
int update_checks(int id, pe_db_t **out, const void *ptr, const char *function, pe_errext_t *err) {
  pe_err_clear(err);
  pe_dbstack::ensure_init();
  if (!ptr) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_NULL_OBJECT_POINTER, function, 'd',
               id);
    return -1;
  }
  pe_db_t *db = pe_dbstack::find(id);
  if (!db) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_DATABASE_ID, function, 'd',
               id);
    return -1;
  }
  if (!db->enabled) {
    // Passes the database's path where the other two errors pass the function name.
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_DATABASE_IS_DISABLED, db->path, 'd',
               id);
    return -1;
  }
  *out = db;
  return 0;
}

// Shared start of create, delete and flush: it resolves the id, then leaves the result and further
// errors to the driver call given as op.
template <typename F>
int table_op(int id, const char *function, pe_errext_t *err, F op) {
  pe_err_clear(err);
  pe_dbstack::ensure_init();
  pe_db_t *db = pe_dbstack::find(id);
  if (!db) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_DATABASE_ID, function, 'd',
               id);
    return -1;
  }
  return op(db);
}

}  // namespace

namespace pe_dbstack {

void clear(pe_db_rec_t *rec, int type, int rectype, Clear how) {
  if (how == Clear::whole) {
    std::memset(rec, 0, sizeof *rec);
    return;
  }
  // An empty first character is enough for texts read as strings; the bytes behind it keep their
  // old values and must not be read.
  rec->name[0] = '\0';
  rec->uname[0] = 0;
  rec->auth_name[0] = '\0';
  rec->auth_version[0] = '\0';
  rec->text[0] = '\0';
  rec->status = rec->dbid = rec->code_asked = rec->reserved = 0;
  // Starts from the whole data part, so a type without a known size is cleared completely instead
  // of not at all.
  size_t data = sizeof rec->data;
  // The record kind decides before the object type does, because code changes, deprecations and
  // synonyms have their own layouts whatever object they concern.
  switch (rectype) {
    case PE_DB_REC_CHG:
      data = sizeof rec->data.codechange;
      break;
    case PE_DB_REC_DEP:
      data = sizeof rec->data.deprecated;
      break;
    case PE_DB_REC_SYN:
      data = sizeof rec->data.synonym;
      break;
    default:
      if (const int n = pe_database_data_size(type)) data = static_cast<size_t>(n);
      break;
  }
  std::memset(&rec->data, 0, data);
}

// Compares the fields of the first count entries only; the entries after them are never set, so
// comparing the raw bytes would give random answers.
bool operator==(const Fixed_state &a, const Fixed_state &b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    const Fixed_state::Database &x = a.dbs[i], &y = b.dbs[i];
    if (x.id != y.id || x.enabled != y.enabled || x.flags != y.flags || x.objtypes != y.objtypes ||
        x.rectypes != y.rectypes)
      return false;
  }
  return true;
}

// The driver table's address tells a built-in database from others. A fifth open database, or one
// of another kind, returns false with out only partly filled, so out may be used only after true.
bool fixed_state(Fixed_state *out) {
  const pe_db_vector_t *builtin = pe_db_builtin_vector();
  out->count = 0;
  for (Node *n = head(); n; n = n->next) {
    const pe_db_t *db = n->db;
    if (db->vector != builtin || out->count == Fixed_state::kMax) return false;
    out->dbs[out->count++] = {db->id, db->enabled, db->flags, db->objtypes, db->rectypes};
  }
  return true;
}

int search(int id, const char *language, int type, int rectype, const void *key, int keymode,
           pe_db_rec_t *rec, Clear how) {
  if (!rec || !key) return -1;
  ensure_init();
  // Cleared before the walk, so when no database takes part the caller still finds an empty record
  // along with the -1.
  clear(rec, type, rectype, how);
  for (Node *n = head(); n; n = n->next) {
    pe_db_t *db = n->db;
    if (!takes_part(db, id, language, type)) continue;
    if (db->vector->search(db, type, rectype, key, keymode, rec) == 0) {
      bool counts = true;
      if (!uncoded_kind(type)) {
        // A user-only database may answer only with codes from the custom ranges. Synonyms are
        // exempt from this test.
        if ((db->flags & PE_DB_FLAG_USERONLY) && rectype != PE_DB_REC_SYN &&
            !custom_code(type, rec->data.words[0]))
          counts = false;
        if (counts && !rec->auth_name[0]) pe_strncpy(rec->auth_name, "CUSTOM", sizeof rec->auth_name);
      }
      if (counts) {
        rec->dbid = db->id;
        if (rectype == PE_DB_REC_OBJ) {
          // With a type-and-code key the first number is the type of the object itself, and the
          // deprecation has to be looked up under that one, not under the type searched for.
          const int t = keymode == PE_DB_KEY_TYPECODE ? static_cast<const int32_t *>(key)[0] : type;
          // Read from the record found, because the key may be a name and then holds no code.
          const int32_t code = rec->data.words[0];
          pe_db_rec_t dep;
          // A deprecation entry overrides the status the driver set. Without one, a status of 0
          // becomes PE_STATUS_USER and any other value stays.
          if (db->vector->search(db, t, PE_DB_REC_DEP, &code, PE_DB_KEY_CODE, &dep) == 0)
            rec->status = dep.data.deprecated.status;
          else if (rec->status == 0)
            rec->status = PE_STATUS_USER;
        }
        return 0;
      }
      // Removes the rejected answer, so that nothing of it mixes with what the next database
      // writes.
      clear(rec, type, rectype, how);
    } else if ((db->flags & PE_DB_FLAG_RESTRICT) && rectype == PE_DB_REC_OBJ) {
      // A restricting database stands in for the older ones as to object
      // definitions; code changes, deprecations and synonyms it lacks are
      // still looked for further down.
      clear(rec, type, rectype, how);
      // Returns 0 although nothing was found: callers have to look at the status, not just the
      // result, to tell this from a real definition.
      rec->status = PE_STATUS_DONOTUSE;
      rec->dbid = db->id;
      return 0;
    }
    // The database named by id has had its turn, so older ones need not be visited.
    if (id != 0 && db->id == id) break;
  }
  return -1;
}

}  // namespace pe_dbstack

extern "C" {

int pe_database_search(int id, const char *language, int type, int rectype, const void *key, int keymode,
                       pe_db_rec_t *rec) {
  return pe_dbstack::search(id, language, type, rectype, key, keymode, rec, pe_dbstack::Clear::whole);
}

// Adds up what each database reports, so an object held by two databases counts twice. Negative
// driver results are left out of the sum. Databases older than a restricting one that covers the
// type are not counted.
int pe_database_count(int id, const char *language, int type, int rectype) {
  pe_dbstack::ensure_init();
  int total = 0;
  for (pe_dbstack::Node *n = pe_dbstack::head(); n; n = n->next) {
    pe_db_t *db = n->db;
    if (takes_part(db, id, language, type)) {
      const int c = db->vector->count(db, type, rectype);
      if (c > 0) total += c;
    }
    if (((db->flags & PE_DB_FLAG_RESTRICT) && (db->objtypes & static_cast<uint32_t>(type))) ||
        (id != 0 && db->id == id))
      break;
  }
  return total;
}

// Positions belong to one database and are handed to its driver unchanged; there is no numbering
// across the stack. Unlike the search, it looks up no deprecation, so the status is the driver's
// own or PE_STATUS_USER. The record is cleared even if the driver then fails.
int pe_database_index(int id, int type, int rectype, int position, pe_db_rec_t *rec) {
  if (!rec) return -1;
  pe_dbstack::ensure_init();
  pe_db_t *db = pe_dbstack::find(id);
  if (!db || !db->enabled || !(db->objtypes & static_cast<uint32_t>(type))) return -1;
  std::memset(rec, 0, sizeof *rec);
  if (db->vector->index(db, type, rectype, position, rec) != 0) return -1;
  rec->dbid = db->id;
  if (rec->status == 0) rec->status = PE_STATUS_USER;
  return 0;
}

// The lambda carries type, rectype and err to the driver, so table_op needs to know only the
// database.
int pe_database_create(int id, int type, int rectype, pe_errext_t *err) {
  return table_op(id, "pe_database_create", err,
                  [&](pe_db_t *db) { return db->vector->create(db, type, rectype, err); });
}

int pe_database_delete(int id, int type, int rectype, pe_errext_t *err) {
  return table_op(id, "pe_database_delete", err,
                  [&](pe_db_t *db) { return db->vector->del(db, type, rectype, err); });
}

int pe_database_flush(int id, int type, int rectype, pe_errext_t *err) {
  return table_op(id, "pe_database_flush", err,
                  [&](pe_db_t *db) { return db->vector->flush(db, type, rectype, err); });
}

// rec goes through the null check of update_checks before the driver sees it.
int pe_database_addrec(int id, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err) {
  pe_db_t *db = nullptr;
  if (update_checks(id, &db, rec, "pe_database_addrec", err) != 0) return -1;
  return db->vector->addrec(db, type, rectype, rec, err);
}

int pe_database_updrec(int id, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err) {
  pe_db_t *db = nullptr;
  if (update_checks(id, &db, rec, "pe_database_updrec", err) != 0) return -1;
  return db->vector->updrec(db, type, rectype, rec, err);
}

int pe_database_delrec(int id, int type, int rectype, const void *key, pe_errext_t *err) {
  pe_db_t *db = nullptr;
  if (update_checks(id, &db, key, "pe_database_delrec", err) != 0) return -1;
  // Must follow update_checks, which rejects a null key. The key is read as a code here, so a name
  // cannot be used to delete a record.
  const int32_t code = *static_cast<const int32_t *>(key);
  if (code <= 0) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_CODE_VALUE,
               "pe_database_delrec", 'd', code);
    return -1;
  }
  return db->vector->delrec(db, type, rectype, key, err);
}

// Bytes of the data part that a kind uses. clear relies on this to limit its work, so a size that
// is too small would leave old values in fields that are read later.
int pe_database_data_size(int type) {
  switch (type) {
    case PE_TYPE_GEOGCS:
      return sizeof(pe_db_geogcs_t);
    case PE_TYPE_PROJCS:
      return sizeof(pe_db_projcs_t);
    case PE_TYPE_GEOXYZCS:
      return sizeof(pe_db_geoxyzcs_t);
    case PE_TYPE_VERTCS:
      return sizeof(pe_db_vertcs_t);
    case PE_TYPE_HVCOORDSYS:
      return sizeof(pe_db_hvcoordsys_t);
    case PE_TYPE_DATUM:
      return sizeof(pe_db_datum_t);
    case PE_TYPE_VDATUM:
      return sizeof(pe_db_vdatum_t);
    case PE_TYPE_GEOGTRAN:
      return sizeof(pe_db_geogtran_t);
    case PE_TYPE_VERTTRAN:
      return sizeof(pe_db_verttran_t);
    case PE_TYPE_LINUNIT:
    case PE_TYPE_AREAUNIT:
      return sizeof(pe_db_unit_t);
    case PE_TYPE_ANGUNIT:
      // The angular unit uses the unit record without two of its 32-bit numbers: 376 - 8 = 368
      // bytes.
      return sizeof(pe_db_unit_t) - 2 * sizeof(int32_t);
    case PE_TYPE_PRIMEM:
      return sizeof(pe_db_primem_t);
    case PE_TYPE_SPHEROID:
      return sizeof(pe_db_spheroid_t);
    case PE_TYPE_METADATA:
      return sizeof(pe_db_metadata_t);
    case PE_TYPE_DISPNAME:
      return sizeof(pe_db_dispname_t);
    case PE_TYPE_DESCRIPTION:
      return sizeof(pe_db_description_t);
    case PE_TYPE_AREAINFO:
      return sizeof(pe_db_areainfo_t);
    default:
      // Zero means an unknown kind; clear then wipes the whole data part.
      return 0;
  }
}

// An unknown kind gives the header size alone, so the result is never 0 and cannot serve as a test
// for a valid type.
int pe_database_object_size(int type) { return pe_database_data_size(type) + PE_DB_REC_HEADER_SIZE; }

}  // extern "C"
