// The conversion type names and the two standards' rows as constant data,
// grouped by conversion type as the standards list their graphics.
#include "cim_rule_engine_plugin/gct_tables.h"

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace {

// Each conversion type name has its own number, running from 0 to 25 without gaps. The first four,
// from GCT_Point to GCT_Indeterminate, have a number but no row in the line and area tables below.
const std::vector<Gct_ordinal> ordinals = {
    {"GCT_Point", 0},
    {"GCT_Polyline", 1},
    {"GCT_Polygon", 2},
    {"GCT_Indeterminate", 3},
    {"GCT_Arrow", 4},
    {"GCT_ArrowWithOffset", 5},
    {"GCT_ArrowWithTail", 6},
    {"GCT_Circle", 7},
    {"GCT_Circular", 8},
    {"GCT_FreehandArrow", 9},
    {"GCT_FreehandLine", 10},
    {"GCT_FreehandReverseArrow", 11},
    {"GCT_FreehandU", 12},
    {"GCT_Hook", 13},
    {"GCT_Horns", 14},
    {"GCT_OpenTriangle", 15},
    {"GCT_ParallelLines", 16},
    {"GCT_ParallelLinesMidline", 17},
    {"GCT_ParallelLinesWithTicks", 18},
    {"GCT_Rectangular", 19},
    {"GCT_Rectangular1Pt", 20},
    {"GCT_T", 21},
    {"GCT_TripleArrow", 22},
    {"GCT_TwoLine", 23},
    {"GCT_TwoLine3Or4Pt", 24},
    {"GCT_UOrTShape", 25},
};

// Keys are eight characters long, with '-' filling the unused end; a key without the filling would
// be a different map key. The second column has to be spelled exactly like the name of a converter
// row, because both are plain strings and the compiler cannot tell a mismatch. For example,
// "TPR-----" gives GCT_FreehandU, whose row in area_graphics.cpp asks for four control points.
const std::vector<Gct_row> mil2525c_lines = {
    {"GPOLKA--", "GCT_Arrow"},
    {"GPOLKGM-", "GCT_Arrow"},
    {"GPOLKGS-", "GCT_Arrow"},
    {"MPOEF---", "GCT_Arrow"},
    {"SPLCH---", "GCT_Arrow"},
    {"SPLCM---", "GCT_Arrow"},
    {"TPA-----", "GCT_Arrow"},
    {"TPAS----", "GCT_Arrow"},
    {"TPF-----", "GCT_Arrow"},
    {"GPPF----", "GCT_Arrow"},
    {"GPOLAA--", "GCT_ArrowWithOffset"},
    {"GPOLAGM-", "GCT_ArrowWithOffset"},
    {"GPOLAGS-", "GCT_ArrowWithOffset"},
    {"GPOLAR--", "GCT_ArrowWithOffset"},
    {"GPOLAV--", "GCT_ArrowWithOffset"},
    {"GPPA----", "GCT_ArrowWithOffset"},
    {"TPK-----", "GCT_ArrowWithOffset"},
    {"TPKF----", "GCT_ArrowWithOffset"},
    {"MPBDD---", "GCT_UOrTShape"},
    {"MPBDE---", "GCT_UOrTShape"},
    {"MPBDI---", "GCT_UOrTShape"},
    {"MPOEB---", "GCT_UOrTShape"},
    {"TPB-----", "GCT_UOrTShape"},
    {"TPC-----", "GCT_UOrTShape"},
    {"TPH-----", "GCT_UOrTShape"},
    {"TPJ-----", "GCT_UOrTShape"},
    {"TPP-----", "GCT_UOrTShape"},
    {"TPX-----", "GCT_UOrTShape"},
    {"TPY-----", "GCT_UOrTShape"},
    {"GPOAF---", "GCT_ArrowWithTail"},
    {"GPSLA---", "GCT_ArrowWithTail"},
    {"MPOED---", "GCT_TripleArrow"},
    {"TPT-----", "GCT_TripleArrow"},
    {"GPOLI---", "GCT_ParallelLinesMidline"},
    {"MPORA---", "GCT_ParallelLinesMidline"},
    {"MPORC---", "GCT_ParallelLinesMidline"},
    {"MPORP---", "GCT_ParallelLinesMidline"},
    {"MPORS---", "GCT_ParallelLinesMidline"},
    {"MPBCD---", "GCT_ParallelLines"},
    {"MPBCE---", "GCT_ParallelLines"},
    {"MPBCA---", "GCT_ParallelLinesWithTicks"},
    {"MPBCB---", "GCT_ParallelLinesWithTicks"},
    {"MPOFG---", "GCT_ParallelLinesWithTicks"},
    {"GPOAS---", "GCT_Horns"},
    {"TPL-----", "GCT_Hook"},
    {"TPM-----", "GCT_Hook"},
    {"TPW-----", "GCT_Hook"},
    {"TPWP----", "GCT_Hook"},
    {"MPOT----", "GCT_T"},
    {"TPE-----", "GCT_Circle"},
    {"TPO-----", "GCT_Circle"},
    {"TPQ-----", "GCT_Circle"},
    {"TPS-----", "GCT_Circle"},
    {"GPSLB---", "GCT_FreehandLine"},
    {"GPSLH---", "GCT_FreehandLine"},
    {"MPOET---", "GCT_FreehandReverseArrow"},
    {"TPZ-----", "GCT_FreehandArrow"},
    {"TPR-----", "GCT_FreehandU"},
    {"GPPD----", "GCT_OpenTriangle"},
    {"GPGAS---", "GCT_TwoLine"},
    {"GPDLP---", "GCT_TwoLine"},
    {"TPUC----", "GCT_TwoLine3Or4Pt"},
    {"TPUG----", "GCT_TwoLine3Or4Pt"},
    {"TPUS----", "GCT_TwoLine3Or4Pt"},
};

// The type decides what a graphic needs besides its identifier: GCT_Rectangular takes two control
// points and a width, GCT_Rectangular1Pt one point with width, length and orientation, and
// GCT_Circular one point and a radius. Moving a key to another type therefore changes which
// attributes and how many points its messages must carry.
const std::vector<Gct_row> mil2525c_areas = {
    {"FPAZXR--", "GCT_Rectangular"}, {"FPAZIR--", "GCT_Rectangular"},
    {"FPAZFR--", "GCT_Rectangular"}, {"FPAZCR--", "GCT_Rectangular"},
    {"FPACPR--", "GCT_Rectangular"}, {"FPAKPR--", "GCT_Rectangular"},
    {"FPAKBR--", "GCT_Rectangular"}, {"FPACZR--", "GCT_Rectangular"},
    {"FPACVR--", "GCT_Rectangular"}, {"FPACSR--", "GCT_Rectangular"},
    {"FPACRR--", "GCT_Rectangular"}, {"FPACNR--", "GCT_Rectangular"},
    {"FPACFR--", "GCT_Rectangular"}, {"FPACER--", "GCT_Rectangular"},
    {"FPACDR--", "GCT_Rectangular"}, {"FPACBR--", "GCT_Rectangular"},
    {"FPACAR--", "GCT_Rectangular"}, {"FPATR---", "GCT_Rectangular1Pt"},
    {"FPACPC--", "GCT_Circular"},    {"FPAKPC--", "GCT_Circular"},
    {"FPAKBC--", "GCT_Circular"},    {"FPACZC--", "GCT_Circular"},
    {"FPACVC--", "GCT_Circular"},    {"FPACSC--", "GCT_Circular"},
    {"FPACRC--", "GCT_Circular"},    {"FPACNC--", "GCT_Circular"},
    {"FPACFC--", "GCT_Circular"},    {"FPACEC--", "GCT_Circular"},
    {"FPACDC--", "GCT_Circular"},    {"FPACBC--", "GCT_Circular"},
    {"FPACAC--", "GCT_Circular"},    {"FPATC---", "GCT_Circular"},
};

// The conversion types are shared with the other standard, but the keys are not: an arrow is
// "TPA-----" there and "TPGA----" here. A change to how a type is built thus reaches the graphics
// of both standards, while a change to a key stays within one table.
const std::vector<Gct_row> app6b_lines = {
    {"CPMOLDF-", "GCT_Arrow"},
    {"CAMOLDY-", "GCT_Arrow"},
    {"CAMOLDE-", "GCT_Arrow"},
    {"CAMOLDT-", "GCT_Arrow"},
    {"CPMOLDM-", "GCT_Arrow"},
    {"CPMOLDS-", "GCT_Arrow"},
    {"CAMOLDO-", "GCT_Arrow"},
    {"CPMOLDG-", "GCT_Arrow"},
    {"CAMOLDR-", "GCT_Arrow"},
    {"CPBOAEF-", "GCT_Arrow"},
    {"CPSLCH--", "GCT_Arrow"},
    {"CPSLCM--", "GCT_Arrow"},
    {"TPGA----", "GCT_Arrow"},
    {"TPGAS---", "GCT_Arrow"},
    {"TPGF----", "GCT_Arrow"},
    {"CPMDF---", "GCT_Arrow"},
    {"CPMOLAA-", "GCT_ArrowWithOffset"},
    {"CPMOLAM-", "GCT_ArrowWithOffset"},
    {"CPMOLAS-", "GCT_ArrowWithOffset"},
    {"CAMOLAO-", "GCT_ArrowWithOffset"},
    {"CPMOLAE-", "GCT_ArrowWithOffset"},
    {"CPMOLAT-", "GCT_ArrowWithOffset"},
    {"CPMOLAH-", "GCT_ArrowWithOffset"},
    {"CPMOLAF-", "GCT_ArrowWithOffset"},
    {"CPMDA---", "GCT_ArrowWithOffset"},
    {"TPGK----", "GCT_ArrowWithOffset"},
    {"TPGKF---", "GCT_ArrowWithOffset"},
    {"CPBYOD--", "GCT_UOrTShape"},
    {"CPBYOE--", "GCT_UOrTShape"},
    {"CPBYOI--", "GCT_UOrTShape"},
    {"CPBOAEB-", "GCT_UOrTShape"},
    {"TPGB----", "GCT_UOrTShape"},
    {"TPGC----", "GCT_UOrTShape"},
    {"TPGH----", "GCT_UOrTShape"},
    {"TPGJ----", "GCT_UOrTShape"},
    {"TPGP----", "GCT_UOrTShape"},
    {"TPGX----", "GCT_UOrTShape"},
    {"TPGY----", "GCT_UOrTShape"},
    {"CPMOOP--", "GCT_ArrowWithTail"},
    {"CPMSGA--", "GCT_ArrowWithTail"},
    {"CPBOAED-", "GCT_TripleArrow"},
    {"TPGT----", "GCT_TripleArrow"},
    {"CPMOLI--", "GCT_ParallelLinesMidline"},
    {"CPBOARS-", "GCT_ParallelLinesMidline"},
    {"CPBOARC-", "GCT_ParallelLinesMidline"},
    {"CPBOARP-", "GCT_ParallelLinesMidline"},
    {"CPBOARE-", "GCT_ParallelLinesMidline"},
    {"CPBYCD--", "GCT_ParallelLines"},
    {"CPBYCE--", "GCT_ParallelLines"},
    {"CPBYCA--", "GCT_ParallelLinesWithTicks"},
    {"CPBYCB--", "GCT_ParallelLinesWithTicks"},
    {"CPBOAIG-", "GCT_ParallelLinesWithTicks"},
    {"CPMOOS--", "GCT_Horns"},
    {"TPGL----", "GCT_Hook"},
    {"TPGLT---", "GCT_Hook"},
    {"TPGM----", "GCT_Hook"},
    {"TPGW----", "GCT_Hook"},
    {"TPGWP---", "GCT_Hook"},
    {"CPBOAP--", "GCT_T"},
    {"TPGE----", "GCT_Circle"},
    {"TPGO----", "GCT_Circle"},
    {"TPGQ----", "GCT_Circle"},
    {"TPGS----", "GCT_Circle"},
    {"CPMSLB--", "GCT_FreehandLine"},
    {"CPMSLH--", "GCT_FreehandLine"},
    {"CPMSLR--", "GCT_FreehandLine"},
    {"CPMOAET-", "GCT_FreehandReverseArrow"},
    {"TPGZ----", "GCT_FreehandArrow"},
    {"TPGR----", "GCT_FreehandU"},
    {"CPMDD---", "GCT_OpenTriangle"},
    {"CPMGASS-", "GCT_TwoLine"},
    {"CPMMDP--", "GCT_TwoLine"},
    {"TPGSC---", "GCT_TwoLine3Or4Pt"},
    {"TPGSG---", "GCT_TwoLine3Or4Pt"},
    {"TPGSS---", "GCT_TwoLine3Or4Pt"},
};

// Both rows are two-point rectangles, so a width attribute is read for them and 200 metres is used
// when it is absent.
const std::vector<Gct_row> app6b_areas = {
    {"CPFAP---", "GCT_Rectangular"},
    {"CPFATA--", "GCT_Rectangular"},
};

// Gives the lookups below something to refer to for an unknown dictionary name, since they return
// references and cannot hand out a temporary.
const std::vector<Gct_row> no_rows;

} // namespace

// Returns the shared table itself, not a copy; the reference stays valid while the program runs.
const std::vector<Gct_ordinal>& gct_ordinals()
{
  return ordinals;
}

// The name must match exactly, including its lower case; any other name gives the empty list
// instead of an error. Dictionary_configurator tests for the same two names before it adds
// sub-engines, so a further standard would have to be named there, here and in gct_area_rows.
const std::vector<Gct_row>& gct_line_rows(const std::string& dictionary_name)
{
  if (dictionary_name == "mil2525c")
    return mil2525c_lines;
  if (dictionary_name == "app6b")
    return app6b_lines;
  return no_rows;
}

// Chooses by the same names as gct_line_rows, so that lines and areas come from the same standard.
const std::vector<Gct_row>& gct_area_rows(const std::string& dictionary_name)
{
  if (dictionary_name == "mil2525c")
    return mil2525c_areas;
  if (dictionary_name == "app6b")
    return app6b_areas;
  return no_rows;
}

// Adds to the caller's maps without clearing them. For an unknown dictionary name the ordinals are
// still filled in, while the line and area tables stay as they were.
void fill_gct_tables(const std::string& dictionary_name,
                     std::map<std::string, std::int32_t>& ordinal_table,
                     std::map<std::string, std::string>& line_table,
                     std::map<std::string, std::string>& area_table)
{
  // emplace leaves an existing key alone, here and in the loops below: an entry already in the map
  // wins over the constant row, the first of two rows with equal keys would win, and a second call
  // with the same name changes nothing.
  for (const auto& entry : ordinals)
    ordinal_table.emplace(entry.name, entry.ordinal);
  // Keys become map entries as they are written, filling included, so "GPPF----" is found under
  // all eight characters.
  for (const auto& row : gct_line_rows(dictionary_name))
    line_table.emplace(row.key, row.conversion_type);
  // Area keys go into a map of their own, so the same key could stand in both tables with
  // different conversion types.
  for (const auto& row : gct_area_rows(dictionary_name))
    area_table.emplace(row.key, row.conversion_type);
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
