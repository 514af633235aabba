// The flat-file database driver: definitions from a directory of
// object-edit text files, read once at open and answered from memory. The
// shared database stack may search a database from several threads while
// another thread edits it, so every database carries a reader-writer lock.
#include "objedit/objedit_files.h"

#include "pe/pe_errors.h"
#include "pe/pe_paths.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>

namespace {

// What the driver keeps beside the tables.
struct Ff_state {
  // Held shared by count, index and search, and exclusively by close and the calls that edit or
  // flush. The helpers in this namespace never take it: std::shared_mutex is not recursive, so
  // they rely on the exported function that called them to hold it.
  std::shared_mutex lock;
};

// Null until open has made the state and again after close, which is how count, index and search
// recognise a database that is not open.
Ff_state *state(pe_db_t *db) { return static_cast<Ff_state *>(db->driver_ptr2); }
pe_db_ff_obj_tbl_t *tables(pe_db_t *db) { return static_cast<pe_db_ff_obj_tbl_t *>(db->handle); }

void report(pe_db_t *db, pe_errext_t *err, int category, int number) {
  pe_err_set(err, PE_ERR_LEVEL_ERROR, category, number, db->path);
}

bool writable(pe_db_t *db, pe_errext_t *err) {
  if (db->flags & PE_DB_FLAG_WRITE) return true;
  report(db, err, PE_ERR_CATEGORY_FACTORY, 502);
  return false;
}

// Points at the slots inside the table, not at copies, so a caller can create a missing vector in
// place and mark the table as changed. The vector slot may hold null until the first record or an
// explicit create. The element size of object data depends on the table, that of the other kinds
// is fixed.
struct Kind_ref {
  pe_vector_t **vec;
  int32_t *changed;
  unsigned elemsize;
};
// On false k is left unset, so callers test the result before they touch k.vec; the order of their
// && chains matters.
bool kind_of(pe_db_ff_obj_tbl_t *t, int rectype, Kind_ref &k) {
  switch (rectype) {
    case PE_DB_REC_OBJ:
      k = {&t->data, &t->changed_data, static_cast<unsigned>(PE_DB_FF_DATA_HEADER + t->size)};
      return true;
    case PE_DB_REC_CHG:
      k = {&t->chg, &t->changed_chg, sizeof(pe_db_codechange_t)};
      return true;
    case PE_DB_REC_DEP:
      k = {&t->dep, &t->changed_dep, sizeof(pe_db_deprecated_t)};
      return true;
    case PE_DB_REC_SYN:
      k = {&t->syn, &t->changed_syn, sizeof(pe_db_synonym_t)};
      return true;
    default:
      return false;
  }
}

// The rows end with one whose type is 0, so an unknown type gives null.
const pe_db_objedit_row_t *row_of(uint32_t type) {
  for (const pe_db_objedit_row_t *r = pe_db_objedit_tbl; r->type; ++r)
    if (r->type == type) return r;
  return nullptr;
}

// A text that would not read back as written: a quote or line break ends
// the field early. A backslash is a character like any other between the
// quotes, the last one too (the closing quote follows it).
bool unwritable_text(const char *s) { return std::strpbrk(s, "\"\r\n") != nullptr; }

// A field the writer leaves bare also ends at a ',', loses enclosing blanks
// and quotes, and with a trailing '\' would continue the record.
bool unwritable_bare(const char *s) {
  const size_t n = std::strlen(s);
  return unwritable_text(s) || std::strpbrk(s, ",'") != nullptr || (n > 0 && s[n - 1] == '\\') ||
         (n > 0 && (std::isspace(static_cast<unsigned char>(s[0])) ||
                    std::isspace(static_cast<unsigned char>(s[n - 1]))));
}
// Text without a terminator inside its field is refused before the conversion, which is given no
// source length and would read on past the field.
bool unwritable_uni(const pe_uchar *text, size_t units, bool bare) {
  bool terminated = false;
  for (size_t i = 0; i < units && !terminated; ++i) terminated = text[i] == 0;
  if (!terminated) return true;
  char buf[4 * PE_OBJEDIT_PATH_LEN];
  pe_str_uni_to_utf8(buf, text, sizeof buf);
  return bare ? unwritable_bare(buf) : unwritable_text(buf);
}

// The texts of a data record of the kind, each as the writer prints it.
bool data_texts_read_back(uint32_t type, const pe_db_rec_t *rec, int options) {
  if (unwritable_text(rec->name)) return false;
  const auto &d = rec->data;
  switch (type) {
    case PE_TYPE_ANGUNIT:
    case PE_TYPE_LINUNIT:
    case PE_TYPE_AREAUNIT:
      // Only the single-line angular form leaves the abbreviation bare.
      return !unwritable_uni(d.unit.display, 80, false) && !unwritable_uni(d.unit.plural, 80, false) &&
             !unwritable_uni(d.unit.abbr, 16, type == PE_TYPE_ANGUNIT && !(options & PE_OBJEDIT_OPT_ML));
    case PE_TYPE_AREAINFO:
      return !unwritable_uni(d.areainfo.name, 80, false) && !unwritable_uni(d.areainfo.path, 256, false);
    case PE_TYPE_GEOGTRAN:
      // The memchr has to come first: unwritable_bare takes the string's length and needs a
      // terminator inside the field.
      return std::memchr(d.geogtran.dataset, 0, sizeof d.geogtran.dataset) &&
             !unwritable_bare(d.geogtran.dataset);
    case PE_TYPE_VERTTRAN:
      return std::memchr(d.verttran.dataset, 0, sizeof d.verttran.dataset) &&
             !unwritable_bare(d.verttran.dataset);
    default:
      return true;
  }
}

bool storable(const pe_db_t *db, const pe_db_ff_obj_tbl_t *t, int rectype, const pe_db_rec_t *rec) {
  if (rectype == PE_DB_REC_OBJ) {
    const pe_db_objedit_row_t *row = row_of(t->type);
    // A kind without a record writer could never be saved.
    const int options = static_cast<int>(reinterpret_cast<intptr_t>(db->driver_ptr1));
    // The options decide which texts are printed bare, so the same record can be accepted by one
    // database and refused by another: an angular unit with the abbreviation a,b passes with
    // PE_OBJEDIT_OPT_ML and fails without it.
    return row && row->write && data_texts_read_back(t->type, rec, options);
  }
  if (rectype == PE_DB_REC_SYN) {
    const pe_db_synonym_t &s = rec->data.synonym;
    return !unwritable_text(s.synonym) && !unwritable_text(s.name) && !unwritable_text(s.context) &&
           std::memchr(s.synonym, 0, sizeof s.synonym) && std::memchr(s.name, 0, sizeof s.name) &&
           std::memchr(s.context, 0, sizeof s.context);
  }
  // Code changes and deprecations are left here. They are handled as two integers, so there is no
  // text to check.
  return row_of(t->type) && row_of(t->type)->read;
}

// The element an object record makes, in buf (large enough for any kind).
const void *element_of(const pe_db_ff_obj_tbl_t *t, int rectype, const pe_db_rec_t *rec, unsigned char *buf) {
  // Other kinds are stored as they stand in the record, so the result points into rec and not into
  // buf; it must not outlive either.
  if (rectype != PE_DB_REC_OBJ) return rec->data.bytes;
  auto *e = reinterpret_cast<pe_db_ff_data_t *>(buf);
  std::memset(buf, 0, PE_DB_FF_DATA_HEADER + PE_DB_REC_DATA_SIZE);
  pe_strncpy(e->name, rec->name, PE_NAME_LEN);
  std::memcpy(e->data, rec->data.bytes, t->size);
  return e;
}

// This comparison both places new elements and finds them again, so it defines the sort order of a
// table. A search by another key cannot use that order and has to walk the table.
pe_vector_compare find_compare(const pe_db_ff_obj_tbl_t *t, int rectype) {
  switch (rectype) {
    case PE_DB_REC_OBJ:
      return t->type == PE_TYPE_METADATA ? pe_db_ff_find_compare_data_type_code
                                         : pe_db_ff_find_compare_data_code;
    case PE_DB_REC_CHG:
      return pe_db_ff_find_compare_chgs_old;
    case PE_DB_REC_DEP:
      return pe_db_ff_find_compare_deps;
    default:
      return pe_db_ff_find_compare_syns_s;
  }
}

// The search key of an element of the table: type and code for metadata,
// the leading word(s) otherwise, the element itself for synonyms.
const void *key_of(const pe_db_ff_obj_tbl_t *t, int rectype, const void *element, int32_t *buf) {
  if (rectype != PE_DB_REC_OBJ) return element;
  const auto *e = static_cast<const pe_db_ff_data_t *>(element);
  std::memcpy(buf, e->data, 2 * sizeof(int32_t));
  // The data holds the code before the type, while the key wants the type first: the words {1200,
  // 8} become the key {8, 1200}.
  if (t->type == PE_TYPE_METADATA) std::swap(buf[0], buf[1]);
  return buf;
}

// Copies an element out to the caller's record. For objects, the authority name and status are set
// to fixed values, since the element keeps just the name and the data; what a caller passed in
// those two fields when storing does not come back. Data bytes past the table's size keep their
// earlier content.
void fill(const pe_db_ff_obj_tbl_t *t, int rectype, const void *element, pe_db_rec_t *rec) {
  if (rectype == PE_DB_REC_OBJ) {
    const auto *e = static_cast<const pe_db_ff_data_t *>(element);
    pe_strncpy(rec->name, e->name, PE_NAME_LEN);
    pe_strncpy(rec->auth_name, "CUSTOM", PE_NAME_LEN);
    rec->status = PE_STATUS_USER;
    std::memcpy(rec->data.bytes, e->data, t->size);
  } else if (rectype == PE_DB_REC_SYN) {
    std::memcpy(&rec->data.synonym, element, sizeof rec->data.synonym);
  } else {
    std::memcpy(rec->data.words, element, 2 * sizeof(int32_t));
  }
}

// The element matching key: areainfo keeps load order, so it is searched
// from the front; every other table is sorted by its key.
void *find(const pe_db_ff_obj_tbl_t *t, int rectype, const void *key) {
  Kind_ref k;
  // The cast is there because kind_of hands out writable slots; nothing is changed through them
  // here.
  if (!kind_of(const_cast<pe_db_ff_obj_tbl_t *>(t), rectype, k)) return nullptr;
  const bool sorted = !(rectype == PE_DB_REC_OBJ && t->type == PE_TYPE_AREAINFO);
  return pe_vector_find_ptr(*k.vec, key, sorted, find_compare(t, rectype));
}

// Turns an element's address into its index: 360 bytes past the start with elements of 120 bytes
// is index 3. The element must still be in place, so call it before a deletion and after an
// insertion.
int position_of(const pe_vector_t *v, const void *element) {
  const auto *base = static_cast<const unsigned char *>(pe_vector_get_ptr(v, 0));
  return static_cast<int>((static_cast<const unsigned char *>(element) - base) / pe_vector_elemsize(v));
}

// Keeps the name index in step with a change of the data table; an index
// that could not follow is dropped, and searches by name walk the table.
void names_follow(pe_db_ff_obj_tbl_t *t, int rc) {
  if (rc != 0) {
    pe_db_name_index_free(t->names);
    t->names = nullptr;
  }
}

int insert(pe_db_t *db, pe_db_ff_obj_tbl_t *t, int rectype, const void *element, pe_errext_t *err) {
  Kind_ref k;
  if (!kind_of(t, rectype, k)) return -1;
  // The first record of a kind creates its vector. If that fails, rc stays -1 and the caller gets
  // error 501.
  if (!*k.vec) {
    *k.vec = pe_vector_create(k.elemsize, 0, 128);
    if (rectype == PE_DB_REC_OBJ && !t->names)
      t->names = pe_db_name_index_build(*k.vec, offsetof(pe_db_ff_data_t, name));
  }
  int32_t keybuf[2];
  int rc = -1;
  const int before = pe_vector_length(*k.vec);
  // Area records are added at the end to keep their load order, so the new index is the old
  // length. Elsewhere the insertion picks the place, and the element is looked up again to learn
  // it.
  const bool appends = rectype == PE_DB_REC_OBJ && t->type == PE_TYPE_AREAINFO;
  const void *key = key_of(t, rectype, element, keybuf);
  if (*k.vec) {
    rc = appends ? (pe_vector_add(*k.vec, element) < 0 ? -1 : 0)
                 : pe_vector_insert(*k.vec, key, element, find_compare(t, rectype));
  }
  if (rc != 0) {
    report(db, err, PE_ERR_CATEGORY_FACTORY, 501);
    return rc;
  }
  if (rectype == PE_DB_REC_OBJ && t->names) {
    const int pos = appends ? before : position_of(*k.vec, find(t, rectype, key));
    // The length tells an added element from one that took the place of an equal key: 5 to 6 is an
    // insertion, 5 to 5 a replacement. The name index needs to know which, because an insertion
    // shifts the positions behind it.
    names_follow(t, pe_vector_length(*k.vec) > before ? pe_db_name_index_inserted(t->names, *k.vec, pos)
                                                      : pe_db_name_index_replaced(t->names, *k.vec, pos));
  }
  *k.changed = 1;
  // Makes the type show in pe_db_ff_mask from its first record on.
  db->objtypes |= t->type;
  return 0;
}

// Changing calls: the table of the type, after the write check.
pe_db_ff_obj_tbl_t *edit_table(pe_db_t *db, int type, pe_errext_t *err, bool &refused) {
  // A missing table and a refused write are reported apart, because callers treat them
  // differently: a deletion takes a missing table as nothing to do, while storing a record reports
  // 501.
  pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(tables(db), static_cast<uint32_t>(type));
  refused = !writable(db, err);
  return t;
}

// The field holds record kinds as bits, so an unreadable synonym file blocks changes to the
// synonyms and leaves the objects of the same type editable.
bool refuses_changes(const pe_db_ff_obj_tbl_t *t, int rectype) {
  return (t->unreadable & static_cast<uint32_t>(rectype)) != 0;
}

// The table an added or replaced record goes to, or null after the report:
// a read-only database (502); no table, a table whose file could not be
// read, an unknown kind or a record that would not read back (501).
pe_db_ff_obj_tbl_t *table_to_store(pe_db_t *db, int type, int rectype, const pe_db_rec_t *rec,
                                   pe_errext_t *err, Kind_ref &k) {
  bool refused = false;
  pe_db_ff_obj_tbl_t *t = edit_table(db, type, err, refused);
  if (refused) return nullptr;
  // The tests run in this order because each relies on the earlier ones: kind_of needs a table,
  // and storable reads the record. A table returned from here means that k is filled in.
  if (!t || !rec || !kind_of(t, rectype, k) || refuses_changes(t, rectype) ||
      !storable(db, t, rectype, rec)) {
    report(db, err, PE_ERR_CATEGORY_FACTORY, 501);
    return nullptr;
  }
  return t;
}

}  // namespace

extern "C" {

int pe_db_ff_open(pe_db_t *db, pe_errext_t *err) {
  pe_err_clear(err);
  if (!db) return -1;
  // A second open of the same database does nothing and succeeds. Going on would replace the lock
  // that other threads may be holding and lose the old state.
  if (db->handle) return 0;
  if (!db->path[0]) return report(db, err, PE_ERR_CATEGORY_OBJEDIT, 125), -1;
  if (std::strlen(db->path) >= 240) return report(db, err, PE_ERR_CATEGORY_OBJEDIT, 126), -1;
  // The language is part of every file name: one that leaves the directory
  // could read or write anywhere.
  if (!pe_db_objedit_language_ok(db->language)) return report(db, err, PE_ERR_CATEGORY_OBJEDIT, 503), -1;
  // Only a writable database creates its directory. The result of the call is not looked at,
  // because the next line tests for the directory again.
  if (!pe_path_dir_exists(db->path) && (db->flags & PE_DB_FLAG_WRITE)) pe_path_mkdir(db->path);
  if (!pe_path_dir_exists(db->path)) return report(db, err, PE_ERR_CATEGORY_OBJEDIT, 127), -1;
  auto *s = new (std::nothrow) Ff_state;
  if (!s) return report(db, err, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY), -1;
  db->driver_ptr2 = s;
  db->driver_ptr1 =
      reinterpret_cast<void *>(static_cast<intptr_t>(db->useropts[0] ? pe_db_objedit_opts(db->useropts) : 0));
  db->flags &= ~static_cast<uint32_t>(PE_DB_FLAG_LOADDATA | PE_DB_FLAG_LOADLAZY);
  db->version[0] = 10;
  db->version[1] = 2;
  db->version[2] = 1;
  // Open still returns 0 when the load meets a problem, so a caller who wants to know has to look
  // at err.
  pe_db_objedit_load(db, err);
  return 0;
}

void pe_db_ff_close(pe_db_t *db) {
  if (!db) return;
  Ff_state *s = state(db);
  {
    // The inner block releases the lock before the state that contains it is deleted; destroying a
    // mutex that is still held is undefined. The lock is taken conditionally because a database
    // that never opened has no state.
    std::unique_lock<std::shared_mutex> hold;
    if (s) hold = std::unique_lock<std::shared_mutex>(s->lock);
    pe_db_objedit_save(db, 0, 0, nullptr);
    pe_db_ff_obj_tbl_free(tables(db));
    db->handle = nullptr;
  }
  delete s;
  db->driver_ptr2 = nullptr;
}

uint32_t pe_db_ff_mask(pe_db_t *db) { return db ? db->objtypes : 0; }

// Makes an empty table where there is none. An unknown type, a table that exists already or one
// that could not be read is left as it is, and the call still returns 0.
int pe_db_ff_create(pe_db_t *db, int type, int rectype, pe_errext_t *err) {
  if (!writable(db, err)) return -1;
  std::unique_lock<std::shared_mutex> hold(state(db)->lock);
  pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(tables(db), static_cast<uint32_t>(type));
  Kind_ref k;
  if (t && kind_of(t, rectype, k) && !*k.vec && !refuses_changes(t, rectype)) {
    *k.vec = pe_vector_create(k.elemsize, 0, 128);
    if (rectype == PE_DB_REC_OBJ && !t->names)
      t->names = pe_db_name_index_build(*k.vec, offsetof(pe_db_ff_data_t, name));
    *k.changed = 1;
  }
  return 0;
}

int pe_db_ff_delete(pe_db_t *db, int type, int rectype, pe_errext_t *err) {
  if (!writable(db, err)) return -1;
  std::unique_lock<std::shared_mutex> hold(state(db)->lock);
  pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(tables(db), static_cast<uint32_t>(type));
  Kind_ref k;
  if (t && kind_of(t, rectype, k) && *k.vec && !refuses_changes(t, rectype)) {
    // The records go but the vector stays, so a later create finds it there and has nothing to do.
    pe_vector_empty(*k.vec);
    if (rectype == PE_DB_REC_OBJ) pe_db_name_index_cleared(t->names);
    *k.changed = 1;
  }
  return 0;
}

int pe_db_ff_flush(pe_db_t *db, int type, int rectype, pe_errext_t *err) {
  if (!writable(db, err)) return -1;
  std::unique_lock<std::shared_mutex> hold(state(db)->lock);
  return pe_db_objedit_save(db, type, rectype, err);
}

int pe_db_ff_addrec(pe_db_t *db, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err) {
  std::unique_lock<std::shared_mutex> hold(state(db)->lock);
  Kind_ref k;
  pe_db_ff_obj_tbl_t *t = table_to_store(db, type, rectype, rec, err, k);
  if (!t) return -1;
  // Aligned because element_of lays a pe_db_ff_data_t over these bytes.
  alignas(8) unsigned char buf[PE_DB_FF_DATA_HEADER + PE_DB_REC_DATA_SIZE];
  return insert(db, t, rectype, element_of(t, rectype, rec, buf), err);
}

int pe_db_ff_updrec(pe_db_t *db, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err) {
  std::unique_lock<std::shared_mutex> hold(state(db)->lock);
  Kind_ref k;
  pe_db_ff_obj_tbl_t *t = table_to_store(db, type, rectype, rec, err, k);
  if (!t) return -1;
  alignas(8) unsigned char buf[PE_DB_FF_DATA_HEADER + PE_DB_REC_DATA_SIZE];
  const void *element = element_of(t, rectype, rec, buf);
  int32_t keybuf[2];
  void *found = *k.vec ? find(t, rectype, key_of(t, rectype, element, keybuf)) : nullptr;
  // Without a record of the same key the update turns into an insertion, so callers need not check
  // first whether the record exists.
  if (!found) return insert(db, t, rectype, element, err);
  // Overwriting in place keeps the table in order, since the old and the new element have equal
  // keys. The name may differ, though, so the index has to be told.
  std::memcpy(found, element, k.elemsize);
  if (rectype == PE_DB_REC_OBJ && t->names)
    names_follow(t, pe_db_name_index_replaced(t->names, *k.vec, position_of(*k.vec, found)));
  *k.changed = 1;
  return 0;
}

// The key goes to the comparison unchanged, so it must have the shape that key_of makes: type
// before code for metadata, the leading words for other objects.
int pe_db_ff_delrec(pe_db_t *db, int type, int rectype, const void *key, pe_errext_t *err) {
  bool refused = false;
  std::unique_lock<std::shared_mutex> hold(state(db)->lock);
  pe_db_ff_obj_tbl_t *t = edit_table(db, type, err, refused);
  if (refused) return -1;
  if (!t) return 0;
  Kind_ref k;
  void *found = (key && kind_of(t, rectype, k) && *k.vec && !refuses_changes(t, rectype))
                    ? find(t, rectype, key)
                    : nullptr;
  // The position is taken before the deletion, because afterwards the address no longer belongs to
  // the removed element and the index still needs to know where it was.
  const int pos = found ? position_of(*k.vec, found) : -1;
  if (!found || pe_vector_del_ptr(*k.vec, found) != 0) {
    report(db, err, PE_ERR_CATEGORY_FACTORY, 501);
    return -1;
  }
  if (rectype == PE_DB_REC_OBJ) pe_db_name_index_removed(t->names, pos);
  *k.changed = 1;
  return 0;
}

int pe_db_ff_count(pe_db_t *db, int type, int rectype) {
  if (!db || !state(db)) return 0;
  std::shared_lock<std::shared_mutex> hold(state(db)->lock);
  pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(tables(db), static_cast<uint32_t>(type));
  Kind_ref k;
  return (t && kind_of(t, rectype, k)) ? pe_vector_length(*k.vec) : 0;
}

// Positions start at 0 and follow the table's order; one past the end returns -1. The lock covers
// a single call, so a loop over positions can skip or repeat a record if another thread inserts or
// deletes in between.
int pe_db_ff_index(pe_db_t *db, int type, int rectype, int position, pe_db_rec_t *rec) {
  if (!db || !rec || !state(db)) return -1;
  std::shared_lock<std::shared_mutex> hold(state(db)->lock);
  pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(tables(db), static_cast<uint32_t>(type));
  Kind_ref k;
  if (!t || !kind_of(t, rectype, k)) return -1;
  const void *e = pe_vector_get_ptr(*k.vec, position);
  if (!e) return -1;
  fill(t, rectype, e, rec);
  return 0;
}

int pe_db_ff_search(pe_db_t *db, int type, int rectype, const void *key, int keymode, pe_db_rec_t *rec) {
  if (!db || !key || !rec || !state(db)) return -1;
  std::shared_lock<std::shared_mutex> hold(state(db)->lock);
  pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(tables(db), static_cast<uint32_t>(type));
  Kind_ref k;
  if (!t || !kind_of(t, rectype, k) || pe_vector_length(*k.vec) == 0) return -1;
  pe_vector_compare cmp = nullptr;
  bool sorted = true;
  pe_db_synonym_t syn_key;
  // Joins both selectors into one number so that each supported pair is a single case: kind 2 with
  // mode 3 gives 2 * 16 + 3 = 35. This stays unambiguous while key modes are below 16. Other pairs
  // end in the default and return -1.
  switch (rectype * 16 + keymode) {
    case PE_DB_REC_OBJ * 16 + PE_DB_KEY_CODE:
      cmp = pe_db_ff_find_compare_data_code;
      // Area records are in load order and metadata is sorted by type first, so a bare code can be
      // found in them only by walking the table.
      sorted = t->type != PE_TYPE_AREAINFO && t->type != PE_TYPE_METADATA;
      break;
    case PE_DB_REC_OBJ * 16 + PE_DB_KEY_NAME:
      cmp = pe_db_ff_find_compare_data_name, sorted = false;
      break;
    case PE_DB_REC_OBJ * 16 + PE_DB_KEY_TYPECODE:
      cmp = pe_db_ff_find_compare_data_type_code;
      sorted = t->type == PE_TYPE_METADATA;
      break;
    case PE_DB_REC_CHG * 16 + PE_DB_KEY_OLDCODE:
      cmp = pe_db_ff_find_compare_chgs_old;
      break;
    case PE_DB_REC_CHG * 16 + PE_DB_KEY_NEWCODE:
      // The table is sorted by the old code, which says nothing about where a new code stands.
      cmp = pe_db_ff_find_compare_chgs_new, sorted = false;
      break;
    case PE_DB_REC_DEP * 16 + PE_DB_KEY_CODE:
      cmp = pe_db_ff_find_compare_deps;
      break;
    case PE_DB_REC_SYN * 16 + PE_DB_KEY_SYNONYM:
    case PE_DB_REC_SYN * 16 + PE_DB_KEY_ACTUAL: {
      // The caller's key is a name of 80 and a context of 16 characters.
      std::memset(&syn_key, 0, sizeof syn_key);
      const char *name = static_cast<const char *>(key);
      char *field = keymode == PE_DB_KEY_SYNONYM ? syn_key.synonym : syn_key.name;
      pe_strncpy(field, name, PE_DB_SYN_NAME_LEN);
      // The context starts at a fixed offset, not behind the name's terminator: even for a short
      // name such as Meter the caller must place it after the full name field.
      pe_strncpy(syn_key.context, name + PE_DB_SYN_NAME_LEN, PE_DB_SYN_CONTEXT_LEN);
      // The key now points at a local, which is declared outside the switch so that it is still
      // alive for the lookup below.
      key = &syn_key;
      if (keymode == PE_DB_KEY_SYNONYM) {
        cmp = pe_db_ff_find_compare_syns_s;
      } else {
        cmp = pe_db_ff_find_compare_syns_a;
        // Synonyms are sorted by synonym, so a search by actual name has to walk them.
        sorted = false;
      }
      break;
    }
    default:
      return -1;
  }
  // The index may be absent, for example after names_follow dropped it; the name search then walks
  // the vector with the same comparison.
  const void *e = (cmp == pe_db_ff_find_compare_data_name && t->names)
                      ? pe_db_name_index_find(t->names, *k.vec, static_cast<const char *>(key))
                      : pe_vector_find_ptr(*k.vec, key, sorted, cmp);
  if (!e) return -1;
  // Copied while the lock is held, so the caller's record does not depend on the table after the
  // return.
  fill(t, rectype, e, rec);
  return 0;
}

const pe_db_vector_t *pe_db_objedit_vector(void) {
  // The entries are matched by position, so they must stand in the order of the members of
  // pe_db_vector_t.
  static const pe_db_vector_t table = {pe_db_ff_open,   pe_db_ff_close, pe_db_ff_mask,   pe_db_ff_create,
                                       pe_db_ff_delete, pe_db_ff_flush, pe_db_ff_addrec, pe_db_ff_updrec,
                                       pe_db_ff_delrec, pe_db_ff_count, pe_db_ff_index,  pe_db_ff_search};
  return &table;
}

}  // extern "C"
