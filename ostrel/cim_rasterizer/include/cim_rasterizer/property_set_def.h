// The static definition tables of effects, placements and alignments: for
// each set type its JSON "type" name and, for each member, its key in the
// set, its JSON member name, its value kind and, for enumerations, the
// table of names. The JSON reader and writer and the drawing code address
// the members of a set through these keys. Tables are read-only after
// static initialisation and may be read from any thread.
#pragma once

#include "cim_rasterizer/property_set.h"

#include <string>
#include <string_view>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Property_set;

// One name of an enumeration. A table ends with a row whose name is null
// and whose value is the one given to names the table does not list.
struct Property_enum_def {
  const char* name;
  int value;
};

// Numbers, lengths (points) and angles (degrees) differ only in meaning:
// they are read, stored and written alike.
enum Property_value_type : int {
  value_boolean = 0,
  value_integer = 1,
  value_enumeration = 2,
  value_number = 3,
  value_length = 4,
  value_angle = 5,
  value_string = 6,
  value_double_array = 7
};

// A key of -1: the member is recognised in JSON but never stored. Names
// are views of literals, so that the tables are constant-initialised (safe
// to read from other static initialisers) and names compare by length
// first. Names of members, kinds and enumerations are plain ASCII that JSON
// needs no escapes for; the writer writes them as they are.
struct Property_def {
  int key;
  std::string_view name;
  int value_type;
  const Property_enum_def* enum_table;
};

struct Property_set_def {
  Property_set_type type;
  std::string_view name;
  const Property_def* table;
  unsigned count;
};

// The first match in table order, or null.
const Property_set_def* find_property_set_def(Property_set_type type, const Property_set_def* table,
                                              unsigned count);
const Property_set_def* find_property_set_def(std::string_view name, const Property_set_def* table,
                                              unsigned count);
const Property_def* find_property_in_set(int key, const Property_def* table, unsigned count);
const Property_def* find_property_in_set(std::string_view name, const Property_def* table,
                                         unsigned count);

// Enumerations. A stored value need not be listed (a JSON integer is kept
// as given); every reader of an enumeration key goes through
// checked_enum_value, which answers the table's value for unknown names
// for a value the table does not list.
bool enum_lists_value(const Property_enum_def* table, int value);
int enum_unknown_value(const Property_enum_def* table);
int checked_enum_value(const Property_enum_def* table, int value);
int get_as_enumeration(const Property_set& set, int key, const Property_enum_def* table);
// The value of a name; names not listed take the unknown-name value.
int enum_value_of(const Property_enum_def* table, std::string_view name);
// The first name carrying the value, else the first carrying the
// unknown-name value, else null.
const char* enum_name_of(const Property_enum_def* table, int value);

// The members of each kind, as the set definitions above point to them.
extern const Property_def s_CIM_add_control_points[];
extern const Property_def s_CIM_arrow[];
extern const Property_def s_CIM_buffer[];
extern const Property_def s_CIM_cut[];
extern const Property_def s_CIM_dashes[];
extern const Property_def s_CIM_donut[];
extern const Property_def s_CIM_enclosing_polygon[];
extern const Property_def s_CIM_jog[];
extern const Property_def s_CIM_move[];
extern const Property_def s_CIM_offset[];
extern const Property_def s_CIM_offset_curve[];
extern const Property_def s_CIM_reverse[];
extern const Property_def s_CIM_rotate[];
extern const Property_def s_CIM_tapered_polygon[];
extern const Property_def s_CIM_wave[];
extern const Property_def s_CIM_along_line[];
extern const Property_def s_CIM_at_extremities[];
extern const Property_def s_CIM_decorations[];
extern const Property_def s_CIM_on_line[];
extern const Property_def s_CIM_on_vertices[];
extern const Property_def s_CIM_inside_polygon[];
extern const Property_def s_CIM_polygon_center[];
extern const Property_def s_alignment[];
extern const Property_def s_tp_point[];
extern const Property_def s_tp_line[];
extern const Property_def s_tp_area[];

extern const Property_set_def s_CIM_geometric_effects[];
extern const unsigned s_CIM_geometric_effect_count;
extern const Property_set_def s_CIM_marker_placements[];
extern const unsigned s_CIM_marker_placement_count;
extern const Property_set_def s_text_placements[];
extern const unsigned s_text_placement_count;
extern const Property_set_def s_alignments[];
extern const unsigned s_alignment_count;

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
