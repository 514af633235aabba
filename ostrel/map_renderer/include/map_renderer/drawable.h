// What the map draws: everything in its list of drawables, layers and the
// special layers alike. A pulse prepares each drawable for the view (away
// from the render thread) and may leave it render properties; the draw then
// replays it with them. While a drawable is in a drawables list it holds a
// map-binding lock, so its layer cannot be unbound under a draw.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
}
namespace Map_renderer {

class Display_properties;
class Map;
class Spatial_reference;

class Drawable {
public:
  // What a prepare leaves for the draw that follows.
  class Render_properties {
  public:
    virtual ~Render_properties() = default;
  };

  // Locks the drawable's map binding for as long as it lives.
  class Layer_to_map_binding_locker {
  public:
    explicit Layer_to_map_binding_locker(std::shared_ptr<Drawable> drawable);
    ~Layer_to_map_binding_locker();
    Layer_to_map_binding_locker(const Layer_to_map_binding_locker&) = delete;
    Layer_to_map_binding_locker& operator=(const Layer_to_map_binding_locker&) = delete;

  private:
    std::shared_ptr<Drawable> drawable_;
  };

  // Needs render properties even when the view did not change.
  virtual bool render_properties_required() const { return false; }
  virtual bool check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr) = 0;
  // True when the drawable needs a redraw; may fill the render properties.
  virtual bool prepare(std::shared_ptr<Render_properties>& render_properties,
                       const std::shared_ptr<Display_properties>& display_properties) = 0;
  virtual void draw(const std::shared_ptr<HAL::Device>& device,
                    const std::shared_ptr<Render_properties>& render_properties,
                    const std::shared_ptr<Display_properties>& display_properties) = 0;
  virtual void release_graphics_hardware_resources() = 0;
  virtual void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device) = 0;
  virtual void lock_drawable_to_map_binding_() = 0;
  virtual void unlock_drawable_to_map_binding_() = 0;
  virtual void bind_drawable_to_map_(const std::shared_ptr<Map>&)
  {
    lock_drawable_to_map_binding_();
  }
  virtual void unbind_drawable_from_map_() { unlock_drawable_to_map_binding_(); }
  // Work still in progress (tiles being fetched, say).
  virtual bool processing_() { return false; }

protected:
  // Owned through shared pointers of the concrete type only.
  ~Drawable() = default;
};

// A drawable that draws in any spatial reference, never asks for a redraw
// and holds no GPU objects; what draws overrides the rest.
class Quiet_drawable : public Drawable {
public:
  bool check_spatial_reference(const std::shared_ptr<Spatial_reference>&) override { return true; }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<Display_properties>&) override
  {
    return false;
  }
  void draw(const std::shared_ptr<HAL::Device>&, const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<Display_properties>&) override
  {
  }
  void release_graphics_hardware_resources() override {}
  void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>&) override {}

protected:
  ~Quiet_drawable() = default;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
