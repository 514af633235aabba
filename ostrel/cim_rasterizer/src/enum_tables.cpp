// Names and values of the enumerations of effect, placement and alignment
// members. A name may share a value with another (the writer then gives
// the first), and the closing row holds the value of names not listed.
#include "cim_rasterizer/enum_tables.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// The numbers equal Text_layer::Text_horizontal_alignment and the horizontal codes of
// anchor_shift, where 3 moves a text as 0 does and leaves markers and groups in place. Renumbering
// a row means changing those as well.
const Property_enum_def s_text_horizontal_alignment[] = {
    {"Left", 0}, {"Center", 1}, {"Right", 2}, {"Justify", 3}, {nullptr, 0}};
// These follow Text_layer::Text_vertical_alignment, not Text_info::Vertical_alignment, which
// counts from the bottom: "Top" is 0 here and 2 there, "Baseline" 2 here and 3 there. A value
// therefore has to be translated between the two, never cast.
const Property_enum_def s_text_vertical_alignment[] = {
    {"Top", 0}, {"Center", 1}, {"Baseline", 2}, {"Bottom", 3}, {nullptr, 0}};
const Property_enum_def s_arrow_type[] = {
    {"OpenEnded", 0}, {"Block", 1}, {"Crossed", 2}, {nullptr, 0}};
// The rows are not in numeric order: "HalfGap" is 3 and stands before "FullPattern", which is 2.
// The stored number counts, not the row's position.
const Property_enum_def s_dashes_endings[] = {
    {"NoConstraint", 0}, {"HalfPattern", 1}, {"HalfGap", 3}, {"FullPattern", 2},
    {"FullGap", 4},      {"Custom", 5},      {nullptr, 0}};
const Property_enum_def s_donut_method[] = {
    {"Mitered", 0}, {"Bevelled", 1}, {"Rounded", 2}, {"TrueBuffer", 3}, {nullptr, 0}};
const Property_enum_def s_enclosing_polygon_method[] = {
    {"ClosePath", 0}, {"ConvexHull", 1}, {"RectangularBox", 2}, {nullptr, 0}};
// "Round" is 2 and "Bevel" 1, as in the donut and offset curve tables but the reverse of s_joins,
// so a join value can't be passed on as an offset method.
const Property_enum_def s_offset_method[] = {
    {"Miter", 0}, {"Round", 2}, {"Bevel", 1}, {nullptr, 0}};
const Property_enum_def s_offset_curve_method[] = {
    {"Mitered", 0}, {"Bevelled", 1}, {"Rounded", 2}, {"Square", 3}, {nullptr, 0}};
const Property_enum_def s_offset_curve_option[] = {{"Fast", 0}, {"Accurate", 1}, {nullptr, 0}};
const Property_enum_def s_wave_waveform[] = {
    {"Sinus", 0}, {"Square", 1}, {"Triangle", 2}, {"Random", 3}, {nullptr, 0}};
// Several names also occur in s_dashes_endings with other numbers: "NoConstraint" is 3 here and 0
// there, "Custom" 4 here and 5 there. The closing row holds 3, so an unlisted name means no
// constraint rather than value 0, "WithMarkers".
const Property_enum_def s_along_line_endings[] = {{"NoConstraint", 3}, {"WithMarkers", 0},
                                                  {"WithFullGap", 1},  {"WithHalfGap", 2},
                                                  {"Custom", 4},       {nullptr, 3}};
const Property_enum_def s_at_extremities_placement[] = {
    {"Both", 0}, {"JustBegin", 1}, {"JustEnd", 2}, {"None", 3}, {nullptr, 0}};
const Property_enum_def s_decorations_end_markers_adjustment[] = {
    {"Manual", 0}, {"Automatic", 1}, {nullptr, 0}};
const Property_enum_def s_on_line_relative_to[] = {
    {"LineMiddle", 0}, {"LineBeginning", 1}, {"LineEnd", 2}, {nullptr, 0}};
// Two pairs of synonyms: "BoundingBoxCenter" is read as 0 and written back as "PolygonCenter", and
// "LabelPoint" is read as 1 and written back as "FitInBounds".
const Property_enum_def s_polygon_center_method[] = {{"PolygonCenter", 0},
                                                     {"BoundingBoxCenter", 0},
                                                     {"FitInBounds", 1},
                                                     {"LabelPoint", 1},
                                                     {nullptr, 0}};
// All four names give 0, so the value alone doesn't tell a fixed grid from a random one, and
// "RandomUniform" is written back as "Fixed".
const Property_enum_def s_inside_polygon_grid_type[] = {{"Fixed", 0},
                                                        {"RandomNormal", 0},
                                                        {"RandomUniform", 0},
                                                        {"RandomFixedQuantity", 0},
                                                        {nullptr, 0}};
const Property_enum_def s_clipping[] = {{"ClipAtBoundary", 0},
                                        {"DoNotTouchBoundary", 1},
                                        {"DoNotClip", 2},
                                        {"RemoveIfCenterOutsideBoundary", 3},
                                        {nullptr, 0}};
// From 2 to 9 the values run clockwise from north in steps of 45 degrees. An unlisted name gives
// 1, "centered", not the first row.
const Property_enum_def s_tp_point_method[] = {
    {"around", 0}, {"centered", 1},  {"north", 2}, {"northeast", 3}, {"east", 4}, {"southeast", 5},
    {"south", 6},  {"southwest", 7}, {"west", 8},  {"northwest", 9}, {nullptr, 1}};
// An unlisted name gives "straight" here, while in s_tp_area_method, which numbers its first three
// methods alike, it gives "horizontal".
const Property_enum_def s_tp_line_method[] = {
    {"horizontal", 0}, {"straight", 1}, {"curved", 2}, {"perpendicular", 3}, {nullptr, 1}};
const Property_enum_def s_tp_line_multipart_option[] = {
    {"one_per_feature", 0}, {"one_per_part", 1}, {"one_per_segment", 2}, {nullptr, 0}};
const Property_enum_def s_tp_line_offset_along_method[] = {{"best", 0},       {"before_start", 1},
                                                           {"from_start", 2}, {"from_end", 3},
                                                           {"after_end", 4},  {nullptr, 0}};
// An unlisted unit is taken as points, 2, not as the millimetres of the first row.
const Property_enum_def s_tp_line_offset_along_unit[] = {
    {"mm", 0}, {"in", 1}, {"pt", 2}, {"%", 3}, {nullptr, 2}};
const Property_enum_def s_tp_line_constraint_offset[] = {{"no_constraint", 0}, {"above_line", 1},
                                                         {"below_line", 2},    {"left_of_line", 3},
                                                         {"right_of_line", 4}, {nullptr, 0}};
const Property_enum_def s_tp_area_method[] = {{"horizontal", 0},    {"straight", 1},
                                              {"curved", 2},        {"horizontal_around", 3},
                                              {"curved_around", 4}, {nullptr, 0}};
// Values 0 to 7 go clockwise around the area from its upper left, and 8 is the middle. An unlisted
// name gives 2, "above_right".
const Property_enum_def s_tp_area_preferred_zone[] = {
    {"above_left", 0},  {"above_center", 1}, {"above_right", 2}, {"center_right", 3},
    {"below_right", 4}, {"below_center", 5}, {"below_left", 6},  {"center_left", 7},
    {"center", 8},      {nullptr, 2}};
const Property_enum_def s_tp_area_multipart_option[] = {
    {"one_per_feature", 0}, {"one_per_part", 1}, {nullptr, 0}};

const Property_enum_def s_caps[] = {{"Butt", 0},       {"Round", 1},      {"Square", 2},
                                    {"HollowButt", 3}, {"HollowFlat", 4}, {nullptr, 0}};
// Here 1 is round and 2 bevel, the other way round from the offset tables.
const Property_enum_def s_joins[] = {{"Miter", 0}, {"Round", 1}, {"Bevel", 2}, {nullptr, 0}};
const Property_enum_def s_stroke_alignments[] = {
    {"Left", 0}, {"Light", 1}, {"Center", 2}, {nullptr, 0}};
const Property_enum_def s_line_style_3D[] = {{"Tube", 0}, {"Strip", 1}, {"Wall", 2}, {nullptr, 0}};
const Property_enum_def s_simple_marker_type[] = {{"Circle", 0}, {"Square", 1}, {nullptr, 0}};
const Property_enum_def s_dominant_size_axis_3D[] = {{"Z", 0}, {"X", 1}, {"Y", 2}, {nullptr, 0}};
const Property_enum_def s_symbol_units[] = {{"Points", 0}, {"Relative", 1}, {nullptr, 0}};
const Property_enum_def s_texture_filter[] = {
    {"Draft", 0}, {"Picture", 1}, {"Text", 2}, {nullptr, 0}};
const Property_enum_def s_tiled_pattern_wrap_mode[] = {
    {"Repeat", 0}, {"Clamp", 1}, {"Flip", 2}, {nullptr, 0}};
const Property_enum_def s_gradient_pattern_method[] = {
    {"Linear", 0}, {"Rectangular", 1}, {"Circular", 2}, {"Buffered", 3}, {nullptr, 0}};
// The numbers match s_gradient_pattern_method, but two spellings differ ("Rectangle" for
// "Rectangular", "Buffer" for "Buffered") and so does the fallback: an unlisted name gives 3 here
// and 0 there. Neither table can stand in for the other.
const Property_enum_def s_gradient_pattern_style[] = {
    {"Linear", 0}, {"Rectangle", 1}, {"Circular", 2}, {"Buffer", 3}, {nullptr, 3}};
const Property_enum_def s_gradient_pattern_size_units[] = {
    {"Points", 0}, {"Relative", 1}, {nullptr, 0}};
const Property_enum_def s_gradient_pattern_type[] = {
    {"Discrete", 0}, {"Continuous", 1}, {nullptr, 0}};
const Property_enum_def s_gradient_pattern_algorithm[] = {
    {"HSV", 0}, {"CIE Lab", 1}, {"LabLCh", 2}, {nullptr, 0}};
// The values are those Text_layer::m_text_case holds.
const Property_enum_def s_text_case[] = {
    {"Normal", 0}, {"LowerCase", 1}, {"Allcaps", 2}, {nullptr, 0}};
// The values equal Text_layer::Text_direction, and an unlisted name reads as left to right.
const Property_enum_def s_text_direction[] = {{"LTR", 0}, {"RTL", 1}, {nullptr, 0}};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
