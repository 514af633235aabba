// The link between a graphics layer and the temporal renderer drawing it.
// Each graphic is an observation of a track: the engine groups a layer's
// observations by track id, orders them by start time, marks each track's
// latest observation with the attribute "latest" (and takes the mark off
// the one that stops being latest), asks the layer to draw again what
// changes symbol and builds the track lines. It reaches the layer through
// Temporal_observation_layer; a layer without that interface gets its
// changes recorded until it takes them (take_pending). The engine holds
// the layer and the renderer weakly, so neither is kept alive by the other
// through it.
//
// Threads: the engine has no lock of its own for the passes. A pass for a
// content notice runs on the thread that tells the layer's notices (the
// changing thread), once the change has let the layer's graphics lock go:
// the pass takes that lock for writing through the host's
// run_observation_pass_. The layer's drawing pass runs it under the same
// lock. The lock serialises them.
#pragma once

#include "map_renderer/canvas_layer.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Layer;
class Temporal_observation_layer;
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

  static std::shared_ptr<Temporal_renderer_engine>
  create(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Temporal_renderer>& renderer);
  Temporal_renderer_engine(Private_key, const std::shared_ptr<Layer>& layer,
                           const std::shared_ptr<Temporal_renderer>& renderer);
  virtual ~Temporal_renderer_engine() = default;

  // One track: its observations by start time (then draw index and id).
  struct Track {
    std::vector<std::shared_ptr<Graphic>> observations;
  };
  using Tracks = std::map<std::string, Track>;
  using Graphic_set = std::unordered_set<std::shared_ptr<Graphic>>;

  // Called from the layer's notices, the layer's lock not held. A layer
  // that hosts the engine has the pass run at once under its lock; any
  // other only has the ids recorded (a GPU graphics layer's update covers
  // all its graphics whatever the list).
  void on_temporal_graphics_added(const std::vector<int>& ids);
  void on_temporal_graphics_updated(const std::vector<int>& ids);
  void on_temporal_graphics_removed(const std::vector<int>& ids);

  // What was recorded since the last call, handed over and forgotten.
  Pending take_pending();

  // The layer's shown observations grouped by track, with each track's
  // latest observation. Nothing without a temporal renderer.
  void arrange_graphics(Graphic_set& latest, Tracks& tracks);

  // The drawing pass of a canvas layer with tracks: the track lines first,
  // then the layer's graphics, with the latest observations marked. The
  // caller holds the layer's map binding; the pass takes the layer's
  // graphics lock for writing, since it marks graphics.
  void load_items_for_display_with_tracks_latest_graphics_gcl_(
      Canvas_layer::Item::Queue& queue,
      const std::shared_ptr<Canvas_layer::Render_properties>& request,
      const std::vector<Geometry::Envelope_2D>& envelopes);

  // Empty once the other side is gone.
  std::shared_ptr<Layer> layer() const { return layer_.lock(); }
  std::shared_ptr<Temporal_renderer> renderer() const { return renderer_.lock(); }

private:
  // The layer as the engine's host and the renderer, both alive, with the
  // renderer told the time window and time field; false when either is
  // gone or the renderer is not temporal.
  bool begin_pass_(std::shared_ptr<Layer>& layer, Temporal_observation_layer*& host,
                   std::shared_ptr<Temporal_renderer>& renderer, Time_extent& extent);
  // Moves the "latest" marks from the old set to the new one and adds the
  // graphics whose mark changed to those to redraw; the new set becomes
  // the layer's.
  void settle_latest_(Temporal_observation_layer& host, Graphic_set latest,
                      std::vector<std::shared_ptr<Graphic>>& redraw);
  // A line through the track's point observations; empty paths for none.
  static std::shared_ptr<Geometry::Geometry> track_polyline_(const Track& track);
  void update_kept_track_lines_(Temporal_observation_layer& host, const Temporal_renderer& renderer,
                                const Tracks& tracks);
  // A content-changed notification's pass, under the layer's lock while
  // the layer's renderer is still this engine's: the latest marks settled,
  // `draw` given the tracks and the graphics to redraw, the kept track
  // lines updated.
  void observation_pass_(
      Temporal_observation_layer& host,
      const std::function<void(const Tracks&, std::vector<std::shared_ptr<Graphic>>&)>& draw);

  std::weak_ptr<Layer> layer_;
  std::weak_ptr<Temporal_renderer> renderer_;
  bool all_graphics_layer_;
  std::mutex mutex_;
  Pending pending_;
  // Lines of layers that keep them between passes, by track id.
  std::map<std::string, std::shared_ptr<Graphic>> track_lines_;
};

// The content-changed observer a temporal renderer registers with its
// layer; it forwards every notification to the engine.
class Temporal_renderer_callback final : public Graphics_container::Content_changed_callback {
public:
  explicit Temporal_renderer_callback(std::shared_ptr<Temporal_renderer_engine> engine)
      : engine_(std::move(engine))
  {
  }
  ~Temporal_renderer_callback() = default;

  void on_graphics_added(const std::vector<int>& ids) override
  {
    engine_->on_temporal_graphics_added(ids);
  }
  void on_graphics_updated(const std::vector<int>& ids) override
  {
    engine_->on_temporal_graphics_updated(ids);
  }
  void on_graphics_removed(const std::vector<int>& ids) override
  {
    engine_->on_temporal_graphics_removed(ids);
  }

  const std::shared_ptr<Temporal_renderer_engine>& engine() const { return engine_; }

private:
  std::shared_ptr<Temporal_renderer_engine> engine_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
