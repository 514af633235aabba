// Process state of the database stack, shared by its source files.
#ifndef PE_DATABASE_DATABASE_IMPL_H
#define PE_DATABASE_DATABASE_IMPL_H

#include "pe/pe_database.h"

namespace pe_dbstack {

// Open databases, newest first.
struct Node {
  pe_db_t *db;
  Node *next;
};

Node *head();
// Makes sure the stack is initialised (lazy pe_database_init(null, 0)).
void ensure_init();
// Marks the stack initialised without loading anything.
void mark_init();
// Sets the language list from PEDBLANG when it was never set.
void ensure_language();
// Tags of the language list.
int language_count();
const char *language_tag(int i);

pe_db_t *find(int id);

// How much of a record a search clears before the drivers write into it.
// The public search clears all 4104 bytes. The factory's own records are
// read field by field, the texts as strings and the data part only as far
// as the record kind's data goes, so for them the first character of each
// text, the four numbers and that much of the data part are cleared: what is
// read is the same either way, at a tenth of the stores.
enum class Clear { whole, read_fields };
void clear(pe_db_rec_t *rec, int type, int rectype, Clear how);

// What decides the answers of a stack of built-in databases only: the
// order, ids, switches and masks of its databases. The compiled tables never
// change, so equal states answer every search alike.
struct Fixed_state {
  static constexpr int kMax = 4;
  struct Database {
    int32_t id, enabled;
    uint32_t flags, objtypes, rectypes;
  };
  int count = 0;
  Database dbs[kMax];  // the first count are set
};
bool operator==(const Fixed_state &a, const Fixed_state &b);
inline bool operator!=(const Fixed_state &a, const Fixed_state &b) { return !(a == b); }
// False when another kind of database is open (its answers may change
// without the stack knowing) or more than kMax are.
bool fixed_state(Fixed_state *out);

// pe_database_search with the clearing chosen by the caller.
int search(int id, const char *language, int type, int rectype, const void *key, int keymode,
           pe_db_rec_t *rec, Clear how);

}  // namespace pe_dbstack

#endif
