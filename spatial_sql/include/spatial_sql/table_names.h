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

// The unqualified names, for lookups that bind them as values.
extern const wchar16 table_registry_name[];
extern const wchar16 vtspindex_interface_name[];
extern const wchar16 geopackage_contents_name[];
extern const wchar16 geopackage_geocol_name[];

}  // namespace Gavlin_spatial_sql
