// The geographic and vertical transformation method lists. The methods'
// functions belong to the transformation subsystem; equation methods carry
// null constants and unload functions.
#include "methods/datum_methods.h"
#include "methods/methods_impl.h"
#include "methods/vertical_methods.h"

namespace {
// An equation method: all its functions are pe_mth_<key>_..., no grids.
#define MTH_EQ(key, code, auth, ver, name)                                \
  const pe_mth_vector_t pe_mth_##key##_vector = {code,                    \
                                                 auth,                    \
                                                 ver,                     \
                                                 name,                    \
                                                 pe_mth_##key##_fwd,      \
                                                 pe_mth_##key##_inv,      \
                                                 nullptr,                 \
                                                 nullptr,                 \
                                                 pe_mth_##key##_defaults, \
                                                 pe_mth_##key##_valid,    \
                                                 pe_mth_##key##_usable};
// A grid method: as an equation method, with constants and unload functions.
#define MTH_GRID(key, code, auth, ver, name)                               \
  const pe_mth_vector_t pe_mth_##key##_vector = {code,                     \
                                                 auth,                     \
                                                 ver,                      \
                                                 name,                     \
                                                 pe_mth_##key##_fwd,       \
                                                 pe_mth_##key##_inv,       \
                                                 pe_mth_##key##_constants, \
                                                 pe_mth_##key##_unload,    \
                                                 pe_mth_##key##_defaults,  \
                                                 pe_mth_##key##_valid,     \
                                                 pe_mth_##key##_usable};
// A vertical equation method: forward, inverse, defaults, valid and usable.
#define VTM_EQ(key, code, cstype, name)                                   \
  const pe_vtm_vector_t pe_vtm_##key##_vector = {code,                    \
                                                 cstype,                  \
                                                 "WEXO",                  \
                                                 "10.2.1",                \
                                                 name,                    \
                                                 pe_vtm_##key##_fwd,      \
                                                 pe_vtm_##key##_inv,      \
                                                 nullptr,                 \
                                                 nullptr,                 \
                                                 pe_vtm_##key##_defaults, \
                                                 pe_vtm_##key##_valid,    \
                                                 pe_vtm_##key##_usable};
// A vertical grid method: as an equation method, with constants and unload.
#define VTM_GRID(key, code, cstype, name)                                  \
  const pe_vtm_vector_t pe_vtm_##key##_vector = {code,                     \
                                                 cstype,                   \
                                                 "WEXO",                   \
                                                 "10.2.1",                 \
                                                 name,                     \
                                                 pe_vtm_##key##_fwd,       \
                                                 pe_vtm_##key##_inv,       \
                                                 pe_vtm_##key##_constants, \
                                                 pe_vtm_##key##_unload,    \
                                                 pe_vtm_##key##_defaults,  \
                                                 pe_vtm_##key##_valid,     \
                                                 pe_vtm_##key##_usable};
}  // namespace

extern "C" {

// The key is pasted into every function name, so bursa_wolf binds pe_mth_bursa_wolf_fwd,
// pe_mth_bursa_wolf_inv and the rest, and a missing function shows up when the program is built.
// The macros fill the record by position, so their order must follow the fields of
// pe_mth_vector_t. The records are const, which in C++ means internal linkage unless an earlier
// extern declaration says otherwise; the Coordinate_Frame and Position_Vector functions use the
// Bursa_Wolf record from another file and depend on that declaration.
MTH_EQ(bursa_wolf, 109607, "WEXO", "10.2.1", "Bursa_Wolf")
MTH_EQ(coordinate_frame, 9607, "EPSG", "8.2.6", "Coordinate_Frame")
MTH_EQ(geocentric_translation, 9603, "EPSG", "8.2.6", "Geocentric_Translation")
MTH_EQ(geographic_2d_offset, 9619, "EPSG", "8.2.6", "Geographic_2D_Offset")
MTH_GRID(harn, 109613, "WEXO", "10.2.1", "HARN")
MTH_EQ(longitude_rotation, 9601, "EPSG", "8.2.6", "Longitude_Rotation")
MTH_EQ(molodensky, 9604, "EPSG", "8.2.6", "Molodensky")
MTH_EQ(molodensky_abridged, 9605, "EPSG", "8.2.6", "Molodensky_Abridged")
MTH_EQ(molodensky_badekas, 9636, "EPSG", "8.2.6", "Molodensky_Badekas")
MTH_GRID(nadcon, 9613, "EPSG", "8.2.6", "NADCON")
MTH_GRID(ntv2, 9615, "EPSG", "8.2.6", "NTv2")
MTH_EQ(null, 109600, "WEXO", "10.2.1", "Null")
MTH_EQ(position_vector, 9606, "EPSG", "8.2.6", "Position_Vector")
MTH_EQ(unit_change, 109601, "WEXO", "10.2.1", "Unit_Change")

const pe_mth_vector_t *const pe_methlist_tbl[] = {&pe_mth_bursa_wolf_vector,
                                                  &pe_mth_coordinate_frame_vector,
                                                  &pe_mth_geocentric_translation_vector,
                                                  &pe_mth_geographic_2d_offset_vector,
                                                  &pe_mth_harn_vector,
                                                  &pe_mth_longitude_rotation_vector,
                                                  &pe_mth_molodensky_vector,
                                                  &pe_mth_molodensky_abridged_vector,
                                                  &pe_mth_molodensky_badekas_vector,
                                                  &pe_mth_nadcon_vector,
                                                  &pe_mth_ntv2_vector,
                                                  &pe_mth_null_vector,
                                                  &pe_mth_position_vector_vector,
                                                  &pe_mth_unit_change_vector,
                                                  nullptr};
// Counts the records without the closing null, and has to change together with the table. Lookup
// by index relies on this number, while lookup by code or name runs to the null. A record added
// without raising the count would be found by its code but not by its index.
const int pe_methlist_tbl_cnt = 14;

// The third value is the cstype field, which differs between methods: EGM96 has 1 while
// EGM96_Natural_Spline has 3. Copying a neighbouring line for a new method therefore needs a look
// at this value as well as at the key, code and name. Authority and version are not arguments,
// since both vertical macros set the same pair for every record.
VTM_GRID(egm84, 129861, 1, "EGM84")
VTM_GRID(egm84_ns, 129961, 1, "EGM84_Natural_Spline")
VTM_GRID(egm96, 129661, 1, "EGM96")
VTM_GRID(egm96_ns, 129761, 3, "EGM96_Natural_Spline")
VTM_GRID(geoid, 129665, 1, "GEOID")
VTM_GRID(vertcon, 129658, 3, "VERTCON")
VTM_GRID(vtgridfile, 129600, 1, "VTGridFile")
VTM_EQ(vertical_offset, 129616, 0, "Vertical_Offset")
VTM_EQ(vertical_offset_and_slope, 129657, 1, "Vertical_Offset_and_Slope")

const pe_vtm_vector_t *const pe_vtmethlist_tbl[] = {&pe_vtm_egm84_vector,
                                                    &pe_vtm_egm84_ns_vector,
                                                    &pe_vtm_egm96_vector,
                                                    &pe_vtm_egm96_ns_vector,
                                                    &pe_vtm_geoid_vector,
                                                    &pe_vtm_vertcon_vector,
                                                    &pe_vtm_vtgridfile_vector,
                                                    &pe_vtm_vertical_offset_vector,
                                                    &pe_vtm_vertical_offset_and_slope_vector,
                                                    nullptr};
// Follows the same rule as the count of the geographic list: nine records, with the closing null
// left out.
const int pe_vtmethlist_tbl_cnt = 9;

// Valid indices for pe_methlist_from_indx run from 0 to one less than this value, so a loop over
// the list should stop before it.
int pe_methlist_count(void) { return pe_methlist_tbl_cnt; }
// Both ends of the range are tested, so a negative index gives null as well. Index 13 returns the
// Unit_Change record and 14 returns null. Positions follow the order of the table and shift when a
// record is inserted, which makes the code the better key to store.
const pe_mth_vector_t *pe_methlist_from_indx(int i) {
  return (i >= 0 && i < pe_methlist_tbl_cnt) ? pe_methlist_tbl[i] : nullptr;
}
// Returns a pointer to the constant record itself, not a copy, so the caller must not free it and
// it stays valid while the program runs. An unknown code gives null. The codes in the table are
// all different, so the order of the scan does not affect the result.
const pe_mth_vector_t *pe_methlist_from_code(int code) {
  // The closing null ends the loop, not the count. Without that entry a search for an unknown code
  // would read past the end of the table.
  for (const pe_mth_vector_t *const *r = pe_methlist_tbl; *r; ++r)
    if ((*r)->code == code) return *r;
  return nullptr;
}
// Matches a name with pe_strcmp_ci and returns the record, from which a caller can take the code:
// "NADCON" leads to 9613 and "HARN" to 109613.
const pe_mth_vector_t *pe_methlist_from_name(const char *name) {
  // The null test has to come before the loop, which hands the name to the comparison for each
  // record it visits.
  if (!name) return nullptr;
  for (const pe_mth_vector_t *const *r = pe_methlist_tbl; *r; ++r)
    if (pe_strcmp_ci((*r)->name, name) == 0) return *r;
  return nullptr;
}

int pe_vtmethlist_count(void) { return pe_vtmethlist_tbl_cnt; }
// The same range rule as for the geographic list, but against its own count: index 8 is
// Vertical_Offset_and_Slope and 9 gives null. An index from one list has no meaning in the other.
const pe_vtm_vector_t *pe_vtmethlist_from_indx(int i) {
  return (i >= 0 && i < pe_vtmethlist_tbl_cnt) ? pe_vtmethlist_tbl[i] : nullptr;
}
// Searches only the vertical records, so a geographic code such as 9603 returns null here. The
// result points into constant data and is not the caller's to free.
const pe_vtm_vector_t *pe_vtmethlist_from_code(int code) {
  for (const pe_vtm_vector_t *const *r = pe_vtmethlist_tbl; *r; ++r)
    if ((*r)->code == code) return *r;
  return nullptr;
}
// A null or unknown name gives null, so the caller has to test the result before reading a field.
// The natural spline variants are separate records with names of their own: "EGM84" gives code
// 129861 and "EGM84_Natural_Spline" gives 129961.
const pe_vtm_vector_t *pe_vtmethlist_from_name(const char *name) {
  if (!name) return nullptr;
  for (const pe_vtm_vector_t *const *r = pe_vtmethlist_tbl; *r; ++r)
    if (pe_strcmp_ci((*r)->name, name) == 0) return *r;
  return nullptr;
}

}  // extern "C"
