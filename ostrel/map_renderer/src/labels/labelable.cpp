// Registration of a layer's label classes with the map's label engine and
// the debounced refresh of the engine's copies.
#include "map_renderer/labelable.h"

#include <algorithm>

#include "common/exception.h"
#include "labeling/label_class.h"
#include "labeling/label_engine.h"
#include "labeling/label_expression.h"
#include "labeling/where_clause.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Keeps a layer's label classes by id and mirrors them into the map's label engine while labels
// are enabled, the layer is bound and an engine exists. The engine gets adjusted clones; the
// stored classes remain the caller's objects. mutex_ guards the state: public methods, source
// changes and the timed refresh take it, and the registration helpers expect it held. Visibility,
// opacity and scale range changes go through a timer, other changes are scheduled at once.
constexpr std::uint32_t map_core_component = 11;
}

// Before C++17 a static constexpr member that is bound to a reference needs this definition
// outside the class.
constexpr Timer_event::Duration Labelable<2>::refresh_delay;

Labelable<2>::~Labelable()
{
  // Waits for a refresh already running, which uses this object. Calling it with mutex_ held would
  // deadlock, as that refresh takes the same lock. A cancelled timer ignores later set() calls.
  pending_refresh_.cancel();
}

int Labelable<2>::add_label_class(const std::shared_ptr<Labeling::Label_class>& cls)
{
  if (!cls)
    throw Common::Invalid_argument_exception("Label class is null", map_core_component);
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = cls->get_id();
  if (label_classes_.count(id) != 0)
    throw Common::Invalid_argument_exception("Label class with same id already added",
                                             map_core_component);
  // While unregistered the class is only stored; register_label_classes_() sends it later.
  label_classes_.emplace(id, cls);
  if (registered_flag_) {
    if (auto engine = engine_.lock())
      engine->schedule_add_label_class(make_engine_label_class_(cls), m_data_source_id);
  }
  return id;
}

void Labelable<2>::set_label_classes(
    const std::vector<std::shared_ptr<Labeling::Label_class>>& classes)
{
  // Built and checked before the lock, so a null or duplicate class throws with the old set
  // untouched.
  std::unordered_map<int, std::shared_ptr<Labeling::Label_class>> replacing;
  for (const auto& cls : classes) {
    if (!cls)
      throw Common::Invalid_argument_exception("Label class is null", map_core_component);
    if (!replacing.emplace(cls->get_id(), cls).second)
      throw Common::Invalid_argument_exception("Label class with same id already added",
                                               map_core_component);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const auto engine = registered_flag_ ? engine_.lock() : nullptr;
  // Removals are scheduled before additions because an id may be in both sets: going from 1, 2 to
  // 2, 3 removes 1 and 2, then adds 2 and 3.
  if (engine)
    for (const auto& entry : label_classes_)
      engine->schedule_remove_label_class(entry.first);
  label_classes_ = std::move(replacing);
  if (engine)
    for (const auto& cls : classes)
      engine->schedule_add_label_class(make_engine_label_class_(cls), m_data_source_id);
}

std::vector<int> Labelable<2>::label_class_ids() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> ids;
  ids.reserve(label_classes_.size());
  for (const auto& entry : label_classes_)
    ids.push_back(entry.first);
  // The map is unordered; sorting makes the result stable.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void Labelable<2>::set_labels_enabled(bool enabled)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (enabled != labels_enabled_flag_)
    set_labeling_state_(labels_enabled_flag_, enabled, bound_flag_, bound_flag_);
}

bool Labelable<2>::labels_enabled() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return labels_enabled_flag_;
}

// Joins the names used by label expressions and by filters; one used in both appears once.
std::set<std::string> Labelable<2>::labeling_attributes() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<std::string> names;
  for (const auto& entry : label_classes_) {
    const Labeling::Label_class& cls = *entry.second;
    const auto& used = cls.get_label_expression().attributes_used();
    names.insert(used.begin(), used.end());
    const auto& filtered = cls.get_where_clause_evaluator().attribute_names();
    names.insert(filtered.begin(), filtered.end());
  }
  return names;
}

void Labelable<2>::on_label_source_change_(Source_change_type change)
{
  std::lock_guard<std::mutex> lock(mutex_);
  switch (change) {
  case bound_to_map:
    // Runs even if the layer was already bound, so that a new binding can find an engine that was
    // missing before.
    set_labeling_state_(labels_enabled_flag_, labels_enabled_flag_, bound_flag_, true);
    break;
  case unbound_from_map:
    set_labeling_state_(labels_enabled_flag_, labels_enabled_flag_, bound_flag_, false);
    break;
  case data_changed:
    if (registered_flag_) {
      if (auto engine = engine_.lock())
        engine->schedule_reload_extent(nullptr);
    }
    break;
  case visibility_changed:
  case opacity_changed:
  case scale_range_changed:
    // The first change starts the delay and later ones within it are absorbed. The refresh queries
    // the layer when it runs, so three quick opacity changes send one update with the last value.
    if (registered_flag_)
      pending_refresh_.set(refresh_delay, [this] { refresh_label_classes_(); });
    break;
  }
}

void Labelable<2>::set_labeling_state_(bool old_enabled, bool new_enabled, bool old_bound,
                                       bool new_bound)
{
  // Whether the layer is registered now is kept apart from the old flags:
  // both may be set while the map had no engine to register with.
  (void)old_enabled;
  (void)old_bound;
  const bool wanted = new_enabled && new_bound;
  if (registered_flag_) {
    if (!wanted) {
      // Needs engine_, so it must come before the reset.
      unregister_label_classes_();
      registered_flag_ = false;
      engine_.reset();
    }
  } else if (wanted) {
    // A map without label layer has no engine: stay unregistered until a
    // later binding finds one.
    if (auto engine = label_engine_()) {
      engine_ = engine;
      register_label_classes_(engine);
      registered_flag_ = true;
    }
  }
  labels_enabled_flag_ = new_enabled;
  bound_flag_ = new_bound;
}

void Labelable<2>::register_label_classes_(const std::shared_ptr<Engine>& engine)
{
  // Comes first because each class is added under the id it returns; unregistering goes the other
  // way round.
  m_data_source_id = register_label_data_source_(engine);
  for (const auto& entry : label_classes_)
    engine->schedule_add_label_class(make_engine_label_class_(entry.second), m_data_source_id);
}

void Labelable<2>::unregister_label_classes_()
{
  // An engine that has gone holds nothing of this layer any more.
  auto engine = engine_.lock();
  if (!engine)
    return;
  for (const auto& entry : label_classes_)
    engine->schedule_remove_label_class(entry.first);
  un_register_label_data_source_(engine);
}

// Starts from the stored class each time, so layer values do not pile up: opacity 0.5 under a
// layer at 0.5 gives 0.25 on every refresh.
std::shared_ptr<Labeling::Label_class>
Labelable<2>::make_engine_label_class_(const std::shared_ptr<Labeling::Label_class>& cls) const
{
  std::shared_ptr<Labeling::Label_class> copy = Labeling::Label_class::clone(cls);
  const std::pair<double, double> range = query_scale_range_();
  copy->constrain_scale_range(range.second, range.first);
  copy->set_visibility(cls->is_visible() && query_visibility_());
  copy->set_opacity(cls->get_opacity() * static_cast<double>(query_opacity_()));
  return copy;
}

// Runs on the timer's thread, so the layer may have been unregistered or the engine gone since the
// delay began; both are checked again under the lock.
void Labelable<2>::refresh_label_classes_()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!registered_flag_)
    return;
  auto engine = engine_.lock();
  if (!engine)
    return;
  for (const auto& entry : label_classes_)
    engine->schedule_update_label_class(entry.first, make_engine_label_class_(entry.second));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
