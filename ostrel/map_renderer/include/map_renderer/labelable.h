// The label side of a two-dimensional layer: its label classes, whether it
// wants labels, whether it is bound to a map, and its registration with
// the map's label engine. The layer is registered exactly while labels are
// enabled and it is bound and the map has a label engine; then the engine
// holds the layer's label data source and a copy of every label class,
// narrowed by the layer's own visibility, opacity and scale range. The
// layer's own class objects never reach the engine.
//
// Layers derive from Labelable and report their changes through
// on_label_source_change_. Visibility, opacity and scale changes are merged
// into one refresh of every class 100 ms after the first of them.
//
// Locking: one non-recursive mutex guards the state. It is held while
// Labelable calls the owner's six virtual operations and the engine's
// schedule_ operations, so none of them may call back into an operation of
// this class that takes the mutex. A feature source layer therefore sends
// data_changed only after releasing its selection mutex, which breaks the
// cycle selection -> Labelable -> listener.
//
// An owner cancels the pending refresh (cancel_label_refresh_) first thing
// in its destructor: the refresh calls the owner's virtual operations.
#pragma once

#include "map_renderer/timer_event.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {
class Label_class;
template <int D>
class Label_engine;
} // namespace Labeling

namespace Map_renderer {

template <int D>
class Labelable;

template <>
class Labelable<2> {
public:
  enum Source_change_type : int {
    bound_to_map = 0,
    unbound_from_map = 1,
    visibility_changed = 2,
    opacity_changed = 3,
    scale_range_changed = 4,
    // The set of features the layer shows changed (display filter, hidden rows).
    data_changed = 5
  };

  using Engine = Labeling::Label_engine<2>;

  // How long bursts of visibility, opacity and scale changes are merged.
  static constexpr Timer_event::Duration refresh_delay{100};

  Labelable() = default;
  Labelable(const Labelable&) = delete;
  Labelable& operator=(const Labelable&) = delete;

  // Adds the class and returns its id; a class reaches the engine at once
  // when the layer is registered, else at the next registration. A second
  // class with the same id throws Invalid_argument_exception "Label class
  // with same id already added" and changes nothing.
  int add_label_class(const std::shared_ptr<Labeling::Label_class>& cls);
  // Replaces every class the layer has with these, in one step under the
  // mutex: while registered, the engine is told to drop the old classes and
  // take the new ones. Null entries and a repeated id throw
  // Invalid_argument_exception and change nothing.
  void set_label_classes(const std::vector<std::shared_ptr<Labeling::Label_class>>& classes);
  // The ids of the layer's classes, ascending.
  std::vector<int> label_class_ids() const;

  // Whether the layer wants its labels placed; registration follows while
  // the layer is also bound to a map.
  void set_labels_enabled(bool enabled);
  bool labels_enabled() const;

  // The attribute names the label expressions and where clauses read,
  // sorted, each once, case kept.
  std::set<std::string> labeling_attributes() const;

  void on_label_source_change_(Source_change_type change);

  // Switches registration from (old enabled, old bound) to (new enabled,
  // new bound). The caller holds labelable_mutex(). When the map has no
  // label engine the layer stays unregistered; the next binding tries again.
  void set_labeling_state_(bool old_enabled, bool new_enabled, bool old_bound, bool new_bound);

  std::mutex& labelable_mutex() const { return mutex_; }
  // Read under labelable_mutex().
  bool labels_enabled_() const { return labels_enabled_flag_; }
  bool bound_() const { return bound_flag_; }
  bool registered_() const { return registered_flag_; }
  int label_data_source_id_() const { return m_data_source_id; }

protected:
  ~Labelable();

  // The label engine of the map the owner is bound to, may be empty.
  virtual std::shared_ptr<Engine> label_engine_() = 0;
  // Creates the owner's label data source, registers it with the engine and
  // returns the engine's data-source id.
  virtual int register_label_data_source_(const std::shared_ptr<Engine>& engine) = 0;
  virtual void un_register_label_data_source_(const std::shared_ptr<Engine>& engine) = 0;
  virtual bool query_visibility_() const = 0;
  virtual float query_opacity_() const = 0;
  // (minimum scale, maximum scale), 0 meaning unbounded.
  virtual std::pair<double, double> query_scale_range_() const = 0;

  // A pending refresh never runs after this; a running one is waited for.
  void cancel_label_refresh_() { pending_refresh_.cancel(); }

private:
  void register_label_classes_(const std::shared_ptr<Engine>& engine);
  void unregister_label_classes_();
  std::shared_ptr<Labeling::Label_class>
  make_engine_label_class_(const std::shared_ptr<Labeling::Label_class>& cls) const;
  void refresh_label_classes_();

  mutable std::mutex mutex_;
  bool labels_enabled_flag_ = false;
  bool bound_flag_ = false;
  // Both flags set and an engine was there to register with.
  bool registered_flag_ = false;
  std::weak_ptr<Engine> engine_;
  std::unordered_map<int, std::shared_ptr<Labeling::Label_class>> label_classes_;
  int m_data_source_id = -1;
  // Last, so that it is cancelled before the classes go.
  Timer_event pending_refresh_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
