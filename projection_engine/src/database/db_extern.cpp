// The external database driver: forwards every driver call to a definition
// library that exports "pe_database_vector", optionally keeping its records
// in memory ("loaddata": all of them, read at open, after which the library
// is unloaded; "loadlazy": each as a search first finds it).
//
// Libraries are loaded only from the directory named by
// pe_database_libdir_set (or the environment variable PEDBLIBDIR), never
// from the platform's search path, and a database name that holds a path
// separator or ".." is refused: a database list comes from outside (an
// environment variable, a settings file), and loading a library runs its
// code.
#include "database/name_index.h"
#include "internal/pe_db_extern.h"
#include "pe/pe_database.h"
#include "pe/pe_memory.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

char g_libdir[256] = "";
bool g_libdir_set = false;

// Cached data record: a compact object record whose definition text is
// owned by the element; the data part of the node's type follows.
struct Cached_data {
  char name[PE_NAME_LEN];
  pe_uchar uname[PE_NAME_LEN];
  char auth_name[PE_NAME_LEN];
  char auth_version[PE_VERSION_LEN];
  char *text;  // null when the record has none
  int32_t reserved;
  int32_t type;
  int32_t status;
  int32_t pad;
  unsigned char data[1];
};
constexpr size_t kCachedHeader = offsetof(Cached_data, data);
constexpr int kKinds[4] = {PE_DB_REC_OBJ, PE_DB_REC_CHG, PE_DB_REC_DEP, PE_DB_REC_SYN};

// One cached object type: the library's counts, taken when the node was
// made (after a full load, the counts of what was read), and one vector per
// record kind.
struct Node {
  uint32_t type;
  int count[4];
  pe_vector_t *vec[4];
  bool by_type_code;          // metadata and descriptions: ordered by (type, code)
  pe_db_name_index_t *names;  // the data vector by name; null: searches walk it
};

struct State {
  pe_loadlib_t *lib;  // null once unloaded
  pe_mutex_t *mutex;  // null while none is needed
  pe_db_t *libdb;     // the library-side copy of the database record; null once unloaded
  Node *nodes;
  int node_count;
  uint32_t flags;
};

const uint32_t kCacheOrder[] = {0x1,   0x2,   0x8,   0x4,   0x10,     0x20,      0x40,     0x80,    0x80000,
                                0x200, 0x100, 0x400, 0x800, 0x800000, 0x1000000, 0x400000, 0x200000};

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

const pe_db_vector_t *lib_vector(const State *s) {
  return s && s->lib && s->libdb ? s->libdb->vector : nullptr;
}

int kind_slot(int rectype) {
  for (int i = 0; i < 4; ++i)
    if (kKinds[i] == rectype) return i;
  return -1;
}

int data_size(const Node &n) { return pe_database_data_size(static_cast<int>(n.type)); }
unsigned elem_size(const Node &n, int slot) {
  switch (slot) {
    case 0: {
      // Whole elements keep the text pointer and the doubles of the data
      // part aligned in the vector.
      const size_t a = alignof(Cached_data);
      return static_cast<unsigned>((kCachedHeader + static_cast<size_t>(data_size(n)) + a - 1) / a * a);
    }
    case 1:
      return sizeof(pe_db_codechange_t);
    case 2:
      return sizeof(pe_db_deprecated_t);
    default:
      return sizeof(pe_db_synonym_t);
  }
}

Node *node_of(State *s, int type) {
  for (int i = 0; s && i < s->node_count; ++i)
    if (s->nodes[i].type == static_cast<uint32_t>(type)) return &s->nodes[i];
  return nullptr;
}

int cmp_int(int32_t a, int32_t b) { return (a > b) - (a < b); }
int32_t word(const unsigned char *data, int i) {
  int32_t w;
  std::memcpy(&w, data + i * sizeof(int32_t), sizeof w);
  return w;
}

// The order of each cached vector, which its binary searches rely on.
int order(const Node &n, int slot, const void *a, const void *b) {
  switch (slot) {
    case 0: {
      const auto *x = static_cast<const Cached_data *>(a)->data,
                 *y = static_cast<const Cached_data *>(b)->data;
      if (n.by_type_code)
        if (const int c = cmp_int(word(x, 1), word(y, 1))) return c;
      return cmp_int(word(x, 0), word(y, 0));
    }
    case 1:
      return cmp_int(static_cast<const pe_db_codechange_t *>(a)->old_code,
                     static_cast<const pe_db_codechange_t *>(b)->old_code);
    case 2:
      return cmp_int(static_cast<const pe_db_deprecated_t *>(a)->code,
                     static_cast<const pe_db_deprecated_t *>(b)->code);
    default: {
      const auto *x = static_cast<const pe_db_synonym_t *>(a), *y = static_cast<const pe_db_synonym_t *>(b);
      if (const int c = pe_strcmp_ci(x->synonym, y->synonym)) return c;
      return pe_strcmp_ci(x->context, y->context);
    }
  }
}

void free_text(const Node &n, int slot, void *element) {
  if (slot != 0) return;
  (void)n;
  auto *e = static_cast<Cached_data *>(element);
  pe_deallocate_rtn(e->text);
  e->text = nullptr;
}

void free_vector(const Node &n, int slot, pe_vector_t *v) {
  for (int i = 0; i < pe_vector_length(v); ++i) free_text(n, slot, pe_vector_get_ptr(v, i));
  pe_vector_destroy(v);
}

// A found object record as a cached element of the slot's kind (buf holds
// elem_size bytes); false when its text could not be copied.
bool to_cached(const Node &n, int slot, const pe_db_rec_t &rec, void *buf) {
  std::memset(buf, 0, elem_size(n, slot));
  switch (slot) {
    case 0: {
      auto *e = static_cast<Cached_data *>(buf);
      // The library's strings are copied bounded and terminated.
      pe_strncpy(e->name, rec.name, sizeof e->name);
      for (size_t i = 0; i + 1 < PE_NAME_LEN && rec.uname[i]; ++i) e->uname[i] = rec.uname[i];
      pe_strncpy(e->auth_name, rec.auth_name, sizeof e->auth_name);
      pe_strncpy(e->auth_version, rec.auth_version, sizeof e->auth_version);
      e->type = static_cast<int32_t>(n.type);
      e->status = rec.status;
      std::memcpy(e->data, rec.data.bytes, static_cast<size_t>(data_size(n)));
      const size_t len = strnlen(rec.text, sizeof rec.text - 1);
      if (len) {
        e->text = static_cast<char *>(pe_allocate_rtn(len + 1));
        if (!e->text) return false;
        std::memcpy(e->text, rec.text, len);
        e->text[len] = '\0';
      }
      return true;
    }
    case 3: {
      auto *y = static_cast<pe_db_synonym_t *>(buf);
      pe_strncpy(y->synonym, rec.data.synonym.synonym, sizeof y->synonym);
      pe_strncpy(y->name, rec.data.synonym.name, sizeof y->name);
      pe_strncpy(y->context, rec.data.synonym.context, sizeof y->context);
      y->flag = rec.data.synonym.flag;
      return true;
    }
    default:
      std::memcpy(buf, rec.data.words, 2 * sizeof(int32_t));
      return true;
  }
}

void from_cached(const Node &n, int slot, const void *element, pe_db_rec_t *rec) {
  std::memset(rec, 0, sizeof *rec);
  switch (slot) {
    case 0: {
      const auto *e = static_cast<const Cached_data *>(element);
      std::memcpy(rec->name, e->name, sizeof e->name);
      std::memcpy(rec->uname, e->uname, sizeof e->uname);
      std::memcpy(rec->auth_name, e->auth_name, sizeof e->auth_name);
      std::memcpy(rec->auth_version, e->auth_version, sizeof e->auth_version);
      if (e->text) pe_strncpy(rec->text, e->text, sizeof rec->text);
      rec->status = e->status;
      std::memcpy(rec->data.bytes, e->data, static_cast<size_t>(data_size(n)));
      break;
    }
    case 3:
      std::memcpy(&rec->data.synonym, element, sizeof rec->data.synonym);
      break;
    default:
      std::memcpy(rec->data.words, element, 2 * sizeof(int32_t));
      break;
  }
}

// Scoped hold of the state's mutex (none: nothing to hold).
class Hold {
 public:
  Hold(pe_mutex_t *m, bool take) : m_(take ? m : nullptr) { pe_mutex_enter(m_); }
  ~Hold() { pe_mutex_leave(m_); }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

 private:
  pe_mutex_t *m_;
};

bool serial(const State *s) { return (s->flags & PE_DB_FLAG_SERIAL) != 0; }

// Reads every record of one kind from the library into a new vector (the
// positions the library fails are skipped), sorted into the kind's order.
// Null when memory ran out.
pe_vector_t *read_kind(State *s, Node &n, int slot) {
  const int count = n.count[slot];
  pe_vector_t *v = pe_vector_create(elem_size(n, slot), count, 16);
  if (!v) return nullptr;
  auto *rec = static_cast<pe_db_rec_t *>(pe_allocate_rtn(sizeof(pe_db_rec_t)));
  auto *buf = static_cast<unsigned char *>(pe_allocate_rtn(elem_size(n, slot)));
  bool ok = rec && buf;
  const pe_db_vector_t *lv = lib_vector(s);
  for (int p = 0; ok && lv && p < count; ++p) {
    Hold hold(s->mutex, serial(s));
    std::memset(rec, 0, sizeof *rec);
    if (lv->index(s->libdb, static_cast<int>(n.type), kKinds[slot], p, rec) != 0) continue;
    if (!to_cached(n, slot, *rec, buf) || pe_vector_add(v, buf) != 0) {
      free_text(n, slot, buf);
      ok = false;
    }
  }
  pe_deallocate_rtn(rec);
  pe_deallocate_rtn(buf);
  if (!ok) {
    free_vector(n, slot, v);
    return nullptr;
  }
  // pe_vector_sort compares elements only; the node's order needs the node.
  const int len = pe_vector_length(v);
  std::vector<int> idx(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) idx[static_cast<size_t>(i)] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
    return order(n, slot, pe_vector_get_ptr(v, a), pe_vector_get_ptr(v, b)) < 0;
  });
  pe_vector_t *sorted = pe_vector_create(elem_size(n, slot), len, 16);
  if (!sorted) {
    free_vector(n, slot, v);
    return nullptr;
  }
  for (int i : idx) pe_vector_add(sorted, pe_vector_get_ptr(v, i));
  pe_vector_destroy(v);  // the texts moved to the sorted copy
  return sorted;
}

// The library side: its close, the handle (unloading unless "nounload"),
// the mutex and the library-side record.
void close_library(State *s) {
  if (s->lib) {
    const bool unload = !(s->libdb && (s->libdb->flags & PE_DB_FLAG_NOUNLOAD));
    if (lib_vector(s) && lib_vector(s)->close) lib_vector(s)->close(s->libdb);
    pe_loadlib_close(s->lib, unload ? 1 : 0);
    s->lib = nullptr;
  }
  pe_mutex_delete(s->mutex);
  s->mutex = nullptr;
  pe_deallocate_rtn(s->libdb);
  s->libdb = nullptr;
}

void free_state(State *s) {
  if (!s) return;
  close_library(s);
  for (int i = 0; i < s->node_count; ++i) {
    for (int k = 0; k < 4; ++k) free_vector(s->nodes[i], k, s->nodes[i].vec[k]);
    pe_db_name_index_free(s->nodes[i].names);
  }
  pe_deallocate_rtn(s->nodes);
  pe_deallocate_rtn(s);
}

// The cache nodes of the library's types, filled completely with "loaddata".
bool make_cache(State *s) {
  const pe_db_vector_t *lv = lib_vector(s);
  int wanted = 0;
  for (uint32_t t : kCacheOrder)
    if (s->libdb->objtypes & t) ++wanted;
  s->nodes = static_cast<Node *>(pe_allocate_rtn(sizeof(Node) * static_cast<size_t>(wanted ? wanted : 1)));
  if (!s->nodes) return false;
  std::memset(s->nodes, 0, sizeof(Node) * static_cast<size_t>(wanted ? wanted : 1));
  const bool all = (s->flags & PE_DB_FLAG_LOADDATA) != 0;
  for (uint32_t t : kCacheOrder) {
    if (!(s->libdb->objtypes & t)) continue;
    Node &n = s->nodes[s->node_count++];
    n.type = t;
    n.by_type_code = t == PE_TYPE_METADATA || t == PE_TYPE_DESCRIPTION;
    for (int k = 0; k < 4; ++k) {
      // A negative count is a library fault: nothing to read.
      const int c = lv->count(s->libdb, static_cast<int>(t), kKinds[k]);
      n.count[k] = c > 0 ? c : 0;
    }
    for (int k = 0; k < 4; ++k) {
      n.vec[k] = all ? read_kind(s, n, k) : pe_vector_create(elem_size(n, k), 0, 16);
      if (!n.vec[k]) return false;
      // What was read is the cache: the library will not be asked again.
      if (all) n.count[k] = pe_vector_length(n.vec[k]);
    }
    n.names = pe_db_name_index_build(n.vec[0], offsetof(Cached_data, name));
  }
  return true;
}

}  // namespace

extern "C" {
int pe_db_extern_open(pe_db_t *db, pe_errext_t *err) {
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
  std::memset(s, 0, sizeof *s);
  *libdb = *db;
  libdb->handle = nullptr;
  s->libdb = libdb;
  s->lib = load_from_libdir(db->name);
  if (!s->lib) s->lib = load_from_libdir((std::string("pe_db_") + db->name).c_str());
  if (!s->lib) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_CANNOT_LOAD_LIBRARY, source(db), 's',
               db->name);
    free_state(s);
    return -1;
  }
  using vector_fn = const pe_db_vector_t *(*)(void);
  auto fn = reinterpret_cast<vector_fn>(pe_loadlib_address(s->lib, "pe_database_vector"));
  if (!fn) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_CANNOT_FIND_ENTRY_POINT, source(db),
               's', "pe_database_vector");
    libdb->vector = nullptr;  // nothing of the library to close
    free_state(s);
    return -1;
  }
  libdb->vector = fn();
  if (!libdb->vector) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_DLL_RETURNED_NULL_ROUTINE_VECTOR,
               source(db));
    free_state(s);
    return -1;
  }
  if (!libdb->vector->open || libdb->vector->open(libdb, err) != 0) {
    libdb->vector = nullptr;  // a library that did not open is not closed
    free_state(s);
    return -1;
  }
  s->flags = libdb->flags;
  db->objtypes = libdb->objtypes;
  if (s->flags & PE_DB_FLAG_WRITE) {
    s->flags &= ~static_cast<uint32_t>(PE_DB_FLAG_LOADDATA | PE_DB_FLAG_LOADLAZY);
    s->flags |= PE_DB_FLAG_SERIAL;
  }
  if (s->flags & (PE_DB_FLAG_LOADDATA | PE_DB_FLAG_LOADLAZY)) {
    if (!make_cache(s)) {
      pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, source(db));
      free_state(s);
      return -1;
    }
    if (s->flags & PE_DB_FLAG_LOADDATA) {
      // Every answer now comes from the cache.
      close_library(s);
      s->flags &= ~static_cast<uint32_t>(PE_DB_FLAG_SERIAL);
    }
    s->flags |= PE_DB_FLAG_CACHED;
  }
  if ((s->flags & (PE_DB_FLAG_SERIAL | PE_DB_FLAG_LOADLAZY)) && !s->mutex &&
      !(s->mutex = pe_mutex_create())) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, source(db));
    free_state(s);
    return -1;
  }
  db->handle = s;
  db->flags = s->flags;
  return 0;
}

void pe_db_extern_close(pe_db_t *db) {
  State *s = state(db);
  if (!s) return;
  free_state(s);
  db->handle = nullptr;
}

uint32_t pe_db_extern_mask(pe_db_t *db) { return db ? db->objtypes : 0; }

}  // extern "C"

namespace {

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
  Hold hold(s->mutex, serial(s));
  const int r = call(s->libdb, lib_vector(s));
  if (r == 0 && keeps_mask) db->objtypes = s->libdb->objtypes;
  return r;
}

}  // namespace

extern "C" {
int pe_db_extern_create(pe_db_t *db, int t, int k, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->create(l, t, k, err); });
}
int pe_db_extern_delete(pe_db_t *db, int t, int k, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->del(l, t, k, err); });
}
int pe_db_extern_flush(pe_db_t *db, int t, int k, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->flush(l, t, k, err); });
}
int pe_db_extern_addrec(pe_db_t *db, int t, int k, pe_db_rec_t *rec, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->addrec(l, t, k, rec, err); });
}
int pe_db_extern_updrec(pe_db_t *db, int t, int k, pe_db_rec_t *rec, pe_errext_t *err) {
  return forward_write(db, err, true,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->updrec(l, t, k, rec, err); });
}
int pe_db_extern_delrec(pe_db_t *db, int t, int k, const void *key, pe_errext_t *err) {
  return forward_write(db, err, false,
                       [&](pe_db_t *l, const pe_db_vector_t *v) { return v->delrec(l, t, k, key, err); });
}

int pe_db_extern_count(pe_db_t *db, int type, int rectype) {
  State *s = state(db);
  if (!s || !(db->objtypes & static_cast<uint32_t>(type))) return 0;
  const int slot = kind_slot(rectype);
  if (Node *n = node_of(s, type); n && slot >= 0) {
    Hold hold(s->mutex, true);  // a lazy index may be refilling the count
    return n->count[slot];
  }
  Hold hold(s->mutex, serial(s));
  return lib_vector(s) ? lib_vector(s)->count(s->libdb, type, rectype) : 0;
}

int pe_db_extern_index(pe_db_t *db, int type, int rectype, int position, pe_db_rec_t *rec) {
  State *s = state(db);
  if (!s || !rec || !(db->objtypes & static_cast<uint32_t>(type))) return -1;
  if (Node *n = node_of(s, type)) {
    const int slot = kind_slot(rectype);
    if (slot < 0) return -1;
    Hold hold(s->mutex, true);
    if (pe_vector_length(n->vec[slot]) < n->count[slot]) {
      // An incomplete lazy vector is replaced by every record of the kind.
      pe_vector_t *full = read_kind(s, *n, slot);
      if (!full) return -1;
      free_vector(*n, slot, n->vec[slot]);
      n->vec[slot] = full;
      n->count[slot] = pe_vector_length(full);
      if (slot == 0) {
        pe_db_name_index_free(n->names);
        n->names = pe_db_name_index_build(full, offsetof(Cached_data, name));
      }
    }
    const void *e = pe_vector_get_ptr(n->vec[slot], position);
    if (!e) return -1;
    from_cached(*n, slot, e, rec);
    return 0;
  }
  Hold hold(s->mutex, serial(s));
  return lib_vector(s) ? lib_vector(s)->index(s->libdb, type, rectype, position, rec) : -1;
}

}  // extern "C"

namespace {

// Position of the element the key finds in a cached vector, -1 when none
// or when the cache cannot answer this search kind (-2).
int cache_find(const Node &n, int slot, const void *key, int kind) {
  const pe_vector_t *v = n.vec[slot];
  const int len = pe_vector_length(v);
  // c(element) < 0 when the element sorts before the key.
  auto binary = [&](auto c) {
    int lo = 0, hi = len;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (c(pe_vector_get_ptr(v, mid)) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < len && c(pe_vector_get_ptr(v, lo)) == 0 ? lo : -1;
  };
  auto linear = [&](auto same) {
    for (int i = 0; i < len; ++i)
      if (same(pe_vector_get_ptr(v, i))) return i;
    return -1;
  };
  auto data = [](const void *e) { return static_cast<const Cached_data *>(e)->data; };
  int32_t k0 = 0, k1 = 0;
  switch (slot) {
    case 0:
      if (kind == PE_DB_KEY_CODE) {
        std::memcpy(&k0, key, sizeof k0);
        if (n.by_type_code) return linear([&](const void *e) { return word(data(e), 0) == k0; });
        return binary([&](const void *e) { return cmp_int(word(data(e), 0), k0); });
      }
      if (kind == PE_DB_KEY_NAME) {
        const char *name = static_cast<const char *>(key);
        if (n.names) {
          const void *e = pe_db_name_index_find(n.names, v, name);
          return e ? static_cast<int>((static_cast<const unsigned char *>(e) -
                                       static_cast<const unsigned char *>(pe_vector_get_ptr(v, 0))) /
                                      elem_size(n, slot))
                   : -1;
        }
        return linear([&](const void *e) {
          return pe_strcmp_ci(static_cast<const Cached_data *>(e)->name, name) == 0;
        });
      }
      if (kind == PE_DB_KEY_TYPECODE) {
        std::memcpy(&k0, key, sizeof k0);
        std::memcpy(&k1, static_cast<const char *>(key) + sizeof k0, sizeof k1);
        if (!n.by_type_code)
          return linear([&](const void *e) { return word(data(e), 1) == k0 && word(data(e), 0) == k1; });
        return binary([&](const void *e) {
          if (const int c = cmp_int(word(data(e), 1), k0)) return c;
          return cmp_int(word(data(e), 0), k1);
        });
      }
      return -2;
    case 1:
      std::memcpy(&k0, key, sizeof k0);
      if (kind == PE_DB_KEY_OLDCODE)
        return binary(
            [&](const void *e) { return cmp_int(static_cast<const pe_db_codechange_t *>(e)->old_code, k0); });
      if (kind == PE_DB_KEY_NEWCODE)
        return linear(
            [&](const void *e) { return static_cast<const pe_db_codechange_t *>(e)->new_code == k0; });
      return -2;
    case 2:
      std::memcpy(&k0, key, sizeof k0);
      return binary(
          [&](const void *e) { return cmp_int(static_cast<const pe_db_deprecated_t *>(e)->code, k0); });
    default: {
      // The key: a name of 80 and a context of 16 characters.
      char name[PE_DB_SYN_NAME_LEN], context[PE_DB_SYN_CONTEXT_LEN];
      pe_strncpy(name, static_cast<const char *>(key), sizeof name);
      pe_strncpy(context, static_cast<const char *>(key) + PE_DB_SYN_NAME_LEN, sizeof context);
      auto syn = [](const void *e) { return static_cast<const pe_db_synonym_t *>(e); };
      if (kind == PE_DB_KEY_SYNONYM)
        return binary([&](const void *e) {
          if (const int c = pe_strcmp_ci(syn(e)->synonym, name)) return c;
          return pe_strcmp_ci(syn(e)->context, context);
        });
      if (kind == PE_DB_KEY_ACTUAL)
        return linear([&](const void *e) {
          return pe_strcmp_ci(syn(e)->name, name) == 0 && pe_strcmp_ci(syn(e)->context, context) == 0;
        });
      return -2;
    }
  }
}

// An index that could not follow a change is dropped: searches walk.
void keep_names(Node &n, int rc) {
  if (rc == 0) return;
  pe_db_name_index_free(n.names);
  n.names = nullptr;
}

// A record the library found, put at its place in the lazy cache (an equal
// element is replaced and its text freed).
void cache_insert(Node &n, int slot, const pe_db_rec_t &rec) {
  pe_vector_t *v = n.vec[slot];
  std::vector<unsigned char> buf(elem_size(n, slot));
  if (!to_cached(n, slot, rec, buf.data())) return;
  int lo = 0, hi = pe_vector_length(v);
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (order(n, slot, pe_vector_get_ptr(v, mid), buf.data()) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  void *at = pe_vector_get_ptr(v, lo);
  if (at && order(n, slot, at, buf.data()) == 0) {
    free_text(n, slot, at);
    pe_vector_set(v, lo, buf.data());
    if (slot == 0) keep_names(n, pe_db_name_index_replaced(n.names, v, lo));
    return;
  }
  // pe_vector_insert walks with a key comparison; the place is known here,
  // so append and move the element down.
  if (pe_vector_add(v, buf.data()) != 0) {
    free_text(n, slot, buf.data());
    return;
  }
  for (int i = pe_vector_length(v) - 1; i > lo; --i) {
    std::memcpy(pe_vector_get_ptr(v, i), pe_vector_get_ptr(v, i - 1), elem_size(n, slot));
  }
  std::memcpy(pe_vector_get_ptr(v, lo), buf.data(), elem_size(n, slot));
  if (slot == 0) keep_names(n, pe_db_name_index_inserted(n.names, v, lo));
}

}  // namespace

extern "C" {
int pe_db_extern_search(pe_db_t *db, int type, int rectype, const void *key, int kind, pe_db_rec_t *rec) {
  State *s = state(db);
  if (!s || !key || !rec || !(db->objtypes & static_cast<uint32_t>(type))) return -1;
  Node *n = node_of(s, type);
  const int slot = kind_slot(rectype);
  if (n) {
    if (slot < 0) return -1;
    Hold hold(s->mutex, true);
    const int at = cache_find(*n, slot, key, kind);
    if (at >= 0) {
      from_cached(*n, slot, pe_vector_get_ptr(n->vec[slot], at), rec);
      return 0;
    }
    if (at == -1 && pe_vector_length(n->vec[slot]) >= n->count[slot]) return -1;
    if (!lib_vector(s)) return -1;
    const int r = lib_vector(s)->search(s->libdb, type, rectype, key, kind, rec);
    if (r == 0 && (s->flags & PE_DB_FLAG_LOADLAZY)) cache_insert(*n, slot, *rec);
    return r;
  }
  Hold hold(s->mutex, serial(s));
  return lib_vector(s) ? lib_vector(s)->search(s->libdb, type, rectype, key, kind, rec) : -1;
}

const pe_db_vector_t pe_db_extern_vector_tbl = {
    pe_db_extern_open,   pe_db_extern_close, pe_db_extern_mask,   pe_db_extern_create,
    pe_db_extern_delete, pe_db_extern_flush, pe_db_extern_addrec, pe_db_extern_updrec,
    pe_db_extern_delrec, pe_db_extern_count, pe_db_extern_index,  pe_db_extern_search};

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
