// Default colours and fixed names of the graphics pipeline: the selection and
// sequence colours, the attribute names the label layer stores on its label
// graphics, the text of a null value in unique-value keys and the name of the
// draw run visitor. All are constants, readable from any thread and from any
// file's static initialisation.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Map_renderer {

// Colours are 32-bit values: red in the low byte, then green, blue, and alpha
// in the high byte.
inline constexpr std::uint32_t default_selection_color = 0xFFFFFF00u; // opaque cyan
inline constexpr std::uint32_t sequence_default_color = 0xFFFFFFFFu;  // opaque white

// Stands for a null attribute value when unique-value keys are built.
inline constexpr const char* unique_value_null_text = "<Null>";

// The run-visitor name every sequence draw visitor gives itself.
inline constexpr const char* draw_runs_name = "draw";

namespace Label_attribute_names {

inline constexpr const char* opacity = "o";
inline constexpr const char* min_scale = "smn";
inline constexpr const char* max_scale = "smx";
// Unsigned 32-bit state flags; visible_flag marks a shown label.
inline constexpr const char* flags = "f";
inline constexpr std::uint32_t visible_flag = 1u << 30;

// Offset animation: start time (milliseconds since the layer's reference time
// plus animation_start_epsilon, as float), the offset at the start and the
// target offset.
inline constexpr const char* move_start = "mf";
inline constexpr const char* move_from_x = "ox";
inline constexpr const char* move_from_y = "oy";
inline constexpr const char* move_to_x = "nx";
inline constexpr const char* move_to_y = "ny";
inline constexpr float animation_start_epsilon = 1.1920929e-7f;

// Rotation animation: start time in the unit of move_start, the angle at the
// start and the target angle.
inline constexpr const char* rotate_start = "rf";
inline constexpr const char* rotate_from = "oa";
inline constexpr const char* rotate_to = "na";

// The attributes dropped together when an animation ends.
inline constexpr const char* move_names[] = {move_start, move_to_x, move_to_y, move_from_x,
                                             move_from_y};
inline constexpr const char* rotate_names[] = {rotate_start, rotate_from, rotate_to};

} // namespace Label_attribute_names

} // namespace Map_renderer
} // namespace Wexo_ostrel
