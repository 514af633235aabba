// Authority code ranges of every coded kind, and the kind checks over them.
#include "pe/pe_factory.h"

namespace {

const char EPSG[] = "EPSG";
// The authority strings are shared by all ranges; custom_code in the query code compares the name
// with "CUSTOM", so that spelling has to stay the same in both places.
const char EPSG_V[] = "8.2.6";
const char WEXO[] = "WEXO";
const char WEXO_V[] = "10.2.1";
const char CUSTOM[] = "CUSTOM";
const char CUSTOM_V[] = "";

// These three macros attach the authority and its version to a range: E(1024, 6999) becomes {1024,
// 6999, "EPSG", "8.2.6"}. They are undefined again after the last list, as such short names would
// easily clash.
#define E(lo, hi) \
  { lo, hi, EPSG, EPSG_V }
#define W(lo, hi) \
  { lo, hi, WEXO, WEXO_V }
#define C(lo, hi) \
  { lo, hi, CUSTOM, CUSTOM_V }

// Both ends of a range belong to it. For this kind 4326 falls in the first range, 104000 in the
// third, and 7000 in none.
const pe_coderange_t geogcs_r[] = {E(1024, 6999), W(37000, 37999), W(104000, 104999), C(204000, 204999)};
const pe_coderange_t projcs_r[] = {E(1024, 6999),   E(20000, 32799),   W(53000, 54999),
                                   W(65000, 65199), W(102000, 103999), C(202000, 203999)};
// Ranges of different kinds may overlap: 5100 lies within those of vertcs, vdatum and verttran
// alike. A code therefore means something only together with its kind.
const pe_coderange_t vertcs_r[] = {E(1024, 6999), W(105600, 105799), W(115600, 115799), C(205600, 205799)};
const pe_coderange_t hvcoordsys_r[] = {E(5000, 7599), W(107400, 107599), C(207400, 207599)};
const pe_coderange_t datum_r[] = {E(1024, 1200), E(6000, 6999), W(106000, 106999), C(206000, 206999)};
const pe_coderange_t vdatum_r[] = {E(1024, 1999), E(5100, 5299), W(105100, 105299), C(205100, 205299)};
// The gap between 15780 and 15782 is deliberate in effect: 15781 belongs to verttran, which lists
// it as a range of one code. Likewise 10085 starts where the verttran range ending at 10084 stops.
const pe_coderange_t geogtran_r[] = {E(1024, 1999),   E(3800, 8899),     E(10085, 10099),
                                     E(15483, 15486), E(15493, 15497),   E(15698, 15780),
                                     E(15782, 15999), W(108000, 108899), C(208000, 208899)};
const pe_coderange_t verttran_r[] = {E(1024, 1999),   E(4400, 4499),     E(5100, 5599),    E(10000, 10084),
                                     E(15781, 15781), W(110000, 110099), C(210000, 210099)};
const pe_coderange_t linunit_r[] = {E(1024, 1100), E(9000, 9099), E(9300, 9399), W(109000, 109099),
                                    C(209000, 209099)};
const pe_coderange_t angunit_r[] = {E(1024, 1100), E(9100, 9199), W(109100, 109199), C(209100, 209199)};
const pe_coderange_t areaunit_r[] = {W(109400, 109499), C(209400, 209499)};
const pe_coderange_t primem_r[] = {E(8900, 8999), W(108900, 108999), C(208900, 208999)};
// Codes 7400 to 7599 are left out between the two EPSG ranges, and 107400 to 107599 between the
// next two; hvcoordsys covers both stretches.
const pe_coderange_t spheroid_r[] = {E(1024, 1999),     E(7000, 7399),     E(7600, 7999),
                                     W(107000, 107399), W(107600, 107999), C(207000, 207399),
                                     C(207600, 207999)};
const pe_coderange_t method_r[] = {E(9600, 9699), W(109600, 109699)};
const pe_coderange_t htmethod_r[] = {W(119600, 119699)};
const pe_coderange_t vtmethod_r[] = {W(129600, 129999)};
const pe_coderange_t projection_r[] = {W(43000, 43499)};
const pe_coderange_t parameter_r[] = {W(100000, 100099)};

#undef E
#undef W
#undef C

// Takes the count from the array itself, so adding a range to a list needs no second edit. The
// token pasting ties geogcs_r to geogcs_t, which is the name the list below refers to.
#define TBL(name) const pe_coderange_tbl_t name##_t = {sizeof(name##_r) / sizeof(name##_r[0]), name##_r};
TBL(geogcs)
TBL(projcs)
TBL(vertcs)
TBL(hvcoordsys)
TBL(datum)
TBL(vdatum)
TBL(geogtran)
TBL(verttran)
TBL(linunit)
TBL(angunit)
TBL(areaunit)
TBL(primem)
TBL(spheroid)
TBL(method)
TBL(htmethod)
TBL(vtmethod)
TBL(projection)
TBL(parameter)
#undef TBL
const pe_coderange_tbl_t geoxyzcs_t = {0, nullptr};

// Overall limits tested before any table is walked. The type and mask checks apply them; the plain
// table lookups do not.
bool in_bounds(int code) { return code >= PE_FACTORY_CODE_MIN && code <= PE_FACTORY_CODE_MAX; }

}  // namespace

extern "C" {

// The type 0 row ends every walk. geoxyzcs is listed with an empty table, so the kind is known but
// no code is in range for it.
const pe_coderanges_entry_t pe_factory_coderanges_list[] = {
    {PE_TYPE_GEOGCS, &geogcs_t},         {PE_TYPE_PROJCS, &projcs_t},
    {PE_TYPE_VERTCS, &vertcs_t},         {PE_TYPE_GEOXYZCS, &geoxyzcs_t},
    {PE_TYPE_HVCOORDSYS, &hvcoordsys_t}, {PE_TYPE_DATUM, &datum_t},
    {PE_TYPE_VDATUM, &vdatum_t},         {PE_TYPE_GEOGTRAN, &geogtran_t},
    {PE_TYPE_VERTTRAN, &verttran_t},     {PE_TYPE_LINUNIT, &linunit_t},
    {PE_TYPE_ANGUNIT, &angunit_t},       {PE_TYPE_AREAUNIT, &areaunit_t},
    {PE_TYPE_PRIMEM, &primem_t},         {PE_TYPE_SPHEROID, &spheroid_t},
    {PE_TYPE_METHOD, &method_t},         {PE_TYPE_HTMETHOD, &htmethod_t},
    {PE_TYPE_VTMETHOD, &vtmethod_t},     {PE_TYPE_PROJECTION, &projection_t},
    {PE_TYPE_PARAMETER, &parameter_t},   {0, nullptr},
};

// Finds only single kinds by equality. The null for anything else can be passed straight on to
// pe_factory_coderanges_tbl_entry, which accepts it.
const pe_coderange_tbl_t *pe_factory_coderanges_tbl(int type) {
  for (const pe_coderanges_entry_t *e = pe_factory_coderanges_list; e->type; ++e)
    if (e->type == type) return e->table;
  return nullptr;
}

// Returns the first range that holds the code, pointing into the static tables, so the caller must
// not free it. A null or empty table gives null.
const pe_coderange_t *pe_factory_coderanges_tbl_entry(const pe_coderange_tbl_t *tbl, int code) {
  if (!tbl) return nullptr;
  for (int i = 0; i < tbl->count; ++i)
    if (tbl->ranges[i].low <= code && code <= tbl->ranges[i].high) return &tbl->ranges[i];
  return nullptr;
}

const pe_coderange_t *pe_factory_coderanges_entry(int type, int code) {
  return pe_factory_coderanges_tbl_entry(pe_factory_coderanges_tbl(type), code);
}

int pe_factory_coderanges_check(const pe_coderange_tbl_t *tbl, int code) {
  return pe_factory_coderanges_tbl_entry(tbl, code) ? 1 : 0;
}

// A combined type has no list entry; it is split into its members and passes if either one has the
// code. For PE_TYPE_COORDSYS, 4326 passes through the geogcs ranges and 20000 through the projcs
// ranges.
int pe_factory_coderanges_check_type(int type, int code) {
  if (!in_bounds(code)) return 0;
  switch (type) {
    case PE_TYPE_HVDATUM:
      return pe_factory_coderanges_check_type(PE_TYPE_DATUM, code) ||
             pe_factory_coderanges_check_type(PE_TYPE_VDATUM, code);
    case PE_TYPE_UNIT:
      return pe_factory_coderanges_check_type(PE_TYPE_LINUNIT, code) ||
             pe_factory_coderanges_check_type(PE_TYPE_ANGUNIT, code);
    case PE_TYPE_COORDSYS:
      return pe_factory_coderanges_check_type(PE_TYPE_GEOGCS, code) ||
             pe_factory_coderanges_check_type(PE_TYPE_PROJCS, code);
    default:
      return pe_factory_coderanges_check(pe_factory_coderanges_tbl(type), code);
  }
}

// Returns the subset of the mask's kinds whose ranges hold the code. With the datum and vdatum
// bits set, 1100 returns both, 6326 only datum, and 5100 only vdatum.
int pe_factory_coderanges_mask(int mask, int code) {
  if (!in_bounds(code)) return 0;
  int out = 0;
  for (const pe_coderanges_entry_t *e = pe_factory_coderanges_list; e->type; ++e) {
    if (!(e->type & mask)) continue;
    if (pe_factory_coderanges_check(e->table, code)) out |= e->type;
    // A mask equal to one entry's type names a single kind, so the rest of the list need not be
    // visited.
    if (e->type == mask) break;
  }
  return out;
}

}  // extern "C"
