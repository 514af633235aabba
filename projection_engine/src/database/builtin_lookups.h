// Lookups over the built-in definition tables, used by the built-in driver.
#ifndef PE_DATABASE_BUILTIN_LOOKUPS_H
#define PE_DATABASE_BUILTIN_LOOKUPS_H

#include "pe/pe_database.h"
#include "pe/pe_synonyms.h"
#include "tables/builtin_tables.h"

// One row of the type table: the tables of an object type (null where absent).
struct pe_db_builtin_obj_t {
  int32_t type;
  const pe_db_builtin_deptbl_t *deprecated;
  const pe_db_builtin_chgtbl_t *codechange;
  // A function to call for the synonym table, where the neighbouring fields point at their tables
  // directly.
  const pe_synonym_tbl_t *(*synonyms)(void);
  // Null for the kinds that have only synonyms, such as methods and parameters, so it has to be
  // tested before its rows are read.
  const pe_db_builtin_datatbl_t *data;
};

struct pe_db_builtin_mda_type_t {
  int32_t type;
  // Must be set in each row before the closing one: the index and count walks read its count
  // without a null test.
  const pe_db_builtin_mdatbl_t *table;
};

struct pe_db_builtin_defstring_type_t {
  int32_t type;
  const pe_db_builtin_deftbl_t *table;
  // Start of the macro names in the table. Two types may share one, so a matching prefix alone
  // does not settle the type.
  const char *prefix;
};

extern "C" {

extern const pe_db_builtin_obj_t pe_db_builtin_obj_tbl[];                   // ended by type 0
extern const pe_db_builtin_mda_type_t pe_db_builtin_mda_tbl[];              // ended by type 0
extern const pe_db_builtin_defstring_type_t pe_db_builtin_defstring_tbl[];  // ended by type 0

// Compares for one exact type value. Type 0 gives null, because the closing row ends the walk
// before it can match.
const pe_db_builtin_obj_t *pe_db_builtin_obj_row(int type);

const pe_db_builtin_dep_t *pe_db_builtin_deprecated_lookup(const pe_db_builtin_deptbl_t *tbl, int code);
const pe_db_builtin_chg_t *pe_db_builtin_codechange_lookup_old(const pe_db_builtin_chgtbl_t *tbl, int code);
const pe_db_builtin_chg_t *pe_db_builtin_codechange_lookup_new(const pe_db_builtin_chgtbl_t *tbl, int code);
// key: an 80-character name followed by a 16-character context.
const pe_synonym_t *pe_db_builtin_synonym_s_lookup(const pe_synonym_tbl_t *tbl, const char *key);
const pe_synonym_t *pe_db_builtin_synonym_a_lookup(const pe_synonym_tbl_t *tbl, const char *key);

int pe_db_builtin_data_lookup(const pe_db_builtin_datatbl_t *tbl, int type, const void *key, int kind,
                              pe_db_rec_t *rec);
int pe_db_builtin_data_index(const pe_db_builtin_datatbl_t *tbl, int type, int position, pe_db_rec_t *rec);
int pe_db_builtin_desc_lookup(int type, int code, pe_db_rec_t *rec);
int pe_db_builtin_desc_index(int position, pe_db_rec_t *rec);
int pe_db_builtin_areainfo_index(int position, pe_db_rec_t *rec);
void pe_db_builtin_obj_copy(pe_db_rec_t *rec, const void *row, const int32_t *parm_codes,
                            const double *parm_values, int type);

// Returns 0 once rec is filled and -1 otherwise. Fields it does not set keep what the caller had
// in them.
int pe_db_builtin_metadata_lookup(pe_db_rec_t *rec, int type, int code);
int pe_db_builtin_metadata_index(pe_db_rec_t *rec, int position);
int pe_db_builtin_metadata_count(void);

int pe_db_builtin_defstring_from_code(pe_db_rec_t *rec, int type, int code);
// Text that starts with a digit is taken as a code and leaves the type 0, since a number does not
// say which kind is meant.
int pe_db_builtin_defstring_from_name(pe_db_rec_t *rec, const char *text);
int pe_db_builtin_defstring_from_index(pe_db_rec_t *rec, int position);
int pe_db_builtin_defstring_count(void);

}  // extern "C"

#endif
