// The renderer of time-stamped observations in a graphics layer: each
// graphic is one observation of a track. Every observation gets the
// observation renderer's symbol, the latest one of a track (the engine
// marks it with the attribute "latest") the latest-observation renderer's,
// and an application's ager may change a symbol by the observation's time.
// Grouping into tracks, track lines and the "latest" marks are the work of
// the engine made when the renderer is bound to a layer. The JSON form is
// written for the services' sake and never read.
#pragma once

#include "map_renderer/renderer.h"
#include "map_renderer/time_extent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

class Temporal_renderer_callback;
class Temporal_renderer_engine;

// Supplied by applications: changes an observation's symbol by its time.
class Symbol_interpolator {
public:
  virtual ~Symbol_interpolator() = default;
  // May replace the symbol.
  virtual void interpolate(const std::shared_ptr<Graphic_base>& graphic,
                           std::shared_ptr<Symbol>& symbol, const Time_extent& extent,
                           std::int64_t time_stamp) = 0;
  virtual std::string to_JSON() const = 0;
};

class Temporal_renderer final : public Renderer,
                                public std::enable_shared_from_this<Temporal_renderer> {
  struct Private_key {};

public:
  static std::shared_ptr<Temporal_renderer> create();

  explicit Temporal_renderer(Private_key);
  // Shares the sub-renderers and the ager; never the engine or callback.
  Temporal_renderer(const Temporal_renderer& other);
  // Keeps the target's rotation, engine and callback.
  Temporal_renderer& operator=(const Temporal_renderer& other);
  ~Temporal_renderer() override;

  const std::shared_ptr<Renderer>& observation_renderer() const { return observation_renderer_; }
  const std::shared_ptr<Renderer>& latest_observation_renderer() const { return latest_renderer_; }
  const std::shared_ptr<Renderer>& track_renderer() const { return track_renderer_; }
  const std::shared_ptr<Symbol_interpolator>& symbol_ager() const { return ager_; }
  const std::string& track_id_field() const { return track_id_field_; }
  const std::string& time_stamp_field() const { return time_stamp_field_; }
  const Time_extent& time_extent() const { return time_extent_; }
  const std::shared_ptr<Temporal_renderer_engine>& engine() const { return engine_; }

  void set_observation_renderer(const std::shared_ptr<Renderer>& renderer)
  {
    observation_renderer_ = renderer;
  }
  void set_latest_observation_renderer(const std::shared_ptr<Renderer>& renderer)
  {
    latest_renderer_ = renderer;
  }
  void set_track_renderer(const std::shared_ptr<Renderer>& renderer) { track_renderer_ = renderer; }
  void set_symbol_ager(const std::shared_ptr<Symbol_interpolator>& ager) { ager_ = ager; }
  void set_track_id_field(const std::string& field) { track_id_field_ = field; }
  // The engine's: the map's time window and the layer's start-time field.
  void set_time_extent_(const Time_extent& extent) { time_extent_ = extent; }
  void set_time_stamp_field_(const std::string& field) { time_stamp_field_ = field; }

  // Nothing is read: the renderer stays as it is.
  void from_JSON(const std::string&) override {}
  void from_JSON(Common::JSON_parser&) override {}
  std::string to_JSON() const override;
  std::shared_ptr<Renderer> clone() const override;

  // Changes nothing, neither in the renderer nor in the graphic, so that
  // every reader of one graphic gets the same answer.
  std::shared_ptr<Symbol> get_symbol(const std::shared_ptr<Graphic_base>& graphic) const override;
  Geometry::Envelope_2D get_symbol_envelope() const override { return {0, 0, 0, 0}; }
  // Rows are not drawn by this kind: always the empty symbol.
  const std::shared_ptr<Symbol>& get_symbol(const Geodatabase::Cursor&,
                                            const std::unordered_set<std::string>&) const override
  {
    return no_row_symbol_();
  }
  bool uses_attributes(const Graphic_attributes&) const override { return false; }
  bool uses_attribute(const std::string&) const override { return false; }
  void get_symbols_(std::list<std::shared_ptr<Symbol>>&) const override {}
  void query_symbols_(std::list<std::shared_ptr<Symbol>>&) override {}

  // For a graphics container: makes the engine and registers the callback
  // (std::bad_weak_ptr for a renderer not held by a shared pointer); a GPU
  // graphics layer is then re-symbolised whole. Other layers: nothing.
  void on_bind_to_layer(const std::shared_ptr<Layer>& layer) override;
  // Removes the callback; the engine stays until the next binding.
  void on_unbind_from_layer(const std::shared_ptr<Layer>& layer) override;

  // Whether an attribute value marks the latest observation: true, text
  // equal to "true" in any case, or any other value that is not 0.
  static bool is_latest_mark(const Variant& value);

private:
  std::shared_ptr<Renderer> observation_renderer_;
  std::shared_ptr<Renderer> latest_renderer_;
  std::shared_ptr<Renderer> track_renderer_;
  std::shared_ptr<Symbol_interpolator> ager_;
  std::string track_id_field_;
  std::string time_stamp_field_;
  Time_extent time_extent_;
  std::shared_ptr<Temporal_renderer_callback> callback_;
  std::shared_ptr<Temporal_renderer_engine> engine_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
