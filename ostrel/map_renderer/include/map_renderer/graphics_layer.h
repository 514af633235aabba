// The GPU graphics layer: application graphics kept by id and drawn on the
// GPU. Every graphic becomes drawing sequences in one graphic buffer per
// layer. Changes only record which graphic needs which work; a task on the
// engine's scheduler builds sequences in batches of at most 20 ms, so adding
// many graphics never blocks the caller, and the render thread draws what
// the buffer holds each frame (through the map's offscreen buffer while the
// layer is translucent).
//
// Locks, in the order they may be held: the container's notice order
// (while anyone listens, from before a change until its notices are told),
// the map binding, the layer mutex, the Labelable mutex, the graphic
// buffer's own locks, the hit-test queue. Content-changed callbacks run on
// the changing thread once the layer mutex is let go, in the order of the
// changes, and may call back into the layer. Unbinding ends the update
// task's chain, dropping a task that has not started and waiting for one
// that has, so that no task of the layer builds for a binding that has
// gone. Pausing the map stops the chain the same way but keeps the queue,
// which waits until the map resumes: no batch builds while the map lets its
// GPU resources go. From one of the engine's own tasks a dropped task is
// not waited for: with a single worker it is queued behind the one that
// unbinds or pauses.
//
// The label layer derives from it and builds its sequences at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pplx/pplxtasks.h>

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"
#include "map_renderer/graphics_pipeline/graphics_container_label_data_source.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/label_visibility_control.h"
#include "map_renderer/labelable.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/node_recycler.h"
#include "map_renderer/symbol_resource_bind.h"

namespace Wexo_ostrel {
namespace HAL {
class Device;
}
namespace Map_renderer {

class Graphic_buffer;
class Renderer;
class Sequence_factory;
class Symbol;

// What transform_graphic applies, each item only with its flag set.
struct Transform_info {
  enum Flags : std::uint32_t { location_flag = 1, angle_flag = 2, scale_flag = 4, alpha_flag = 8 };

  float rotation_angle = 0.0f; // degrees
  float scale_factor = 1.0f;
  // Kept equal to the location by the graphic animator; not read here.
  Geometry::Point_2D point{0.0, 0.0};
  std::uint8_t alpha = 255;
  Geometry::Point_2D location{0.0, 0.0}; // map coordinates
  std::uint32_t flags = 0;
};

class Graphics_layer : public Layer_2D_drawable,
                       public Labelable<2>,
                       public Hit_testable,
                       public Graphics_container,
                       public Symbol_resource_bind,
                       public Label_visibility_control {
  struct Private_key {};

public:
  enum Sequence_update_type : int { none = 0, create_or_replace = 1, refresh_scale_dependent = 2 };
  enum Marker_transformation_anchor : int { marker_offset = 0, graphic_location = 1 };

  // Update mode 1 (the default) becomes 0, a plain graphic buffer, when
  // the first buffer is made.
  static std::shared_ptr<Graphics_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback, int buffer_update_mode = 1);
  Graphics_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback,
                 int buffer_update_mode)
      : Graphics_layer(std::move(callback), buffer_update_mode)
  {
  }
  ~Graphics_layer() override;

  // Invalid_call_exception "Layer has already been initialized!" the
  // second time. Each may be null.
  void initialize(std::shared_ptr<Spatial_reference> sr,
                  const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                  const Geometry::Envelope_2D* extent) override;
  // Null unless the extent given has a positive width and height.
  const Geometry::Envelope_2D* full_extent() const override;

  // Hit tests, topmost first (higher draw index, then higher id).
  using Hit_testable::hit_test;
  // Internal_error_exception "Graphics layer is not bound to a map" when
  // unbound; nothing is queued then.
  std::shared_ptr<Hit_test_request> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                             Callback callback, unsigned max_results) override;
  std::vector<std::int64_t> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                     unsigned max_results) override;
  void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) override;

  // The graphics by id. Unknown ids throw Invalid_argument_exception
  // "Invalid graphic ID!" (remove_graphic: Internal_error_exception). A
  // graphic object held by a container already is refused with
  // Invalid_argument_exception "Graphic is already in a container!"; add a
  // clone instead.
  void set_renderer(const std::shared_ptr<Renderer>& renderer) override;
  std::shared_ptr<Renderer> renderer() const override;
  bool has_renderer() const override;
  int add_graphic(const std::shared_ptr<Graphic>& graphic) override;
  void add_graphics(const std::vector<std::shared_ptr<Graphic>>& graphics, int& first_id,
                    int& last_id) override;
  std::size_t graphics_count() const override;
  bool has_graphic(int id) const override;
  std::vector<int> get_graphics_ids() const override;
  std::shared_ptr<Graphic> graphic(int id) const override;
  std::vector<std::shared_ptr<Graphic>> get_graphics() const override;
  void replace_graphic(int id, const std::shared_ptr<Graphic>& graphic) override;
  void replace_graphics(const std::map<int, std::shared_ptr<Graphic>>& graphics) override;
  void remove_graphic(int id) override;
  // Every id is checked first: one unknown id removes nothing.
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
  bool selectable() const override { return m_selectable; }
  void set_selectable(bool selectable) override { m_selectable = selectable; }
  std::vector<int> get_selected_graphic_ids() const override;
  void un_select_all_graphics() override;
  void move_graphic(int id, double x, double y) override;
  Variant get_attribute(int id, const std::string& name) const override;
  // The attribute as text (Variant::value_as_string), written into text
  // so that a caller's string, reused, takes it with no Variant copied.
  // Throws as get_attribute does.
  void get_attribute_text(int id, const std::string& name, std::string& text) const;
  void set_attribute(int id, const std::string& name, const Variant& value,
                     Symbology_hint hint) override;
  Graphic_attributes get_attributes(int id) const override;
  void set_attributes(int id, const Graphic_attributes& attributes, Symbology_hint hint,
                      bool replace) override;
  bool has_attribute(int id, const std::string& name) const override;
  void remove_attribute(int id, const std::string& name) override;
  void remove_attributes(int id, const std::set<std::string>& names) override;
  int symbol_type(int id) const override;
  // The symbol the graphic is drawn with.
  std::shared_ptr<Symbol> query_symbol(int id) const override;
  std::shared_ptr<Symbol> query_symbol_if_present(int id) const override;
  void set_symbol(int id, const std::shared_ptr<Symbol>& symbol) override;
  int geometry_type(int id) const override;
  std::shared_ptr<Geometry::Geometry> get_geometry(int id) const override;
  // The symbol is read only when it is the graphic's own or the selection
  // symbol and has no resources to bind: a renderer's choice and a
  // picture's binding are left to query_symbol.
  bool read_for_labels(int id, bool& visible, std::shared_ptr<Geometry::Geometry>& geometry,
                       std::shared_ptr<Symbol>& symbol, const std::vector<std::string>& names,
                       std::vector<Variant>& values) const override;
  // The batch is read here, under one hold of the mutex, and does not go
  // through read_for_labels: a layer that reads one graphic otherwise
  // overrides this too.
  void read_batch_for_labels(const int* ids, std::size_t count,
                             const std::vector<std::string>& names, const Label_read_hints& hints,
                             Label_read* out) const override;
  void set_geometry(int id, const std::shared_ptr<Geometry::Geometry>& geometry) override;
  void set_info_template(int id, const std::string& name, const std::string& text) override;
  std::pair<std::string, std::string> info_template(int id) const override;
  std::string info_template_name(int id) const override;
  std::string info_template_string(int id) const override;
  void set_geometry_type(Geometry_type type) override { m_geometry_type = type; }
  Geometry_type geometry_type() const override { return m_geometry_type; }
  std::string start_time_field() const override { return m_start_time_field; }
  void set_start_time_field(const std::string& name) override { m_start_time_field = name; }
  std::string end_time_field() const override { return m_end_time_field; }
  void set_end_time_field(const std::string& name) override { m_end_time_field = name; }
  std::int64_t time_offset() const override { return m_time_offset; }
  void set_time_offset(std::int64_t offset) override { m_time_offset = offset; }
  bool graphic_intersects_time_extent(int id, const Time_extent& extent) const override;

  // Changes that move, turn, scale or fade existing sequences in place.
  void set_graphic_alpha(int id, std::uint8_t alpha);
  // The graphic's alpha plus delta, clamped to 0..255; returns it.
  std::uint8_t set_graphic_alpha_delta(int id, int delta);
  virtual void rotate_graphic(int id, float degrees);
  virtual void scale_graphic(int id, float factor);
  virtual void transform_graphic(int id, const Transform_info& transform);
  void set_graphic_symbol_offset(int id, const Geometry::Point_2D& offset);
  void set_graphic_symbol_text(int id, const std::string& text);
  float get_graphic_rotation(int id) const;
  // NaN, NaN unless the graphic's own symbol is a marker.
  Geometry::Point_2D get_graphic_symbol_offset(int id) const;

  void set_marker_anchor_mode(Marker_transformation_anchor mode);
  Marker_transformation_anchor marker_anchor_mode() const;
  // Rebuilds every graphic's sequences.
  void regenerate_graphics();

  // 1: changes are built by the update task; 0: at once by the caller.
  int asynchronous_rebuild() const;
  void set_asynchronous_rebuild(int value);

  // Drawable.
  bool check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr) override;
  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& display_properties) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Render_properties>& render_properties,
            const std::shared_ptr<Display_properties>& display_properties) override;
  void release_graphics_hardware_resources() override;
  void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device) override;
  // Sequence work is queued or running.
  bool processing_() override;

  // A symbol picture arrived: the graphics waiting for it are rebuilt.
  void bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                      const std::shared_ptr<HAL::Image_ARGB_32>& image) override;

  void on_map_pause_() override;
  void on_map_unpause_() override;

  // Whether and within which scales the text of the graphics shows. While
  // the renderer has label settings of its own (the dictionary renderer),
  // these read and write the renderer's; the layer's own come back with a
  // renderer that has none. The next prepare applies a change.
  bool labels_visible() const override;
  void set_labels_visible(bool visible) override;
  double min_label_scale() const override;
  void set_min_label_scale(double scale) override;
  double max_label_scale() const override;
  void set_max_label_scale(double scale) override;

  // Observation for tests and diagnostics.
  std::shared_ptr<Graphic_buffer> graphic_buffer() const;
  std::size_t pending_sequence_updates() const;
  // An update task is scheduled or running.
  bool sequence_task_active() const;
  bool text_visible() const;
  // Graphics built since the layer was made: in full, and scale-dependent
  // refreshes.
  struct Build_counts {
    std::uint64_t full = 0;
    std::uint64_t scale_dependent = 0;
  };
  Build_counts build_counts() const;

protected:
  explicit Graphics_layer(std::shared_ptr<Spatial_reference_status_callback> callback,
                          int buffer_update_mode = 1);

  bool on_bind_to_map_() override;
  void on_unbind_from_map_() override;
  // Ends the update chain, as unbinding does.
  void on_map_gone_() override;
  void on_visibility_changed_() override;
  void on_opacity_changed_() override;
  void on_max_scale_changed_() override;
  void on_min_scale_changed_() override;

  std::shared_ptr<Engine> label_engine_() override;
  int register_label_data_source_(const std::shared_ptr<Engine>& engine) override;
  void un_register_label_data_source_(const std::shared_ptr<Engine>& engine) override;
  bool query_visibility_() const override;
  float query_opacity_() const override;
  std::pair<double, double> query_scale_range_() const override;

  // remove_graphic's removal under one hold of the layer mutex, for a
  // caller to whom an id gone meanwhile leaves nothing to do: false, and
  // nothing changed, when the id is not in the table.
  bool remove_graphic_if_present_(int id);
  // add_graphic under an id the caller took from take_graphic_id before
  // (a label layer hands its labels' ids out before it builds them).
  void add_graphic_as_(const std::shared_ptr<Graphic>& graphic, int id);
  // The same for a graphic its caller made and so knows as the graphic
  // `graphic_2d` is: no type is told at run time (a placed label).
  void add_graphic_as_(const std::shared_ptr<Graphic>& graphic,
                       std::shared_ptr<Graphic_2D> graphic_2d, int id);

  // Layer mutex held by the caller for everything below.
  std::shared_ptr<Graphic> get_graphic_by_id_(int id) const;
  std::shared_ptr<Graphic> try_get_graphic_by_id_(int id) const;
  // The same graphic without a reference taken, for a walk over many
  // graphics that holds the mutex throughout (a label layer's fade step).
  Graphic_2D* find_graphic_(int id) const;
  // read_for_labels of one graphic, the mutex held.
  bool read_for_labels_(int id, bool& visible, std::shared_ptr<Geometry::Geometry>& geometry,
                        std::shared_ptr<Symbol>& symbol, const std::vector<std::string>& names,
                        std::vector<Variant>& values) const;
  // One graphic of a batch (null: none), the mutex held: a point that is
  // not empty is read as its place alone, with the geometry left null,
  // and the hints are taken.
  bool read_for_label_batch_(const Graphic_2D* g, const std::vector<std::string>& names,
                             const Label_read_hints& hints, Label_read& read) const;
  // The symbol a label read hands over for a visible graphic; null where
  // query_symbol has more to do than pick one.
  const std::shared_ptr<Symbol>* label_symbol_pick_(const Graphic_2D& g) const;
  // Counts the graphics that left the table or were replaced in it: while
  // it stays the same, a pointer found by find_graphic_ still points at
  // that id's graphic (a label layer's fade step keeps them across steps).
  std::uint64_t graphics_departed_() const { return m_graphics_departed; }
  bool has_graphic_(int id) const { return m_graphics.count(id) != 0; }
  std::vector<int> graphic_ids_() const;
  void create_or_replace_sequences_for_graphic_async_(const std::shared_ptr<Graphic>& graphic,
                                                      Sequence_update_type type);
  void create_or_update_sequences_for_graphic_(const std::shared_ptr<Graphic>& graphic,
                                               Sequence_update_type type);
  // Under m_mutex: the buffer makes room for the sequences of `graphics`
  // graphics about to be built one after another.
  void expect_sequence_builds_(std::size_t graphics);
  void clear_pending_sequence_updates_();
  void clear_pending_sequence_updates_(const std::shared_ptr<Graphic>& graphic);
  void create_or_replace_all_graphic_sequences_();
  void refresh_all_scale_dependent_graphic_sequences_();
  std::shared_ptr<Symbol> query_symbol_for_graphic_(const std::shared_ptr<Graphic>& graphic) const;
  // The symbol query_symbol_for_graphic_ answers, where the graphic or the
  // layer holds it and it has no resources to bind; else null.
  const std::shared_ptr<Symbol>* held_symbol_for_graphic_(const Graphic& graphic) const;
  static bool has_resources_to_bind_(const Symbol& symbol);
  Geometry::Point_2D transformation_anchor_(const std::shared_ptr<Symbol>& symbol) const;
  Geometry::Point_2D transformation_anchor_(const std::shared_ptr<Graphic>& graphic) const;
  void replace_placeholder_sequences_(const Common::Fixed_128& glyph_id);
  void convert_line_sequences_to_map_coordinates_();
  // Shows or hides the text of every graphic; the caller holds m_mutex
  // and the map binding.
  void set_labels_visibility_(bool visible);
  // The renderer when it has label settings of its own, else null.
  std::shared_ptr<Label_visibility_control> renderer_label_control_() const;
  void filter_for_time_extent_();

  std::shared_ptr<Graphics_layer> self_();
  std::shared_ptr<const Graphics_layer> self_() const;
  void redraw_() { set_changed(true); }

  mutable std::mutex m_mutex;

private:
  using Graphics_table = std::unordered_map<
      int, std::shared_ptr<Graphic_2D>, std::hash<int>, std::equal_to<int>,
      Node_recycling_allocator<std::pair<const int, std::shared_ptr<Graphic_2D>>>>;

  void create_or_recreate_graphic_buffer_(const std::shared_ptr<Map>& map);
  void drop_factories_();
  // Builds one batch; false when the layer has no map to build for.
  bool sequence_update_batch_();
  // binding: the count of bindings when the task was started; serial:
  // the task's number among the layer's update tasks.
  void sequence_update_task_(std::uint64_t binding, std::uint64_t serial);
  void start_sequence_update_task_();
  // What becomes of the queued work when the update chain is stopped: an
  // unbinding drops it (the next binding queues every graphic again), a
  // pause holds it until the map resumes.
  enum class Queued_updates { dropped, held };
  // Empties or holds the queue, drops a scheduled update task that has not
  // started and waits until no update task is running (or, off the engine's
  // tasks, scheduled); returns with the layer mutex held, so that none can
  // start before the caller has finished. On the update task's own thread
  // it only empties or holds the queue, which ends that task's chain.
  std::unique_lock<std::mutex> stop_sequence_updates_(Queued_updates queued);
  // Lets go of what a pause held and starts a task for it.
  void resume_sequence_updates_();
  void select_graphic_(const std::shared_ptr<Graphic>& graphic, bool selected);
  void move_graphic_(const std::shared_ptr<Graphic>& graphic, double x, double y);
  void add_draw_index_(int draw_index);
  void remove_draw_index_(int draw_index);
  void recalc_draw_index_range_() const;
  void set_entry_selection_mode_(Graphic_2D& graphic) const;
  // Moves `graphic_2d` into the table; `graphic` is the same object as the
  // plain graphic the caller was handed, which the sequence build takes (a
  // converted copy would cost two atomic counts a graphic).
  void store_graphic_(std::shared_ptr<Graphic_2D> graphic_2d,
                      const std::shared_ptr<Graphic>& graphic, bool apply_time);
  void release_graphic_(const std::shared_ptr<Graphic>& graphic);
  void complete_hit_tests_();
  bool effectively_visible_() const;
  template <class Change>
  void changed_graphic_(int id, Change change);

  // The table's nodes, under m_mutex as the table is: a label layer's are
  // made on the labelling task and freed elsewhere.
  Node_recycler m_graphic_nodes;
  Graphics_table m_graphics{Graphics_table::allocator_type(m_graphic_nodes)};
  std::uint64_t m_graphics_departed = 0;
  std::shared_ptr<Graphic_buffer> m_buffer;
  std::shared_ptr<Sequence_factory> m_sequence_factory;
  std::shared_ptr<Sequence_factory> m_scale_dependent_sequence_factory;
  int m_buffer_type = 2;
  int m_buffer_update_mode;
  std::shared_ptr<Renderer> m_renderer;
  std::shared_ptr<Symbol> m_selection_symbol;
  Geometry::Envelope_2D m_full_extent;
  Geometry::Envelope_2D m_symbol_extent{0, 0, 0, 0};
  mutable std::optional<int> m_highest_draw_index;
  mutable std::optional<int> m_lowest_draw_index;
  bool m_text_visible = true;
  double m_units_per_pixel = 1.0;
  std::atomic<bool> m_selectable{true};
  std::atomic<bool> m_hardware_resources_initialized{false};
  double m_world_width = 0.0;
  bool m_wrap_around = false;
  std::atomic<bool> m_map_in_motion{false};
  Geometry_type m_geometry_type = static_cast<Geometry_type>(0x07000000);
  std::thread::id m_render_thread;
  std::weak_ptr<HAL::Device> m_device;
  bool m_resolution_changed_in_motion = false;
  bool m_lines_in_map_coordinates = false;
  Marker_transformation_anchor m_marker_anchor_mode = graphic_location;
  Time_extent m_time_extent;
  std::string m_start_time_field;
  std::string m_end_time_field;
  std::int64_t m_time_offset = 0;
  std::deque<std::shared_ptr<Graphic>> m_sequence_update_queue;
  std::unordered_map<int, Sequence_update_type> m_sequence_updates;
  pplx::task<void> m_sequence_update_task;
  // A task is scheduled or running and will look at the queue again. It
  // clears this under the mutex when it finds the queue empty, so work
  // queued at any moment is seen either by it or by a new task.
  bool m_sequence_task_active = false;
  // The active task has begun (it runs, or has run, on a worker). One that
  // has not may be dropped: it then finds itself inactive or superseded,
  // by the count of tasks started, and does nothing.
  bool m_sequence_task_started = false;
  // The map is paused: changes are queued, but no task starts until the
  // map resumes (or the layer is bound again).
  bool m_sequence_updates_held = false;
  std::uint64_t m_sequence_tasks = 0;
  // Bindings so far. A task that found no map goes on only when a binding
  // came after it started: that binding queued its graphics while the task
  // still counted as active, so it started no task of its own.
  std::uint64_t m_bindings = 0;
  std::atomic<std::thread::id> m_sequence_task_thread{};
  bool m_async_sequence_updates = true;
  Build_counts m_build_counts;

  // Hit tests. A request for one result waits for the next draw and is
  // answered by GPU picking there; the others are tested geometrically on
  // a task the pulse starts. hit_test_ takes the layer mutex; the callers
  // of the other members below hold it (draw does for gpu_hit_tests_),
  // but complete_gpu_hit_tests_ needs only the queue's own lock.
  void gpu_hit_tests_(const std::shared_ptr<HAL::Device>& device,
                      const Display_properties& display);
  void gpu_hit_test_(const std::shared_ptr<HAL::Device>& device, const Display_properties& display,
                     Hit_test_request_details& request);
  void answer_geometrically_(Hit_test_request_details& request, const Display_properties& display);
  std::vector<std::int64_t> hit_test_(Hit_test_request_details& request,
                                      const std::shared_ptr<Display_properties>& display);
  std::vector<std::int64_t> geometric_hit_test_(Hit_test_request_details& request,
                                                const std::shared_ptr<Display_properties>& display);
  static std::vector<std::int64_t>
  topmost_first_(std::vector<std::shared_ptr<Graphic_2D>>& graphics, std::uint32_t max_results);
  // How far symbols reach beyond their geometry, in pixels.
  double symbol_reach_pixels_() const;
  void complete_gpu_hit_tests_();

  Hit_test_requests m_gpu_hit_test_requests;
  Graphics_label_registration m_label_registration;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
