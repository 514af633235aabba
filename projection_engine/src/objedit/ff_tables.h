// In-memory tables of a flat-file database: one object table per kind with
// its data, code-change, deprecated and synonym vectors, the orders they are
// kept in, and codes spelt as macro names.
#ifndef PE_OBJEDIT_FF_TABLES_H
#define PE_OBJEDIT_FF_TABLES_H

#include "database/name_index.h"
#include "objedit/objedit_names.h"
#include "pe/pe_database.h"
#include "pe/pe_object.h"

#include <stddef.h>

// Name field of a data element.
#define PE_DB_FF_NAME_LEN 240

/* Data element: the record's first file line, then its name and the data
   part of the kind (data size bytes follow the header). */
typedef struct pe_db_ff_data_s {
  int32_t line;
  int32_t reserved;
  char name[PE_DB_FF_NAME_LEN];
  unsigned char data[1];  // data size bytes, as in pe_db_rec_t's data part
} pe_db_ff_data_t;

#define PE_DB_FF_DATA_HEADER (offsetof(pe_db_ff_data_t, data))

typedef struct pe_db_ff_obj_tbl_s {
  struct pe_db_ff_obj_tbl_s *next;
  uint32_t type;
  uint32_t size;  // bytes of the data part of this kind
  char path_data[PE_OBJEDIT_PATH_LEN];
  char path_chg[PE_OBJEDIT_PATH_LEN];
  char path_dep[PE_OBJEDIT_PATH_LEN];
  char path_syn[PE_OBJEDIT_PATH_LEN];
  int32_t changed_data, changed_chg, changed_dep, changed_syn;
  pe_vector_t *data, *chg, *dep, *syn;
  // Record kinds (PE_OBJEDIT_REC_ bits) whose file exists but could not be
  // read: writing them would replace the user's file with the edits only.
  uint32_t unreadable;
  // Record kinds whose load dropped records: their rewrite keeps a backup.
  uint32_t dropped;
  // The data table by name; null while none could be built, when searches
  // by name walk the table.
  pe_db_name_index_t *names;
} pe_db_ff_obj_tbl_t;

/* Synonym search key: the element's fields in its layout. */
typedef pe_db_synonym_t pe_db_ff_syn_key_t;

PE_EXTERN_C_BEGIN

pe_db_ff_obj_tbl_t *pe_db_ff_obj_tbl_find(pe_db_ff_obj_tbl_t *head, uint32_t type);

/* Code as text: the macro name for the type when macro is set and one exists,
   else the decimal number. buf holds at least 80 characters. */
char *pe_db_ff_macro_to_mname(int type, int code, char *buf, int macro);
/* Macro name or number to code: 0 (131 unless quiet) when unknown, -1 (101)
   when the code's range is not in the mask. */
int pe_db_ff_mname_to_macro(int mask, int quiet, const char *text, pe_errext_t *err);

/* Sort orders (element, element). */
int pe_db_ff_sort_compare_data_code(const void *a, const void *b);
int pe_db_ff_sort_compare_data_type_code(const void *a, const void *b);
int pe_db_ff_sort_compare_data_name(const void *a, const void *b);
int pe_db_ff_sort_compare_chgs(const void *a, const void *b);
int pe_db_ff_sort_compare_deps(const void *a, const void *b);
int pe_db_ff_sort_compare_syns(const void *a, const void *b);
int pe_db_ff_sort_compare_areainfo(const void *a, const void *b);

/* Searches (key, element). The keys: an int32 code; int32 type then code; a
   name; an int32 old or new code; a pe_db_ff_syn_key_t whose context "*"
   matches every context and "!" only an empty one. */
int pe_db_ff_find_compare_data_code(const void *key, const void *e);
int pe_db_ff_find_compare_data_type_code(const void *key, const void *e);
int pe_db_ff_find_compare_data_name(const void *key, const void *e);
int pe_db_ff_find_compare_chgs_old(const void *key, const void *e);
int pe_db_ff_find_compare_chgs_new(const void *key, const void *e);
int pe_db_ff_find_compare_deps(const void *key, const void *e);
int pe_db_ff_find_compare_syns_s(const void *key, const void *e);
int pe_db_ff_find_compare_syns_a(const void *key, const void *e);

PE_EXTERN_C_END

#endif
