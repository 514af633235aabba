/* The external database driver: every call goes to the definition library
   named by the database record (its "pe_database_vector"), or to the
   driver's in-memory copy of the library's records when the database asks
   for caching. These are the twelve functions of its driver record,
   callable on their own (a database record opened with pe_db_extern_open)
   without going through the database stack. */
#ifndef PE_DB_EXTERN_H
#define PE_DB_EXTERN_H

#include "pe/pe_database.h"

PE_EXTERN_C_BEGIN

/* The driver record; pe_db_extern_vector returns its address. */
extern const pe_db_vector_t pe_db_extern_vector_tbl;

/* 0, or -1 when the library cannot be loaded from the library folder, does
   not export its vector, refuses to open, or the name holds a path. */
int pe_db_extern_open(pe_database_t *db, pe_errext_t *err);
/* Closes the library and frees the cached records. */
void pe_db_extern_close(pe_database_t *db);
/* The database's type mask. */
uint32_t pe_db_extern_mask(pe_database_t *db);

/* Forwarded to the library; -1 when the database is read-only, the library
   is no longer loaded (after a full load) or the library fails. */
int pe_db_extern_create(pe_database_t *db, int type, int rectype, pe_errext_t *err);
int pe_db_extern_delete(pe_database_t *db, int type, int rectype, pe_errext_t *err);
int pe_db_extern_flush(pe_database_t *db, int type, int rectype, pe_errext_t *err);
int pe_db_extern_addrec(pe_database_t *db, int type, int rectype, pe_dbobj_t *rec, pe_errext_t *err);
int pe_db_extern_updrec(pe_database_t *db, int type, int rectype, pe_dbobj_t *rec, pe_errext_t *err);
int pe_db_extern_delrec(pe_database_t *db, int type, int rectype, const void *key, pe_errext_t *err);

/* Number of entries of the type and record kind; 0 outside the mask. */
int pe_db_extern_count(pe_database_t *db, int type, int rectype);
/* Fills rec with entry `position` (0 first); 0 or -1. */
int pe_db_extern_index(pe_database_t *db, int type, int rectype, int position, pe_dbobj_t *rec);
/* Fills rec with the entry matching key under search kind `kind`
   (PE_DB_KEY_*); 0 found, -1 not found. */
int pe_db_extern_search(pe_database_t *db, int type, int rectype, const void *key, int kind, pe_dbobj_t *rec);

PE_EXTERN_C_END

#endif
