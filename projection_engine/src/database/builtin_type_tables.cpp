// The type tables of the built-in database: which tables each object type
// has, in the order the driver and the definition-string walk need.
#include "database/builtin_lookups.h"
#include "pe/pe_object.h"

// Builds a full row by pasting the kind into the table names: geogcs gives
// pe_obj_geogcs_deprecated_tbl, pe_obj_geogcs_codechange_tbl and so on. The synonym entry has no
// '&' on purpose of its type: it is the function itself, called when the table is wanted. The
// values must stay in the field order of pe_db_builtin_obj_t.
#define KIND(type, kind)                                                                                     \
  {                                                                                                          \
    type, &pe_obj_##kind##_deprecated_tbl, &pe_obj_##kind##_codechange_tbl, pe_obj_##kind##_synonym_tbl_rtn, \
        &pe_obj_##kind##_data_tbl                                                                            \
  }
// Row for a kind that has only a synonym table. The other three pointers are null, which tells
// users of the row that there are no deprecations, code changes or data to search.
#define LIST_KIND(type, kind) \
  { type, nullptr, nullptr, pe_obj_##kind##_synonym_tbl_rtn, nullptr }

extern "C" {

// The extern declaration in the included header gives this const array external linkage; without
// it a const at this level would be private to the file. New rows go before the closing type 0
// row, since the walks stop there.
const pe_db_builtin_obj_t pe_db_builtin_obj_tbl[] = {
    KIND(PE_TYPE_GEOGCS, geogcs),
    KIND(PE_TYPE_PROJCS, projcs),
    KIND(PE_TYPE_VERTCS, vertcs),
    KIND(PE_TYPE_GEOXYZCS, geoxyzcs),
    KIND(PE_TYPE_HVCOORDSYS, hvcoordsys),
    KIND(PE_TYPE_DATUM, datum),
    KIND(PE_TYPE_VDATUM, vdatum),
    KIND(PE_TYPE_GEOGTRAN, geogtran),
    KIND(PE_TYPE_VERTTRAN, verttran),
    KIND(PE_TYPE_ANGUNIT, angunit),
    KIND(PE_TYPE_LINUNIT, linunit),
    KIND(PE_TYPE_AREAUNIT, areaunit),
    KIND(PE_TYPE_PRIMEM, primem),
    KIND(PE_TYPE_SPHEROID, spheroid),
    LIST_KIND(PE_TYPE_METHOD, method),
    LIST_KIND(PE_TYPE_HTMETHOD, htmethod),
    LIST_KIND(PE_TYPE_VTMETHOD, vtmethod),
    LIST_KIND(PE_TYPE_PROJECTION, projection),
    LIST_KIND(PE_TYPE_PARAMETER, parameter),
    {0, nullptr, nullptr, nullptr, nullptr},
};

// Kinds not listed here, such as datums and units, have no metadata, and a lookup for them returns
// -1. The order of the rows also fixes the positions that pe_db_builtin_metadata_index hands out,
// so moving a row renumbers the entries.
const pe_db_builtin_mda_type_t pe_db_builtin_mda_tbl[] = {
    {PE_TYPE_GEOGCS, &pe_obj_geogcs_mda_tbl},         {PE_TYPE_PROJCS, &pe_obj_projcs_mda_tbl},
    {PE_TYPE_VERTCS, &pe_obj_vertcs_mda_tbl},         {PE_TYPE_GEOXYZCS, &pe_obj_geoxyzcs_mda_tbl},
    {PE_TYPE_HVCOORDSYS, &pe_obj_hvcoordsys_mda_tbl}, {PE_TYPE_GEOGTRAN, &pe_obj_geogtran_mda_tbl},
    {PE_TYPE_VERTTRAN, &pe_obj_verttran_mda_tbl},     {0, nullptr},
};

// linunit precedes angunit: both use "PE_U_", so an angular-unit macro is
// looked for among the linear units first.
const pe_db_builtin_defstring_type_t pe_db_builtin_defstring_tbl[] = {
    {PE_TYPE_GEOGCS, &pe_obj_geogcs_defstring_tbl, "PE_GCS_"},
    {PE_TYPE_PROJCS, &pe_obj_projcs_defstring_tbl, "PE_PCS_"},
    {PE_TYPE_VERTCS, &pe_obj_vertcs_defstring_tbl, "PE_VCS_"},
    {PE_TYPE_GEOXYZCS, &pe_obj_geoxyzcs_defstring_tbl, "PE_XYZ_"},
    {PE_TYPE_HVCOORDSYS, &pe_obj_hvcoordsys_defstring_tbl, "PE_HVC_"},
    {PE_TYPE_DATUM, &pe_obj_datum_defstring_tbl, "PE_D_"},
    {PE_TYPE_VDATUM, &pe_obj_vdatum_defstring_tbl, "PE_VERTD_"},
    {PE_TYPE_GEOGTRAN, &pe_obj_geogtran_defstring_tbl, "PE_GT_"},
    {PE_TYPE_VERTTRAN, &pe_obj_verttran_defstring_tbl, "PE_VT_"},
    {PE_TYPE_LINUNIT, &pe_obj_linunit_defstring_tbl, "PE_U_"},
    {PE_TYPE_ANGUNIT, &pe_obj_angunit_defstring_tbl, "PE_U_"},
    {PE_TYPE_AREAUNIT, &pe_obj_areaunit_defstring_tbl, "PE_AU_"},
    {PE_TYPE_PRIMEM, &pe_obj_primem_defstring_tbl, "PE_PM_"},
    {PE_TYPE_SPHEROID, &pe_obj_spheroid_defstring_tbl, "PE_S_"},
    {PE_TYPE_METHOD, &pe_obj_method_defstring_tbl, "PE_MTH_"},
    {PE_TYPE_HTMETHOD, &pe_obj_htmethod_defstring_tbl, "PE_HTMTH_"},
    {PE_TYPE_VTMETHOD, &pe_obj_vtmethod_defstring_tbl, "PE_VTMTH_"},
    {PE_TYPE_PROJECTION, &pe_obj_projection_defstring_tbl, "PE_PRJ_"},
    {PE_TYPE_PARAMETER, &pe_obj_parameter_defstring_tbl, "PE_PAR_"},
    {0, nullptr, nullptr},
};

// Uses equality and not a bit test, so a combination of several types that equals no single row
// gives null.
const pe_db_builtin_obj_t *pe_db_builtin_obj_row(int type) {
  for (const pe_db_builtin_obj_t *r = pe_db_builtin_obj_tbl; r->type; ++r)
    if (r->type == type) return r;
  return nullptr;
}

}  // extern "C"
