// The definition tables of effects, placements and alignments, and their
// lookups. Tables are plain constant arrays in the order the JSON writer
// relies on: lookups scan from the first entry, so where two rows share a
// type (the offset and the offset curve) or a key, the earlier one wins.
#include "cim_rasterizer/property_set_def.h"

#include "cim_rasterizer/enum_tables.h"

#include <cstring>
#include <iterator>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {

// Describes the properties of every effect, placement and alignment and finds those descriptions
// by number or by name. A property row pairs a key with its JSON name, its value kind and, for
// enumerations, a table of names; the set tables bind a type number and a name to such rows and
// their count. Enumeration tables carry no count: they end in a row without a name, whose value
// stands for anything unknown. The short aliases here only keep the rows readable.
constexpr int boolean = value_boolean;
constexpr int integer = value_integer;
constexpr int enumeration = value_enumeration;
constexpr int number = value_number;
constexpr int length = value_length;
constexpr int angle = value_angle;
constexpr int text = value_string;
constexpr int list = value_double_array;

} // namespace

// Each row reads key, name, value kind, enumeration table; the last is null unless the kind is
// enumeration. The key must be the number under which the operator reads the value from its
// Property_set.
const Property_def s_CIM_add_control_points[] = {{0, "angleTolerance", angle, nullptr}};
const Property_def s_CIM_arrow[] = {{0, "geometricEffectArrowType", enumeration, s_arrow_type},
                                    {1, "width", length, nullptr}};
const Property_def s_CIM_buffer[] = {{0, "size", length, nullptr}};
const Property_def s_CIM_cut[] = {{0, "beginCut", length, nullptr},
                                  {1, "endCut", length, nullptr},
                                  {2, "invert", boolean, nullptr}};
// Rows follow the writing order, not the keys, so key 3 comes first here. The row with key -1 is
// found by its name like any other.
const Property_def s_CIM_dashes[] = {{3, "customEndingOffset", length, nullptr},
                                     {0, "dashTemplate", list, nullptr},
                                     {1, "lineDashEnding", enumeration, s_dashes_endings},
                                     {2, "offsetAlongLine", length, nullptr},
                                     {-1, "controlPointEnding", enumeration, s_dashes_endings}};
const Property_def s_CIM_donut[] = {{0, "width", length, nullptr},
                                    {2, "method", enumeration, s_donut_method},
                                    {1, "simplifyGeometries", boolean, nullptr}};
const Property_def s_CIM_enclosing_polygon[] = {
    {0, "method", enumeration, s_enclosing_polygon_method}};
const Property_def s_CIM_jog[] = {
    {0, "length", length, nullptr}, {2, "position", number, nullptr}, {1, "angle", angle, nullptr}};
const Property_def s_CIM_move[] = {{0, "xOffset", length, nullptr},
                                   {1, "yOffset", length, nullptr}};
const Property_def s_CIM_offset[] = {{1, "joinStyle", enumeration, s_offset_method},
                                     {0, "offset", length, nullptr}};
// Keys 0 and 1 hold the offset and the join choice as in s_CIM_offset, but the choice has its own
// enumeration table, and keys 3 and 4 exist only here.
const Property_def s_CIM_offset_curve[] = {{4, "count", integer, nullptr},
                                           {1, "method", enumeration, s_offset_curve_method},
                                           {0, "offset", length, nullptr},
                                           {3, "option", enumeration, s_offset_curve_option}};
const Property_def s_CIM_reverse[] = {{0, "reverse", boolean, nullptr}};
const Property_def s_CIM_rotate[] = {{0, "angle", angle, nullptr}};
const Property_def s_CIM_tapered_polygon[] = {{0, "fromWidth", length, nullptr},
                                              {1, "toWidth", length, nullptr},
                                              {2, "length", length, nullptr}};
// The keys agree with those of the wave operator: 0 period, 1 amplitude, 2 waveform, 3 seed.
// Renumbering a row here without changing the operator would make it read another value.
const Property_def s_CIM_wave[] = {{1, "amplitude", length, nullptr},
                                   {0, "period", length, nullptr},
                                   {3, "seed", integer, nullptr},
                                   {2, "waveform", enumeration, s_wave_waveform}};

const Property_def s_CIM_along_line[] = {
    {3, "angleToLine", boolean, nullptr},
    {6, "offset", length, nullptr},
    {2, "controlPointPlacement", enumeration, s_along_line_endings},
    {5, "customEndingOffset", length, nullptr},
    {1, "endings", enumeration, s_along_line_endings},
    {4, "offsetAlongLine", length, nullptr},
    {0, "placementTemplate", list, nullptr}};
const Property_def s_CIM_at_extremities[] = {
    {1, "offsetAlongLine", length, nullptr},
    {0, "extremityPlacement", enumeration, s_at_extremities_placement},
    {2, "angleToLine", boolean, nullptr},
    {-1, "offset", length, nullptr}};
// Key 8 has no row, and -1 occurs twice, so looking up -1 by key finds endMarkersAdjustment and
// not the later row.
const Property_def s_CIM_decorations[] = {
    {1, "beginPosition", length, nullptr},
    {2, "endPosition", length, nullptr},
    {3, "flipAll", boolean, nullptr},
    {4, "flipFirst", boolean, nullptr},
    {5, "angleToLine", boolean, nullptr},
    {6, "offset", length, nullptr},
    {-1, "endMarkersAdjustment", enumeration, s_decorations_end_markers_adjustment},
    {7, "positionArray", list, nullptr},
    {-1, "decorateSubPartsOfMultiPartGeom", boolean, nullptr},
    {9, "positionAsRatio", boolean, nullptr}};
const Property_def s_CIM_on_line[] = {{0, "startPointOffset", length, nullptr},
                                      {1, "relativeTo", enumeration, s_on_line_relative_to},
                                      {2, "angleToLine", boolean, nullptr},
                                      {-1, "offset", length, nullptr}};
const Property_def s_CIM_on_vertices[] = {{1, "placeOnControlPoints", boolean, nullptr},
                                          {0, "placeOnEndPoints", boolean, nullptr},
                                          {2, "placeOnRegularVertices", boolean, nullptr},
                                          {3, "angleToLine", boolean, nullptr},
                                          {-1, "offset", length, nullptr}};
// Four rows carry -1, so only their names tell them apart: a lookup by that key stops at gridType,
// and seed and the two deviations are reached by name alone.
const Property_def s_CIM_inside_polygon[] = {
    {0, "stepX", length, nullptr},
    {1, "stepY", length, nullptr},
    {2, "gridAngle", angle, nullptr},
    {-1, "gridType", enumeration, s_inside_polygon_grid_type},
    {3, "shiftOddRows", boolean, nullptr},
    {4, "offsetX", length, nullptr},
    {5, "offsetY", length, nullptr},
    {-1, "seed", integer, nullptr},
    {-1, "stdDeviationX", length, nullptr},
    {-1, "stdDeviationY", length, nullptr},
    {6, "clipping", enumeration, s_clipping}};
const Property_def s_CIM_polygon_center[] = {{2, "method", enumeration, s_polygon_center_method},
                                             {0, "offsetX", length, nullptr},
                                             {1, "offsetY", length, nullptr},
                                             {3, "clipping", enumeration, s_clipping}};

const Property_def s_alignment[] = {{0, "srcLayer", text, nullptr},
                                    {1, "srcAnchorX", enumeration, s_text_horizontal_alignment},
                                    {2, "srcAnchorY", enumeration, s_text_vertical_alignment},
                                    {3, "dstAnchorX", enumeration, s_text_horizontal_alignment},
                                    {4, "dstAnchorY", enumeration, s_text_vertical_alignment}};

// Operator_text_on_point reads method under key 0 and offset under key 1, so these numbers must
// stay in step with its own.
const Property_def s_tp_point[] = {{0, "method", enumeration, s_tp_point_method},
                                   {1, "offset", length, nullptr}};
// Here offset is a length, while offset_along is a plain number because its unit is given
// separately by offset_along_unit.
const Property_def s_tp_line[] = {
    {0, "method", enumeration, s_tp_line_method},
    {1, "centered", boolean, nullptr},
    {2, "offset", length, nullptr},
    {3, "multipart_option", enumeration, s_tp_line_multipart_option},
    {4, "offset_along_method", enumeration, s_tp_line_offset_along_method},
    {5, "offset_along", number, nullptr},
    {6, "offset_along_unit", enumeration, s_tp_line_offset_along_unit},
    {7, "constraint_offset", enumeration, s_tp_line_constraint_offset},
    {8, "use_line_direction", boolean, nullptr},
    {9, "repeat_label", boolean, nullptr},
    {10, "min_repeat_interval", number, nullptr}};
const Property_def s_tp_area[] = {{0, "method", enumeration, s_tp_area_method},
                                  {1, "external_zone", enumeration, s_tp_area_preferred_zone},
                                  {2, "offset", length, nullptr},
                                  {3, "multipart_option", enumeration, s_tp_area_multipart_option},
                                  {4, "avoid_holes", boolean, nullptr},
                                  {5, "can_place_outside", boolean, nullptr}};

namespace {

// Taking the array by reference lets the compiler deduce its size; a pointer would not compile, so
// a wrong count cannot slip in that way.
template <std::size_t N>
constexpr unsigned count_of(const Property_def (&)[N])
{
  return static_cast<unsigned>(N);
}

// Writes the count next to the rows it belongs to, so adding a property to a table needs no change
// in the set tables. The members argument must be the array itself.
#define GAVLIN_SET_DEF(type, name, members)                                                        \
  {                                                                                                \
    type, name, members, count_of(members)                                                         \
  }

} // namespace

// Type 20 appears twice. By type, the lookup gives CIMGeometricEffectOffset, whose rows lack keys
// 3 and 4; the offset curve's own rows are reached only through its name. Swapping the two rows
// would change which name the type stands for.
const Property_set_def s_CIM_geometric_effects[] = {
    GAVLIN_SET_DEF(10, "CIMGeometricEffectAddControlPoints", s_CIM_add_control_points),
    GAVLIN_SET_DEF(11, "CIMGeometricEffectArrow", s_CIM_arrow),
    GAVLIN_SET_DEF(12, "CIMGeometricEffectBuffer", s_CIM_buffer),
    GAVLIN_SET_DEF(13, "CIMGeometricEffectCutCurve", s_CIM_cut),
    GAVLIN_SET_DEF(14, "CIMGeometricEffectDashes", s_CIM_dashes),
    GAVLIN_SET_DEF(15, "CIMGeometricEffectDonut", s_CIM_donut),
    GAVLIN_SET_DEF(16, "CIMGeometricEffectEnclosingPolygon", s_CIM_enclosing_polygon),
    GAVLIN_SET_DEF(18, "CIMGeometricEffectJog", s_CIM_jog),
    GAVLIN_SET_DEF(19, "CIMGeometricEffectMove", s_CIM_move),
    GAVLIN_SET_DEF(20, "CIMGeometricEffectOffset", s_CIM_offset),
    GAVLIN_SET_DEF(20, "CIMGeometricEffectOffsetCurve", s_CIM_offset_curve),
    GAVLIN_SET_DEF(24, "CIMGeometricEffectReverse", s_CIM_reverse),
    GAVLIN_SET_DEF(25, "CIMGeometricEffectRotate", s_CIM_rotate),
    GAVLIN_SET_DEF(30, "CIMGeometricEffectTaperedPolygon", s_CIM_tapered_polygon),
    GAVLIN_SET_DEF(31, "CIMGeometricEffectWave", s_CIM_wave)};
const unsigned s_CIM_geometric_effect_count = std::size(s_CIM_geometric_effects);

// The type numbers need not ascend, as 103 after 106 shows, because the lookups scan every row
// instead of searching a sorted range.
const Property_set_def s_CIM_marker_placements[] = {
    GAVLIN_SET_DEF(100, "CIMPointSymbolPlacementAlongLineSameSize", s_CIM_along_line),
    GAVLIN_SET_DEF(101, "CIMPointSymbolPlacementAtExtremities", s_CIM_at_extremities),
    GAVLIN_SET_DEF(102, "CIMPointSymbolPlacementDecorations", s_CIM_decorations),
    GAVLIN_SET_DEF(104, "CIMPointSymbolPlacementOnLine", s_CIM_on_line),
    GAVLIN_SET_DEF(106, "CIMPointSymbolPlacementOnVertices", s_CIM_on_vertices),
    GAVLIN_SET_DEF(103, "CIMFillPlacementInsidePolygon", s_CIM_inside_polygon),
    GAVLIN_SET_DEF(107, "CIMFillPlacementPolygonCenter", s_CIM_polygon_center)};
const unsigned s_CIM_marker_placement_count = std::size(s_CIM_marker_placements);

const Property_set_def s_text_placements[] = {GAVLIN_SET_DEF(200, "point", s_tp_point),
                                              GAVLIN_SET_DEF(201, "line", s_tp_line),
                                              GAVLIN_SET_DEF(202, "area", s_tp_area)};
const unsigned s_text_placement_count = std::size(s_text_placements);

const Property_set_def s_alignments[] = {GAVLIN_SET_DEF(300, "Anchor", s_alignment)};
const unsigned s_alignment_count = std::size(s_alignments);

#undef GAVLIN_SET_DEF

namespace {

// Names are short and often share their length: a plain loop beats a
// call to memcmp.
bool same_name(std::string_view a, std::string_view b)
{
  // Equal sizes are needed before the loop, which indexes both names by the length of the first.
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

} // namespace

const Property_set_def* find_property_set_def(Property_set_type type, const Property_set_def* table,
                                              unsigned count)
{
  // With the effects table, type 19 gives the move effect and type 17, which has no row, gives
  // null.
  for (unsigned i = 0; i < count; ++i)
    if (table[i].type == type)
      return &table[i];
  return nullptr;
}

const Property_set_def* find_property_set_def(std::string_view name, const Property_set_def* table,
                                              unsigned count)
{
  // Names must match in full and in case. Since the two offset effects differ in name, this lookup
  // tells them apart where the one by type cannot.
  for (unsigned i = 0; i < count; ++i)
    if (same_name(name, table[i].name))
      return &table[i];
  return nullptr;
}

const Property_def* find_property_in_set(int key, const Property_def* table, unsigned count)
{
  // Where several rows share key -1, the first of them is returned, so callers that need a
  // particular one must search by name.
  for (unsigned i = 0; i < count; ++i)
    if (table[i].key == key)
      return &table[i];
  return nullptr;
}

const Property_def* find_property_in_set(std::string_view name, const Property_def* table,
                                         unsigned count)
{
  for (unsigned i = 0; i < count; ++i)
    if (same_name(name, table[i].name))
      return &table[i];
  return nullptr;
}

bool enum_lists_value(const Property_enum_def* table, int value)
{
  // The closing row is not tested, so its value counts as listed only if a named row has it too.
  // The table must not be null, which it is for properties that are not enumerations.
  for (; table->name; ++table)
    if (table->value == value)
      return true;
  return false;
}

int enum_unknown_value(const Property_enum_def* table)
{
  // Walks to the closing row; a table without a row whose name is null would be read past its end.
  while (table->name)
    ++table;
  return table->value;
}

int checked_enum_value(const Property_enum_def* table, int value)
{
  // With named rows 1 and 2 and a closing value of 0, 2 stays 2 and 7 becomes 0. Checking a result
  // again gives the same value.
  return enum_lists_value(table, value) ? value : enum_unknown_value(table);
}

int get_as_enumeration(const Property_set& set, int key, const Property_enum_def* table)
{
  // An absent key reads as 0, which is then checked like a stored value: it stays 0 if the table
  // lists 0 and otherwise becomes the closing row's value.
  return checked_enum_value(table, set.get_as_integer(key));
}

namespace {

// Compares without measuring the row's name first: most rows differ in
// their first bytes.
bool same_name(std::string_view name, const char* row)
{
  for (char c : name) {
    // The test for the terminator comes first, so a name longer than the row stops at the row's
    // end and is not compared beyond it.
    if (*row == '\0' || *row != c)
      return false;
    ++row;
  }
  // The row must end here as well: the name "round" against a row "rounded" passes the loop but
  // leaves "ed", so it does not match.
  return *row == '\0';
}

} // namespace

int enum_value_of(const Property_enum_def* table, std::string_view name)
{
  for (; table->name; ++table)
    if (same_name(name, table->name))
      return table->value;
  // The loop has stopped at the closing row, so an unknown name gives its value. A caller cannot
  // tell this from a named row that has the same value.
  return table->value;
}

const char* enum_name_of(const Property_enum_def* table, int value)
{
  const int unknown = enum_unknown_value(table);
  // If several names share a value, the first is the one returned, so reading a later name and
  // writing its value back yields the earlier name.
  for (const Property_enum_def* row = table; row->name; ++row)
    if (row->value == value)
      return row->name;
  // A value that no row lists is named after the unknown value instead. With rows a = 1 and b = 2
  // and a closing value of 1, 7 gives "a"; with a closing value of 0 no row fits and the result is
  // null.
  for (const Property_enum_def* row = table; row->name; ++row)
    if (row->value == unknown)
      return row->name;
  return nullptr;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
