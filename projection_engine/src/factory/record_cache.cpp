// Records found by code, kept per (type, code) while the stack holds only
// built-in databases: their answers come from compiled tables, so a record
// found once is found alike until the stack itself changes. Creating one
// projected system looks up seven records; with the cache each costs a hash
// lookup instead of three searches of the stack (code change, definition
// with its deprecation, display name).
#include "factory/factory_impl.h"
#include "pe/pe_strings.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// A found record as the search leaves it in a whole-cleared record: the
// texts up to their end and zeros after, the data part up to its kind's
// size.
struct Entry {
  int found;
  int32_t status, dbid, code_asked;
  char name[PE_NAME_LEN];
  pe_uchar uname[PE_NAME_LEN];
  char auth_name[PE_NAME_LEN];
  char auth_version[PE_VERSION_LEN];
  int data_size;
  unsigned char data[PE_DB_REC_DATA_SIZE];
};

// Bounds the memory (about 1.1 kB an entry): a program that runs through
// more codes than this starts over.
constexpr size_t kMaxEntries = 1024;

std::mutex g_mutex;
pe_dbstack::Fixed_state g_state;  // the stack the entries were found in
std::unordered_map<uint64_t, Entry> g_entries;

uint64_t key_of(int type, int code) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(code);
}

int data_size_of(int type) {
  const int n = pe_database_data_size(type);
  return n > 0 ? n : PE_DB_REC_DATA_SIZE;
}

// Entries found in another stack say nothing about this one.
void follow(const pe_dbstack::Fixed_state &state) {
  if (state != g_state) {
    g_entries.clear();
    g_state = state;
  }
}

}  // namespace

namespace pe_factory_impl {

int cached_find(const pe_dbstack::Fixed_state &state, int type, int code, pe_db_rec_t *rec,
                pe_dbstack::Clear how) {
  std::lock_guard<std::mutex> lock(g_mutex);
  follow(state);
  const auto it = g_entries.find(key_of(type, code));
  if (it == g_entries.end()) return 0;
  const Entry &e = it->second;
  pe_dbstack::clear(rec, e.found, PE_DB_REC_OBJ, how);
  std::memcpy(rec->name, e.name, sizeof rec->name);
  std::memcpy(rec->uname, e.uname, sizeof rec->uname);
  std::memcpy(rec->auth_name, e.auth_name, sizeof rec->auth_name);
  std::memcpy(rec->auth_version, e.auth_version, sizeof rec->auth_version);
  rec->status = e.status;
  rec->dbid = e.dbid;
  rec->code_asked = e.code_asked;
  std::memcpy(rec->data.bytes, e.data, static_cast<size_t>(e.data_size));
  return e.found;
}

void cache_found(const pe_dbstack::Fixed_state &state, int type, int code, const pe_db_rec_t &rec,
                 int found) {
  // A definition text would make entries of three kilobytes; the built-in
  // tables give none.
  if (rec.text[0]) return;
  Entry e;
  std::memset(&e, 0, sizeof e);
  e.found = found;
  e.status = rec.status;
  e.dbid = rec.dbid;
  e.code_asked = rec.code_asked;
  pe_strncpy(e.name, rec.name, sizeof e.name);
  pe_strncpy_u(e.uname, rec.uname, PE_NAME_LEN);
  pe_strncpy(e.auth_name, rec.auth_name, sizeof e.auth_name);
  pe_strncpy(e.auth_version, rec.auth_version, sizeof e.auth_version);
  e.data_size = data_size_of(found);
  std::memcpy(e.data, rec.data.bytes, static_cast<size_t>(e.data_size));

  std::lock_guard<std::mutex> lock(g_mutex);
  follow(state);
  if (g_entries.size() >= kMaxEntries) g_entries.clear();
  g_entries.emplace(key_of(type, code), e);
}

}  // namespace pe_factory_impl
