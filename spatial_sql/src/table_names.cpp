// The metadata table names, one builder per table, all through one
// qualifying rule so that a database name always stands quoted.
#include "spatial_sql/table_names.h"

namespace Gavlin_spatial_sql {

const wchar16 table_registry_name[] = u"GDB_TableRegistry";
const wchar16 vtspindex_interface_name[] = u"st_vtspindex_interface";
const wchar16 geopackage_contents_name[] = u"gpkg_contents";
const wchar16 geopackage_geocol_name[] = u"gpkg_geometry_columns";

namespace {

int qualified_(const wchar16* database, const wchar16* table, db_wide_buffer* out)
{
  if (database != nullptr && *database != 0)
    return VMS_wsprintf(out, "\"%U\".%U", database, table);
  return VMS_wsprintf(out, "%U", table);
}

}  // namespace

int db_make_geocol_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"st_geometry_columns", out);
}

int db_make_spatref_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"st_spatial_reference_systems", out);
}

int db_make_spataux_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"st_aux_spatial_reference_systems", out);
}

int db_make_vtspindex_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, vtspindex_interface_name, out);
}

int db_make_table_registry_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, table_registry_name, out);
}

int db_make_rowid_generators_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"GDB_RowidGenerators", out);
}

int db_make_geopackage_contents_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, geopackage_contents_name, out);
}

int db_make_geopackage_geocol_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, geopackage_geocol_name, out);
}

int db_make_geopackage_extensions_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"gpkg_extensions", out);
}

int db_make_geopackage_spatref_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"gpkg_spatial_ref_sys", out);
}

}  // namespace Gavlin_spatial_sql
