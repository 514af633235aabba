// Reading the object-edit files of a directory into flat-file tables and
// writing changed tables back.
#ifndef PE_OBJEDIT_OBJEDIT_FILES_H
#define PE_OBJEDIT_OBJEDIT_FILES_H

#include "objedit/objedit_records.h"

// Longest logical record (continuation lines joined) and most fields.
#define PE_OBJEDIT_RECORD_MAX PE_BUFFER_MAX
#define PE_OBJEDIT_TOKEN_MAX PE_TOKEN_LIST_MAX

typedef struct pe_db_objedit_row_s {
  uint32_t type;
  uint32_t size;
  pe_db_objedit_reader read;  // null: the kind has a synonym file only
  pe_db_objedit_writer write;
} pe_db_objedit_row_t;

PE_EXTERN_C_BEGIN

/* The object kinds of the files, ended by a row of type 0. */
extern const pe_db_objedit_row_t pe_db_objedit_tbl[];

/* Reads the files of the database's directory for the kinds of its type
   mask into tables at db->handle; the mask becomes the kinds found. */
int pe_db_objedit_load(pe_db_t *db, pe_errext_t *err);
/* Writes the changed tables of type (0 all) and record kind (0 all) of a
   writable database. 0, or -1 when a file could not be replaced (the old
   file and the changed flag are kept). */
int pe_db_objedit_save(pe_db_t *db, int type, int rectype, pe_errext_t *err);
/* The flat-file driver's twelve routines. */
const pe_db_vector_t *pe_db_objedit_vector(void);

/* Frees the tables of a database. */
void pe_db_ff_obj_tbl_free(pe_db_ff_obj_tbl_t *head);

PE_EXTERN_C_END

#endif
