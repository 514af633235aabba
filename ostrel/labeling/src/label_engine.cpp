// The change queue, the changes on data sources and label classes, the
// removal of a label class and the animation settings of the label engine.
#include "label_engine.h"

#include "labeling/label_expression.h"
#include "labeling/label_symbol_interface.h"

#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

// An end() marker means that no reload is queued. The initializer may call end() because the
// header declares m_change_queue ahead of m_reload_marker, and members are built in the order of
// declaration.
Label_engine_<2>::Label_engine_(Label_layer_interface<2>& layer)
    : m_label_layer(layer), m_reload_marker(m_change_queue.end())
{
}

void Label_engine_<2>::enqueue(Change change, bool as_reload)
{
  auto lock = lock_engine();
  m_change_queue.push_back(std::move(change));
  // List iterators survive insertions and the erasure of other elements, so the marker keeps
  // pointing at this change however many are appended after it.
  if (as_reload)
    m_reload_marker = std::prev(m_change_queue.end());
}

// The new reload goes to the back instead of taking the old one's place, so it runs after
// everything queued in between: A, R1, B becomes A, B, R2. At most one marked reload is in the
// queue afterwards.
void Label_engine_<2>::replace_queued_reload_locked(Change change)
{
  if (reload_queued_locked())
    m_change_queue.erase(m_reload_marker);
  m_change_queue.push_back(std::move(change));
  m_reload_marker = std::prev(m_change_queue.end());
}

void Label_engine_<2>::set_cancel_flag(bool value)
{
  m_cancel.store(value, std::memory_order_seq_cst);
}

bool Label_engine_<2>::is_cancel_requested() const
{
  return m_cancel.load(std::memory_order_seq_cst);
}

// The caller gets a share of the extent and may go on reading it after set_current_extent has
// published another one.
std::shared_ptr<const Extent> Label_engine_<2>::get_current_extent() const
{
  std::lock_guard<std::mutex> lock(m_extent_mutex);
  return m_current_extent;
}

void Label_engine_<2>::set_current_extent(std::shared_ptr<const Extent> extent)
{
  // Without an extent, or with zero units per pixel, the factor falls back to 1.0 instead of
  // dividing by zero. A scale of 10000 at 2.5 units per pixel gives 4000.
  const double k = !extent || extent->get_units_per_pixel() == 0.0
                       ? 1.0
                       : extent->get_scale() / extent->get_units_per_pixel();
  std::lock_guard<std::mutex> lock(m_extent_mutex);
  m_current_extent = std::move(extent);
  m_scale_factor.store(k, std::memory_order_relaxed);
}

double Label_engine_<2>::scale_factor() const
{
  return m_scale_factor.load(std::memory_order_relaxed);
}

// An unknown id and an entry that holds no source both give nullptr, so callers need one test
// only.
Label_data_source<2>* Label_engine_<2>::data_source(int id) const
{
  auto entry = m_data_sources.find(id);
  return entry == m_data_sources.end() ? nullptr : entry->second.m_data_source.get();
}

bool Label_engine_<2>::is_data_source_visible(int id)
{
  return m_data_sources[id].m_visible;
}

bool Label_engine_<2>::has_pending_events()
{
  // update_labels empties the queue before it runs the changes, so this can be false while a batch
  // is still being worked on.
  auto lock = lock_engine();
  return !m_change_queue.empty();
}

void Label_engine_<2>::cancel_update_labels()
{
  // The flag lasts until update_labels takes its next batch and clears it; with nothing running,
  // the call therefore has no effect on later changes.
  set_cancel_flag(true);
}

bool Label_engine_<2>::does_need_to_reload(const std::shared_ptr<const Extent>& extent) const
{
  const auto current = get_current_extent();
  // With no view yet, the answer is true even for a null extent. Once there is one, a null extent
  // asks for nothing new.
  if (!current)
    return true;
  if (!extent)
    return false;
  return !current->equals(*extent);
}

void Label_engine_<2>::update_labels()
{
  // Kept over all batches of one call: once a change made work, every
  // later batch ends with a pass too.
  bool work = false;
  // Changes may queue further changes while they run, such as the reload that follows a new scale
  // range. The loop goes on until it finds the queue empty or cancelled work has been put back.
  for (;;) {
    std::list<Change> batch;
    {
      // Taking the batch and clearing the flag share one lock. schedule_reload_extent queues its
      // reload and raises the flag under the same mutex, so a reload that arrives after the swap
      // keeps its flag raised and can stop this batch.
      auto lock = lock_engine();
      if (m_change_queue.empty())
        return;
      batch.swap(m_change_queue);
      // The swap moved the marked node into the batch. A marker left on it would make
      // replace_queued_reload_locked erase from the wrong list.
      m_reload_marker = m_change_queue.end();
      // A cancellation aimed at earlier work must not stop this batch.
      set_cancel_flag(false);
    }
    m_reload_cancelled = false;
    // The mutex is not held here: it is not recursive, and a change that schedules another one
    // would lock it again.
    for (Change& change : batch) {
      try {
        // The change stands on the left so that it runs even when work is already true; the other
        // way round, the short circuit would skip it.
        work = change(*this) || work;
      } catch (...) {
        // What the change did before it threw may have flagged labels;
        // the rest of the batch still runs.
        work = true;
      }
    }
    bool pass_cancelled = false;
    if (work && !m_reload_cancelled)
      pass_cancelled = !place_labels();
    // Cancelled work is queued again, so that has_pending_events stays
    // true until it is done; a newer reload already queued replaces it and
    // goes on at once.
    if ((m_reload_cancelled || pass_cancelled) && requeue_cancelled_work(pass_cancelled))
      return;
  }
}

// True tells update_labels to return and leave the work queued; false sends it round its loop
// again to run the newer reload.
bool Label_engine_<2>::requeue_cancelled_work(bool pass_cancelled)
{
  // get_current_extent takes the extent mutex while this lock is held. Code that holds the extent
  // mutex must therefore never ask for the engine mutex, or the two could deadlock.
  auto lock = lock_engine();
  // A newer reload does all of it again.
  if (reload_queued_locked())
    return false;
  if (m_reload_cancelled) {
    // The cancelled reload has made its extent current: load it again.
    std::shared_ptr<const Extent> current = get_current_extent();
    // No reload is queued at this point, so this only appends and marks. Being marked, the
    // repeated reload gives way to a newer usable extent instead of running as well.
    replace_queued_reload_locked(
        [current](Label_engine_<2>& engine) { return engine.reload(current); });
  } else if (pass_cancelled) {
    // This change does nothing but report work, which is enough to make the next update_labels run
    // the placement pass again.
    m_change_queue.push_back([](Label_engine_<2>&) { return true; });
  }
  return true;
}

// --- Changes on the engine's settings and data sources ---

void Label_engine_<2>::schedule_set_deconfliction_type(Label_class::Label_deconfliction_type type)
{
  enqueue([type](Label_engine_<2>& e) {
    e.m_deconfliction_type = type;
    return e.review_label_positions();
  });
}

void Label_engine_<2>::schedule_set_all_label_visibility(bool visible)
{
  enqueue([visible](Label_engine_<2>& e) {
    e.m_all_labels_visible = visible;
    // Both calls have to run, so the first result is stored and the second call stands on the left
    // of the or. Updates held back while labels were off get their turn here.
    const bool r = e.review_label_positions();
    return e.run_waiting_updates() || r;
  });
}

void Label_engine_<2>::schedule_remove_data_source(const int& id)
{
  // Capturing the reference parameter by copy stores the number itself, so the caller's variable
  // may be gone when the change runs.
  enqueue([id](Label_engine_<2>& e) { return e.apply_remove_data_source(id); });
}

void Label_engine_<2>::schedule_set_data_source_scale_range(const int& id, double max_scale,
                                                            double min_scale)
{
  enqueue([=](Label_engine_<2>& e) {
    return e.apply_set_data_source_scale_range(id, max_scale, min_scale);
  });
}

void Label_engine_<2>::schedule_set_data_source_visibility(const int& id, bool visible)
{
  enqueue([id, visible](Label_engine_<2>& e) {
    e.m_data_sources[id].m_visible = visible;
    const bool r = e.review_label_positions_for_data_source(id);
    return e.run_waiting_updates() || r;
  });
}

bool Label_engine_<2>::apply_remove_data_source(int id)
{
  auto entry = m_data_sources.find(id);
  if (entry == m_data_sources.end())
    return false;
  // Holds the source until the function returns, past the erasure of its map entry.
  const std::shared_ptr<Label_data_source<2>> keep = entry->second.m_data_source;
  for (auto cls = m_label_classes.begin(); cls != m_label_classes.end();) {
    // The iterator moves on before remove_label_class erases the entry it stood on; erasing from a
    // map leaves the other iterators valid.
    auto current = cls++;
    if (current->second && current->second->get_data_source_id() == id)
      remove_label_class(current);
  }
  m_data_sources.erase(id);
  return false;
}

bool Label_engine_<2>::apply_set_data_source_scale_range(int id, double max_scale, double min_scale)
{
  if (id == no_id || data_source(id) == nullptr)
    return false;
  bool r = false;
  for (auto& entry : m_label_classes) {
    Label_class_* cls = entry.second.get();
    if (!cls || cls->get_data_source_id() != id)
      continue;
    if (cls->get_maxscale() == max_scale && cls->get_minscale() == min_scale)
      continue;
    // The class is changed in place, so the review needs a copy of its former state to compare
    // with.
    const Label_class_ before(*cls);
    cls->constrain_scale_range(max_scale, min_scale);
    r = review_for_label_class_change(before, *cls) || r;
  }
  // A null extent reloads for the view already set, and is dropped when a reload is queued
  // already. The call also raises the cancel flag, so a reload later in this batch stops at its
  // next check and leaves its work to the queued one.
  if (r)
    schedule_reload_extent(nullptr);
  return r;
}

// --- Changes on label classes ---

int Label_engine_<2>::schedule_add_label_class(const std::shared_ptr<Label_class>& cls)
{
  return schedule_add_label_class(cls, no_id);
}

int Label_engine_<2>::schedule_add_label_class(const std::shared_ptr<Label_class>& cls,
                                               const int& data_source_id)
{
  auto own = std::dynamic_pointer_cast<Label_class_>(cls);
  // A null pointer or another implementation of Label_class fails the cast and is refused with
  // no_id, as is a class that is not valid.
  if (!own || !is_valid(*own))
    return no_id;
  // The engine's copy keeps the caller's id; it is made now so that later
  // changes of the caller's class do not reach the queue.
  auto copy = std::make_shared<Label_class_>(*own);
  const int s = data_source_id;
  enqueue([copy, s](Label_engine_<2>& e) { return e.apply_add_label_class(copy, s); });
  return copy->get_id();
}

bool Label_engine_<2>::apply_add_label_class(const std::shared_ptr<Label_class_>& cls,
                                             int data_source_id)
{
  // The source is looked up when the change runs, not when it is scheduled, so a source queued
  // ahead of the class is found.
  if (data_source_id != no_id && data_source(data_source_id) != nullptr)
    cls->set_data_source_id(data_source_id);
  // Label families refer to the copy they were made for: an earlier copy
  // under the same id goes with its labels before it is replaced.
  auto earlier = m_label_classes.find(cls->get_id());
  bool r = false;
  if (earlier != m_label_classes.end())
    r = remove_label_class(earlier);
  m_label_layer.before_add_update_label_class(cls);
  m_label_classes[cls->get_id()] = cls;
  const bool bound = data_source_id != no_id;
  if (bound)
    schedule_reload_extent(nullptr);
  m_label_layer.after_add_update_label_class(cls);
  after_add_update_label_class(*cls);
  return bound || r;
}

void Label_engine_<2>::schedule_update_label_class(const int& id,
                                                   const std::shared_ptr<Label_class>& cls)
{
  if (id == no_id || !cls)
    return;
  const int i = id;
  enqueue([i, cls](Label_engine_<2>& e) { return e.apply_update_label_class(i, cls); });
}

namespace {

// Resolves the default to a concrete value, so that an update which leaves stacking at its default
// does not count as a difference when the held class already has that value.
Label_class::Stacking effective_stacking(const Label_class& cls)
{
  const Label_class::Stacking s = cls.get_stacking();
  return s == Label_class::stacking_default ? get_default_stacking(cls) : s;
}

// Differences that the labels of the class cannot survive: they must be
// built again from the data sources.
bool differs_in_kind(const Label_class_& updated, const Label_class_& held)
{
  if (!(updated.get_label_expression() == held.get_label_expression()))
    return true;
  // An update without a symbol counts as different, whatever the held class has.
  const auto symbol = updated.get_label_symbol();
  if (!symbol || !symbol->equal(held.get_label_symbol()))
    return true;
  return effective_stacking(updated) != held.get_stacking() ||
         updated.get_stack_after_num_chars() != held.get_stack_after_num_chars() ||
         updated.get_where_clause() != held.get_where_clause();
}

} // namespace

bool Label_engine_<2>::apply_update_label_class(int id, const std::shared_ptr<Label_class>& cls)
{
  auto updated = std::dynamic_pointer_cast<Label_class_>(cls);
  auto entry = m_label_classes.find(id);
  if (!updated || entry == m_label_classes.end() || !entry->second)
    return false;
  // Keeps the old class alive after remove_label_class has erased its entry.
  const std::shared_ptr<Label_class_> held = entry->second;
  m_label_layer.before_add_update_label_class(held);
  bool r;
  if (differs_in_kind(*updated, *held)) {
    // The new copy stays bound to the source of the class it replaces; the binding in the update
    // is not used.
    const int d = held->get_data_source_id();
    // This erases the map entry, so the iterator must not be used afterwards; the code below goes
    // by id.
    r = remove_label_class(entry);
    auto copy = std::make_shared<Label_class_>(*updated);
    copy->set_id(id);
    copy->set_data_source_id(d);
    m_label_classes[id] = copy;
    r = r || d != no_id;
  } else {
    // The review must come before the assignment, while the held class still has its old values.
    // Assigning in place keeps the object that the label families refer to.
    r = review_for_label_class_change(*held, *updated);
    *held = *updated;
    // The assignment also brought over the id of the update; the class must keep the one it is
    // filed under.
    held->set_id(id);
  }
  if (r)
    schedule_reload_extent(nullptr);
  // Looked up afresh, because the first branch put a new object under this id.
  const std::shared_ptr<Label_class_> now = m_label_classes[id];
  m_label_layer.after_add_update_label_class(now);
  after_add_update_label_class(*now);
  return r;
}

void Label_engine_<2>::schedule_set_label_class_scale_range(const int& id, double max_scale,
                                                            double min_scale)
{
  enqueue([=](Label_engine_<2>& e) {
    return e.apply_set_label_class_scale_range(id, max_scale, min_scale);
  });
}

bool Label_engine_<2>::apply_set_label_class_scale_range(int id, double max_scale, double min_scale)
{
  auto entry = m_label_classes.find(id);
  if (entry == m_label_classes.end() || !entry->second)
    return false;
  Label_class_& cls = *entry->second;
  if (cls.get_maxscale() == max_scale && cls.get_minscale() == min_scale)
    return false;
  const Label_class_ before(cls);
  cls.set_scale_range(max_scale, min_scale);
  const bool r = review_for_label_class_change(before, cls);
  if (r)
    schedule_reload_extent(nullptr);
  return r;
}

void Label_engine_<2>::schedule_remove_label_class(const int& id)
{
  const int i = id;
  // The lookup waits until the change runs, since the map belongs to the labelling thread. An id
  // that is gone by then gives end(), which remove_label_class ignores.
  enqueue([i](Label_engine_<2>& e) { return e.remove_label_class(e.m_label_classes.find(i)); });
}

bool Label_engine_<2>::remove_label_class(Label_classes::iterator position)
{
  if (position == m_label_classes.end())
    return false;
  // Keeps the class alive past the erasure, for the last call to the layer.
  const std::shared_ptr<Label_class_> cls = position->second;
  m_label_layer.before_remove_label_class(cls);
  const bool r = cls ? remove_labels_of_class(*cls) : false;
  m_label_classes.erase(position);
  m_label_layer.after_remove_label_class(cls);
  return r;
}

// --- Animation settings, applied on the caller's thread ---

void Label_engine_<2>::set_is_animation_enabled(bool enabled)
{
  if (enabled == m_animation_enabled)
    return;
  m_animation_enabled = enabled;
  // Switching off sends zeros to the layer but keeps the stored counts, so switching on restores
  // them: with the initial values, fading goes from 18 to 0 and back to 18.
  m_label_layer.set_animation_fade_frames(enabled ? m_fade_frames : 0);
  m_label_layer.set_animation_move_frames(enabled ? m_move_frames : 0);
  m_label_layer.set_animation_rotate_frames(enabled ? m_rotate_frames : 0);
}

void Label_engine_<2>::set_animation_fade_frames(std::uint8_t frames)
{
  if (frames == m_fade_frames)
    return;
  m_fade_frames = frames;
  // While animation is off the count is only stored. Setting 30 then leaves the layer at 0 until
  // set_is_animation_enabled(true) sends the 30.
  if (m_animation_enabled)
    m_label_layer.set_animation_fade_frames(frames);
}

void Label_engine_<2>::set_animation_move_frames(std::uint8_t frames)
{
  if (frames == m_move_frames)
    return;
  m_move_frames = frames;
  if (m_animation_enabled)
    m_label_layer.set_animation_move_frames(frames);
}

void Label_engine_<2>::set_animation_rotate_frames(std::uint8_t frames)
{
  if (frames == m_rotate_frames)
    return;
  m_rotate_frames = frames;
  if (m_animation_enabled)
    m_label_layer.set_animation_rotate_frames(frames);
}

// --- The label class factory ---

namespace {

// The pointer must not be null, as it is dereferenced unchecked; the factory methods pass freshly
// made objects.
std::shared_ptr<Label_class> if_valid(std::shared_ptr<Label_class_> cls)
{
  return is_valid(*cls) ? cls : nullptr;
}

} // namespace

std::shared_ptr<Label_class>
Label_class_factory_2D::create_label_class(const std::shared_ptr<Label_symbol_interface>& symbol,
                                           const std::string& expression)
{
  return if_valid(std::make_shared<Label_class_>(symbol, expression));
}

std::shared_ptr<Label_class>
Label_class_factory_2D::create_label_class(const std::shared_ptr<Label_symbol_interface>& symbol,
                                           const std::string& expression,
                                           const std::string& where_clause)
{
  return if_valid(std::make_shared<Label_class_>(symbol, expression, where_clause));
}

std::shared_ptr<Label_class>
Label_class_factory_2D::create_label_class(const std::string& json,
                                           const std::shared_ptr<Label_symbol_interface>& symbol)
{
  auto cls = std::make_shared<Label_class_>();
  // Validity is judged only after the JSON has been read into the default class, so a text that
  // leaves the class invalid gives an empty pointer.
  cls->from_JSON(json, symbol);
  return if_valid(cls);
}

} // namespace Labeling
} // namespace Wexo_ostrel
