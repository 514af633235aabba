// The enumeration tables of the symbol model's JSON: each pairs names with
// values and ends with the value given to unknown names (see
// Property_enum_def). Tables of the effect, placement and alignment
// members come first; the symbol layers' tables join them here.
#pragma once

#include "cim_rasterizer/property_set_def.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

extern const Property_enum_def s_text_horizontal_alignment[];
extern const Property_enum_def s_text_vertical_alignment[];
extern const Property_enum_def s_arrow_type[];
extern const Property_enum_def s_dashes_endings[];
extern const Property_enum_def s_donut_method[];
extern const Property_enum_def s_enclosing_polygon_method[];
extern const Property_enum_def s_offset_method[];
extern const Property_enum_def s_offset_curve_method[];
extern const Property_enum_def s_offset_curve_option[];
extern const Property_enum_def s_wave_waveform[];
extern const Property_enum_def s_along_line_endings[];
extern const Property_enum_def s_at_extremities_placement[];
extern const Property_enum_def s_decorations_end_markers_adjustment[];
extern const Property_enum_def s_on_line_relative_to[];
extern const Property_enum_def s_polygon_center_method[];
extern const Property_enum_def s_inside_polygon_grid_type[];
extern const Property_enum_def s_clipping[];
extern const Property_enum_def s_tp_point_method[];
extern const Property_enum_def s_tp_line_method[];
extern const Property_enum_def s_tp_line_multipart_option[];
extern const Property_enum_def s_tp_line_offset_along_method[];
extern const Property_enum_def s_tp_line_offset_along_unit[];
extern const Property_enum_def s_tp_line_constraint_offset[];
extern const Property_enum_def s_tp_area_method[];
extern const Property_enum_def s_tp_area_preferred_zone[];
extern const Property_enum_def s_tp_area_multipart_option[];

// Tables of the symbol, layer, marker and pattern members.
extern const Property_enum_def s_caps[];
extern const Property_enum_def s_joins[];
extern const Property_enum_def s_stroke_alignments[];
extern const Property_enum_def s_line_style_3D[];
extern const Property_enum_def s_simple_marker_type[];
extern const Property_enum_def s_dominant_size_axis_3D[];
extern const Property_enum_def s_symbol_units[];
extern const Property_enum_def s_texture_filter[];
extern const Property_enum_def s_tiled_pattern_wrap_mode[];
// Gradient methods are read by these names and written by the style names.
extern const Property_enum_def s_gradient_pattern_method[];
extern const Property_enum_def s_gradient_pattern_style[];
extern const Property_enum_def s_gradient_pattern_size_units[];
extern const Property_enum_def s_gradient_pattern_type[];
extern const Property_enum_def s_gradient_pattern_algorithm[];
extern const Property_enum_def s_text_case[];
extern const Property_enum_def s_text_direction[];

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
