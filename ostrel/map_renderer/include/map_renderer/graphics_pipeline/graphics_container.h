// What every layer that keeps graphics under integer ids offers: the
// operations by id that the public API, the temporal renderer and the
// label machinery use on either graphics layer, the one id counter of the
// process, and the content-changed callbacks through which observers learn
// which graphics were added, changed or removed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "map_renderer/geometry_type.h"
#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/time_extent.h"
#include "map_renderer/variant.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Renderer;
class Spatial_reference;
class Symbol;

class Graphics_container {
public:
  // Told the ids of graphics whose content changed, on the changing thread,
  // once the change is made and the layer's lock is let go: a callback may
  // call the layer back, read it or change it. A change made from inside a
  // callback is told after the one being told, so that every observer
  // hears of the changes in the order they were made (a callback may find
  // the layer as later changes left it). Another thread's change waits
  // until the notices of the one before it have been told, so a callback
  // must not wait for another thread that changes the same layer (a
  // blocking call into a thread that then adds a graphic): each would wait
  // for the other. Each call gets a list of its own.
  class Content_changed_callback {
  public:
    virtual void on_graphics_added(const std::vector<int>& ids) = 0;
    virtual void on_graphics_updated(const std::vector<int>& ids) = 0;
    virtual void on_graphics_removed(const std::vector<int>& ids) = 0;

  protected:
    // Observers live in shared pointers only.
    ~Content_changed_callback() = default;
  };

  // Passed with attribute changes: whether the change may alter how the
  // graphic is symbolised.
  enum Symbology_hint : int { symbology_may_change = 0, symbology_unchanged = 2 };

  // The next graphic id; never reset, shared by every container.
  static std::atomic<std::int32_t> ms_graphic_id;

  // Takes the next id (ids start at 1 and are never reused).
  // Out_of_range_exception once every positive 32-bit id has been given out.
  static std::int32_t take_graphic_id();
  // The first of count consecutive ids, taken in one step, so that a batch
  // gets consecutive ids whatever other containers store meanwhile.
  static std::int32_t take_graphic_ids(std::int32_t count);
  // A 64-bit id as carried by the public API and hit tests: true with the
  // id when it lies within 1..INT32_MAX, false otherwise (never a cut).
  static bool narrow_graphic_id(std::int64_t id, std::int32_t& out);

  // Empties the callback set without calling anyone.
  virtual ~Graphics_container();

  virtual void initialize(std::shared_ptr<Spatial_reference> sr,
                          const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                          const Geometry::Envelope_2D* full_extent) = 0;
  virtual void set_renderer(const std::shared_ptr<Renderer>& renderer) = 0;
  virtual std::shared_ptr<Renderer> renderer() const = 0;
  virtual bool has_renderer() const = 0;
  virtual int add_graphic(const std::shared_ptr<Graphic>& graphic) = 0;
  virtual void add_graphics(const std::vector<std::shared_ptr<Graphic>>& graphics, int& first_id,
                            int& last_id) = 0;
  virtual std::size_t graphics_count() const = 0;
  virtual bool has_graphic(int id) const = 0;
  virtual std::vector<int> get_graphics_ids() const = 0;
  // A clone, never the stored graphic.
  virtual std::shared_ptr<Graphic> graphic(int id) const = 0;
  virtual std::vector<std::shared_ptr<Graphic>> get_graphics() const = 0;
  virtual void replace_graphic(int id, const std::shared_ptr<Graphic>& graphic) = 0;
  virtual void replace_graphics(const std::map<int, std::shared_ptr<Graphic>>& graphics) = 0;
  virtual void remove_graphic(int id) = 0;
  virtual void remove_graphics(const std::vector<int>& ids) = 0;
  virtual void remove_all_graphics() = 0;
  virtual bool is_graphic_visible(int id) const = 0;
  virtual void set_graphic_visibility(int id, bool visible) = 0;
  virtual int graphic_draw_index(int id) const = 0;
  virtual void set_graphic_draw_index(int id, int draw_index) = 0;
  virtual std::optional<int> highest_draw_index_in_use() const = 0;
  virtual std::optional<int> lowest_draw_index_in_use() const = 0;
  // The id the next stored graphic gets, whichever container stores it.
  virtual int highest_graphic_id_in_use() const;
  virtual std::shared_ptr<Symbol> selection_symbol() const = 0;
  virtual void set_selection_symbol(const std::shared_ptr<Symbol>& symbol) = 0;
  virtual bool is_graphic_selected(int id) const = 0;
  virtual void select_graphic(int id, bool selected) = 0;
  virtual void select_graphics(const std::vector<int>& ids, bool append) = 0;
  // Ids outside 1..INT32_MAX name no graphic and are left out.
  virtual void select_graphics(const std::vector<std::int64_t>& ids, bool append);
  virtual bool selectable() const = 0;
  virtual void set_selectable(bool selectable) = 0;
  virtual std::vector<int> get_selected_graphic_ids() const = 0;
  virtual void un_select_all_graphics() = 0;
  virtual void move_graphic(int id, double x, double y) = 0;
  virtual Variant get_attribute(int id, const std::string& name) const = 0;
  virtual void set_attribute(int id, const std::string& name, const Variant& value,
                             Symbology_hint hint) = 0;
  virtual Graphic_attributes get_attributes(int id) const = 0;
  virtual void set_attributes(int id, const Graphic_attributes& attributes, Symbology_hint hint,
                              bool replace) = 0;
  virtual bool has_attribute(int id, const std::string& name) const = 0;
  virtual void remove_attribute(int id, const std::string& name) = 0;
  virtual void remove_attributes(int id, const std::set<std::string>& names) = 0;
  virtual int symbol_type(int id) const = 0;
  virtual std::shared_ptr<Symbol> query_symbol(int id) const = 0;
  // query_symbol of a graphic that may have gone: null when there is no
  // such graphic, where query_symbol throws. A label source asks it of
  // graphics it read a little earlier. This default asks has_graphic first;
  // a layer answers under one hold of its lock.
  virtual std::shared_ptr<Symbol> query_symbol_if_present(int id) const;
  virtual void set_symbol(int id, const std::shared_ptr<Symbol>& symbol) = 0;
  virtual int geometry_type(int id) const = 0;
  virtual std::shared_ptr<Geometry::Geometry> get_geometry(int id) const = 0;
  // What a label source reads of one graphic, all at once: its visibility,
  // its geometry and the values of the named attributes (empty for names
  // it lacks), each value to the slot of its name. False, with nothing
  // read, when there is no such graphic. The label engine reads every
  // graphic this way on every pass; a layer answers with one look-up.
  // `symbol` is what query_symbol would give for a visible graphic, where
  // the container can tell it at no cost on the way; null leaves the
  // reader to ask query_symbol (this default reads none).
  virtual bool read_for_labels(int id, bool& visible, std::shared_ptr<Geometry::Geometry>& geometry,
                               std::shared_ptr<Symbol>& symbol,
                               const std::vector<std::string>& names,
                               std::vector<Variant>& values) const;
  // One graphic's answer to read_for_labels, kept until the reader takes
  // it. A read that threw holds what it threw instead, for the reader to
  // raise when it comes to that graphic.
  struct Label_read {
    bool found = false;
    bool visible = false;
    // The symbol is the batch's known one (see Label_read_hints), given
    // by this flag instead of a counted reference.
    bool symbol_known = false;
    // The value of the hinted text slot is a text and was read into
    // `text`; the slot in `values` is then left as it was.
    bool text_read = false;
    std::shared_ptr<Geometry::Geometry> geometry;
    // A container may give a point that is not empty as its place alone,
    // with `geometry` left null: the point read under the container's
    // lock, no count taken on it.
    std::optional<Geometry::Point_2D> point;
    std::shared_ptr<Symbol> symbol;
    std::vector<Variant> values;
    std::string text;
    std::exception_ptr failure;
  };
  // What a reader tells a batch read it can take in a cheaper form. Most
  // labelled graphics share one symbol and label with one text attribute:
  // the symbol the reader holds already is then flagged, not counted, and
  // the text goes straight into a plain string the reader trades with its
  // record. A container may ignore both.
  struct Label_read_hints {
    // The reader keeps this symbol alive for the whole batch.
    const Symbol* known_symbol = nullptr;
    // The index among the names whose text value is read into `text`;
    // no_text_slot for none.
    std::size_t text_slot = no_text_slot;
    static constexpr std::size_t no_text_slot = static_cast<std::size_t>(-1);
  };
  // read_for_labels for `count` graphics at once, into out[0, count), in
  // the order of the ids. A layer answers under one hold of its lock: the
  // label source's walk over every graphic then locks once a batch instead
  // of once a graphic. This default reads each by the call above and takes
  // no hint.
  virtual void read_batch_for_labels(const int* ids, std::size_t count,
                                     const std::vector<std::string>& names,
                                     const Label_read_hints& hints, Label_read* out) const;
  virtual void set_geometry(int id, const std::shared_ptr<Geometry::Geometry>& geometry) = 0;
  virtual void set_info_template(int id, const std::string& name, const std::string& text) = 0;
  // First the template text, then its name.
  virtual std::pair<std::string, std::string> info_template(int id) const = 0;
  virtual std::string info_template_name(int id) const = 0;
  virtual std::string info_template_string(int id) const = 0;
  virtual void set_geometry_type(Geometry_type type) = 0;
  virtual Geometry_type geometry_type() const = 0;
  virtual std::string start_time_field() const = 0;
  virtual void set_start_time_field(const std::string& name) = 0;
  virtual std::string end_time_field() const = 0;
  virtual void set_end_time_field(const std::string& name) = 0;
  virtual std::int64_t time_offset() const = 0;
  virtual void set_time_offset(std::int64_t offset) = 0;
  virtual bool graphic_intersects_time_extent(int id, const Time_extent& extent) const = 0;
  // Registering one observer twice keeps it once; removing one never
  // registered changes nothing. Safe from any thread, and from a callback.
  virtual void
  add_content_changed_callback(const std::shared_ptr<Content_changed_callback>& callback);
  virtual void
  remove_content_changed_callback(const std::shared_ptr<Content_changed_callback>& callback);

protected:
  Graphics_container() = default;
  Graphics_container(const Graphics_container&) = delete;
  Graphics_container& operator=(const Graphics_container&) = delete;

  // Whether anyone is registered now (one read; it may change at once).
  bool has_content_listeners_() const noexcept { return callback_count_.load() != 0; }

  // Made by a change before it takes the layer's lock: the notices the
  // change makes under the lock are kept, and told when the scope ends,
  // after the lock (declared after it) is let go. While observers are
  // registered the scope holds this container's notice order, so that no
  // other thread changes the container between a change and its notices:
  // no notice names a graphic that another thread has removed since. A
  // change made by a callback is told once the notices before it are. A
  // callback's exception leaves the scope once the notices are told; a
  // change that throws tells what it had kept, and leaves with its own.
  class Notice_scope {
  public:
    explicit Notice_scope(Graphics_container& container);
    ~Notice_scope() noexcept(false);
    Notice_scope(const Notice_scope&) = delete;
    Notice_scope& operator=(const Notice_scope&) = delete;

  private:
    friend class Graphics_container;
    Graphics_container& container_;
    // This thread's innermost scope, found once: the library's thread
    // locals are reached through a call.
    Notice_scope*& innermost_;
    Notice_scope* const outer_;
    const int exceptions_;
    bool ordered_ = false;
  };

  // Tell every observer, each with a list of its own. Observers registered
  // or removed meanwhile count from the next notification.
  void graphic_added_(int id) { notify_one_(&Content_changed_callback::on_graphics_added, id); }
  void graphic_updated_(int id) { notify_one_(&Content_changed_callback::on_graphics_updated, id); }
  void graphic_removed_(int id) { notify_one_(&Content_changed_callback::on_graphics_removed, id); }
  void graphics_added_(const std::vector<int>& ids)
  {
    notify_(&Content_changed_callback::on_graphics_added, ids);
  }
  void graphics_removed_(const std::vector<int>& ids)
  {
    notify_(&Content_changed_callback::on_graphics_removed, ids);
  }

private:
  using Notification_ = void (Content_changed_callback::*)(const std::vector<int>&);
  struct Notice_ {
    Notification_ notification;
    std::vector<int> ids;
  };
  // Kept for this thread's scope on this container if there is one, told
  // at once otherwise. The list is the notice's own, moved along to the
  // callbacks.
  void notify_(Notification_ notification, std::vector<int> ids);
  void tell_(Notification_ notification, const std::vector<int>& ids);
  // Tells the kept notices in order, a callback's changes among them.
  void tell_kept_(bool rethrow);
  // This thread's innermost notice scope, on whichever container.
  static Notice_scope*& innermost_scope_();
  // The same for one graphic, its list made only when someone listens.
  void notify_one_(Notification_ notification, int id);

  std::mutex callbacks_mutex_;
  std::unordered_set<std::shared_ptr<Content_changed_callback>> callbacks_;
  // callbacks_.size(), written under callbacks_mutex_: an edit with no one
  // listening (the common case, once for every label a pass places) tells
  // so from one read instead of a hold of the mutex.
  std::atomic<std::size_t> callback_count_{0};
  // Held by the thread whose scopes tell this container's notices; the
  // notices and the telling flag belong to it.
  std::recursive_mutex notice_order_;
  std::deque<Notice_> kept_notices_;
  bool telling_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
