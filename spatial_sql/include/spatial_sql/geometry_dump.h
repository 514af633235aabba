// A readable text of one GeoPackage geometry: its type line, part, ring and
// point counts and one line per coordinate with eight decimals, for
// inspecting GeoPackage content.
#pragma once

#include <sqlite3.h>

#include <string>

namespace Gavlin_spatial_sql {

// 0 with the text in out; -27 a malformed blob, -29 an extended geometry
// type, -2006 an unknown WKB type, -12 out of memory.
int db_geopackage_geometry_dump(const void* blob, int length, std::string* out);

// DumpGpkgGeometry(geometry): the text, NULL for NULL. Registered on
// GeoPackage connections only.
void sql_dump_gpkg_geometry(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
