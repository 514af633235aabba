// The few functions of GDAL's C API that the benchmarks call, declared as
// that API documents them: GDAL's shared library is linked without its
// headers. Empty unless GAVLIN_BENCH_HAVE_GDAL is defined.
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
}
constexpr unsigned int gdal_of_vector = 0x04;
constexpr int wkb_point = 1;
#endif
