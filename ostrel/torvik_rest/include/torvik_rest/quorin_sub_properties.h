// The groups of Quorin placement settings that the full set holds as nested
// objects: zone priorities around a point and inside a polygon, strategy
// priorities, the offset along a line, rotation from an attribute, and
// stacking with its separators. Value types; read and written with
// Torvik_rest::from_JSON and Torvik_rest::to_JSON (json_helper.h).
//
// Each member list is X(type, name, JSON key, default) in writing order;
// every member has get_<name> and set_<name>.
#pragma once

#include "torvik_rest/cim_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

#define TORVIK_REST_EXTERNAL_ZONE_MEMBERS_(X)                                                      \
  X(std::int32_t, above_left, "aboveLeft", 4)                                                      \
  X(std::int32_t, above_center, "aboveCenter", 2)                                                  \
  X(std::int32_t, above_right, "aboveRight", 1)                                                    \
  X(std::int32_t, center_right, "centerRight", 3)                                                  \
  X(std::int32_t, below_right, "belowRight", 5)                                                    \
  X(std::int32_t, below_center, "belowCenter", 7)                                                  \
  X(std::int32_t, below_left, "belowLeft", 8)                                                      \
  X(std::int32_t, center_left, "centerLeft", 6)

// Priorities of the eight zones around a point or outside a polygon.
class Quorin_external_zone_priorities {
  TORVIK_REST_CIM_OBJECT(Quorin_external_zone_priorities, "CIMQuorinExternalZonePriorities",
                         TORVIK_REST_EXTERNAL_ZONE_MEMBERS_)
};

#define TORVIK_REST_INTERNAL_ZONE_MEMBERS_(X)                                                      \
  X(std::int32_t, above_left, "aboveLeft", 0)                                                      \
  X(std::int32_t, above_center, "aboveCenter", 0)                                                  \
  X(std::int32_t, above_right, "aboveRight", 0)                                                    \
  X(std::int32_t, center_right, "centerRight", 0)                                                  \
  X(std::int32_t, below_right, "belowRight", 0)                                                    \
  X(std::int32_t, below_center, "belowCenter", 0)                                                  \
  X(std::int32_t, below_left, "belowLeft", 0)                                                      \
  X(std::int32_t, center_left, "centerLeft", 0)                                                    \
  X(std::int32_t, center, "center", 1)

// Priorities of the same zones and the centre, inside a polygon.
class Quorin_internal_zone_priorities {
  TORVIK_REST_CIM_OBJECT(Quorin_internal_zone_priorities, "CIMQuorinInternalZonePriorities",
                         TORVIK_REST_INTERNAL_ZONE_MEMBERS_)
};

#define TORVIK_REST_STRATEGY_MEMBERS_(X)                                                           \
  X(std::int32_t, stacking, "stacking", 1)                                                         \
  X(std::int32_t, overrun, "overrun", 2)                                                           \
  X(std::int32_t, font_compression, "fontCompression", 3)                                          \
  X(std::int32_t, font_reduction, "fontReduction", 4)                                              \
  X(std::int32_t, abbreviation, "abbreviation", 5)

// The order in which the fitting strategies are tried.
class Quorin_strategy_priorities {
  TORVIK_REST_CIM_OBJECT(Quorin_strategy_priorities, "CIMQuorinStrategyPriorities",
                         TORVIK_REST_STRATEGY_MEMBERS_)
};

#define TORVIK_REST_OFFSET_ALONG_LINE_MEMBERS_(X)                                                  \
  X(Quorin_offset_along_line_method, placement_method, "placementMethod",                          \
    along_line_best_position)                                                                      \
  X(Quorin_label_anchor_point, label_anchor_point, "labelAnchorPoint", label_anchor_center)        \
  X(double, distance, "distance", 0.0)                                                             \
  X(double, tolerance, "tolerance", 0.0)                                                           \
  X(Quorin_unit, distance_unit, "distanceUnit", unit_percentage)                                   \
  X(bool, use_line_direction, "useLineDirection", true)

// Where along a line a label goes.
class Quorin_offset_along_line_properties {
  TORVIK_REST_CIM_OBJECT(Quorin_offset_along_line_properties, "CIMQuorinOffsetAlongLineProperties",
                         TORVIK_REST_OFFSET_ALONG_LINE_MEMBERS_)
};

#define TORVIK_REST_ROTATION_MEMBERS_(X)                                                           \
  X(bool, enable, "enable", false)                                                                 \
  X(Quorin_label_rotation_type, rotation_type, "rotationType", rotation_arithmetic)                \
  X(std::string, rotation_field, "rotationField", )                                                \
  X(bool, perpendicular_to_angle, "perpendicularToAngle", false)                                   \
  X(bool, align_label_to_angle, "alignLabelToAngle", false)                                        \
  X(Quorin_rotation_alignment_type, alignment_type, "alignmentType", rotation_alignment_straight)  \
  X(std::int32_t, additional_angle, "additionalAngle", 0)

// Label rotation taken from a feature attribute.
class Quorin_rotation_properties {
  TORVIK_REST_CIM_OBJECT(Quorin_rotation_properties, "CIMQuorinRotationProperties",
                         TORVIK_REST_ROTATION_MEMBERS_)
};

#define TORVIK_REST_SEPARATOR_MEMBERS_(X)                                                          \
  X(std::string, separator, "separator", )                                                         \
  X(bool, visible, "visible", false)                                                               \
  X(bool, split_forced, "splitForced", false)                                                      \
  X(bool, split_after, "splitAfter", true)

// One text at which a stacked label may be broken.
class Quorin_stacking_separator {
  TORVIK_REST_CIM_OBJECT(Quorin_stacking_separator, "CIMQuorinStackingSeparator",
                         TORVIK_REST_SEPARATOR_MEMBERS_)
};

using Quorin_stacking_separators = std::vector<Quorin_stacking_separator>;

#define TORVIK_REST_STACKING_MEMBERS_(X)                                                           \
  X(Quorin_stacking_alignment, stack_alignment, "stackAlignment", stack_choose_best)               \
  X(std::int32_t, maximum_number_of_lines, "maximumNumberOfLines", 3)                              \
  X(std::int32_t, minimum_number_of_chars_per_line, "minimumNumberOfCharsPerLine", 3)              \
  X(std::int32_t, maximum_number_of_chars_per_line, "maximumNumberOfCharsPerLine", 24)             \
  X(Quorin_stacking_separators, separators, "separators", )

// How a label may be broken into stacked lines. The separators keep their
// order, which equality compares.
class Quorin_label_stacking_properties {
  TORVIK_REST_CIM_OBJECT(Quorin_label_stacking_properties, "CIMQuorinLabelStackingProperties",
                         TORVIK_REST_STACKING_MEMBERS_)
};

} // namespace CIM
} // namespace Torvik_rest
} // namespace Wexo_ostrel
