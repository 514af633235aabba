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

}  // namespace pe_dbstack

#endif
