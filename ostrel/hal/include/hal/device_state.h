// What the device was last asked to do and what it must still send. A
// request equal to the last requested value of its kind is dropped, unless
// the kind is not known since the last clear_current_render_states (the
// start of every frame), in which case it is sent whatever the cache says.
#pragma once

#include "hal/render_state.h"

#include <array>
#include <bitset>
#include <map>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {

inline constexpr int render_state_type_count = 15;

// The kinds whose cached value is known to match what was last requested.
using Known_render_state_types = std::bitset<render_state_type_count>;

// True when `type` is in `known`; otherwise adds it and returns false.
bool check_render_state_exists(Render_state::Render_state_type type,
                               Known_render_state_types& known);

class Device_state {
  struct Private_key {};

public:
  using Sampler_map = std::map<Render_state::Samplimg_state_key, Render_state::Sampler_state>;

  static std::shared_ptr<Device_state> create();
  explicit Device_state(Private_key);

  void set_enable_blending(bool enabled);
  void set_blend_function(Graphics_abstraction::Blend_factor source_color,
                          Graphics_abstraction::Blend_factor destination_color,
                          Graphics_abstraction::Blend_factor source_alpha,
                          Graphics_abstraction::Blend_factor destination_alpha);
  void set_color_mask(bool red, bool green, bool blue, bool alpha);
  void set_blend_operation(Graphics_abstraction::Blend_operation operation);
  void set_cull_mode(Graphics_abstraction::Cull_mode mode);
  void set_enable_scissor_test(bool enabled);
  void set_polygon_fill_mode(Graphics_abstraction::Polygon_mode mode);
  void set_enable_depth_test(bool enabled);
  void set_depth_func(Graphics_abstraction::Compare_function function);
  void set_enable_depth_write(bool enabled);
  void set_enable_stencil_test(bool enabled);
  void set_stencil_func(Graphics_abstraction::Compare_function front,
                        Graphics_abstraction::Compare_function back, int reference,
                        unsigned char mask);
  void set_stencil_write_mask(unsigned char mask);
  void set_stencil_operation(Graphics_abstraction::Stencil_operation front_fail,
                             Graphics_abstraction::Stencil_operation front_depth_fail,
                             Graphics_abstraction::Stencil_operation front_pass,
                             Graphics_abstraction::Stencil_operation back_fail,
                             Graphics_abstraction::Stencil_operation back_depth_fail,
                             Graphics_abstraction::Stencil_operation back_pass);
  void set_scissor_rect(int x, int y, int width, int height);

  void set_sampler_state(Graphics_abstraction::Shader_type stage, unsigned sampler,
                         Graphics_abstraction::Texture_sampling_mode sampling,
                         Graphics_abstraction::Texture_wrap_mode wrap,
                         Graphics_abstraction::Texture_mipmap_mode mipmap);

  // Empties the pending render and sampler states (after they were sent).
  void clear_states();
  // Forgets which kinds are known and the current sampler states, so that
  // the next request of each kind is sent; cached values stay.
  void clear_current_render_states();
  // Something outside the cache changed the GL state of `type`: the next
  // request of that kind is sent whatever the cached value.
  void forget_render_state(Render_state::Render_state_type type) { known_.reset(type); }

  // Pending render states in ascending type order.
  template <typename F>
  void for_each_pending(F&& f) const
  {
    if (pending_mask_.none())
      return;
    for (int t = 0; t < render_state_type_count; ++t)
      if (pending_mask_.test(t))
        f(pending_[t]);
  }
  bool has_pending_render_states() const { return pending_mask_.any(); }
  const Sampler_map& pending_sampler_states() const { return pending_samplers_; }
  const Sampler_map& current_sampler_states() const { return current_samplers_; }
  const Known_render_state_types& known_render_state_types() const { return known_; }

  // The last requested value of a kind (for the back end and tests).
  template <typename Kind>
  const Kind& cached() const
  {
    return std::get<Kind>(cached_[Kind::type]);
  }

private:
  template <typename Kind>
  void record_(const Kind& value);

  Sampler_map pending_samplers_;
  Sampler_map current_samplers_;
  // Pending values by type; a bit set marks the kinds that are pending.
  std::array<Render_state::Value, render_state_type_count> pending_;
  std::bitset<render_state_type_count> pending_mask_;
  Known_render_state_types known_;
  std::array<Render_state::Value, render_state_type_count> cached_;
};

} // namespace HAL
} // namespace Wexo_ostrel
