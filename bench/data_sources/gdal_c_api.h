// The few functions of GDAL's stable C API that the shape file benchmark
// calls on its peer. The machine has GDAL's shared library (its command-line
// tools use it) but not its development headers, so the declarations are
// written here, with opaque handles, exactly as the C API documents them.
#pragma once

extern "C" {
typedef void* GDALDatasetH;
typedef void* OGRLayerH;
typedef void* OGRFeatureH;
typedef void* OGRGeometryH;

void GDALAllRegister(void);
GDALDatasetH GDALOpenEx(const char* filename, unsigned int open_flags,
                        const char* const* allowed_drivers, const char* const* open_options,
                        const char* const* sibling_files);
void GDALClose(GDALDatasetH dataset);
OGRLayerH GDALDatasetGetLayer(GDALDatasetH dataset, int index);
void OGR_L_ResetReading(OGRLayerH layer);
OGRFeatureH OGR_L_GetNextFeature(OGRLayerH layer);
void OGR_L_SetSpatialFilterRect(OGRLayerH layer, double min_x, double min_y, double max_x,
                                double max_y);
void OGR_L_SetSpatialFilter(OGRLayerH layer, OGRGeometryH geometry);
void OGR_F_Destroy(OGRFeatureH feature);
int OGR_F_GetFieldCount(OGRFeatureH feature);
const char* OGR_F_GetFieldAsString(OGRFeatureH feature, int field);
int OGR_F_GetFieldAsInteger(OGRFeatureH feature, int field);
double OGR_F_GetFieldAsDouble(OGRFeatureH feature, int field);
OGRGeometryH OGR_F_GetGeometryRef(OGRFeatureH feature);
int OGR_G_WkbSize(OGRGeometryH geometry);
}

// Open flags of GDALOpenEx.
constexpr unsigned int gdal_of_vector = 0x04;
