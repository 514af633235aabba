/* The built-in database driver: read-only answers from the definition
   tables compiled into the library. These are the twelve functions of its
   driver record, callable on their own (a database record opened with
   pe_db_builtin_open) without going through the database stack. */
#ifndef PE_DB_BUILTIN_H
#define PE_DB_BUILTIN_H

#include "pe/pe_database.h"

PE_EXTERN_C_BEGIN

/* The driver record; pe_db_builtin_vector returns its address. */
extern const pe_db_vector_t pe_db_builtin_vector_tbl;

/* 0, or -1 for a null database or one opened for writing (502). Narrows the
   type mask to the types the tables hold and sets location "builtin" when
   it is empty. */
int pe_db_builtin_open(pe_database_t *db, pe_errext_t *err);
/* Nothing to release: the driver keeps no state. */
void pe_db_builtin_close(pe_database_t *db);
/* The database's type mask. */
uint32_t pe_db_builtin_mask(pe_database_t *db);

/* The tables are read-only: each reports 502 and returns -1. */
int pe_db_builtin_create(pe_database_t *db, int type, int rectype, pe_errext_t *err);
int pe_db_builtin_delete(pe_database_t *db, int type, int rectype, pe_errext_t *err);
int pe_db_builtin_flush(pe_database_t *db, int type, int rectype, pe_errext_t *err);
int pe_db_builtin_addrec(pe_database_t *db, int type, int rectype, pe_dbobj_t *rec, pe_errext_t *err);
int pe_db_builtin_updrec(pe_database_t *db, int type, int rectype, pe_dbobj_t *rec, pe_errext_t *err);
int pe_db_builtin_delrec(pe_database_t *db, int type, int rectype, const void *key, pe_errext_t *err);

/* Number of entries of the type and record kind; -1 for object data of a
   type the tables do not know. */
int pe_db_builtin_count(pe_database_t *db, int type, int rectype);
/* Fills rec with entry `position` (0 first); 0 or -1. */
int pe_db_builtin_index(pe_database_t *db, int type, int rectype, int position, pe_dbobj_t *rec);
/* Fills rec with the entry matching key under search kind `kind`
   (PE_DB_KEY_*); 0 found, -1 not found. */
int pe_db_builtin_search(pe_database_t *db, int type, int rectype, const void *key, int kind,
                         pe_dbobj_t *rec);

PE_EXTERN_C_END

#endif
