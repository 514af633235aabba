// What drives a Labelable in its tests: a label engine whose schedule_
// operations queue events under its mutex and apply them in order at
// update_labels, recording each as text; a label text symbol with fixed
// answers; and a layer that implements the six operations a Labelable asks
// of its owner, with its visibility, opacity and scale range settable from
// any thread.
#pragma once

#include "labeling/label_class.h"
#include "labeling/label_data_source.h"
#include "labeling/label_engine.h"
#include "labeling/label_symbol_interface.h"
#include "map_renderer/labelable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace labelable_fakes {

namespace L = Wexo_ostrel::Labeling;
namespace M = Wexo_ostrel::Map_renderer;

// Answers with constants, so tests of label classes need neither fonts nor a renderer.
class Plain_symbol : public L::Label_symbol_interface {
public:
  std::shared_ptr<Label_symbol_interface> clone() const override
  {
    return std::make_shared<Plain_symbol>(*this);
  }
  bool equal(std::shared_ptr<const Label_symbol_interface> other) const override
  {
    // Any other symbol counts as equal, whatever its kind; only null does not.
    return other != nullptr;
  }
  void init_from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
  bool is_valid() const override { return true; }
  float get_text_size() const override { return 10.0f; }
  const std::string& get_font_name() const override { return font_; }
  int get_horizontal_alignment() const override { return 0; }
  double get_line_spacing() const override { return 0.0; }
  double get_descender() const override { return 0.0; }
  double get_text_outline_width() const override { return 0.0; }
  std::uint32_t get_text_color_RGBA() const override { return 0xff0000ffu; }
  Wexo_ostrel::Geometry::Envelope_2D measure_text(const std::string& text) const override
  {
    // Ten units for each byte of text and a height of 10: "[NAME]" measures 60 by 10. Bytes are
    // counted, so a letter of two UTF-8 bytes is 20 wide.
    return Wexo_ostrel::Geometry::Envelope_2D(0, 0, 10.0 * static_cast<double>(text.size()), 10);
  }
  L::Grapheme_metrics calc_grapheme_metrics(const std::string&) const override { return {}; }

private:
  // A member because get_font_name returns a reference, which must stay good as long as the symbol
  // does.
  std::string font_ = "Plain";
};

inline std::shared_ptr<L::Label_class> make_class(const std::string& expression = "[NAME]",
                                                  const std::string& where = "")
{
  auto cls = L::Label_class::create(std::make_shared<Plain_symbol>(), expression);
  // Without a condition the class is left just as create made it, and the setter is not called.
  if (!where.empty())
    cls->set_where_clause(where);
  return cls;
}

// Takes any query and has no features, so only registrations and class events show up in the
// tests.
class Source : public L::Label_data_source<2> {
public:
  void set_query(const L::Label_class&, const L::Extent&, const std::vector<L::Feature_id>&,
                 const std::shared_ptr<L::Feature_recognizer>&) override
  {
  }
  bool get_next_feature(L::Feature_data<2>&) override { return false; }
};

// The class copies the engine received, by the event that carried them.
struct Received_class {
  std::string event;
  std::shared_ptr<L::Label_class> cls;
};

// Works in two stages. The recording schedule operations may come from any thread and go through
// queue_, which stores an event under the mutex; update_labels later moves the events into the two
// logs. The logs have no lock, so they should be read on the thread that calls update_labels.
// Schedule operations with an empty body leave no trace and do not add to the scheduled total.
class Recording_engine : public L::Label_engine<2> {
public:
  // Applied events, in order, as text: "add_source 0", "remove_source 0",
  // "add_class <id> <source>", "update_class <id>", "remove_class <id>",
  // "reload <empty|extent>", "update_features <source> <count>".
  std::vector<std::string> applied;
  // Only events that carry a label class appear here, so this list can be shorter than the log of
  // applied events.
  std::vector<Received_class> received;

  std::shared_ptr<L::Label_class_factory> get_label_class_factory() const override
  {
    return nullptr;
  }
  void schedule_set_deconfliction_type(L::Label_class::Label_deconfliction_type) override {}
  void schedule_set_all_label_visibility(bool) override {}
  int schedule_add_data_source(const std::shared_ptr<L::Label_data_source<2>>& source) override
  {
    const int id = next_source_id_++;
    // The id is written into the source itself, which is where the layer finds it when it
    // unregisters.
    source->m_id = id;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Held from the moment of scheduling, before the event is applied. Removal works the other
      // way: the source stays held until its remove event is applied.
      held_sources_[id] = source;
    }
    // Called after the block above has released the mutex, since queue_ locks the same one and
    // would otherwise deadlock.
    queue_("add_source " + std::to_string(id));
    return id;
  }
  int schedule_add_data_source(const std::shared_ptr<L::Label_data_source<3>>&) override
  {
    // Three-dimensional sources are turned away with -1 and leave no event.
    return -1;
  }
  void schedule_remove_data_source(const int& id) override
  {
    queue_("remove_source " + std::to_string(id));
  }
  void schedule_set_data_source_scale_range(const int&, double, double) override {}
  void schedule_set_data_source_visibility(const int&, bool) override {}
  int schedule_add_label_class(const std::shared_ptr<L::Label_class>& cls) override
  {
    // A class added without a source is recorded with source -1, as in "add_class 7 -1".
    return schedule_add_label_class(cls, -1);
  }
  int schedule_add_label_class(const std::shared_ptr<L::Label_class>& cls,
                               const int& data_source_id) override
  {
    queue_("add_class " + std::to_string(cls->get_id()) + " " + std::to_string(data_source_id),
           cls);
    return cls->get_id();
  }
  void schedule_update_label_class(const int& id,
                                   const std::shared_ptr<L::Label_class>& cls) override
  {
    // The class is kept beside the text so a test can look at what the refresh sent, such as its
    // opacity.
    queue_("update_class " + std::to_string(id), cls);
  }
  void schedule_set_label_class_scale_range(const int&, double, double) override {}
  void schedule_remove_label_class(const int& id) override
  {
    queue_("remove_class " + std::to_string(id));
  }
  void schedule_add_feature(const L::Feature_id&, const Wexo_ostrel::Geometry::Point_2D&, double,
                            const int&, const std::string&) override
  {
  }
  void schedule_line_add_feature(const L::Feature_id&,
                                 const std::vector<Wexo_ostrel::Geometry::Point_2D>&, double,
                                 const int&, const std::string&) override
  {
  }
  void schedule_remove_feature(const L::Feature_id&) override {}
  void schedule_set_feature_text(const L::Feature_id&, const std::string&) override {}
  void schedule_update_features(const std::vector<L::Feature_id>& ids,
                                const int& data_source_id) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The event text holds only the number of ids, so the lists are kept apart. They are there
      // as soon as they are scheduled, not when applied.
      updated_features_.push_back(ids);
    }
    queue_("update_features " + std::to_string(data_source_id) + " " + std::to_string(ids.size()));
  }
  void schedule_reload_extent(const std::shared_ptr<const L::Extent>& extent) override
  {
    // A null extent is allowed and recorded as "reload empty".
    queue_(extent ? "reload extent" : "reload empty");
  }
  bool does_need_to_reload(const std::shared_ptr<const L::Extent>&) const override { return false; }
  bool has_pending_events() override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_events_.empty();
  }
  // Applies the queued events in the order they came.
  void update_labels() override
  {
    std::vector<Received_class> events;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Swapping empties the queue in one short lock. Events scheduled while these are being
      // applied wait for the next call, and schedulers are not blocked meanwhile.
      events.swap(queue_events_);
    }
    for (auto& e : events) {
      applied.push_back(e.event);
      if (e.event.rfind("remove_source ", 0) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        // 14 is the length of "remove_source " with its blank, so "remove_source 3" leaves "3".
        // Dropping the entry ends the engine's share in the source.
        held_sources_.erase(std::stoi(e.event.substr(14)));
      }
      if (e.cls)
        received.push_back(e);
    }
  }
  void cancel_update_labels() override {}
  void set_is_animation_enabled(bool) override {}
  bool get_is_animation_enabled() const override { return false; }

  // The data source of that id while the engine holds it, else empty.
  std::shared_ptr<L::Label_data_source<2>> held_source(int id) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = held_sources_.find(id);
    return found == held_sources_.end() ? nullptr : found->second;
  }
  // The id lists of every schedule_update_features, in order.
  std::vector<std::vector<L::Feature_id>> updated_features() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return updated_features_;
  }

  // Waits until `count` events were scheduled in all (applied or not).
  bool wait_for_scheduled(int count, std::chrono::milliseconds timeout)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is a total since the engine was made, and applying events does not lower it, so
    // callers pass an earlier total plus what they expect. A total already reached returns true at
    // once; running out of time returns false.
    return scheduled_changed_.wait_for(lock, timeout, [&] { return scheduled_ >= count; });
  }
  int scheduled() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return scheduled_;
  }
  // The moment each event was scheduled, in order.
  std::vector<std::chrono::steady_clock::time_point> scheduled_at() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return scheduled_at_;
  }

private:
  // The single way into the queue. Event, total and time change under one lock, so there are
  // always as many times as the total says. Waiters are woken after the unlock, so they need not
  // wait for the mutex again.
  void queue_(std::string event, std::shared_ptr<L::Label_class> cls = nullptr)
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_events_.push_back({std::move(event), std::move(cls)});
      ++scheduled_;
      scheduled_at_.push_back(std::chrono::steady_clock::now());
    }
    scheduled_changed_.notify_all();
  }

  // Mutable so that the const getters can lock it too.
  mutable std::mutex mutex_;
  std::condition_variable scheduled_changed_;
  std::vector<Received_class> queue_events_;
  std::vector<std::chrono::steady_clock::time_point> scheduled_at_;
  int scheduled_ = 0;
  int next_source_id_ = 0;
  // Shared ownership keeps a source alive here even after the layer has replaced its own pointer
  // by registering again.
  std::map<int, std::shared_ptr<L::Label_data_source<2>>> held_sources_;
  std::vector<std::vector<L::Feature_id>> updated_features_;
};

// A layer as the map core's layers use the mix-in.
class Test_layer : public M::Labelable<2> {
public:
  explicit Test_layer(std::shared_ptr<Engine> engine = nullptr) : engine_(std::move(engine)) {}
  // Has to happen in this destructor: once it ends, the members below are destroyed and the base
  // can no longer reach the overrides that a refresh calls. It also covers a refresh that is
  // already running.
  ~Test_layer() { cancel_label_refresh_(); }

  // The engine may be exchanged while a refresh asks for it, so both sides lock; label_engine_
  // returns its own shared pointer, which keeps the old engine alive for the caller.
  void set_engine(std::shared_ptr<Engine> engine)
  {
    std::lock_guard<std::mutex> lock(engine_mutex_);
    engine_ = std::move(engine);
  }

  // Atomic because tests change these on one thread while a refresh reads them on another.
  std::atomic<bool> visible{true};
  std::atomic<float> opacity{1.0f};
  std::atomic<double> min_scale{0.0};
  std::atomic<double> max_scale{0.0};
  // Called at the start of every owner operation the mix-in makes (tests
  // slow the refresh down with it).
  std::function<void()> on_query;
  std::atomic<int> registrations{0};
  std::atomic<int> unregistrations{0};

protected:
  std::shared_ptr<Engine> label_engine_() override
  {
    std::lock_guard<std::mutex> lock(engine_mutex_);
    return engine_;
  }
  int register_label_data_source_(const std::shared_ptr<Engine>& engine) override
  {
    ++registrations;
    // Each registration makes a new source, so the engine gives a new id each time.
    source_ = std::make_shared<Source>();
    return engine->schedule_add_data_source(source_);
  }
  void un_register_label_data_source_(const std::shared_ptr<Engine>& engine) override
  {
    ++unregistrations;
    // Uses the id of the latest registration, so a registration must have come first; without one
    // the source pointer is null.
    engine->schedule_remove_data_source(source_->m_id);
  }
  bool query_visibility_() const override
  {
    // The hook runs in this query and in no other operation, before the flag is read. A hook that
    // blocks therefore holds the refresh at this point.
    if (on_query)
      on_query();
    return visible;
  }
  float query_opacity_() const override { return opacity; }
  std::pair<double, double> query_scale_range_() const override
  {
    return {min_scale.load(), max_scale.load()};
  }

private:
  // Guards the engine pointer only; the source pointer below is not covered by it.
  std::mutex engine_mutex_;
  std::shared_ptr<Engine> engine_;
  std::shared_ptr<Source> source_;
};

} // namespace labelable_fakes
