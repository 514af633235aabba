// An index by name over a table of records held in a vector (the flat-file
// data tables, the external driver's cache), so that a search by name is a
// binary search instead of a walk over every record. It holds positions in
// the table ordered by name (under pe_strcmp_ci), then position, and is told
// of every change to the table so that it never has to be rebuilt.
#ifndef PE_DATABASE_NAME_INDEX_H
#define PE_DATABASE_NAME_INDEX_H

#include "pe/pe_object.h"

#include <stddef.h>

typedef struct pe_db_name_index_s pe_db_name_index_t;

PE_EXTERN_C_BEGIN

/* The index of the elements of table (null table: empty), each of which
   holds its terminated name name_offset bytes from its start; null when
   memory ran out. */
pe_db_name_index_t *pe_db_name_index_build(const pe_vector_t *table, size_t name_offset);
void pe_db_name_index_free(pe_db_name_index_t *index);

/* The element the walk from the front would find first: the one with the
   name at the lowest position, or null. */
void *pe_db_name_index_find(const pe_db_name_index_t *index, const pe_vector_t *table, const char *name);

/* Changes of the table, each told after it was made; 0, or -1 when memory
   ran out (the index is then unusable and must be freed). */
int pe_db_name_index_inserted(pe_db_name_index_t *index, const pe_vector_t *table, int position);
int pe_db_name_index_replaced(pe_db_name_index_t *index, const pe_vector_t *table, int position);
void pe_db_name_index_removed(pe_db_name_index_t *index, int position);
void pe_db_name_index_cleared(pe_db_name_index_t *index);

PE_EXTERN_C_END

#endif
