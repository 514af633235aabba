// What the temporal renderer engine needs of the graphics layer it serves.
// Both graphics layers keep observations, but they draw them differently:
// the canvas layer redraws areas and builds track lines at every drawing,
// the GPU layer rebuilds a graphic's sequences and keeps its track lines.
// The engine works through this interface only, so either layer can host
// it. Every call but run_observation_pass_ is made while the layer's own
// graphics lock is held by the caller (a pass the engine runs on a
// content-changed notification through run_observation_pass_, or the
// layer's own drawing pass), so none of them may take that lock again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "map_renderer/time_extent.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic;
class Renderer;

class Temporal_observation_layer {
public:
  using Graphic_set = std::unordered_set<std::shared_ptr<Graphic>>;
  using Visitor = std::function<void(const std::shared_ptr<Graphic>&)>;

  // Runs the engine's pass for a content-changed notification with the
  // layer's graphics lock held for writing. Notifications come once the
  // change that made them has let the lock go, so the pass takes it here.
  virtual void run_observation_pass_(const std::function<void()>& pass) = 0;
  // The layer's renderer, read without the graphics lock.
  virtual std::shared_ptr<Renderer> observation_renderer_() const = 0;
  virtual std::string observation_start_field_() const = 0;
  virtual std::string observation_end_field_() const = 0;
  virtual std::int64_t observation_time_offset_() const = 0;
  // The map's time window; unbounded while the layer is unbound.
  virtual Time_extent observation_time_extent_() const = 0;
  // Every held graphic, in drawing order.
  virtual void visit_observations_(const Visitor& visit) const = 0;
  // Whether the graphic is drawn for the time window: visible and in it.
  virtual bool observation_shown_(const Graphic& graphic, const Time_extent& extent) const = 0;
  // Null for an id the layer does not hold.
  virtual std::shared_ptr<Graphic> find_observation_(int id) const = 0;
  // The graphics' symbols may have changed: draw them again (one call for
  // all that one pass touched). Graphics the layer adds it draws without
  // being asked: the engine asks only for those whose mark moved and for
  // the track neighbours of added ones.
  virtual void redraw_observations_(const std::vector<std::shared_ptr<Graphic>>& graphics) = 0;
  virtual void redraw_all_observations_() = 0;
  // The latest observation of every track as the last pass found it.
  virtual Graphic_set& latest_observations_() = 0;
  // Layers that keep track lines between passes get each changed line
  // here (a null line: the track has no observation left). Layers that
  // build them while drawing answer false and are never told.
  virtual bool keeps_track_lines_() const { return false; }
  virtual void track_line_changed_(const std::string& /*track*/,
                                   const std::shared_ptr<Graphic>& /*line*/)
  {
  }

protected:
  ~Temporal_observation_layer() = default;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
