// Coordinate references and the per-connection spatial reference lookup.
// Each spatial reference id of a database is read once per connection and
// then served from the cache in the connection's context.
#include "spatial_sql/coordref.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/table_names.h"

#include "geometry/spatial_reference.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"
#include "pe/pe_vertical.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace Gavlin_spatial_sql {

namespace G = Wexo_ostrel::Geometry;

// The braces matter: SgCoordRefSetByDescription and SgCoordRefFree pass pointer members to their
// release calls without assigning them first, so these need a defined starting value. Allocation
// failure becomes SQLITE_NOMEM instead of an exception.
int SgCoordRefCreate(SgCoordRef** reference)
{
  *reference = new (std::nothrow) SgCoordRef{};
  return *reference != nullptr ? 0 : SQLITE_NOMEM;
}

void SgCoordRefFree(SgCoordRef* reference)
{
  // db_get_coordref's shared cleanup passes null when the SQL could not be built or the allocation
  // failed.
  if (reference == nullptr)
    return;
  pe_object_del(reference->coordsys);
  pe_object_del(reference->vertcs);
  delete[] reference->description;
  delete reference;
}

// Replaces both parsed objects, so it can be called repeatedly on one reference. Null text leaves
// both pointers null. The result is 0 whatever the text held, so callers judge the outcome by the
// pointers.
int SgCoordRefSetByDescription(SgCoordRef* reference, const char* text)
{
  pe_object_del(reference->coordsys);
  pe_object_del(reference->vertcs);
  reference->coordsys = text != nullptr ? pe_coordsys_from_string(text) : nullptr;
  reference->vertcs = text != nullptr ? pe_vertcs_from_string(text) : nullptr;
  return 0;
}

int SgCoordRefSetSrId(SgCoordRef* reference, int id)
{
  reference->srid = id;
  return 0;
}

int SgCoordRefSetXY(SgCoordRef* reference, double false_x, double false_y, double xy_units)
{
  reference->false_x = false_x;
  reference->false_y = false_y;
  reference->xy_units = xy_units;
  return 0;
}

int SgCoordRefSetZ(SgCoordRef* reference, double false_z, double z_units)
{
  reference->false_z = false_z;
  reference->z_units = z_units;
  return 0;
}

int SgCoordRefSetM(SgCoordRef* reference, double false_m, double m_units)
{
  reference->false_m = false_m;
  reference->m_units = m_units;
  return 0;
}

int SgsCalcCRound(double units, double* rounding)
{
  // Keeps zero and negative arguments away from the logarithm below.
  if (units <= 1) {
    *rounding = 1.0;
    return 0;
  }
  // Subtracting 1 keeps an exact power of ten from gaining a digit: for 10000 units, log10(9999)
  // floors to 3, giving 4 digits and a rounding of 0.0001. With log10(10000) it would be 5 digits.
  const double digits = std::floor(std::log10(units - 1)) + 1;
  *rounding = std::pow(10.0, -digits);
  return 0;
}

int SgsCalcHalfSU(double value, double* half)
{
  *half = value * 0.5;
  return 0;
}

int VMS_coordref_get_default_offsets_units_using_cs(void* coordsys, int flags,
                                                    SgCoordRef* reference)
{
  // A missing coordinate system gives -1, which lets a positive srid stand in: with a null
  // coordsys and srid 4326 the lookup uses 4326. The srid must therefore be set before this call.
  int code = coordsys != nullptr ? pe_object_code(coordsys) : -1;
  if (code <= 0 && reference->srid > 0)
    code = reference->srid;
  // The library raises for codes it does not know; that must not leave
  // through the SQL function that asked.
  try {
    std::shared_ptr<G::Spatial_reference> sr = G::Spatial_reference::create(code);
    G::Spatial_reference_precision_descriptor d;
    sr->query_precision_descriptor(d);
    SgCoordRefSetXY(reference, d.get_false_x(), d.get_false_y(), d.get_xy_units());
    SgCoordRefSetZ(reference, d.get_false_z(), d.get_z_units());
    SgCoordRefSetM(reference, d.get_false_m(), d.get_m_units());
    reference->xy_tolerance = sr->get_tolerance(G::Vertex_description::enum_xy);
    reference->z_tolerance = sr->get_tolerance(G::Vertex_description::enum_z);
    reference->m_tolerance = sr->get_tolerance(G::Vertex_description::enum_m);
  } catch (const std::exception&) {
    // A nonzero result makes fill_from_row_ fall back to the placeholder, which overwrites any
    // offsets, units and tolerances already stored here.
    return VMS_ERR_INVALID_COORDSYS;
  }
  reference->object_flags = flags;
  return 0;
}

namespace {

// The GeoPackage query selects no flags column, so both the library defaults and the placeholder
// take this value.
constexpr int geopackage_object_flags = 589952;

// A reference without a coordinate system, for GeoPackage spatial
// references whose definition names none the library knows ("undefined").
int make_placeholder_(SgCoordRef* reference)
{
  // Released with delete[] in SgCoordRefFree, so it has to come from new[].
  reference->description = new (std::nothrow) char[3072]();
  if (reference->description == nullptr)
    return SQLITE_NOMEM;
  std::strcpy(reference->description, "UNKNOWN");
  SgCoordRefSetXY(reference, -45035996.0495, -45035996.0495, 10000000);
  SgCoordRefSetZ(reference, -100000, 10000);
  SgCoordRefSetM(reference, -100000, 10000);
  reference->xy_tolerance = 1e-06;
  reference->z_tolerance = reference->m_tolerance = 0.001;
  // Must follow the setters, since the roundings derive from the units: 10000000 gives 1e-07 and a
  // half of 5e-08, while 10000 for z and m gives 0.0001 and 0.00005.
  SgsCalcCRound(reference->xy_units, &reference->xy_rounding);
  SgsCalcHalfSU(reference->xy_rounding, &reference->xy_half_rounding);
  SgsCalcCRound(reference->z_units, &reference->z_rounding);
  SgsCalcHalfSU(reference->z_rounding, &reference->z_half_rounding);
  SgsCalcCRound(reference->m_units, &reference->m_rounding);
  SgsCalcHalfSU(reference->m_rounding, &reference->m_half_rounding);
  reference->object_flags = geopackage_object_flags;
  return 0;
}

// Appends the statement piece by piece, stopping at the first failure. The column order is a
// contract with fill_from_row_, which reads by position. The caller frees the buffer on success
// and failure alike.
int build_lookup_sql_(const spatial_sql_context* context, const wchar16* database,
                      db_wide_buffer* sql)
{
  int rc;
  if (!context->is_geopackage) {
    rc = VMS_wsprintf(
        sql, "SELECT falsex,falsey,xyunits,falsez,zunits,falsem,munits,object_flags,srtext FROM ");
    if (rc == 0)
      rc = db_make_spatref_table_name(database, sql);
    if (rc == 0)
      rc = VMS_wsprintf(sql, " WHERE srid = ?");
  } else {
    rc = VMS_wsprintf(sql, "SELECT definition,organization_coordsys_id,organization FROM ");
    if (rc == 0)
      rc = db_make_geopackage_spatref_table_name(database, sql);
    if (rc == 0)
      rc = VMS_wsprintf(sql, " WHERE srs_id = ?");
  }
  return rc == 0 ? SQLITE_OK : SQLITE_NOMEM;
}

// Needs the statement positioned on a row, because the column text belongs to the statement and is
// parsed before it moves on. A NULL numeric column reads as 0.
int fill_from_row_(sqlite3_stmt* stmt, const spatial_sql_context* context, int srid,
                   SgCoordRef* reference)
{
  if (!context->is_geopackage) {
    SgCoordRefSetXY(reference, sqlite3_column_double(stmt, 0), sqlite3_column_double(stmt, 1),
                    sqlite3_column_double(stmt, 2));
    SgCoordRefSetZ(reference, sqlite3_column_double(stmt, 3), sqlite3_column_double(stmt, 4));
    SgCoordRefSetM(reference, sqlite3_column_double(stmt, 5), sqlite3_column_double(stmt, 6));
    SgCoordRefSetSrId(reference, srid);
    reference->object_flags = sqlite3_column_int(stmt, 7);
    return SgCoordRefSetByDescription(reference,
                                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 8)));
  }
  SgCoordRefSetByDescription(reference,
                             reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  // Has to precede the defaults call, which turns to the srid when the definition yields no usable
  // code.
  SgCoordRefSetSrId(reference, srid);
  if (VMS_coordref_get_default_offsets_units_using_cs(reference->coordsys, geopackage_object_flags,
                                                      reference) == 0)
    return 0;
  return make_placeholder_(reference);
}

} // namespace

// The cache owns the returned reference, so callers must not free it; it lives until the context
// is freed. A missing id returns SQLITE_OK with engine_code set and *reference untouched, so
// callers must check both results.
int db_get_coordref(sqlite3* db, spatial_sql_context* context, const wchar16* database, int srid,
                    SgCoordRef** reference, int* engine_code)
{
  *engine_code = 0;
  const wchar16* name = database != nullptr ? database : context->schema;
  // The row functions ask again and again for one reference of the
  // context's own schema: its name is found by address before by text.
  if (name == context->schema) {
    if (SgCoordRef* cached = db_cached_own_coordref(context, srid)) {
      *reference = cached;
      return SQLITE_OK;
    }
  } else {
    for (int i = 0; i < context->coordref_cache_count; ++i) {
      const coordref_cache_entry& entry = context->coordref_cache[i];
      // A name equal to the schema but held at another address also comes through here, so the
      // text comparison still finds its entry.
      if (entry.reference->srid == srid && VMS_wstrcasecmp(entry.database, name) == 0) {
        *reference = entry.reference;
        return SQLITE_OK;
      }
    }
  }

  db_wide_buffer sql;
  int rc = build_lookup_sql_(context, name, &sql);
  SgCoordRef* made = nullptr;
  if (rc == SQLITE_OK)
    rc = SgCoordRefCreate(&made);
  sqlite3_stmt* stmt = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  // Runs on every outcome, including a failed build; SQLite no longer needs the text once the
  // statement is prepared.
  db_wide_buffer_free(&sql);
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_int(stmt, 1, srid);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    // No row is an answer, not an SQLite failure. Nothing is cached for it, so a later call
    // queries again and can find a row added meanwhile.
    if (rc == SQLITE_DONE) {
      *engine_code = VMS_ERR_NO_SPATIAL_REFERENCE;
      rc = SQLITE_OK;
    } else if (rc == SQLITE_ROW) {
      rc = fill_from_row_(stmt, context, srid, made);
      if (rc == SQLITE_OK) {
        // Both returns in this branch bypass the cleanup at the end, so the statement is closed
        // here.
        sqlite3_finalize(stmt);
        stmt = nullptr;
        wchar16* copy = VMS_wstrdup(name);
        // The first call passes a null array, which sqlite3_realloc treats as a plain allocation.
        // On failure the old array stays valid and its count unchanged, so existing entries
        // survive.
        void* grown = copy == nullptr
                          ? nullptr
                          : sqlite3_realloc(context->coordref_cache,
                                            (context->coordref_cache_count + 1) *
                                                static_cast<int>(sizeof(coordref_cache_entry)));
        if (grown == nullptr) {
          std::free(copy);
          SgCoordRefFree(made);
          return SQLITE_NOMEM;
        }
        context->coordref_cache = static_cast<coordref_cache_entry*>(grown);
        // Ownership of the reference and the name copy passes to the cache here; free_context_
        // releases both. The last value marks entries whose name matches the context's schema,
        // ignoring case.
        context->coordref_cache[context->coordref_cache_count++] = {
            made, copy, VMS_wstrcasecmp(copy, context->schema) == 0};
        *reference = made;
        return SQLITE_OK;
      }
    }
  }
  // Reached with no row or after an error, when the new reference was never cached and still
  // belongs to this function. Finalizing a null statement does nothing.
  sqlite3_finalize(stmt);
  SgCoordRefFree(made);
  return rc;
}

} // namespace Gavlin_spatial_sql
