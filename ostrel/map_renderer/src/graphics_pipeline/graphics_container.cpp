// The process-wide graphic ids and the content-changed callbacks shared by
// both graphics layers. The counter stops at the largest 32-bit value
// rather than wrapping into -1 and ids already given out. The callback set
// has its own lock, and each notification calls the callbacks from a copy
// taken under it, so observers may come and go on any thread, even from
// inside a callback, while another thread notifies. A change's notices wait
// in its notice scope until the layer's lock is let go, so that a callback
// may call the layer back.
#include "map_renderer/graphics_pipeline/graphics_container.h"

#include <limits>
#include <utility>

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Map_renderer {

std::atomic<std::int32_t> Graphics_container::ms_graphic_id{1};

std::int32_t Graphics_container::take_graphic_id()
{
  std::int32_t id = ms_graphic_id.load();
  do {
    if (id < 1 || id == std::numeric_limits<std::int32_t>::max())
      throw Common::Out_of_range_exception("No graphic ID left", Common::component_map_renderer);
  } while (!ms_graphic_id.compare_exchange_weak(id, id + 1));
  return id;
}

std::int32_t Graphics_container::take_graphic_ids(std::int32_t count)
{
  std::int32_t first = ms_graphic_id.load();
  do {
    if (first < 1 || count < 1 || first > std::numeric_limits<std::int32_t>::max() - count)
      throw Common::Out_of_range_exception("No graphic ID left", Common::component_map_renderer);
  } while (!ms_graphic_id.compare_exchange_weak(first, first + count));
  return first;
}

bool Graphics_container::narrow_graphic_id(std::int64_t id, std::int32_t& out)
{
  if (id < 1 || id > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(id);
  return true;
}

Graphics_container::~Graphics_container()
{
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  callbacks_.clear();
  callback_count_ = 0;
}

int Graphics_container::highest_graphic_id_in_use() const
{
  return ms_graphic_id.load();
}

std::shared_ptr<Symbol> Graphics_container::query_symbol_if_present(int id) const
{
  return has_graphic(id) ? query_symbol(id) : nullptr;
}

bool Graphics_container::read_for_labels(int id, bool& visible,
                                         std::shared_ptr<Geometry::Geometry>& geometry,
                                         std::shared_ptr<Symbol>& symbol,
                                         const std::vector<std::string>& names,
                                         std::vector<Variant>& values) const
{
  symbol = nullptr;
  if (!has_graphic(id))
    return false;
  visible = is_graphic_visible(id);
  geometry = get_geometry(id);
  values.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    values[i] = get_attribute(id, names[i]);
  return true;
}

void Graphics_container::read_batch_for_labels(const int* ids, std::size_t count,
                                               const std::vector<std::string>& names,
                                               const Label_read_hints&, Label_read* out) const
{
  for (std::size_t i = 0; i < count; ++i) {
    Label_read& read = out[i];
    read.point.reset();
    read.symbol_known = false;
    read.text_read = false;
    read.failure = nullptr;
    try {
      read.found =
          read_for_labels(ids[i], read.visible, read.geometry, read.symbol, names, read.values);
    } catch (...) {
      read.found = false;
      read.failure = std::current_exception();
    }
  }
}

void Graphics_container::select_graphics(const std::vector<std::int64_t>& ids, bool append)
{
  std::vector<int> narrowed;
  narrowed.reserve(ids.size());
  for (std::int64_t id : ids) {
    std::int32_t n;
    if (narrow_graphic_id(id, n))
      narrowed.push_back(n);
  }
  select_graphics(narrowed, append);
}

void Graphics_container::add_content_changed_callback(
    const std::shared_ptr<Content_changed_callback>& callback)
{
  if (!callback)
    return;
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  callbacks_.insert(callback);
  callback_count_ = callbacks_.size();
}

void Graphics_container::remove_content_changed_callback(
    const std::shared_ptr<Content_changed_callback>& callback)
{
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  callbacks_.erase(callback);
  callback_count_ = callbacks_.size();
}

Graphics_container::Notice_scope*& Graphics_container::innermost_scope_()
{
  thread_local Notice_scope* innermost = nullptr;
  return innermost;
}

Graphics_container::Notice_scope::Notice_scope(Graphics_container& container)
    : container_(container), innermost_(innermost_scope_()), outer_(innermost_),
      exceptions_(std::uncaught_exceptions())
{
  // With no one listening (the common case) nothing is held: a change
  // costs one read more.
  if (container_.has_content_listeners_()) {
    container_.notice_order_.lock();
    ordered_ = true;
  }
  innermost_ = this;
}

Graphics_container::Notice_scope::~Notice_scope() noexcept(false)
{
  innermost_ = outer_;
  if (!ordered_)
    return;
  std::unique_lock<std::recursive_mutex> order(container_.notice_order_, std::adopt_lock);
  // A scope opened by a callback leaves its notices to the telling below
  // it on this thread.
  if (container_.telling_)
    return;
  container_.tell_kept_(std::uncaught_exceptions() == exceptions_);
}

void Graphics_container::tell_kept_(bool rethrow)
{
  telling_ = true;
  std::exception_ptr failure;
  while (!kept_notices_.empty()) {
    const Notice_ notice = std::move(kept_notices_.front());
    kept_notices_.pop_front();
    try {
      tell_(notice.notification, notice.ids);
    } catch (...) {
      // The callbacks after the failing one miss this notice, as they
      // would have without the scope; the notices after it are still told.
      if (!failure)
        failure = std::current_exception();
    }
  }
  telling_ = false;
  if (failure && rethrow)
    std::rethrow_exception(failure);
}

void Graphics_container::notify_(Notification_ notification, std::vector<int> ids)
{
  for (Notice_scope* scope = innermost_scope_(); scope; scope = scope->outer_) {
    if (&scope->container_ != this)
      continue;
    // An observer registered after the change began: it is told too unless
    // another thread is telling this container's notices now (it counts
    // from the next notification then). Only a try under the layer's lock.
    if (!scope->ordered_) {
      if (!notice_order_.try_lock())
        return;
      scope->ordered_ = true;
    }
    kept_notices_.push_back({notification, std::move(ids)});
    return;
  }
  tell_(notification, ids);
}

void Graphics_container::tell_(Notification_ notification, const std::vector<int>& ids)
{
  std::vector<std::shared_ptr<Content_changed_callback>> callbacks;
  {
    std::lock_guard<std::mutex> lock(callbacks_mutex_);
    if (callbacks_.empty())
      return;
    callbacks.assign(callbacks_.begin(), callbacks_.end());
  }
  // The list is the notice's own (notify_ took it by value, a kept notice
  // owns it): no callback sees a list the layer still changes.
  for (const auto& callback : callbacks)
    ((*callback).*notification)(ids);
}

void Graphics_container::notify_one_(Notification_ notification, int id)
{
  // Most containers have no observer, and every edit of a graphic reports
  // itself: the list (a heap block) waits until someone listens, and the
  // mutex until someone has registered.
  if (callback_count_.load() == 0)
    return;
  notify_(notification, {id});
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
