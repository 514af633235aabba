// The JSON literals of the placement enumerations, by value. These are the
// texts peers write and read, so they are kept exactly, letter case included.
// They are held as strings so that writing one builds no string.
#include "torvik_rest/quorin_enumerations.h"

#include <iterator>

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

namespace {

// Each literal as text and as the JSON string written for it.
template <std::size_t N>
class Literals {
public:
  // The parameter is a reference to an array of exactly N pointers, so an array of another length
  // does not compile and the loop needs no end marker.
  explicit Literals(const char* const (&literals)[N])
  {
    for (std::size_t i = 0; i < N; ++i) {
      plain_[i] = literals[i];
      // The quotes are put on without escaping. That works because the texts in this file consist
      // of letters and digits; one with a quote or a backslash in it would need escaping here.
      // Uphill becomes "Uphill", eight characters with its quotes.
      quoted_[i] = '"' + plain_[i] + '"';
    }
  }
  // The table refers to the arrays of this object, so the object has to outlive any table taken
  // from it. The macro below sees to that by making it a function static.
  Literal_table table() const
  {
    return Literal_table{plain_, quoted_, static_cast<std::int32_t>(N)};
  }

private:
  std::string plain_[N];
  std::string quoted_[N];
};

// The position of a text in its array is the number of the value it stands for, so the order has
// to follow the enumerators of the paired type. A new text put before Unambiguous would move it
// from 1 to 2 and change what the value 1 is written as.
const char* const connection_types[] = {"MinimizeLabels", "Unambiguous"};
const char* const constrain_offsets[] = {"NoConstraint", "AboveLine", "BelowLine", "LeftOfLine",
                                         "RightOfLine"};
const char* const contour_alignment_types[] = {"Uphill", "Page"};
const char* const contour_ladder_types[] = {"None", "Straight", "Curved"};
const char* const feature_types[] = {"Point", "Line", "Polygon"};
// Some texts recur at other positions elsewhere: Straight is 0 here and 1 in contour_ladder_types.
// A text therefore has a value only together with its enumeration.
const char* const graticule_alignment_types[] = {"Straight", "StraightNoFlip", "Curved",
                                                 "CurvedNoFlip"};
const char* const line_feature_types[] = {"General", "Street", "StreetAddressRange", "Contour",
                                          "River"};
const char* const line_placement_methods[] = {
    "CenteredHorizontalOnLine",    "CenteredStraightOnLine",     "CenteredCurvedOnLine",
    "CenteredPerpendicularOnLine", "OffsetHorizontalFromLine",   "OffsetStraightFromLine",
    "OffsetCurvedFromLine",        "OffsetPerpendicularFromLine"};
const char* const multi_part_options[] = {"OneLabelPerFeature", "OneLabelPerPart",
                                          "OneLabelPerSegment"};
const char* const point_placement_methods[] = {
    "AroundPoint", "CenteredOnPoint",  "NorthOfPoint", "NorthEastOfPoint",
    "EastOfPoint", "SouthEastOfPoint", "SouthOfPoint", "SouthWestOfPoint",
    "WestOfPoint", "NorthWestOfPoint"};
const char* const anchor_point_types[] = {"GeometricCenter", "ErodedCenter", "Perimeter",
                                          "UnclippedGeometricCenter"};
const char* const polygon_feature_types[] = {"General", "LandParcel", "River", "Boundary"};
const char* const polygon_placement_methods[] = {"HorizontalInPolygon", "StraightInPolygon",
                                                 "CurvedInPolygon",     "HorizontalAroundPolygon",
                                                 "RepeatAlongBoundary", "CurvedAroundPolygon"};
const char* const units[] = {"Map", "MM", "Inch", "Point", "Percentage"};
const char* const offset_along_line_methods[] = {"BestPositionAlongLine", "BeforeStartOfLine",
                                                 "AlongLineFromStart", "AlongLineFromEnd",
                                                 "AfterEndOfLine"};
const char* const label_anchor_points[] = {"CenterOfLabel", "NearestSideOfLabel",
                                           "FurthestSideOfLabel"};
// The first text need not be the default: a rotation type starts out as Arithmetic, at position 1.
const char* const label_rotation_types[] = {"Geographic", "Arithmetic", "Radians", "BX3"};
const char* const rotation_alignment_types[] = {"Straight", "Horizontal", "Perpendicular"};
const char* const stacking_alignments[] = {"ChooseBest", "ConstrainLeftOrRight", "ConstrainLeft",
                                           "ConstrainRight", "ConstrainCenter"};

} // namespace

// Defines one overload of literal_table. The parameter has no name because its type alone picks
// the overload and its value is not used. The static is built on the first call, once even when
// several threads arrive together, and later calls return a table of the same strings.
#define TORVIK_REST_LITERALS_(Enum, array)                                                         \
  Literal_table literal_table(Enum)                                                                \
  {                                                                                                \
    static const Literals<std::size(array)> literals(array);                                       \
    return literals.table();                                                                       \
  }

// A new enumeration needs an array above and a line here. An array compiles with whichever type it
// is paired with, so the two names in a line have to be matched by hand.
TORVIK_REST_LITERALS_(Quorin_connection_type, connection_types)
TORVIK_REST_LITERALS_(Quorin_constrain_offset, constrain_offsets)
TORVIK_REST_LITERALS_(Quorin_contour_alignment_type, contour_alignment_types)
TORVIK_REST_LITERALS_(Quorin_contour_ladder_type, contour_ladder_types)
TORVIK_REST_LITERALS_(Quorin_feature_type, feature_types)
TORVIK_REST_LITERALS_(Quorin_graticule_alignment_type, graticule_alignment_types)
TORVIK_REST_LITERALS_(Quorin_line_feature_type, line_feature_types)
TORVIK_REST_LITERALS_(Quorin_line_placement_method, line_placement_methods)
TORVIK_REST_LITERALS_(Quorin_multi_part_option, multi_part_options)
TORVIK_REST_LITERALS_(Quorin_point_placement_method, point_placement_methods)
TORVIK_REST_LITERALS_(Quorin_anchor_point_type, anchor_point_types)
TORVIK_REST_LITERALS_(Quorin_polygon_feature_type, polygon_feature_types)
TORVIK_REST_LITERALS_(Quorin_polygon_placement_method, polygon_placement_methods)
TORVIK_REST_LITERALS_(Quorin_unit, units)
TORVIK_REST_LITERALS_(Quorin_offset_along_line_method, offset_along_line_methods)
TORVIK_REST_LITERALS_(Quorin_label_anchor_point, label_anchor_points)
TORVIK_REST_LITERALS_(Quorin_label_rotation_type, label_rotation_types)
TORVIK_REST_LITERALS_(Quorin_rotation_alignment_type, rotation_alignment_types)
TORVIK_REST_LITERALS_(Quorin_stacking_alignment, stacking_alignments)

} // namespace CIM
} // namespace Torvik_rest
} // namespace Wexo_ostrel
