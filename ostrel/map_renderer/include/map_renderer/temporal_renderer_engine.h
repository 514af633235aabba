// The link between a graphics layer and the temporal renderer drawing it:
// the layer's content-changed notifications reach the engine, which keeps
// the ids until the layer's next pass re-symbolises those graphics. The
// engine holds both the layer and the renderer weakly, so neither is kept
// alive by the other through it.
#pragma once

#include "map_renderer/graphics_pipeline/graphics_container.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Layer;
class Temporal_renderer;

class Temporal_renderer_engine {
  struct Private_key {};

public:
  // The graphics waiting to be re-symbolised: every graphic when `all`.
  struct Pending {
    bool all = false;
    std::vector<int> added;
    std::vector<int> updated;
    std::vector<int> removed;
  };

  static std::shared_ptr<Temporal_renderer_engine> create(const std::shared_ptr<Layer>& layer,
                                                          const std::shared_ptr<Temporal_renderer>& renderer);
  Temporal_renderer_engine(Private_key, const std::shared_ptr<Layer>& layer,
                           const std::shared_ptr<Temporal_renderer>& renderer);
  virtual ~Temporal_renderer_engine() = default;

  // Called while the layer is locked: the ids are only recorded. A GPU
  // graphics layer's update pass covers all its graphics whatever the list.
  void on_temporal_graphics_added(const std::vector<int>& ids);
  void on_temporal_graphics_updated(const std::vector<int>& ids);
  void on_temporal_graphics_removed(const std::vector<int>& ids);

  // What was recorded since the last call, handed over and forgotten.
  Pending take_pending();

  // Empty once the other side is gone.
  std::shared_ptr<Layer> layer() const { return layer_.lock(); }
  std::shared_ptr<Temporal_renderer> renderer() const { return renderer_.lock(); }

private:
  std::weak_ptr<Layer> layer_;
  std::weak_ptr<Temporal_renderer> renderer_;
  bool all_graphics_layer_;
  std::mutex mutex_;
  Pending pending_;
};

// The content-changed observer a temporal renderer registers with its
// layer; it forwards every notification to the engine.
class Temporal_renderer_callback final : public Graphics_container::Content_changed_callback {
public:
  explicit Temporal_renderer_callback(std::shared_ptr<Temporal_renderer_engine> engine) : engine_(std::move(engine))
  {
  }
  ~Temporal_renderer_callback() = default;

  void on_graphics_added(const std::vector<int>& ids) override { engine_->on_temporal_graphics_added(ids); }
  void on_graphics_updated(const std::vector<int>& ids) override { engine_->on_temporal_graphics_updated(ids); }
  void on_graphics_removed(const std::vector<int>& ids) override { engine_->on_temporal_graphics_removed(ids); }

  const std::shared_ptr<Temporal_renderer_engine>& engine() const { return engine_; }

private:
  std::shared_ptr<Temporal_renderer_engine> engine_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
