// Coordinate references: the false origins, units and tolerances of the
// x/y, z and m grids of a spatial reference id with its coordinate system,
// and the per-connection lookup with its cache.
#pragma once

#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

struct spatial_sql_context;

constexpr int VMS_ERR_NO_SPATIAL_REFERENCE = -255;
constexpr int VMS_ERR_INVALID_COORDSYS = -142;

struct SgCoordRef {
  double false_x, false_y, xy_units;
  double xy_rounding, xy_half_rounding;
  double false_z, z_units;
  double z_rounding, z_half_rounding;
  double false_m, m_units;
  double m_rounding, m_half_rounding;
  void* coordsys;
  char* description;
  int srid;
  int object_flags;
  double xy_tolerance, z_tolerance, m_tolerance;
  void* vertcs;
};

int SgCoordRefCreate(SgCoordRef** reference);
void SgCoordRefFree(SgCoordRef* reference);
int SgCoordRefSetByDescription(SgCoordRef* reference, const char* text);
int SgCoordRefSetSrId(SgCoordRef* reference, int id);
int SgCoordRefSetXY(SgCoordRef* reference, double false_x, double false_y, double xy_units);
int SgCoordRefSetZ(SgCoordRef* reference, double false_z, double z_units);
int SgCoordRefSetM(SgCoordRef* reference, double false_m, double m_units);
int SgsCalcCRound(double units, double* rounding);
int SgsCalcHalfSU(double value, double* half);

// Origins, units and tolerances of the geometry library's spatial reference
// for the coordinate system's code (or the reference's id). 0, or -142 when
// the library has no spatial reference for it.
int VMS_coordref_get_default_offsets_units_using_cs(void* coordsys, int flags,
                                                    SgCoordRef* reference);

// The coordinate reference of a spatial reference id in a database, from
// the connection's cache or its spatial reference table. SQLite's code;
// *engine_code -255 when no row has the id (nothing is cached then).
int db_get_coordref(sqlite3* db, spatial_sql_context* context, const wchar16* database, int srid,
                    SgCoordRef** reference, int* engine_code);

} // namespace Gavlin_spatial_sql
