// The scalar and aggregate SQL functions that neither change the schema nor
// maintain spatial indexes: geometry accessors, approximate comparison,
// standard deviations, id generators and the kind of spatial database.
#pragma once

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

void sql_st_is_empty(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_srid(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_geometry_type(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_is_valid(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_min_x(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_max_x(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_min_y(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_st_max_y(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_approx_eq(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_stddev_step(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_stddev_samp_final(sqlite3_context* ctx);
void sql_stddev_pop_final(sqlite3_context* ctx);
void sql_next_rowid(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_next_global_id(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_geodatabase_type(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// The comparison behind ApproxEq: equal, within 2^-48 relative, or at most
// 16 representable doubles apart (for magnitudes of 1 and more).
bool approx_equal(double a, double b);

} // namespace Gavlin_spatial_sql
