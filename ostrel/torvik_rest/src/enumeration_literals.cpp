// The JSON literals of the placement enumerations, by value. These are the
// texts peers write and read, so they are kept exactly, letter case included.
#include "torvik_rest/quorin_enumerations.h"

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

namespace {

template <std::size_t N> Literal_table table_of(const char* const (&literals)[N])
{
  return Literal_table{literals, static_cast<std::int32_t>(N)};
}

const char* const connection_types[] = {"MinimizeLabels", "Unambiguous"};
const char* const constrain_offsets[] = {"NoConstraint", "AboveLine", "BelowLine", "LeftOfLine",
                                         "RightOfLine"};
const char* const contour_alignment_types[] = {"Uphill", "Page"};
const char* const contour_ladder_types[] = {"None", "Straight", "Curved"};
const char* const feature_types[] = {"Point", "Line", "Polygon"};
const char* const graticule_alignment_types[] = {"Straight", "StraightNoFlip", "Curved",
                                                 "CurvedNoFlip"};
const char* const line_feature_types[] = {"General", "Street", "StreetAddressRange", "Contour",
                                          "River"};
const char* const line_placement_methods[] = {
    "CenteredHorizontalOnLine", "CenteredStraightOnLine", "CenteredCurvedOnLine",
    "CenteredPerpendicularOnLine", "OffsetHorizontalFromLine", "OffsetStraightFromLine",
    "OffsetCurvedFromLine", "OffsetPerpendicularFromLine"};
const char* const multi_part_options[] = {"OneLabelPerFeature", "OneLabelPerPart",
                                          "OneLabelPerSegment"};
const char* const point_placement_methods[] = {
    "AroundPoint", "CenteredOnPoint", "NorthOfPoint", "NorthEastOfPoint", "EastOfPoint",
    "SouthEastOfPoint", "SouthOfPoint", "SouthWestOfPoint", "WestOfPoint", "NorthWestOfPoint"};
const char* const anchor_point_types[] = {"GeometricCenter", "ErodedCenter", "Perimeter",
                                          "UnclippedGeometricCenter"};
const char* const polygon_feature_types[] = {"General", "LandParcel", "River", "Boundary"};
const char* const polygon_placement_methods[] = {
    "HorizontalInPolygon",     "StraightInPolygon",    "CurvedInPolygon",
    "HorizontalAroundPolygon", "RepeatAlongBoundary", "CurvedAroundPolygon"};
const char* const units[] = {"Map", "MM", "Inch", "Point", "Percentage"};
const char* const offset_along_line_methods[] = {"BestPositionAlongLine", "BeforeStartOfLine",
                                                 "AlongLineFromStart", "AlongLineFromEnd",
                                                 "AfterEndOfLine"};
const char* const label_anchor_points[] = {"CenterOfLabel", "NearestSideOfLabel",
                                           "FurthestSideOfLabel"};
const char* const label_rotation_types[] = {"Geographic", "Arithmetic", "Radians", "BX3"};
const char* const rotation_alignment_types[] = {"Straight", "Horizontal", "Perpendicular"};
const char* const stacking_alignments[] = {"ChooseBest", "ConstrainLeftOrRight", "ConstrainLeft",
                                           "ConstrainRight", "ConstrainCenter"};

}  // namespace

Literal_table literal_table(Quorin_connection_type) { return table_of(connection_types); }
Literal_table literal_table(Quorin_constrain_offset) { return table_of(constrain_offsets); }
Literal_table literal_table(Quorin_contour_alignment_type) { return table_of(contour_alignment_types); }
Literal_table literal_table(Quorin_contour_ladder_type) { return table_of(contour_ladder_types); }
Literal_table literal_table(Quorin_feature_type) { return table_of(feature_types); }
Literal_table literal_table(Quorin_graticule_alignment_type) { return table_of(graticule_alignment_types); }
Literal_table literal_table(Quorin_line_feature_type) { return table_of(line_feature_types); }
Literal_table literal_table(Quorin_line_placement_method) { return table_of(line_placement_methods); }
Literal_table literal_table(Quorin_multi_part_option) { return table_of(multi_part_options); }
Literal_table literal_table(Quorin_point_placement_method) { return table_of(point_placement_methods); }
Literal_table literal_table(Quorin_anchor_point_type) { return table_of(anchor_point_types); }
Literal_table literal_table(Quorin_polygon_feature_type) { return table_of(polygon_feature_types); }
Literal_table literal_table(Quorin_polygon_placement_method) { return table_of(polygon_placement_methods); }
Literal_table literal_table(Quorin_unit) { return table_of(units); }
Literal_table literal_table(Quorin_offset_along_line_method) { return table_of(offset_along_line_methods); }
Literal_table literal_table(Quorin_label_anchor_point) { return table_of(label_anchor_points); }
Literal_table literal_table(Quorin_label_rotation_type) { return table_of(label_rotation_types); }
Literal_table literal_table(Quorin_rotation_alignment_type) { return table_of(rotation_alignment_types); }
Literal_table literal_table(Quorin_stacking_alignment) { return table_of(stacking_alignments); }

}  // namespace CIM
}  // namespace Torvik_rest
}  // namespace Wexo_ostrel
