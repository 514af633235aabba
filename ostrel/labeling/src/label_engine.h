// The frame of the label engine: the queue through which every client
// changes it, the registered data sources and the engine's own copies of the
// label classes, the changes on them, and the animation settings.
//
// Schedule operations append a change under the engine mutex and return at
// once, from any thread. update_labels takes all queued changes, runs them
// on its own thread without the mutex and runs the placement pass when one
// of them made work for it. Only the labelling thread touches the maps and
// the label class copies; the drawing thread may read the current extent,
// which is published under a mutex of its own.
#pragma once

#include "labeling/extent.h"
#include "labeling/label_class_impl.h"
#include "labeling/label_data_source.h"
#include "labeling/label_engine.h"
#include "labeling/label_layer_interface.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Labeling {

template <int D>
class Label_engine_;

template <>
class Label_engine_<2> : public Label_engine<2> {
public:
  // Returns true when it made work for the placement pass.
  using Change = std::function<bool(Label_engine_<2>&)>;
  using Label_classes = std::map<int, std::shared_ptr<Label_class_>>;

  struct Data_source_data {
    std::shared_ptr<Label_data_source<2>> m_data_source;
    bool m_visible = true;
  };

  explicit Label_engine_(Label_layer_interface<2>& layer);
  Label_engine_(const Label_engine_&) = delete;
  Label_engine_& operator=(const Label_engine_&) = delete;

  void schedule_set_deconfliction_type(Label_class::Label_deconfliction_type type) override;
  void schedule_set_all_label_visibility(bool visible) override;
  void schedule_remove_data_source(const int& id) override;
  void schedule_set_data_source_scale_range(const int& id, double max_scale,
                                            double min_scale) override;
  void schedule_set_data_source_visibility(const int& id, bool visible) override;
  int schedule_add_label_class(const std::shared_ptr<Label_class>& cls) override;
  int schedule_add_label_class(const std::shared_ptr<Label_class>& cls,
                               const int& data_source_id) override;
  void schedule_update_label_class(const int& id, const std::shared_ptr<Label_class>& cls) override;
  void schedule_set_label_class_scale_range(const int& id, double max_scale,
                                            double min_scale) override;
  void schedule_remove_label_class(const int& id) override;
  bool does_need_to_reload(const std::shared_ptr<const Extent>& extent) const override;
  bool has_pending_events() override;
  void update_labels() override;
  void cancel_update_labels() override;
  void set_is_animation_enabled(bool enabled) override;
  bool get_is_animation_enabled() const override { return m_animation_enabled; }

  virtual void set_animation_fade_frames(std::uint8_t frames);
  virtual std::uint8_t get_animation_fade_frames() const { return m_fade_frames; }
  virtual void set_animation_move_frames(std::uint8_t frames);
  virtual std::uint8_t get_animation_move_frames() const { return m_move_frames; }
  virtual void set_animation_rotate_frames(std::uint8_t frames);
  virtual std::uint8_t get_animation_rotate_frames() const { return m_rotate_frames; }
  virtual void schedule_immediate_invisible_labels() = 0;
  virtual bool add_feature(Feature_data<2>& data, Label_class_& cls) = 0;
  virtual bool remove_feature(const Feature_id& id) = 0;
  virtual void after_add_update_label_class(const Label_class_& /*cls*/) {}
  virtual bool review_for_label_class_change(const Label_class_& current,
                                             const Label_class_& updated) = 0;
  virtual bool review_label_positions() = 0;
  virtual bool review_label_positions_for_data_source(const int& id) = 0;
  virtual bool review_label_positions_for_label_class(const Label_class_& cls) = 0;
  // Removes the class's labels first, since its label families refer to it.
  virtual bool remove_label_class(Label_classes::iterator position);
  // Drops every label family of the class, with its graphics; true when
  // any went.
  virtual bool remove_labels_of_class(const Label_class_& cls) = 0;
  // False when the pass was cancelled before it finished.
  virtual bool place_labels() = 0;
  // The reload change: takes the extent (when set and not zero) and loads
  // the features of every visible data source for it.
  virtual bool reload(const std::shared_ptr<const Extent>& extent) = 0;
  // Runs the feature updates that had to wait (hidden source, no view,
  // labels off) once they can run.
  virtual bool run_waiting_updates() { return false; }

  // The view being labelled; safe from any thread.
  std::shared_ptr<const Extent> get_current_extent() const;

  Label_data_source<2>* data_source(int id) const;
  // An id without entry gets one, visible.
  bool is_data_source_visible(int id);
  const Label_classes& label_classes() const { return m_label_classes; }
  Label_class::Label_deconfliction_type get_deconfliction_type() const
  {
    return m_deconfliction_type;
  }

protected:
  // Appends a change; with as_reload it becomes the queued reload.
  void enqueue(Change change, bool as_reload = false);
  std::unique_lock<std::mutex> lock_engine() const
  {
    return std::unique_lock<std::mutex>(m_engine_mutex);
  }
  // Called with the engine mutex held.
  bool reload_queued_locked() const { return m_reload_marker != m_change_queue.end(); }
  void replace_queued_reload_locked(Change change);
  void set_cancel_flag(bool value);
  bool is_cancel_requested() const;
  void set_current_extent(std::shared_ptr<const Extent> extent);
  // A reload that stopped for a cancellation reports it here, so that
  // update_labels queues it again.
  void note_cancelled_reload() { m_reload_cancelled = true; }
  // Map scale per map unit, for line simplification and minimum scales.
  double scale_factor() const;

  Label_layer_interface<2>& label_layer() const { return m_label_layer; }

private:
  bool apply_add_label_class(const std::shared_ptr<Label_class_>& cls, int data_source_id);
  bool apply_update_label_class(int id, const std::shared_ptr<Label_class>& cls);
  bool apply_set_label_class_scale_range(int id, double max_scale, double min_scale);
  bool apply_remove_data_source(int id);
  bool apply_set_data_source_scale_range(int id, double max_scale, double min_scale);
  // False when a newer reload is queued and takes the work over.
  bool requeue_cancelled_work(bool pass_cancelled);

  std::shared_ptr<const Extent> m_current_extent;
  mutable std::mutex m_extent_mutex;
  // scale_factor() of m_current_extent, worked out when it is set: the
  // engine asks for it once per feature loaded and per label shown.
  std::atomic<double> m_scale_factor{1.0};
  Label_layer_interface<2>& m_label_layer;
  std::list<Change> m_change_queue;
  std::list<Change>::iterator m_reload_marker;
  mutable std::mutex m_engine_mutex;
  std::atomic<bool> m_cancel{false};
  bool m_reload_cancelled = false;

protected:
  bool m_all_labels_visible = true;
  Label_class::Label_deconfliction_type m_deconfliction_type =
      Label_class::deconfliction_alternative_positions;
  std::map<int, Data_source_data> m_data_sources;
  std::atomic<int> m_next_data_source_id{0};
  bool m_animation_enabled = true;
  std::uint8_t m_fade_frames = 18;
  std::uint8_t m_move_frames = 0;
  std::uint8_t m_rotate_frames = 0;
  Label_classes m_label_classes;
};

// The factory of the classes the engine accepts: a class that is not valid
// comes back empty.
class Label_class_factory_2D : public Label_class_factory {
public:
  std::shared_ptr<Label_class>
  create_label_class(const std::shared_ptr<Label_symbol_interface>& symbol,
                     const std::string& expression) override;
  std::shared_ptr<Label_class>
  create_label_class(const std::shared_ptr<Label_symbol_interface>& symbol,
                     const std::string& expression, const std::string& where_clause) override;
  std::shared_ptr<Label_class>
  create_label_class(const std::string& json,
                     const std::shared_ptr<Label_symbol_interface>& symbol) override;
};

} // namespace Labeling
} // namespace Wexo_ostrel
