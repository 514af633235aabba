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

} // namespace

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

int db_make_srid_table_name(const wchar16*, db_wide_buffer* out)
{
  return qualified_(nullptr, u"st_spatial_reference_systems", out);
}

int db_make_spatialite_geocol_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"geometry_columns", out);
}

int db_make_spatialite_spatref_table_name(const wchar16* database, db_wide_buffer* out)
{
  return qualified_(database, u"spatial_ref_sys", out);
}

int db_make_spatialite_spindex_table_name(const wchar16* database, const wchar16* table,
                                          const wchar16* column, int index_kind,
                                          db_wide_buffer* out)
{
  static constexpr wchar16 none[1] = {0};
  if (index_kind != 2)
    return VMS_wsprintf(out, "%U", none);
  const wchar16* t = table != nullptr ? table : none;
  const wchar16* c = column != nullptr ? column : none;
  if (database != nullptr && *database != 0)
    return VMS_wsprintf(out, "\"%U\".\"idx_%U_%U\"", database, t, c);
  return VMS_wsprintf(out, "\"idx_%U_%U\"", t, c);
}

int db_make_spatialite_vtspindex_table_name(const void* in_temp, db_wide_buffer* out)
{
  return VMS_wsprintf(out, in_temp != nullptr ? "temp.%U" : "%U", u"st_slvtspindex_interface");
}

int db_make_geopackage_vtspindex_table_name(int in_temp, db_wide_buffer* out)
{
  return VMS_wsprintf(out, in_temp != 0 ? "temp.%U" : "%U", u"st_gpvtspindex_interface");
}

} // namespace Gavlin_spatial_sql
