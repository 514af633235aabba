// The database stack: initialisation from the database list, opening and
// closing databases, the driver registry and the language list.
#include "database/database_impl.h"
#include "pe/pe_factory.h"
#include "pe/pe_memory.h"
#include "pe/pe_paths.h"
#include "pe/pe_strings.h"

#include <atomic>
#include <cstring>
#include <mutex>

// The object-edit driver lives in its own part of the library; when the
// library is built without it the registry row answers with no driver.
extern "C" const pe_db_vector_t *pe_db_objedit_vector(void) __attribute__((weak));

namespace {

pe_dbstack::Node *g_head = nullptr;
// Not reset by closing or uninitialising, so an old id does not come to mean a later database. Ids
// start at 1, which leaves 0 free to mean all databases.
int g_last_id = 0;
std::atomic<bool> g_init{false};

// First use may come from several threads at once. Initialisation, the
// language list's first setting and uninitialisation run under this lock;
// g_ready tells the queries, without the lock, that the stack is complete.
// The lock is recursive because a driver's open may query the stack; only
// the outermost initialisation publishes g_ready, so that no thread sees a
// stack that is still being built.
std::recursive_mutex g_init_mutex;
int g_init_depth = 0;  // guarded by g_init_mutex
std::atomic<bool> g_ready{false};

// Runs one initialisation step under the lock. When a driver's open calls ensure_init during
// pe_database_init, the depth goes from 1 to 2 and back to 1 without publishing; only the return
// to 0 can set g_ready.
template <typename F>
auto initialising(F f) {
  std::lock_guard<std::recursive_mutex> lock(g_init_mutex);
  ++g_init_depth;
  auto result = f();
  if (--g_init_depth == 0 && g_init.load(std::memory_order_relaxed))
    g_ready.store(true, std::memory_order_release);
  return result;
}

bool g_lang_set = false;
char g_lang_text[128] = "";
pe_token_list_t g_lang_tokens;

int g_init_failures = 0;
pe_errext_t g_first_failure;

// A weak symbol that was not linked has a null address, so it is tested before the call.
const pe_db_vector_t *objedit_vector() { return pe_db_objedit_vector ? pe_db_objedit_vector() : nullptr; }

void start_builtin(uint32_t objtypes) {
  pe_db_desc_t d;
  std::memset(&d, 0, sizeof d);
  pe_strncpy(d.name, "builtin", sizeof d.name);
  pe_strncpy(d.path, "builtin", sizeof d.path);
  d.objtypes = objtypes;
  pe_database_open(&d, nullptr);
}

void start_objedit(uint32_t objtypes) {
  const char *dir = pe_objedithome_getdir();
  if (!dir || !*dir) return;
  pe_db_desc_t d;
  std::memset(&d, 0, sizeof d);
  pe_strncpy(d.name, "objedit", sizeof d.name);
  pe_strncpy(d.path, dir, sizeof d.path);
  d.objtypes = objtypes;
  d.status = PE_STATUS_USER;
  pe_database_open(&d, nullptr);
}

void free_db(pe_db_t *db) {
  if (db->vector && db->vector->close) db->vector->close(db);
  pe_deallocate_rtn(db);
}

void note_failure(const pe_errext_t &err) {
  if (g_init_failures++ == 0) g_first_failure = err;
}

// The registry name whose driver serves a database name: the last path
// component without its extension.
const pe_db_create_rtn_t *registry_row(const char *name) {
  char base[PE_DB_NAME_LEN];
  pe_strncpy(base, pe_path_basename(name), sizeof base);
  // Only the last extension is cut: "dir/Builtin.so" becomes "Builtin" and matches, while
  // "builtin.v1.so" becomes "builtin.v1" and does not. The null then returned sends the name to
  // the external driver.
  if (char *dot = std::strrchr(base, '.')) *dot = '\0';
  for (const pe_db_create_rtn_t *r = pe_factory_database_create_rtns; r->name; ++r)
    if (pe_strcmp_ci(base, r->name) == 0) return r;
  return nullptr;
}

// True when the open database covers the request, even if the two differ. With object types 0x7
// open, a request for 0x3 leaves no bit over and matches; one for 0x9 leaves 0x8 and does not.
bool same_database(const pe_db_t *db, const pe_db_desc_t *d) {
  return pe_strcmp_ci(db->name, d->name) == 0 &&
         (std::strcmp(db->path, d->path) == 0 || (db->flags & PE_DB_FLAG_ANYPATH)) &&
         pe_strcmp_ci(db->language, d->language) == 0 && (d->objtypes & ~db->objtypes) == 0 &&
         (d->rectypes & ~db->rectypes) == 0;
}

}  // namespace

namespace pe_dbstack {

Node *head() { return g_head; }
void mark_init() { g_init = true; }
// g_init is looked at again under the lock, since another thread may have finished meanwhile. A
// stack begun by a direct pe_database_open already has it set and is published as it stands,
// without the default databases.
void ensure_init() {
  if (g_ready.load(std::memory_order_acquire)) return;
  initialising([] { return g_init ? 0 : pe_database_init(nullptr, 0); });
}
void ensure_language() {
  std::lock_guard<std::recursive_mutex> lock(g_init_mutex);
  if (!g_lang_set) pe_database_language_set(pe_getenv("PEDBLANG"));
}
int language_count() { return g_lang_tokens.count; }
const char *language_tag(int i) { return pe_str_token_get(&g_lang_tokens, i, ""); }

pe_db_t *find(int id) {
  for (Node *n = g_head; n; n = n->next)
    if (n->db->id == id) return n->db;
  return nullptr;
}

}  // namespace pe_dbstack

extern "C" {

const pe_db_create_rtn_t pe_factory_database_create_rtns[] = {
    {"builtin", pe_db_builtin_vector, start_builtin},
    {"objedit", objedit_vector, start_objedit},
    {nullptr, nullptr, nullptr},
};

}  // extern "C"

namespace {

// Returns the number of failures of this call. A repeated call without a list leaves the stack
// alone, but one with a list adds its databases to those already open.
int init_stack(const char *list, uint32_t mask) {
  g_init_failures = 0;
  pe_err_clear(&g_first_failure);
  if (g_init && (!list || !*list)) return 0;
  // Must precede the first open: pe_database_open puts g_init back to its earlier value on
  // failure, and that value has to be true here.
  g_init = true;
  pe_dbstack::ensure_language();
  if (mask == 0) mask = PE_DB_ALL_TYPES;
  if (!list || !*list) list = pe_getenv("PEDATABASE");
  if (!list) list = "";
  // A leading dash suppresses the default databases. With "-;foo" only foo is opened; with
  // "foo;-;bar" the defaults and foo are opened, then all are closed and bar is left alone on the
  // stack.
  if (list[0] != '-') {
    for (const pe_db_create_rtn_t *r = pe_factory_database_create_rtns; r->name; ++r)
      if (r->start) r->start(mask);
  }
  if (!*list) return 0;

  pe_token_list_t entries;
  if (pe_str_tokenize(&entries, list, ";", 0) < 0) {
    pe_errext_t err;
    pe_err_arg(&err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_NAME_SYNTAX,
               "pe_database_init", 's', "database list too long");
    note_failure(err);
    return g_init_failures;
  }
  for (int i = 0; i < entries.count; ++i) {
    const char *entry = entries.tokens[i];
    if (!*entry) continue;
    if (std::strcmp(entry, "-") == 0) {
      pe_database_close(0);
      continue;
    }
    pe_db_desc_t desc;
    pe_errext_t err;
    pe_err_clear(&err);
    if (pe_database_name_parse(&desc, entry, mask, 0) != 0) {
      pe_err_arg(&err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_INVALID_NAME_SYNTAX,
                 "pe_database_init", 's', entry);
      note_failure(err);
      continue;
    }
    if (pe_database_open(&desc, &err) < 0) note_failure(err);
    // An entry without a language is opened once as it is and once for each listed language: with
    // "en;fr", foo gives three databases. Each open can add its own failure.
    if (desc.language[0] == '\0') {
      for (int t = 0; t < pe_dbstack::language_count(); ++t) {
        pe_db_desc_t copy = desc;
        pe_strncpy(copy.language, pe_dbstack::language_tag(t), sizeof copy.language);
        if (pe_database_open(&copy, &err) < 0) note_failure(err);
      }
    }
  }
  return g_init_failures;
}

}  // namespace

extern "C" {

int pe_database_init(const char *list, uint32_t mask) {
  return initialising([&] { return init_stack(list, mask); });
}

int pe_database_init_failures(pe_errext_t *first) {
  if (first) *first = g_first_failure;
  return g_init_failures;
}

void pe_database_uninit(void) {
  std::lock_guard<std::recursive_mutex> lock(g_init_mutex);
  // Cleared first, so that new callers of ensure_init go to the lock and wait while the list is
  // emptied. With g_init false at the end, the next use builds the stack afresh.
  g_ready = false;
  pe_database_close(0);
  g_init = false;
}

int pe_database_is_init(void) { return g_init ? 1 : 0; }

// One open, for pe_database_open below, with the stack marked initialised.
static int open_database(const pe_db_desc_t *d, pe_errext_t *err) {
  pe_dbstack::ensure_language();
  pe_err_clear(err);
  if (!d) return -1;
  // An open database that covers the request is shared by returning its id. No use count is kept,
  // so one close ends it for every holder of that id.
  for (pe_dbstack::Node *n = g_head; n; n = n->next)
    if (same_database(n->db, d)) return n->db->id;

  const pe_db_create_rtn_t *row = registry_row(d->name);
  // Only a name missing from the registry goes to the external driver. A registered name whose
  // driver is absent, as objedit can be, gives null here and an error below.
  const pe_db_vector_t *vector = row ? row->vector() : pe_db_extern_vector();
  if (!vector) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_DLL_RETURNED_NULL_ROUTINE_VECTOR,
               "pe_factory_database_load", "%s@%s", d->name, d->path);
    return -1;
  }
  auto *db = static_cast<pe_db_t *>(pe_allocate_rtn(sizeof(pe_db_t)));
  if (!db) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, "pe_factory_database_load",
               "%s@%s", d->name, d->path);
    return -1;
  }
  std::memset(db, 0, sizeof *db);
  db->vector = vector;
  pe_strncpy(db->name, d->name, sizeof db->name);
  pe_strncpy(db->path, d->path, sizeof db->path);
  pe_strncpy(db->language, d->language, sizeof db->language);
  pe_strncpy(db->useropts, d->useropts, sizeof db->useropts);
  pe_strncpy(db->authname, d->authname, sizeof db->authname);
  pe_strncpy(db->authver, d->authver, sizeof db->authver);
  db->flags = d->flags;
  // The driver's open sees these values and may change them; the built-in driver, for one, narrows
  // the object types.
  db->objtypes = d->objtypes;
  db->rectypes = d->rectypes;
  db->status = d->status;
  db->enabled = 1;
  db->version[0] = 10;
  db->version[1] = 2;
  db->version[2] = 1;
  db->report = pe_err_fmt;

  // Allocated before the driver opens, so nothing after a successful open can fail and no opened
  // driver has to be closed again here.
  auto *node = static_cast<pe_dbstack::Node *>(pe_allocate_rtn(sizeof(pe_dbstack::Node)));
  if (!node) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, "pe_database_open");
    pe_deallocate_rtn(db);
    return -1;
  }
  // A driver that fails its open does not get a close call, so it must itself release what it
  // took.
  if (!vector->open || vector->open(db, err) != 0) {
    pe_deallocate_rtn(node);
    pe_deallocate_rtn(db);
    return -1;
  }
  // The id is given and the node linked only after success, so queries made by the driver during
  // its open do not find the half-made database.
  db->id = ++g_last_id;
  node->db = db;
  node->next = g_head;
  g_head = node;
  return db->id;
}

int pe_database_open(const pe_db_desc_t *d, pe_errext_t *err) {
  // A failed open leaves the stack as it was: were a failed first open to
  // mark it initialised, the default databases would never start and every
  // later lookup would search an empty stack. The back-end has reported why.
  const bool was_init = g_init;
  g_init = true;
  const int id = open_database(d, err);
  if (id < 0) g_init = was_init;
  return id;
}

void pe_database_close(int id) {
  // Holds the address of the pointer to the current node, so the head is removed like any other.
  // After a removal it stays put, because that pointer already names the next node.
  pe_dbstack::Node **link = &g_head;
  while (*link) {
    pe_dbstack::Node *n = *link;
    if (id == 0 || n->db->id == id) {
      *link = n->next;
      free_db(n->db);
      pe_deallocate_rtn(n);
      if (id != 0) return;
    } else {
      link = &n->next;
    }
  }
}

int pe_database_num_loaded(void) {
  int n = 0;
  for (pe_dbstack::Node *p = g_head; p; p = p->next) ++n;
  return n;
}

int pe_database_id(int n) {
  // The list runs newest first; n counts from the oldest.
  const int count = pe_database_num_loaded();
  if (count == 0) return -1;
  if (n < 0) n = 0;
  if (n >= count) return -1;
  // With ids 1, 2 and 3 opened in turn, the head is 3; n = 0 gives 3 - 1 - 0 = 2 steps and reaches
  // id 1.
  int from_head = count - 1 - n;
  pe_dbstack::Node *p = g_head;
  while (from_head-- > 0) p = p->next;
  return p->db->id;
}

int pe_database_info(int id, pe_db_desc_t *d) {
  if (!d) return -1;
  std::memset(d, 0, sizeof *d);
  const pe_db_t *db = pe_dbstack::find(id);
  if (!db) return -1;
  pe_strncpy(d->name, db->name, sizeof d->name);
  pe_strncpy(d->path, db->path, sizeof d->path);
  pe_strncpy(d->language, db->language, sizeof d->language);
  pe_strncpy(d->useropts, db->useropts, sizeof d->useropts);
  pe_strncpy(d->authname, db->authname, sizeof d->authname);
  pe_strncpy(d->authver, db->authver, sizeof d->authver);
  d->flags = db->flags;
  d->objtypes = db->objtypes;
  d->rectypes = db->rectypes;
  return 0;
}

int pe_database_mode(int id) {
  const pe_db_t *db = pe_dbstack::find(id);
  return db ? static_cast<int>(db->flags) : -1;
}

int pe_database_is_enabled(int id) {
  const pe_db_t *db = pe_dbstack::find(id);
  return db ? db->enabled : 0;
}

int pe_database_enable(int id, int value) {
  pe_db_t *db = pe_dbstack::find(id);
  if (!db) return -1;
  db->enabled = value;
  return 0;
}

// Id 0 joins the masks of all open databases, so 0x3 and 0x8 give 0xb; an unknown id gives 0.
// Disabled databases are included.
uint32_t pe_database_mask(int id) {
  uint32_t out = 0;
  for (pe_dbstack::Node *p = g_head; p; p = p->next) {
    if (id != 0 && p->db->id != id) continue;
    if (p->db->vector->mask) out |= p->db->vector->mask(p->db);
    if (id != 0) break;
  }
  return out;
}

pe_db_t *pe_factory_database_find(int id) { return pe_dbstack::find(id); }

int pe_database_language_set(const char *list) {
  g_lang_set = true;
  pe_strncpy(g_lang_text, list ? list : "", sizeof g_lang_text);
  if (pe_str_tokenize(&g_lang_tokens, list ? list : "", ";", 0) < 0) g_lang_tokens.count = 0;
  return g_lang_tokens.count;
}

char *pe_database_language_get(char *buffer) {
  if (!buffer) return nullptr;
  pe_dbstack::ensure_language();
  // The caller's buffer must hold 128 bytes, the size of g_lang_text.
  pe_strncpy(buffer, g_lang_text, 128);
  return buffer;
}

}  // extern "C"
