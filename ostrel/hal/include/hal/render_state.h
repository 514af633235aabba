// The render-state kinds the device caches, one small value class per kind,
// numbered by Render_state_type. The numbers also fix the order in which
// pending states are sent to the GPU. Sampler states are keyed by stage and
// slot (Samplimg_state_key keeps its historic spelling).
#pragma once

#include "hal/graphics_abstraction.h"

#include <cstdint>
#include <tuple>
#include <variant>

namespace Wexo_ostrel {
namespace HAL {
namespace Render_state {

namespace GA = Graphics_abstraction;

// An unscoped enum, so the names land directly in Render_state and convert to int without a cast.
// Each name differs from its struct only in the capital letter. Values run from 0 without gaps
// because they double as positions in Value: a Value holding a Cull_mode has index() 4, which is
// cull_mode. A new kind must take the same place in both lists.
enum Render_state_type : int {
  blend_state_enabled = 0,
  blend_function = 1,
  color_mask = 2,
  blend_operation = 3,
  cull_mode = 4,
  scissor_test_enabled = 5,
  polygon_fill_mode = 6,
  depth_test_enabled = 7,
  depth_function = 8,
  depth_write_enabled = 9,
  stencil_test_enabled = 10,
  stencil_function = 11,
  stencil_write_mask = 12,
  stencil_operation = 13,
  // Nine places after scissor_test_enabled, so when both are pending the switch goes out before
  // the rectangle.
  scissor_rect = 14
};

// Each kind compares field by field; tie() lists the fields in order.
#define HAL_RENDER_STATE_COMPARABLE_(Kind)                                                         \
  friend bool operator==(const Kind& a, const Kind& b)                                             \
  {                                                                                                \
    return a.tie() == b.tie();                                                                     \
  }                                                                                                \
  friend bool operator!=(const Kind& a, const Kind& b)                                             \
  {                                                                                                \
    return !(a == b);                                                                              \
  }

// The static type member gives templates the kind's number without an instance.
struct Blend_state_enabled {
  static constexpr Render_state_type type = blend_state_enabled;
  bool enabled = false;
  // Holds references to the members, not copies, so the tuple must not outlive the object. A field
  // left out here is ignored by ==, and a change to it alone would look like no change.
  auto tie() const { return std::tie(enabled); }
  // Must stay below tie(): its auto return type has to be deduced before the operator bodies use
  // it.
  HAL_RENDER_STATE_COMPARABLE_(Blend_state_enabled)
};

// Colour and alpha have separate factors, and a difference in one of the four is enough to make
// two values unequal. With the default zeros, additive blending yields 0 whatever the source and
// destination hold.
struct Blend_function {
  static constexpr Render_state_type type = blend_function;
  GA::Blend_factor source_color = GA::zero;
  GA::Blend_factor destination_color = GA::zero;
  GA::Blend_factor source_alpha = GA::zero;
  GA::Blend_factor destination_alpha = GA::zero;
  auto tie() const
  {
    return std::tie(source_color, destination_color, source_alpha, destination_alpha);
  }
  HAL_RENDER_STATE_COMPARABLE_(Blend_function)
};

// The default writes no channel, unlike a fresh GL context, where the four are on. In GL the mask
// limits clears as well as draws.
struct Color_mask {
  static constexpr Render_state_type type = color_mask;
  bool red = false, green = false, blue = false, alpha = false;
  auto tie() const { return std::tie(red, green, blue, alpha); }
  HAL_RENDER_STATE_COMPARABLE_(Color_mask)
};

struct Blend_operation {
  static constexpr Render_state_type type = blend_operation;
  // GA:: is required, since inside this struct the bare name means the struct itself. The default
  // is whatever the enumeration numbers 0.
  GA::Blend_operation operation = GA::Blend_operation(0);
  auto tie() const { return std::tie(operation); }
  HAL_RENDER_STATE_COMPARABLE_(Blend_operation)
};

struct Cull_mode {
  static constexpr Render_state_type type = cull_mode;
  GA::Cull_mode mode = GA::Cull_mode::none;
  auto tie() const { return std::tie(mode); }
  HAL_RENDER_STATE_COMPARABLE_(Cull_mode)
};

struct Scissor_test_enabled {
  static constexpr Render_state_type type = scissor_test_enabled;
  bool enabled = false;
  auto tie() const { return std::tie(enabled); }
  HAL_RENDER_STATE_COMPARABLE_(Scissor_test_enabled)
};

struct Polygon_fill_mode {
  static constexpr Render_state_type type = polygon_fill_mode;
  GA::Polygon_mode mode = GA::Polygon_mode::solid;
  auto tie() const { return std::tie(mode); }
  HAL_RENDER_STATE_COMPARABLE_(Polygon_fill_mode)
};

struct Depth_test_enabled {
  static constexpr Render_state_type type = depth_test_enabled;
  bool enabled = false;
  auto tie() const { return std::tie(enabled); }
  HAL_RENDER_STATE_COMPARABLE_(Depth_test_enabled)
};

// With the default, never, no fragment passes once the depth test is on, so enabling the test
// calls for a function too.
struct Depth_function {
  static constexpr Render_state_type type = depth_function;
  GA::Compare_function function = GA::Compare_function::never;
  auto tie() const { return std::tie(function); }
  HAL_RENDER_STATE_COMPARABLE_(Depth_function)
};

// In GL, depth is not written while the depth test is off, even when this is true.
struct Depth_write_enabled {
  static constexpr Render_state_type type = depth_write_enabled;
  bool enabled = false;
  auto tie() const { return std::tie(enabled); }
  HAL_RENDER_STATE_COMPARABLE_(Depth_write_enabled)
};

struct Stencil_test_enabled {
  static constexpr Render_state_type type = stencil_test_enabled;
  bool enabled = false;
  auto tie() const { return std::tie(enabled); }
  HAL_RENDER_STATE_COMPARABLE_(Stencil_test_enabled)
};

// Front and back faces have their own comparison but share reference and mask. GL ANDs the mask
// with both the reference and the stored value before comparing: mask 0x0F turns reference 0x13
// into 3. With the default mask 0 both sides become 0.
struct Stencil_function {
  static constexpr Render_state_type type = stencil_function;
  GA::Compare_function front = GA::Compare_function::never;
  GA::Compare_function back = GA::Compare_function::never;
  std::int32_t reference = 0;
  std::uint8_t mask = 0;
  auto tie() const { return std::tie(front, back, reference, mask); }
  HAL_RENDER_STATE_COMPARABLE_(Stencil_function)
};

// One mask serves both faces. The default 0 blocks stencil writes, and in GL stencil clears too.
struct Stencil_write_mask {
  static constexpr Render_state_type type = stencil_write_mask;
  std::uint8_t mask = 0;
  auto tie() const { return std::tie(mask); }
  HAL_RENDER_STATE_COMPARABLE_(Stencil_write_mask)
};

// For each face, fail applies when the stencil test fails, depth_fail when it passes but the depth
// test fails, and pass when both succeed.
struct Stencil_operation {
  static constexpr Render_state_type type = stencil_operation;
  GA::Stencil_operation front_fail = GA::Stencil_operation::keep;
  GA::Stencil_operation front_depth_fail = GA::Stencil_operation::keep;
  GA::Stencil_operation front_pass = GA::Stencil_operation::keep;
  GA::Stencil_operation back_fail = GA::Stencil_operation::keep;
  GA::Stencil_operation back_depth_fail = GA::Stencil_operation::keep;
  GA::Stencil_operation back_pass = GA::Stencil_operation::keep;
  auto tie() const
  {
    return std::tie(front_fail, front_depth_fail, front_pass, back_fail, back_depth_fail,
                    back_pass);
  }
  HAL_RENDER_STATE_COMPARABLE_(Stencil_operation)
};

// The default has no area, so with the scissor test on it would cut away every fragment.
struct Scissor_rect {
  static constexpr Render_state_type type = scissor_rect;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  auto tie() const { return std::tie(x, y, width, height); }
  HAL_RENDER_STATE_COMPARABLE_(Scissor_rect)
};

#undef HAL_RENDER_STATE_COMPARABLE_

// The type-erased pending value: one of the fifteen kinds, in type order, so
// that index() equals the kind's Render_state_type.
using Value = std::variant<Blend_state_enabled, Blend_function, Color_mask, Blend_operation,
                           Cull_mode, Scissor_test_enabled, Polygon_fill_mode, Depth_test_enabled,
                           Depth_function, Depth_write_enabled, Stencil_test_enabled,
                           Stencil_function, Stencil_write_mask, Stencil_operation, Scissor_rect>;

// Ordering is enough for use as a std::map key: two keys are the same entry only when neither is
// less, that is, when stage and slot both match.
struct Samplimg_state_key {
  GA::Shader_type stage = GA::vertex_shader;
  std::uint32_t slot = 0;
  friend bool operator<(const Samplimg_state_key& a, const Samplimg_state_key& b)
  {
    return std::tie(a.stage, a.slot) < std::tie(b.stage, b.slot);
  }
};

// Has no type number and is not an alternative of Value, so it cannot travel as a pending Value.
// Only == is defined here.
struct Sampler_state {
  GA::Texture_sampling_mode sampling_mode = GA::Texture_sampling_mode::point;
  GA::Texture_wrap_mode wrap_mode = GA::Texture_wrap_mode::clamp;
  GA::Texture_mipmap_mode mipmap_mode = GA::Texture_mipmap_mode::none;
  friend bool operator==(const Sampler_state& a, const Sampler_state& b)
  {
    // A new field has to be added to both tie lists, at the same position.
    return std::tie(a.sampling_mode, a.wrap_mode, a.mipmap_mode) ==
           std::tie(b.sampling_mode, b.wrap_mode, b.mipmap_mode);
  }
};

} // namespace Render_state
} // namespace HAL
} // namespace Wexo_ostrel
