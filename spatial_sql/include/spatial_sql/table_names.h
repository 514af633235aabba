// Builders of the metadata table names. Each appends to out the table name,
// qualified by the database name as a quoted identifier and a dot when a
// database name is given and not empty. Results: 0 or -12.
#pragma once

#include "spatial_sql/wide_text.h"

namespace Gavlin_spatial_sql {

int db_make_geocol_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_spatref_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_spataux_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_vtspindex_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_table_registry_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_rowid_generators_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_geopackage_contents_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_geopackage_geocol_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_geopackage_extensions_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_geopackage_spatref_table_name(const wchar16* database, db_wide_buffer* out);
// The spatial reference table under its plain name: never qualified, the
// database argument is not used.
int db_make_srid_table_name(const wchar16* database, db_wide_buffer* out);

// The metadata tables of the other spatial type (geometry_columns,
// spatial_ref_sys), qualified like the others.
int db_make_spatialite_geocol_table_name(const wchar16* database, db_wide_buffer* out);
int db_make_spatialite_spatref_table_name(const wchar16* database, db_wide_buffer* out);
// Its R*Tree index table of a column, for index kind 2 (the only kind that
// has one): "idx_" + table + "_" + column, written as a quoted identifier
// because the table and column names come from the database; an empty name
// for other kinds. Qualified by the database like the others.
int db_make_spatialite_spindex_table_name(const wchar16* database, const wchar16* table,
                                          const wchar16* column, int index_kind,
                                          db_wide_buffer* out);
// The index query tables over that type and over GeoPackages, with "temp."
// in front when in_temp is given (non-null, non-zero).
int db_make_spatialite_vtspindex_table_name(const void* in_temp, db_wide_buffer* out);
int db_make_geopackage_vtspindex_table_name(int in_temp, db_wide_buffer* out);

// The unqualified names, for lookups that bind them as values.
extern const wchar16 table_registry_name[];
extern const wchar16 vtspindex_interface_name[];
extern const wchar16 geopackage_contents_name[];
extern const wchar16 geopackage_geocol_name[];

} // namespace Gavlin_spatial_sql
