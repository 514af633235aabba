// The external database driver: forwards every driver call to a definition
// library that exports "pe_database_vector".
//
// Libraries are loaded only from the directory named by
// pe_database_libdir_set (or the environment variable PEDBLIBDIR), never
// from the platform's search path, and a database name that holds a path
// separator or ".." is refused: a database list comes from outside (an
// environment variable, a settings file), and loading a library runs its
// code.
#include "pe/pe_database.h"
#include "pe/pe_memory.h"
#include "pe/pe_strings.h"

#include <cstring>
#include <string>

namespace {

char g_libdir[256] = "";
bool g_libdir_set = false;

struct State {
  pe_loadlib_t *lib;
  pe_db_t *libdb;  // the library-side copy of the database record
};

State *state(pe_db_t *db) { return db ? static_cast<State *>(db->handle) : nullptr; }

const char *source(const pe_db_t *db) { return db->path[0] ? db->path : db->name; }

bool acceptable_name(const char *name) {
  return std::strpbrk(name, "/\\") == nullptr && std::strstr(name, "..") == nullptr;
}

pe_loadlib_t *load_from_libdir(const char *file) {
  const char *dir = pe_database_libdir_get();
  if (!dir || !*dir) return nullptr;
  const std::string path = std::string(dir) + "/" + file;
  return pe_loadlib_open(path.c_str());
}

void release(State *s, bool unload) {
  if (!s) return;
  if (s->libdb) pe_deallocate_rtn(s->libdb);
  if (s->lib) pe_loadlib_close(s->lib, unload ? 1 : 0);
  pe_deallocate_rtn(s);
}

const pe_db_vector_t *lib_vector(const State *s) { return s && s->libdb ? s->libdb->vector : nullptr; }

int e_open(pe_db_t *db, pe_errext_t *err) {
  pe_err_clear(err);
  if (!db) return -1;
  if (!db->name[0]) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_NAME_SYNTAX, source(db));
    return -1;
  }
  if (!acceptable_name(db->name)) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_NAME_SYNTAX, source(db), 's',
               db->name);
    return -1;
  }
  auto *s = static_cast<State *>(pe_allocate_rtn(sizeof(State)));
  auto *libdb = static_cast<pe_db_t *>(pe_allocate_rtn(sizeof(pe_db_t)));
  if (!s || !libdb) {
    pe_deallocate_rtn(s);
    pe_deallocate_rtn(libdb);
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, source(db));
    return -1;
  }
  *libdb = *db;
  libdb->handle = nullptr;
  s->libdb = libdb;
  s->lib = load_from_libdir(db->name);
  if (!s->lib) s->lib = load_from_libdir((std::string("pe_db_") + db->name).c_str());
  const bool unload = !(db->flags & PE_DB_FLAG_NOUNLOAD);
  if (!s->lib) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_CANNOT_LOAD_LIBRARY, source(db), 's',
               db->name);
    release(s, unload);
    return -1;
  }
  using vector_fn = const pe_db_vector_t *(*)(void);
  auto fn = reinterpret_cast<vector_fn>(pe_loadlib_address(s->lib, "pe_database_vector"));
  if (!fn) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_CANNOT_FIND_ENTRY_POINT, source(db), 's',
               "pe_database_vector");
    release(s, unload);
    return -1;
  }
  libdb->vector = fn();
  if (!libdb->vector) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_DLL_RETURNED_NULL_ROUTINE_VECTOR,
               source(db));
    release(s, unload);
    return -1;
  }
  if (!libdb->vector->open || libdb->vector->open(libdb, err) != 0) {
    release(s, unload);
    return -1;
  }
  db->handle = s;
  db->flags = libdb->flags;
  db->objtypes = libdb->objtypes;
  if (db->flags & PE_DB_FLAG_WRITE) {
    db->flags &= ~static_cast<uint32_t>(PE_DB_FLAG_LOADDATA | PE_DB_FLAG_LOADLAZY);
    db->flags |= PE_DB_FLAG_SERIAL;
  }
  return 0;
}

void e_close(pe_db_t *db) {
  State *s = state(db);
  if (!s) return;
  const bool unload = !(s->libdb->flags & PE_DB_FLAG_NOUNLOAD);
  if (lib_vector(s) && lib_vector(s)->close) lib_vector(s)->close(s->libdb);
  release(s, unload);
  db->handle = nullptr;
}

uint32_t e_mask(pe_db_t *db) { return db ? db->objtypes : 0; }

int write_denied(pe_db_t *db, pe_errext_t *err) {
  pe_err_clear(err);
  if (db && (db->flags & PE_DB_FLAG_WRITE)) return 0;
  pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_DATABASE_IS_READ_ONLY,
             db ? source(db) : "");
  return -1;
}

template <typename Call>
int forward_write(pe_db_t *db, pe_errext_t *err, bool keeps_mask, Call call) {
  if (write_denied(db, err)) return -1;
  State *s = state(db);
  if (!lib_vector(s)) return -1;
  const int r = call(s->libdb, lib_vector(s));
  if (r == 0 && keeps_mask) db->objtypes = s->libdb->objtypes;
  return r;
}

int e_create(pe_db_t *db, int t, int k, pe_errext_t *err) {
  return forward_write(db, err, true, [&](pe_db_t *l, const pe_db_vector_t *v) { return v->create(l, t, k, err); });
}
int e_delete(pe_db_t *db, int t, int k, pe_errext_t *err) {
  return forward_write(db, err, true, [&](pe_db_t *l, const pe_db_vector_t *v) { return v->del(l, t, k, err); });
}
int e_flush(pe_db_t *db, int t, int k, pe_errext_t *err) {
  return forward_write(db, err, true, [&](pe_db_t *l, const pe_db_vector_t *v) { return v->flush(l, t, k, err); });
}
int e_addrec(pe_db_t *db, int t, int k, pe_db_rec_t *rec, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->addrec(l, t, k, rec, err); });
}
int e_updrec(pe_db_t *db, int t, int k, pe_db_rec_t *rec, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->updrec(l, t, k, rec, err); });
}
int e_delrec(pe_db_t *db, int t, int k, const void *key, pe_errext_t *err) {
  return forward_write(db, err, false,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->delrec(l, t, k, key, err); });
}

int e_count(pe_db_t *db, int type, int rectype) {
  State *s = state(db);
  if (!s || !(db->objtypes & static_cast<uint32_t>(type)) || !lib_vector(s)) return 0;
  return lib_vector(s)->count(s->libdb, type, rectype);
}

int e_index(pe_db_t *db, int type, int rectype, int position, pe_db_rec_t *rec) {
  State *s = state(db);
  if (!s || !(db->objtypes & static_cast<uint32_t>(type)) || !lib_vector(s)) return -1;
  return lib_vector(s)->index(s->libdb, type, rectype, position, rec);
}

int e_search(pe_db_t *db, int type, int rectype, const void *key, int kind, pe_db_rec_t *rec) {
  State *s = state(db);
  if (!s || !(db->objtypes & static_cast<uint32_t>(type)) || !lib_vector(s)) return -1;
  return lib_vector(s)->search(s->libdb, type, rectype, key, kind, rec);
}

}  // namespace

extern "C" {

extern const pe_db_vector_t pe_db_extern_vector_tbl;
const pe_db_vector_t pe_db_extern_vector_tbl = {e_open,   e_close,  e_mask,   e_create, e_delete, e_flush,
                                                e_addrec, e_updrec, e_delrec, e_count,  e_index,  e_search};

const pe_db_vector_t *pe_db_extern_vector(void) { return &pe_db_extern_vector_tbl; }

int pe_database_libdir_set(const char *dir) {
  g_libdir_set = true;
  return pe_strncpy(g_libdir, dir ? dir : "", sizeof g_libdir);
}

const char *pe_database_libdir_get(void) {
  if (!g_libdir_set) {
    g_libdir_set = true;
    pe_strncpy(g_libdir, pe_getenv("PEDBLIBDIR") ? pe_getenv("PEDBLIBDIR") : "", sizeof g_libdir);
  }
  return g_libdir;
}

}  // extern "C"
