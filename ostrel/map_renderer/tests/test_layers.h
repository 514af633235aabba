// Layers and a map for binding and group tests: hooks are counted, and the
// map's drawables rebuild locks a state mutex and reads group children the
// way the core map does.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "common/mutex.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/layer_2d.h"
#include "map_renderer/map.h"

namespace map_renderer_test {

namespace mr = Wexo_ostrel::Map_renderer;

class Fake_map : public mr::Map {
public:
  Fake_map() : Map(Private_key{}, nullptr, nullptr, 96, nullptr) {}
  void reset_drawables() override
  {
    std::lock_guard<Wexo_ostrel::Common::Mutex> lock(state_mutex);
    ++resets;
    if (auto g = watched.lock())
      g->get_layers();
  }
  // The map's own work on a group under its state mutex (a pulse).
  void pulse()
  {
    std::lock_guard<Wexo_ostrel::Common::Mutex> lock(state_mutex);
    if (auto g = watched.lock())
      g->get_layers();
  }

  Wexo_ostrel::Common::Mutex state_mutex;
  std::atomic<int> resets{0};
  std::weak_ptr<mr::Group_layer> watched;
};

class Test_layer : public mr::Layer_2D {
public:
  explicit Test_layer(bool wraps = true) : Layer_2D(nullptr, Type::tile_2d), wraps_(wraps) {}

  using Layer::set_spatial_reference_;
  bool supports_wrap_around() const override { return wraps_; }
  const Wexo_ostrel::Geometry::Envelope_2D* full_extent() const override
  {
    return full_extent_.is_empty() ? nullptr : &full_extent_;
  }
  void on_map_pause_() override { ++pauses; }
  void on_map_unpause_() override { --pauses; }

  Wexo_ostrel::Geometry::Envelope_2D full_extent_;
  std::atomic<int> binds{0}, unbinds{0}, pauses{0};
  std::atomic<bool> refuse_bind{false};
  std::thread::id unbind_thread;
  // Each hook yields this many times, as a layer's own work would take a
  // while; overlapping counts hooks that began while another ran.
  std::atomic<int> hook_yields{0}, overlapping{0};

protected:
  bool on_bind_to_map_() override
  {
    const In_hook in(*this);
    ++binds;
    return !refuse_bind;
  }
  void on_unbind_from_map_() override
  {
    const In_hook in(*this);
    ++unbinds;
    unbind_thread = std::this_thread::get_id();
  }

private:
  struct In_hook {
    explicit In_hook(Test_layer& l) : layer(l)
    {
      if (layer.in_hook_++ > 0)
        ++layer.overlapping;
      for (int i = layer.hook_yields; i > 0; --i)
        std::this_thread::yield();
    }
    ~In_hook() { --layer.in_hook_; }
    In_hook(const In_hook&) = delete;
    In_hook& operator=(const In_hook&) = delete;
    Test_layer& layer;
  };
  std::atomic<int> in_hook_{0};

  bool wraps_;
};

// A layer that is not two-dimensional.
class Plain_layer : public mr::Layer {};

} // namespace map_renderer_test
