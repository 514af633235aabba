// How the Direct3D 11 device folds the layer's pending states into its three
// state keys, which Direct3D description each key gives, and the draw and
// viewport translations: pure rules, checked on every platform. The device
// caches one state object per distinct key (State_object_cache).
#pragma once

#include "hal/render_state.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

struct Blend_state_key {
  bool enabled = true;
  std::int32_t src_color = 4, dst_color = 5, src_alpha = 4, dst_alpha = 5;
  std::int32_t operation_color = 1, operation_alpha = 1;
  bool write_red = true, write_green = true, write_blue = true, write_alpha = true;
  auto tie() const
  {
    return std::tie(enabled, src_color, dst_color, src_alpha, dst_alpha, operation_color,
                    operation_alpha, write_red, write_green, write_blue, write_alpha);
  }
  friend bool operator<(const Blend_state_key& a, const Blend_state_key& b)
  {
    return a.tie() < b.tie();
  }
};

struct Rasterizer_state_key {
  std::int32_t cull_mode = 0, fill_mode = 0;
  bool front_counter_clockwise = false; // no render state changes it
  bool scissor_enabled = false;
  // The winding orders first, as the device's cache always has.
  auto tie() const
  {
    return std::tie(front_counter_clockwise, cull_mode, fill_mode, scissor_enabled);
  }
  friend bool operator<(const Rasterizer_state_key& a, const Rasterizer_state_key& b)
  {
    return a.tie() < b.tie();
  }
};

struct Depth_stencil_state_key {
  bool depth_enabled = true, depth_write = true;
  std::int32_t depth_function = 1;
  bool stencil_enabled = false;
  std::int32_t front_function = 7, back_function = 7;
  std::uint8_t stencil_mask = 255, stencil_write_mask = 255, stencil_reference = 255;
  std::int32_t front_fail = 0, front_depth_fail = 0, front_pass = 0;
  std::int32_t back_fail = 0, back_depth_fail = 0, back_pass = 0;
  auto tie() const
  {
    return std::tie(depth_enabled, depth_write, depth_function, stencil_enabled, front_function,
                    back_function, stencil_mask, stencil_write_mask, stencil_reference, front_fail,
                    front_depth_fail, front_pass, back_fail, back_depth_fail, back_pass);
  }
  friend bool operator<(const Depth_stencil_state_key& a, const Depth_stencil_state_key& b)
  {
    return a.tie() < b.tie();
  }
};

// The settings applied so far; each pending state changes one group.
struct Dx11_state_keys {
  Blend_state_key blend;
  Rasterizer_state_key rasterizer;
  Depth_stencil_state_key depth_stencil;
};

// Which groups a pending state changed, so that only they are bound again.
enum Dx11_state_group : unsigned {
  no_group = 0,
  blend_group = 1,
  rasterizer_group = 2,
  depth_stencil_group = 4,
  scissor_rect_group = 8 // the rectangle is set at once, it has no key
};

unsigned fold_render_state(Dx11_state_keys& keys, const Render_state::Value& value);
// A state stored under a kind number: a kind outside 0 to 14 changes nothing
// (and logs one line).
unsigned fold_render_state(Dx11_state_keys& keys, int kind, const Render_state::Value& value);

// The fields of the Direct3D descriptions the keys give.
struct Dx11_blend_desc {
  bool blend_enable = false;
  std::int32_t src_blend = 0, dest_blend = 0, src_blend_alpha = 0, dest_blend_alpha = 0;
  std::int32_t blend_op = 0, blend_op_alpha = 0;
  std::uint8_t render_target_write_mask = 0;
};
struct Dx11_rasterizer_desc {
  std::int32_t fill_mode = 0, cull_mode = 0;
  bool front_counter_clockwise = false, depth_clip_enable = true, scissor_enable = false;
};
struct Dx11_stencil_face {
  std::int32_t fail_op = 0, depth_fail_op = 0, pass_op = 0, function = 0;
};
struct Dx11_depth_stencil_desc {
  bool depth_enable = false;
  std::int32_t depth_write_mask = 0, depth_function = 0;
  bool stencil_enable = false;
  std::uint8_t stencil_read_mask = 0, stencil_write_mask = 0;
  Dx11_stencil_face front_face, back_face;
};
struct Dx11_sampler_desc {
  std::int32_t filter = 0, address_u = 0, address_v = 0, address_w = 0;
  float max_lod = 0.0f;
};

// Blending always adds and writes all four channels: the operation and the
// write flags only tell cache entries apart.
Dx11_blend_desc dx11_blend_desc(const Blend_state_key& key);
Dx11_rasterizer_desc dx11_rasterizer_desc(const Rasterizer_state_key& key);
// The read mask is the reference and the mask together (bitwise and).
Dx11_depth_stencil_desc dx11_depth_stencil_desc(const Depth_stencil_state_key& key);
// The mip-map mode takes no part in the description.
Dx11_sampler_desc dx11_sampler_desc(const Render_state::Sampler_state& state);

std::int32_t dx11_topology(int primitive_type);     // undefined (0) for unknown types
std::int32_t dx11_blend_factor(int factor);         // D3D11_BLEND_ZERO
std::int32_t dx11_compare_function(int function);   // D3D11_COMPARISON_LESS
std::int32_t dx11_stencil_operation(int operation); // D3D11_STENCIL_OP_KEEP
std::int32_t dx11_cull_mode(int mode);              // D3D11_CULL_NONE
std::int32_t dx11_fill_mode(int mode);              // D3D11_FILL_SOLID
std::int32_t dx11_texture_address(int wrap_mode);   // D3D11_TEXTURE_ADDRESS_CLAMP

// Whether a clear reaches the depth-stencil view (both are cleared when
// either bit is set) and the render-target view.
struct Dx11_clear_targets {
  bool depth_stencil = false, color = false;
};
Dx11_clear_targets dx11_clear_targets(unsigned flags);

// The back-buffer size the device reports: the first viewport's size,
// truncated toward zero.
std::pair<int, int> dx11_viewport_dimensions(float width, float height);

// One state object per distinct key for the life of the device. A failed
// creation (the create function throws) leaves the key out, so the next
// request tries again.
template <typename Key, typename Object>
class State_object_cache {
public:
  template <typename Create>
  Object get(const Key& key, Create&& create)
  {
    auto found = objects_.find(key);
    if (found != objects_.end())
      return found->second;
    Object made = create(key);
    objects_.emplace(key, made);
    return made;
  }
  std::size_t size() const { return objects_.size(); }
  const std::map<Key, Object>& objects() const { return objects_; }

private:
  std::map<Key, Object> objects_;
};

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
