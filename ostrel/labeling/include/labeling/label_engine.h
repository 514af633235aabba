// The label engine as its clients see it, and the factory of the label
// classes it accepts. Schedule operations only queue a change under the
// engine's mutex and return at once; the changes run inside update_labels.
// The schedule operations, has_pending_events, does_need_to_reload and
// cancel_update_labels may be called from any thread; update_labels runs on
// one thread at a time.
#pragma once

#include "geometry/point_2d.h"
#include "labeling/feature_id.h"
#include "labeling/label_class.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Extent;
class Label_symbol_interface;
template <int D>
class Label_data_source;
template <int D>
class Label_layer_interface;

// Each operation returns null when the class it made is not valid.
class Label_class_factory {
public:
  virtual ~Label_class_factory() = default;

  virtual std::shared_ptr<Label_class>
  create_label_class(const std::shared_ptr<Label_symbol_interface>& symbol,
                     const std::string& expression) = 0;
  virtual std::shared_ptr<Label_class>
  create_label_class(const std::shared_ptr<Label_symbol_interface>& symbol,
                     const std::string& expression, const std::string& where_clause) = 0;
  virtual std::shared_ptr<Label_class>
  create_label_class(const std::string& json,
                     const std::shared_ptr<Label_symbol_interface>& symbol) = 0;
};

template <int D>
class Label_engine;

template <>
class Label_engine<2> {
public:
  virtual ~Label_engine() = default;

  virtual std::shared_ptr<Label_class_factory> get_label_class_factory() const = 0;
  // The engine-wide upper bound of every class's deconfliction type.
  virtual void schedule_set_deconfliction_type(Label_class::Label_deconfliction_type type) = 0;
  virtual void schedule_set_all_label_visibility(bool visible) = 0;
  // Returns the data source id and writes it into the source at once.
  virtual int schedule_add_data_source(const std::shared_ptr<Label_data_source<2>>& source) = 0;
  virtual int schedule_add_data_source(const std::shared_ptr<Label_data_source<3>>& source) = 0;
  virtual void schedule_remove_data_source(const int& id) = 0;
  virtual void schedule_set_data_source_scale_range(const int& id, double max_scale,
                                                    double min_scale) = 0;
  virtual void schedule_set_data_source_visibility(const int& id, bool visible) = 0;
  virtual int schedule_add_label_class(const std::shared_ptr<Label_class>& cls) = 0;
  // -1 when the class is refused.
  virtual int schedule_add_label_class(const std::shared_ptr<Label_class>& cls,
                                       const int& data_source_id) = 0;
  virtual void schedule_update_label_class(const int& id,
                                           const std::shared_ptr<Label_class>& cls) = 0;
  virtual void schedule_set_label_class_scale_range(const int& id, double max_scale,
                                                    double min_scale) = 0;
  virtual void schedule_remove_label_class(const int& id) = 0;
  virtual void schedule_add_feature(const Feature_id& id, const Geometry::Point_2D& point,
                                    double width_pixel, const int& label_class_id,
                                    const std::string& text) = 0;
  virtual void schedule_line_add_feature(const Feature_id& id,
                                         const std::vector<Geometry::Point_2D>& points,
                                         double width_pixel, const int& label_class_id,
                                         const std::string& text) = 0;
  virtual void schedule_remove_feature(const Feature_id& id) = 0;
  virtual void schedule_set_feature_text(const Feature_id& id, const std::string& text) = 0;
  virtual void schedule_update_features(const std::vector<Feature_id>& ids,
                                        const int& data_source_id) = 0;
  // An empty pointer reloads the current extent.
  virtual void schedule_reload_extent(const std::shared_ptr<const Extent>& extent) = 0;
  virtual bool does_need_to_reload(const std::shared_ptr<const Extent>& extent) const = 0;
  virtual bool has_pending_events() = 0;
  virtual void update_labels() = 0;
  virtual void cancel_update_labels() = 0;
  virtual void set_is_animation_enabled(bool enabled) = 0;
  virtual bool get_is_animation_enabled() const = 0;
};

// The engine a label layer labels its map with; it keeps a reference to
// the layer, which must outlive it.
std::shared_ptr<Label_engine<2>> create_label_engine_2d(Label_layer_interface<2>& layer);

} // namespace Labeling
} // namespace Wexo_ostrel
