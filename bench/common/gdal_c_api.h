// The few functions of GDAL's C API that the benchmarks call, declared as
// that API documents them, so that the benchmarks build against GDAL's
// shared library with or without its development headers. Shared by the
// geodatabase and spatial SQL benchmarks and the public API's local table
// benchmarks; empty unless GAVLIN_BENCH_HAVE_GDAL is defined.
#pragma once

#include "spatial_sql/entry.h"

// Loading GDAL's drivers can clear SQLite's automatic extensions, which
// carry our spatial SQL functions into every new connection; a GDAL
// benchmark puts ours back before the next one of ours runs (adding it a
// second time is a no-op for SQLite).
inline void restore_spatial_sql_extension()
{
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
}

#ifdef GAVLIN_BENCH_HAVE_GDAL
extern "C" {
typedef void* GDALDatasetH;
typedef void* GDALDriverH;
typedef void* OGRLayerH;
typedef void* OGRFeatureDefnH;
typedef void* OGRSpatialReferenceH;
void GDALAllRegister(void);
GDALDriverH GDALGetDriverByName(const char* name);
GDALDatasetH GDALCreate(GDALDriverH driver, const char* filename, int x_size, int y_size, int bands,
                        int type, char** options);
GDALDatasetH GDALOpenEx(const char* filename, unsigned int open_flags,
                        const char* const* allowed_drivers, const char* const* open_options,
                        const char* const* sibling_files);
void GDALClose(GDALDatasetH dataset);
OGRLayerH GDALDatasetCreateLayer(GDALDatasetH dataset, const char* name,
                                 OGRSpatialReferenceH reference, int geometry_type, char** options);
OGRLayerH GDALDatasetGetLayerByName(GDALDatasetH dataset, const char* name);
OGRFeatureDefnH OGR_L_GetLayerDefn(OGRLayerH layer);
int OGR_FD_GetFieldCount(OGRFeatureDefnH definition);
int OGR_FD_GetGeomType(OGRFeatureDefnH definition);
OGRSpatialReferenceH OGR_L_GetSpatialRef(OGRLayerH layer);
// Reading features (table_query_bench.cpp).
typedef void* OGRFeatureH;
typedef void* OGRGeometryH;
void OGR_L_ResetReading(OGRLayerH layer);
OGRFeatureH OGR_L_GetNextFeature(OGRLayerH layer);
void OGR_L_SetSpatialFilterRect(OGRLayerH layer, double min_x, double min_y, double max_x,
                                double max_y);
void OGR_F_Destroy(OGRFeatureH feature);
long long OGR_F_GetFID(OGRFeatureH feature);
const char* OGR_F_GetFieldAsString(OGRFeatureH feature, int field);
int OGR_F_GetFieldAsInteger(OGRFeatureH feature, int field);
double OGR_F_GetFieldAsDouble(OGRFeatureH feature, int field);
OGRGeometryH OGR_F_GetGeometryRef(OGRFeatureH feature);
double OGR_G_GetX(OGRGeometryH geometry, int point);
double OGR_G_GetY(OGRGeometryH geometry, int point);
// Writing features (table_edit_bench.cpp).
typedef void* OGRFieldDefnH;
OGRSpatialReferenceH OSRNewSpatialReference(const char* wkt);
int OSRImportFromEPSG(OGRSpatialReferenceH reference, int code);
void OSRDestroySpatialReference(OGRSpatialReferenceH reference);
OGRFieldDefnH OGR_Fld_Create(const char* name, int type);
void OGR_Fld_Destroy(OGRFieldDefnH field);
int OGR_L_CreateField(OGRLayerH layer, OGRFieldDefnH field, int approximate);
OGRFeatureH OGR_F_Create(OGRFeatureDefnH definition);
void OGR_F_SetFieldString(OGRFeatureH feature, int field, const char* value);
void OGR_F_SetFieldInteger(OGRFeatureH feature, int field, int value);
void OGR_F_SetFieldDouble(OGRFeatureH feature, int field, double value);
int OGR_F_SetFID(OGRFeatureH feature, long long fid);
OGRGeometryH OGR_G_CreateGeometry(int type);
void OGR_G_SetPoint_2D(OGRGeometryH geometry, int point, double x, double y);
int OGR_F_SetGeometryDirectly(OGRFeatureH feature, OGRGeometryH geometry);
int OGR_L_CreateFeature(OGRLayerH layer, OGRFeatureH feature);
int OGR_L_SetFeature(OGRLayerH layer, OGRFeatureH feature);
int GDALDatasetStartTransaction(GDALDatasetH dataset, int force);
int GDALDatasetCommitTransaction(GDALDatasetH dataset);
void OGR_F_SetFieldDateTime(OGRFeatureH feature, int field, int year, int month, int day, int hour,
                            int minute, int second, int time_zone);
// A table written as GeoJSON by GDAL's own writer (gdb_helpers_bench.cpp).
typedef struct GDALVectorTranslateOptions GDALVectorTranslateOptions;
GDALVectorTranslateOptions* GDALVectorTranslateOptionsNew(char** argv, void* binary_options);
void GDALVectorTranslateOptionsFree(GDALVectorTranslateOptions* options);
GDALDatasetH GDALVectorTranslate(const char* destination, GDALDatasetH destination_dataset,
                                 int count, GDALDatasetH* sources,
                                 const GDALVectorTranslateOptions* options, int* usage_error);
int VSIUnlink(const char* path);
// SQL run by the driver (the spatial SQL benchmark); geometries made from
// text and the spatial filter by rectangle (the command benchmark).
OGRLayerH GDALDatasetExecuteSQL(GDALDatasetH dataset, const char* statement,
                                OGRGeometryH spatial_filter, const char* dialect);
void GDALDatasetReleaseResultSet(GDALDatasetH dataset, OGRLayerH result);
int OGR_G_CreateFromWkt(char** text, OGRSpatialReferenceH reference, OGRGeometryH* geometry);
void OGR_G_DestroyGeometry(OGRGeometryH geometry);
int OGR_F_SetGeometry(OGRFeatureH feature, OGRGeometryH geometry);
// Quiet reading of files with tables GDAL does not know.
typedef void (*CPLErrorHandler)(int error_class, int error_number, const char* message);
CPLErrorHandler CPLSetErrorHandler(CPLErrorHandler handler);
void CPLQuietErrorHandler(int error_class, int error_number, const char* message);
// Driver settings such as OGR_SQLITE_SYNCHRONOUS; a null value clears one.
void CPLSetConfigOption(const char* key, const char* value);
}
constexpr int oft_date_time = 11;
constexpr int oft_integer = 0;
constexpr int oft_real = 2;
constexpr int oft_string = 4;
constexpr unsigned int gdal_of_vector = 0x04;
constexpr int wkb_point = 1;
constexpr int wkb_polygon = 3;
#endif
