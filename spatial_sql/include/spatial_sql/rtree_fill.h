// Filling an empty two-dimensional R*Tree with many boxes at once, and
// searching one for the boxes that meet a window without a statement step
// per box. Inserting
// a million boxes one by one costs a descent, and now and then a split and
// reinsertion, for every box; packing the sorted boxes into nodes and
// writing the tree's own tables gives the same stored boxes, rounded to
// 32-bit floats as the R*Tree rounds them, for a fraction of the time.
#pragma once

#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

#include <vector>

namespace Gavlin_spatial_sql {

struct rtree_entry {
  sqlite3_int64 id;
  double min_x, max_x, min_y, max_y;
};

// Whether the connection lets the layer write an R*Tree's node, row-id and
// parent tables (not in defensive mode) and every box is ordered (no NaN,
// minimum not above maximum), so that the packed tree holds what inserts
// would.
bool db_rtree_can_pack(sqlite3* db, const std::vector<rtree_entry>& entries);

// Replaces the content of the R*Tree schema.name (name unquoted: its tables
// are name_node, name_rowid and name_parent) with the entries, packed into
// full nodes. entries is reordered. SQLite's code.
int db_rtree_pack(sqlite3* db, const wchar16* schema, const wchar16* name,
                  std::vector<rtree_entry>& entries);

// Appends to ids the ids of the boxes of the R*Tree schema.name (UTF-8,
// unquoted) that meet the window, as "minx <= max_x AND maxx >= min_x AND
// miny <= max_y AND maxy >= min_y" finds them, by reading its nodes.
// SQLite's code; SQLITE_CORRUPT for a node that cannot be one.
int db_rtree_search(sqlite3* db, const char* schema, const char* name, double min_x, double max_x,
                    double min_y, double max_y, std::vector<sqlite3_int64>* ids);

} // namespace Gavlin_spatial_sql
