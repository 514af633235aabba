// The graphics layer drawn on the CPU: the same graphics by id as the GPU
// graphics layer, kept in drawing order (draw index, then the order they
// were stored) and handed to the canvas renderer as items. Symbols are not
// measured one by one: the layer keeps one fringe, the union of every
// symbol's reach around its anchor, to grow redraw areas, display tests
// and hit tests. Hit tests are geometric only, walking the graphics from
// the top down. A temporal renderer draws through its engine, which builds
// track lines and finds each track's latest observation.
//
// Threads: every operation may be called from any thread. One read-write
// lock guards the graphics: queries, drawing passes and hit tests read
// together, changes (and drawing passes with a temporal renderer, which
// mark the latest observations) write alone. The lock is not re-entrant
// for a writer, and no callback runs inside it: content-changed callbacks
// are told once the change has let it go (as Graphics_container says), so
// a callback may read or change the layer, and a temporal renderer's pass
// on a notice takes the lock for writing itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/read_write_lock.h"
#include "geometry/envelope_2d.h"
#include "map_renderer/canvas_layer.h"
#include "map_renderer/geometry_type.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"
#include "map_renderer/graphics_pipeline/graphics_container_label_data_source.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/labelable.h"
#include "map_renderer/symbol_resource_bind.h"
#include "map_renderer/temporal_observation_layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphics_canvas_index;
class Renderer;
class Symbol;

class Graphics_canvas_layer final : public Canvas_layer,
                                    public Labelable<2>,
                                    public Hit_testable,
                                    public Symbol_resource_bind,
                                    public Graphics_container,
                                    public Temporal_observation_layer {
  struct Private_key {};

public:
  // The key graphics are kept and drawn by, smallest first: the first entry
  // is drawn at the bottom. The layer's own entries have time 0; the
  // temporal engine orders observations by their start time here.
  struct Draw_order {
    std::int64_t time = 0;
    std::int32_t draw_index = 0;
    std::int32_t id = -1;

    bool operator<(const Draw_order& o) const
    {
      if (time != o.time)
        return time < o.time;
      if (draw_index != o.draw_index)
        return draw_index < o.draw_index;
      return id < o.id;
    }
    bool operator==(const Draw_order& o) const
    {
      return time == o.time && draw_index == o.draw_index && id == o.id;
    }
  };
  using Graphics_map = std::multimap<Draw_order, std::shared_ptr<Graphic>>;

  static std::shared_ptr<Graphics_canvas_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  Graphics_canvas_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback);
  ~Graphics_canvas_layer() override;

  // Canvas layer.
  Geometry::Envelope_2D get_fringe() const override;
  bool has_selection() const override;
  bool is_drawable_() const override;
  void load_items_for_display_(Item::Queue& queue,
                               const std::shared_ptr<Render_properties>& request,
                               const std::vector<Geometry::Envelope_2D>& envelopes) override;
  void load_items_for_display_(Item::Queue& queue,
                               const std::shared_ptr<Render_properties>& request) override;

  // Hit tests: every request is answered geometrically.
  using Hit_testable::hit_test;
  std::shared_ptr<Hit_test_request> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                             Callback callback, unsigned max_results) override;
  std::vector<std::int64_t> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                     unsigned max_results) override;
  void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) override;

  // Graphics container.
  void initialize(std::shared_ptr<Spatial_reference> sr,
                  const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                  const Geometry::Envelope_2D* full_extent) override;
  void set_renderer(const std::shared_ptr<Renderer>& renderer) override;
  std::shared_ptr<Renderer> renderer() const override;
  bool has_renderer() const override;
  // A null graphic is not stored: -1.
  int add_graphic(const std::shared_ptr<Graphic>& graphic) override;
  // Null graphics in the list are stored as none and keep id -1.
  void add_graphics(const std::vector<std::shared_ptr<Graphic>>& graphics, int& first_id,
                    int& last_id) override;
  std::size_t graphics_count() const override;
  bool has_graphic(int id) const override;
  std::vector<int> get_graphics_ids() const override;
  std::shared_ptr<Graphic> graphic(int id) const override;
  std::vector<std::shared_ptr<Graphic>> get_graphics() const override;
  void replace_graphic(int id, const std::shared_ptr<Graphic>& graphic) override;
  // Null_ptr_exception for a null graphic in the map, before anything changes.
  void replace_graphics(const std::map<int, std::shared_ptr<Graphic>>& graphics) override;
  void remove_graphic(int id) override;
  void remove_graphics(const std::vector<int>& ids) override;
  void remove_all_graphics() override;
  bool is_graphic_visible(int id) const override;
  void set_graphic_visibility(int id, bool visible) override;
  int graphic_draw_index(int id) const override;
  void set_graphic_draw_index(int id, int draw_index) override;
  std::optional<int> highest_draw_index_in_use() const override;
  std::optional<int> lowest_draw_index_in_use() const override;
  std::shared_ptr<Symbol> selection_symbol() const override;
  void set_selection_symbol(const std::shared_ptr<Symbol>& symbol) override;
  bool is_graphic_selected(int id) const override;
  void select_graphic(int id, bool selected) override;
  using Graphics_container::select_graphics;
  void select_graphics(const std::vector<int>& ids, bool append) override;
  bool selectable() const override { return selectable_; }
  void set_selectable(bool selectable) override;
  std::vector<int> get_selected_graphic_ids() const override;
  void un_select_all_graphics() override;
  void move_graphic(int id, double x, double y) override;
  Variant get_attribute(int id, const std::string& name) const override;
  void set_attribute(int id, const std::string& name, const Variant& value,
                     Symbology_hint hint) override;
  Graphic_attributes get_attributes(int id) const override;
  void set_attributes(int id, const Graphic_attributes& attributes, Symbology_hint hint,
                      bool replace) override;
  bool has_attribute(int id, const std::string& name) const override;
  void remove_attribute(int id, const std::string& name) override;
  void remove_attributes(int id, const std::set<std::string>& names) override;
  int symbol_type(int id) const override;
  std::shared_ptr<Symbol> query_symbol(int id) const override;
  std::shared_ptr<Symbol> query_symbol_if_present(int id) const override;
  void set_symbol(int id, const std::shared_ptr<Symbol>& symbol) override;
  int geometry_type(int id) const override;
  std::shared_ptr<Geometry::Geometry> get_geometry(int id) const override;
  // The graphic read under one hold of the lock, so that one removed
  // meanwhile is found gone rather than failing half way; the symbol is
  // left to query_symbol.
  bool read_for_labels(int id, bool& visible, std::shared_ptr<Geometry::Geometry>& geometry,
                       std::shared_ptr<Symbol>& symbol, const std::vector<std::string>& names,
                       std::vector<Variant>& values) const override;
  void set_geometry(int id, const std::shared_ptr<Geometry::Geometry>& geometry) override;
  void set_info_template(int id, const std::string& name, const std::string& text) override;
  std::pair<std::string, std::string> info_template(int id) const override;
  std::string info_template_name(int id) const override;
  std::string info_template_string(int id) const override;
  void set_geometry_type(Geometry_type type) override;
  Geometry_type geometry_type() const override;
  std::string start_time_field() const override;
  void set_start_time_field(const std::string& name) override;
  std::string end_time_field() const override;
  void set_end_time_field(const std::string& name) override;
  std::int64_t time_offset() const override;
  void set_time_offset(std::int64_t offset) override;
  bool graphic_intersects_time_extent(int id, const Time_extent& extent) const override;

  // A fetched picture reaches the symbols waiting for it; the graphics
  // drawn with them are drawn again.
  void bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                      const std::shared_ptr<HAL::Image_ARGB_32>& image) override;

  // Queues the items of the given graphics for one drawing pass, under
  // the read lock.
  void load_items_for_display_private_(Item::Queue& queue,
                                       const std::shared_ptr<Render_properties>& request,
                                       const std::vector<Geometry::Envelope_2D>& envelopes,
                                       const Graphics_map& graphics);
  // The rest are for callers that hold the graphics lock.
  void queue_items_locked_(Item::Queue& queue, const Render_properties* request,
                           const Graphics_map& graphics);
  // Whether the graphic's time span meets the extent; true while time
  // filtering is off.
  bool test_time_extent_(const Graphic& graphic, const Time_extent& extent) const;
  // The geometry's envelope grown by its symbol's reach; scale is map units
  // per point (get_fringe_scale_).
  Geometry::Envelope_2D get_graphic_envelope_(const std::shared_ptr<Graphic>& graphic,
                                              double scale) const;
  bool graphic_intersects_display_(const std::shared_ptr<Graphic>& graphic) const;
  // Under the write lock.
  void recalc_fringe_();
  std::vector<std::int64_t> hit_test_(Hit_test_request_details& request,
                                      const std::shared_ptr<Display_properties>& display);
  const Graphics_map& graphics_() const { return graphics_map_; }

  // The temporal engine's passes on content notices, under the write lock.
  void run_observation_pass_(const std::function<void()>& pass) override;
  // The temporal engine's view of the layer (graphics lock held).
  std::shared_ptr<Renderer> observation_renderer_() const override { return renderer_; }
  std::string observation_start_field_() const override { return start_time_field_; }
  std::string observation_end_field_() const override { return end_time_field_; }
  std::int64_t observation_time_offset_() const override { return time_offset_; }
  Time_extent observation_time_extent_() const override;
  void visit_observations_(const Visitor& visit) const override;
  bool observation_shown_(const Graphic& graphic, const Time_extent& extent) const override;
  std::shared_ptr<Graphic> find_observation_(int id) const override;
  void redraw_observations_(const std::vector<std::shared_ptr<Graphic>>& graphics) override;
  void redraw_all_observations_() override;
  Graphic_set& latest_observations_() override { return latest_graphics_; }

protected:
  bool on_bind_to_map_() override;
  void on_unbind_from_map_() override;
  void on_visibility_changed_() override;
  void on_opacity_changed_() override;
  void on_max_scale_changed_() override;
  void on_min_scale_changed_() override;

  // Labels placed by the map's label engine (the labels-enabled switch is
  // the Labelable base's).
  std::shared_ptr<Engine> label_engine_() override;
  int register_label_data_source_(const std::shared_ptr<Engine>& engine) override;
  void un_register_label_data_source_(const std::shared_ptr<Engine>& engine) override;
  bool query_visibility_() const override;
  float query_opacity_() const override;
  std::pair<double, double> query_scale_range_() const override;

private:
  using Id_map = std::unordered_map<int, Graphics_map::iterator>;

  std::shared_ptr<Graphics_canvas_layer> self_();
  void load_(Item::Queue& queue, const std::shared_ptr<Render_properties>& request,
             const std::vector<Geometry::Envelope_2D>& envelopes);
  // Throws Invalid_argument_exception "Invalid graphic ID!".
  Graphics_map::iterator find_(int id) const;
  // Stores under the id (-1: a new one); -1 (nothing stored) when the id
  // is taken or the layer holds the graphic already.
  int store_(const std::shared_ptr<Graphic>& graphic, int id = -1);
  // True when a symbol was involved (the fringe must be recomputed).
  bool replace_(int id, const std::shared_ptr<Graphic>& graphic);
  void erase_(Graphics_map::iterator entry);
  std::shared_ptr<Symbol> effective_symbol_(const std::shared_ptr<Graphic>& graphic) const;
  bool temporal_drawing_() const;
  // Whether the graphic's time span meets the extent, filtering or not.
  bool span_meets_(const Graphic& graphic, const Time_extent& extent) const;
  void merge_fringe_(const Geometry::Envelope_2D& envelope);
  // Keeps the graphic's place in the hit tests' index.
  void reindex_(int id, const Graphic& graphic);

  mutable Common::Read_write_lock lock_;
  std::shared_ptr<Renderer> renderer_;
  // Read lock-free by the canvas machinery, so kept behind its own mutex.
  mutable std::mutex fringe_mutex_;
  Geometry::Envelope_2D fringe_{0, 0, 0, 0};
  Graphics_map graphics_map_;
  Id_map id_map_;
  std::unique_ptr<Graphics_canvas_index> index_;
  std::unordered_set<int> selected_ids_;
  std::atomic<bool> has_selection_{false};
  std::shared_ptr<Symbol> selection_symbol_;
  Geometry_type geometry_type_{};
  std::atomic<bool> selectable_{true};
  Graphic_set latest_graphics_;
  std::string start_time_field_;
  std::string end_time_field_;
  std::int64_t time_offset_ = 0;
  Graphics_label_registration label_registration_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
