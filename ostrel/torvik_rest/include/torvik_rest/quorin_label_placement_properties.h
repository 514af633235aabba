// The complete set of Quorin label placement settings that a text symbol
// carries: how labels of points, lines and polygons are placed, offset,
// repeated, stacked, reduced, truncated and thinned. The label engine does
// not consult it; the symbol model's import of text placement reads it
// (feature type first, then the point, line or polygon settings) and carries
// the rest unchanged. Read and written with Torvik_rest::from_JSON and
// Torvik_rest::to_JSON (json_helper.h).
//
// The member list is X(type, name, JSON key, default) in writing order,
// which is the alphabetical order of the keys; every member has get_<name>
// and set_<name>.
#pragma once

#include "torvik_rest/quorin_sub_properties.h"

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

// An empty last argument, as for dictionary_name, is a valid empty macro argument, so the comma
// before it must stay. A type containing a comma would split into two arguments and needs an
// alias. Lines are spliced before comments are recognised, so a // comment inside the list would
// swallow every entry after it. For enumerations the default differs from the fallback for an
// unknown text: polygon_placement_method starts as polygon_curved_in (2), but enum_from_literal
// turns an unrecognised literal into 0, polygon_horizontal_in. Keys are matched by documents:
// after a rename, the old key would be kept as an unknown member and the renamed setting would not
// be filled from it.
#define TORVIK_REST_PLACEMENT_MEMBERS_(X)                                                          \
  X(bool, align_label_to_line_direction, "alignLabelToLineDirection", false)                       \
  X(bool, allow_asymmetric_overrun, "allowAsymmetricOverrun", false)                               \
  X(bool, allow_straddle_stacking, "allowStraddleStacking", false)                                 \
  X(bool, avoid_polygon_holes, "avoidPolygonHoles", true)                                          \
  X(bool, background_label, "backgroundLabel", false)                                              \
  X(bool, boundary_labeling_allow_holes, "boundaryLabelingAllowHoles", false)                      \
  X(bool, boundary_labeling_allow_single_sided, "boundaryLabelingAllowSingleSided", false)         \
  X(bool, boundary_labeling_single_sided_on_line, "boundaryLabelingSingleSidedOnLine", false)      \
  X(bool, can_abbreviate_label, "canAbbreviateLabel", false)                                       \
  X(bool, can_flip_stacked_street_label, "canFlipStackedStreetLabel", false)                       \
  X(bool, can_key_number_label, "canKeyNumberLabel", false)                                        \
  X(bool, can_overrun_feature, "canOverrunFeature", true)                                          \
  X(bool, can_place_label_on_top_of_feature, "canPlaceLabelOnTopOfFeature", false)                 \
  X(bool, can_place_label_outside_polygon, "canPlaceLabelOutsidePolygon", true)                    \
  X(bool, can_reduce_font_size, "canReduceFontSize", false)                                        \
  X(bool, can_reduce_leading, "canReduceLeading", false)                                           \
  X(bool, can_remove_overlapping_label, "canRemoveOverlappingLabel", true)                         \
  X(bool, can_shift_point_label, "canShiftPointLabel", false)                                      \
  X(bool, can_stack_label, "canStackLabel", true)                                                  \
  X(bool, can_truncate_label, "canTruncateLabel", false)                                           \
  X(Quorin_connection_type, connection_type, "connectionType", connection_unambiguous)             \
  X(Quorin_constrain_offset, constrain_offset, "constrainOffset", constrain_no_constraint)         \
  X(Quorin_contour_alignment_type, contour_alignment_type, "contourAlignmentType",                 \
    contour_alignment_page)                                                                        \
  X(Quorin_contour_ladder_type, contour_ladder_type, "contourLadderType", contour_ladder_straight) \
  X(std::int32_t, contour_maximum_angle, "contourMaximumAngle", 90)                                \
  X(std::string, dictionary_name, "dictionaryName", )                                              \
  X(bool, enable_connection, "enableConnection", true)                                             \
  X(bool, enable_point_placement_priorities, "enablePointPlacementPriorities", false)              \
  X(bool, enable_polygon_fixed_position, "enablePolygonFixedPosition", false)                      \
  X(bool, enable_secondary_offset, "enableSecondaryOffset", false)                                 \
  X(Quorin_feature_type, feature_type, "featureType", feature_line)                                \
  X(std::int32_t, feature_weight, "featureWeight", 100)                                            \
  X(double, font_height_reduction_limit, "fontHeightReductionLimit", 4.0)                          \
  X(double, font_height_reduction_step, "fontHeightReductionStep", 0.5)                            \
  X(double, font_width_reduction_limit, "fontWidthReductionLimit", 90.0)                           \
  X(double, font_width_reduction_step, "fontWidthReductionStep", 5.0)                              \
  X(bool, graticule_alignment, "graticuleAlignment", false)                                        \
  X(Quorin_graticule_alignment_type, graticule_alignment_type, "graticuleAlignmentType",           \
    graticule_straight)                                                                            \
  X(bool, is_label_buffer_hard_constraint, "isLabelBufferHardConstraint", false)                   \
  X(bool, is_minimum_size_based_on_area, "isMinimumSizeBasedOnArea", false)                        \
  X(bool, is_offset_from_feature_geometry, "isOffsetFromFeatureGeometry", false)                   \
  X(std::string, key_number_group_name, "keyNumberGroupName", )                                    \
  X(std::int32_t, label_buffer, "labelBuffer", 15)                                                 \
  X(bool, label_largest_polygon, "labelLargestPolygon", true)                                      \
  X(std::int32_t, label_priority, "labelPriority", -1)                                             \
  X(Quorin_label_stacking_properties, label_stacking_properties, "labelStackingProperties", )      \
  X(Quorin_line_feature_type, line_feature_type, "lineFeatureType", line_feature_general)          \
  X(Quorin_line_placement_method, line_placement_method, "linePlacementMethod",                    \
    line_offset_curved_from_line)                                                                  \
  X(double, maximum_character_spacing, "maximumCharacterSpacing", 0.0)                             \
  X(double, maximum_label_overrun, "maximumLabelOverrun", 36.0)                                    \
  X(Quorin_unit, maximum_label_overrun_unit, "maximumLabelOverrunUnit", unit_point)                \
  X(double, maximum_word_spacing, "maximumWordSpacing", 0.0)                                       \
  X(double, minimum_end_of_street_clearance, "minimumEndOfStreetClearance", 0.0)                   \
  X(Quorin_unit, minimum_feature_size_unit, "minimumFeatureSizeUnit", unit_map)                    \
  X(double, minimum_repetition_interval, "minimumRepetitionInterval", 0.0)                         \
  X(double, minimum_size_for_labeling, "minimumSizeForLabeling", 0.0)                              \
  X(Quorin_multi_part_option, multi_part_option, "multiPartOption", one_label_per_part)            \
  X(bool, never_remove_label, "neverRemoveLabel", false)                                           \
  X(Quorin_offset_along_line_properties, offset_along_line_properties,                             \
    "offsetAlongLineProperties", )                                                                 \
  X(Quorin_external_zone_priorities, point_external_zone_priorities,                               \
    "pointExternalZonePriorities", )                                                               \
  X(Quorin_point_placement_method, point_placement_method, "pointPlacementMethod", point_around)   \
  X(Quorin_anchor_point_type, polygon_anchor_point_type, "polygonAnchorPointType",                 \
    anchor_geometric_center)                                                                       \
  X(std::int32_t, polygon_boundary_weight, "polygonBoundaryWeight", 200)                           \
  X(Quorin_external_zone_priorities, polygon_external_zones, "polygonExternalZones", )             \
  X(Quorin_polygon_feature_type, polygon_feature_type, "polygonFeatureType",                       \
    polygon_feature_general)                                                                       \
  X(Quorin_internal_zone_priorities, polygon_internal_zones, "polygonInternalZones", )             \
  X(Quorin_polygon_placement_method, polygon_placement_method, "polygonPlacementMethod",           \
    polygon_curved_in)                                                                             \
  X(bool, prefer_horizontal_placement, "preferHorizontalPlacement", false)                         \
  X(bool, prefer_label_near_junction, "preferLabelNearJunction", false)                            \
  X(double, prefer_label_near_junction_clearance, "preferLabelNearJunctionClearance", 0.0)         \
  X(bool, prefer_label_near_map_border, "preferLabelNearMapBorder", false)                         \
  X(double, prefer_label_near_map_border_clearance, "preferLabelNearMapBorderClearance", 0.0)      \
  X(double, preferred_end_of_street_clearance, "preferredEndOfStreetClearance", 0.0)               \
  X(double, primary_offset, "primaryOffset", 1.0)                                                  \
  X(Quorin_unit, primary_offset_unit, "primaryOffsetUnit", unit_point)                             \
  X(bool, remove_extra_line_breaks, "removeExtraLineBreaks", false)                                \
  X(bool, remove_extra_white_space, "removeExtraWhiteSpace", true)                                 \
  X(bool, repeat_label, "repeatLabel", false)                                                      \
  X(Quorin_unit, repetition_interval_unit, "repetitionIntervalUnit", unit_map)                     \
  X(Quorin_rotation_properties, rotation_properties, "rotationProperties", )                       \
  X(double, secondary_offset, "secondaryOffset", 100.0)                                            \
  X(double, secondary_offset_maximum, "secondaryOffsetMaximum", 0.0)                               \
  X(double, secondary_offset_minimum, "secondaryOffsetMinimum", 0.0)                               \
  X(bool, spread_characters, "spreadCharacters", false)                                            \
  X(bool, spread_words, "spreadWords", false)                                                      \
  X(Quorin_strategy_priorities, strategy_priorities, "strategyPriorities", )                       \
  X(bool, thin_duplicate_labels, "thinDuplicateLabels", false)                                     \
  X(double, thinning_distance, "thinningDistance", 0.0)                                            \
  X(Quorin_unit, thinning_distance_unit, "thinningDistanceUnit", unit_map)                         \
  X(std::string, truncation_marker_character, "truncationMarkerCharacter", ".")                    \
  X(std::int32_t, truncation_minimum_length, "truncationMinimumLength", 1)                         \
  X(std::string, truncation_preferred_characters, "truncationPreferredCharacters", "aeiou")        \
  X(bool, use_exact_symbol_outline, "useExactSymbolOutline", false)

// from_JSON default-constructs this object and offers it one key at a time, so a key absent from
// the document leaves the constructed value, and changing a default changes what such documents
// mean. A key that JSON_field_reader declines is stored as raw text in unknown_JSON_ and reported;
// if it occurs twice, both are reported but the later text replaces the earlier one. to_JSON
// writes these texts after the object's own members, in the map's key order, so alphabetical order
// holds within each group but not across the whole output.
class Quorin_label_placement_properties {
  // The list is passed by name, without parentheses, so it is not expanded here but can be applied
  // inside TORVIK_REST_CIM_OBJECT with an X of that macro's choosing. The JSON templates need the
  // resulting class to have a default constructor, a const JSON_field_writer, a JSON_field_reader
  // and an unknown_JSON_ map that detail::Object_access can reach. JSON_field_reader must leave
  // the parser on the last token of a value it accepts, because from_JSON then steps to the next
  // key, and must not advance when it returns false, because the value's text is then captured
  // from the current token. Unknown members are reported under typeid(T).name(), not under the
  // string given here.
  TORVIK_REST_CIM_OBJECT(Quorin_label_placement_properties, "CIMQuorinLabelPlacementProperties",
                         TORVIK_REST_PLACEMENT_MEMBERS_)
};

} // namespace CIM
} // namespace Torvik_rest
} // namespace Wexo_ostrel
