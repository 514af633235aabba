// Index entries held back while many rows go into one table: between
// BeginIndexEntryBatch(index_table, table) and EndIndexEntryBatch() the
// boxes that InsertIndexEntry would write into that index table are kept
// by the connection, and EndIndexEntryBatch writes them all at once. An
// empty index (or one smaller than the batch) is packed anew from its own
// and the new boxes; a larger one takes the new boxes in a space-filling
// order. Either way the index then holds what the single inserts would
// have left: one box per row of the table, the last one given for it,
// rounded as the R*Tree rounds. A box whose row is gone by the end (its
// statement failed after the trigger ran, or it was deleted) is dropped.
//
// The batch lives within one transaction: BeginIndexEntryBatch refuses to
// start outside one (an error) and gives 0 while another batch is open, 1
// when it began, and the caller ends the batch before the transaction
// ends and before anything reads the index. An UpdateIndexEntry on the same
// index writes the held boxes first, so that updates see them.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace Gavlin_spatial_sql {

struct spatial_sql_context;
struct rtree_entry;

// The batch a connection holds; its entries are the boxes in the order the
// triggers gave them.
struct db_index_batch;

// Whether the batch of the context takes the boxes of index_table (UTF-8,
// as the trigger names it); when it does, the box is added.
bool db_index_batch_take(spatial_sql_context* context, const char* index_table, sqlite3_int64 id,
                         double min_x, double max_x, double min_y, double max_y);
// Writes the held boxes of index_table, when the batch holds that index,
// and keeps the batch open. SQLite's code.
int db_index_batch_write_if_held(sqlite3* db, spatial_sql_context* context,
                                 const char* index_table);
// Frees the batch of a closing connection without writing it.
void db_index_batch_free(spatial_sql_context* context);

void sql_begin_index_entry_batch(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_end_index_entry_batch(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
