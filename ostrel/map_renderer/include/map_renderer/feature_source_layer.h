// The map layer that draws the rows of one feature source of a feature
// cache on the CPU canvas. Besides drawing it keeps a selection and a set
// of hidden rows, answers hit tests, feeds the label engine, and asks the
// application for more rows when the view leaves the area it asked for.
//
// Threads. The application's thread initialises the layer and drives its
// renderer, selection, hidden rows and filter; the map's pulse thread
// calls request_data_ and prepare_hit_tests; drawing tasks call
// load_items_for_display_; tasks run row requests and queued hit tests;
// row changes arrive on the thread that changed the source.
//
// A source stored in another coordinate system than the map's is drawn
// projected into the map's: the map's areas are carried back into the
// source's system for the row queries, and each row's geometry forward
// before it is drawn, hit or bounded, so that ids, symbols and selection
// stay as they are. A source whose system cannot be projected (a local or
// unknown one) is shown only in an equivalent map, as before.
//
// Lock order: the source's listener mutex (held while it delivers row
// changes) before the selection mutex, the selection mutex before the
// canvas layer's own lock. The request mutex is never held with the
// selection mutex. The label side is told of changes only after the
// selection mutex is released: its mutex is held while the label data
// source registers with the feature source, which takes the listener
// mutex, so telling it under the selection mutex could close a cycle.
#pragma once

#include "map_renderer/canvas_layer.h"
#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_layer_label_data_source.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/labelable.h"
#include "map_renderer/row_projection.h"
#include "map_renderer/symbol_resource_bind.h"
#include "map_renderer/time_extent.h"

#include "geometry/envelope_2d.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
class JSON_object;
}
namespace Labeling {
class Label_class;
class Label_class_factory;
} // namespace Labeling
namespace Map_renderer {

class Renderer;
class Time_info;

class Feature_source_layer : public Canvas_layer,
                             public Labelable<2>,
                             public Hit_testable,
                             public Symbol_resource_bind,
                             public Feature_cache::Data_source::Data_changed_callback,
                             public Feature_label_layer {
  struct Private_key {};

public:
  using Feature_source = Feature_cache::Feature_source;
  using Changes = Feature_cache::Data_source::Changes;

  // Where the layer asks the application for the rows of an area. The
  // layer reads and writes the members under its request mutex.
  class Request_data_callback {
  public:
    virtual void on_request_data(const std::deque<std::int64_t>& existing_ids,
                                 const Geometry::Envelope_2D& envelope, double scale) = 0;

    // The requested envelope's coordinates are multiplied by it.
    double envelope_factor = 1;
    // A zoom in past requested scale × ratio asks again.
    double zoom_ratio = 1;
    Geometry::Envelope_2D requested_envelope;
    double last_seen_scale = std::numeric_limits<double>::quiet_NaN();
    double requested_scale = std::numeric_limits<double>::quiet_NaN();

  protected:
    ~Request_data_callback() = default;
  };

  static std::shared_ptr<Feature_source_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  Feature_source_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback);
  ~Feature_source_layer() override;

  // --- Initialisation from the source's stored service description.
  void initialize(const std::shared_ptr<Feature_source>& source,
                  const std::shared_ptr<const Labeling::Label_class_factory>& factory);
  void initialize(const std::shared_ptr<Feature_source>& source,
                  const std::shared_ptr<Common::JSON_object>& layer_json,
                  const std::shared_ptr<Common::JSON_object>& advanced_drawing_info,
                  const std::shared_ptr<const Labeling::Label_class_factory>& factory);

  const std::shared_ptr<Feature_source>& feature_source() const { return feature_source_; }
  const std::shared_ptr<Feature_cache>& feature_cache() const { return feature_cache_; }
  const std::unordered_set<std::string>& field_names() const { return field_names_; }

  // Not_found_exception when the renderer needs a field the source lacks;
  // the current renderer then stays.
  void set_renderer(const std::shared_ptr<Renderer>& renderer);
  std::shared_ptr<Renderer> renderer() const { return std::atomic_load(&renderer_); }

  // --- Fields of the layer's queries; names compare without case.
  void verify_fields_(const std::vector<std::string>& names) const;
  // Drops unknown names and repeats in place; the count left.
  std::size_t filter_fields_(std::vector<std::string>& names) const;
  std::vector<std::string> get_display_fields_(const std::shared_ptr<Renderer>& renderer) const;
  std::string get_subfields_(const std::shared_ptr<Renderer>& renderer) const;
  std::size_t query_display_fields(std::vector<std::string>& names) const;

  bool is_drawable_() const override;

  // Settles the status against the map's reference as every layer does;
  // a reference that is not equivalent is supported when the source's rows
  // can be projected into it. Called on the map's pulse thread.
  bool verify_spatial_reference(const std::shared_ptr<Spatial_reference>& map_sr) override;
  // Whether the rows are drawn projected into the map's system: false in an
  // equivalent map and before the layer is verified against one.
  bool draws_projected() const { return projection_() != nullptr; }
  // How the rows reach the map; null while they are drawn as stored.
  std::shared_ptr<const Row_projection> row_projection() const;

  // --- The display filter and the time filter.
  const std::string& display_where() const;
  // SQL where-clause text, pasted into the layer's queries as it is: it is
  // the application's (or the service's) own trusted text, like the label
  // classes' where clauses of the service's labelling info. Nothing else
  // read from service JSON reaches SQL unquoted. Not validated; a wrong
  // clause fails in the queries. An empty text clears it.
  void set_display_where(const std::string& where_clause);
  std::string get_display_where_(const Time_extent& extent) const;
  std::shared_ptr<const Time_info> time_info() const { return time_info_; }

  // --- Data requests.
  void set_request_data_callback(const std::shared_ptr<Request_data_callback>& callback);
  std::shared_ptr<Request_data_callback> request_data_callback() const;
  bool request_pending() const;
  void request_data_(const std::shared_ptr<Display_properties>& display_properties) override;
  Geometry::Envelope_2D
  get_current_extent_(const std::shared_ptr<Display_properties>& display) const;
  void request_rows_(const Geometry::Envelope_2D& envelope, double scale);

  // --- Drawing.
  Geometry::Envelope_2D get_fringe() const override;
  void on_rows_changed_(const Changes& changes, const Geometry::Envelope& envelope) override;
  using Canvas_layer::load_items_for_display_;
  void load_items_for_display_(Item::Queue& queue,
                               const std::shared_ptr<Render_properties>& request,
                               const std::vector<Geometry::Envelope_2D>& envelopes) override;

  // --- Selection and hidden rows.
  void select_row(std::int64_t object_id, bool selected);
  void select_rows(const std::vector<std::int64_t>& object_ids, bool add);
  void unselect_rows(const std::vector<std::int64_t>& object_ids);
  void unselect_all_rows();
  void set_row_hidden(std::int64_t object_id, bool hidden);
  void unhide_all_rows();
  // Read by drawing threads without the selection mutex.
  bool has_selection() const override { return selection_count_.load() > 0; }
  std::vector<std::int64_t> selected_ids() const;
  std::vector<std::int64_t> hidden_ids() const;
  // The area the rows' symbols cover; the caller holds the selection mutex.
  Geometry::Envelope_2D get_bounds_(std::vector<std::int64_t>* found_ids,
                                    const std::vector<std::int64_t>& object_ids, bool margin) const;

  // --- Hit tests.
  using Hit_testable::hit_test;
  std::shared_ptr<Hit_test_request> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                             Callback callback, unsigned max_results) override;
  std::vector<std::int64_t> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                     unsigned max_results) override;
  void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) override;
  std::vector<std::int64_t> hit_test_(const std::shared_ptr<Hit_test_request_details>& request,
                                      const std::shared_ptr<Display_properties>& display) const;

  void bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                      const std::shared_ptr<HAL::Image_ARGB_32>& image) override;

  // --- What the label side sees.
  bool query_visibility_() const override;
  float query_opacity_() const override;
  std::pair<double, double> query_scale_range_() const override;
  bool in_scale_range_(double scale) const { return !is_out_of_scale_range(scale); }

  // --- What the label data source reads.
  std::shared_ptr<Feature_source> label_feature_source_() const override { return feature_source_; }
  std::shared_ptr<Renderer> label_renderer_() const override { return renderer(); }
  std::shared_ptr<Symbol>
  label_row_symbol_(const std::shared_ptr<Renderer>& renderer, const Geodatabase::Cursor& row,
                    const std::unordered_set<std::string>& field_names) const override;
  bool
  label_symbol_varies_by_row_(const std::shared_ptr<Renderer>& renderer,
                              const std::unordered_set<std::string>& field_names) const override;
  // Without time bounds: only the display clause takes part.
  std::string label_display_where_() const override { return get_display_where_(Time_extent()); }
  bool label_full_extent_(Geometry::Envelope_2D& extent) const override;
  std::shared_ptr<const Row_projection> label_row_projection_() const override;
  // The engine's id of the layer's label data source, -1 while the layer
  // is unregistered. Takes the Labelable mutex.
  int label_data_source_id() const;
  // A label class the application gives for the layer's rows, made as the
  // classes of the stored labelling info are; the caller adds it (or sets
  // the layer's classes with it). Only once the layer has its source:
  // Illegal_state_exception before. Invalid_argument_exception when the
  // text cannot be read as a label class or gives no label expression or
  // no symbol;
  // Not_found_exception, naming them, when its expression or where
  // clause reads fields the source lacks.
  std::shared_ptr<Labeling::Label_class>
  make_label_class(const std::string& json,
                   const std::shared_ptr<const Labeling::Label_class_factory>& factory) const;

protected:
  bool on_bind_to_map_() override;
  void on_unbind_from_map_() override;
  void on_visibility_changed_() override;
  void on_opacity_changed_() override;
  void on_min_scale_changed_() override;
  void on_max_scale_changed_() override;

  std::shared_ptr<Engine> label_engine_() override;
  int register_label_data_source_(const std::shared_ptr<Engine>& engine) override;
  void un_register_label_data_source_(const std::shared_ptr<Engine>& engine) override;

  // Whether a label class read from the layer's labelling info may be
  // added: every attribute its label expression and where clause read is
  // a field of the source.
  virtual bool
  verify_label_fields_(const std::shared_ptr<Labeling::Label_class>& label_class) const;

private:
  std::shared_ptr<Feature_source_layer> self_() const;
  // Null when the rows are drawn as they are stored.
  std::shared_ptr<const Row_projection> projection_() const
  {
    return std::atomic_load(&projection_ptr_);
  }
  // The source area of a map area (the same area without a projection).
  Geometry::Envelope_2D source_area_(const std::shared_ptr<const Row_projection>& projection,
                                     const Geometry::Envelope_2D& map_area) const;
  void set_needs_redraw_() { set_changed(true); }
  // Registration as the source's row-change listener, at most once.
  void add_row_listener_();
  void remove_row_listener_();
  // Completes every queued hit test without testing, on a task.
  void complete_hit_tests_without_hits_();
  void read_extent_(const Common::JSON_object& extent);
  void read_labeling_info_(const std::shared_ptr<Common::JSON_object>& drawing_info,
                           const std::shared_ptr<const Labeling::Label_class_factory>& factory);
  // The change to the hidden rows reaches the label side after the
  // selection mutex is released.
  void report_data_changed_();
  void set_selection_count_() { selection_count_.store(selection_.size()); }

  std::shared_ptr<Feature_cache> feature_cache_;
  std::shared_ptr<Feature_source> feature_source_;
  std::unordered_set<std::string> field_names_;
  // Read and changed under the Labelable mutex.
  Feature_layer_label_registration label_registration_;
  std::shared_ptr<Renderer> renderer_;
  std::shared_ptr<const Time_info> time_info_;
  std::shared_ptr<const std::string> display_where_;
  // Replaced whole by the pulse thread, read by every other; atomic access.
  std::shared_ptr<const Row_projection> projection_ptr_;

  mutable std::mutex selection_mutex_;
  std::unordered_set<std::int64_t> selection_;
  std::unordered_set<std::int64_t> hidden_rows_;
  // Beside the set, for has_selection on drawing threads.
  std::atomic<std::size_t> selection_count_{0};

  mutable std::mutex request_mutex_;
  std::shared_ptr<Request_data_callback> request_callback_;
  bool request_pending_ = false;

  std::mutex listener_mutex_;
  bool listening_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
