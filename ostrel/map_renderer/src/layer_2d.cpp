// Map binding of two-dimensional layers. Waiting releases the binding mutex
// and yields on every pass, so a lock holder can always finish and release.
#include "map_renderer/layer_2d.h"

#include <mutex>
#include <thread>

namespace Wexo_ostrel {
namespace Map_renderer {

Layer_2D::Layer_2D(std::shared_ptr<Spatial_reference_status_callback> callback, Type type)
{
  set_spatial_reference_status_callback(std::move(callback));
  set_type_(type);
  set_spatial_reference_status_(not_set);
  set_extent(Geometry::Envelope_2D());
  set_render_pixels_per_inch_(0.0f);
}

Layer_2D::Layer_2D(const Layer_2D* source) : Layer(source), std::enable_shared_from_this<Layer_2D>()
{
  copy_binding_state_(source);
  std::lock_guard<Common::Mutex> lock(source->binding_mutex_);
  map_ = source->map_;
}

Layer_2D::~Layer_2D() = default;

bool Layer_2D::bound_locked_() const
{
  if (!map_.expired())
    return true;
  m_map_bind_lock_count = 0;
  m_map_unbind_on_unlock = false;
  return false;
}

bool Layer_2D::map_is_going_locked_() const
{
  // Still set, but expired: no binding has been reset since the map went.
  const std::weak_ptr<Map> none;
  return map_.owner_before(none) || none.owner_before(map_);
}

bool Layer_2D::is_bound() const
{
  std::lock_guard<Common::Mutex> lock(binding_mutex_);
  return bound_locked_();
}

std::shared_ptr<Map> Layer_2D::map() const
{
  std::lock_guard<Common::Mutex> lock(binding_mutex_);
  return map_.lock();
}

int Layer_2D::map_bind_lock_count() const
{
  std::lock_guard<Common::Mutex> lock(binding_mutex_);
  bound_locked_();
  return m_map_bind_lock_count;
}

bool Layer_2D::map_unbind_pending() const
{
  std::lock_guard<Common::Mutex> lock(binding_mutex_);
  bound_locked_();
  return m_map_unbind_on_unlock;
}

bool Layer_2D::bind_to_map_(const std::shared_ptr<Map>& map)
{
  if (!map)
    return false;
  std::unique_lock<Common::Mutex> lock(binding_mutex_);
  // Looked at again after every wait: another host may have bound the
  // layer meanwhile, and that binding stays until someone unbinds it.
  while (bound_locked_()) {
    // Bound for good: refused. An unbind that is pending or running is
    // waited for (a pending one of the same map is cancelled instead).
    if (!m_map_unbind_on_unlock && !unbinding_)
      return false;
    if (!unbinding_ && map_.lock() == map) {
      m_map_unbind_on_unlock = false;
      return true;
    }
    // The last lock holder of the old map runs the pending unbind.
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  map_ = map;
  // The hook holds a lock of its own, so that an unbind asked for while it
  // runs comes after it (deferred, or waiting as for any holder) instead of
  // undoing a binding it has not finished making.
  ++m_map_bind_lock_count;
  lock.unlock();
  struct Release {
    Layer_2D& layer;
    ~Release() { layer.unlock_map_binding_(); }
  } release{*this};
  return on_bind_to_map_();
}

void Layer_2D::unbind_from_map_(bool wait)
{
  std::unique_lock<Common::Mutex> lock(binding_mutex_);
  if (!bound_locked_()) {
    // The map's own teardown unbinds its layers when no one can reach the
    // map any more: no binding is left to undo, but work the layer keeps
    // running for its map is told to end before the map lets the task
    // schedulers go.
    if (map_is_going_locked_() && !unbinding_) {
      map_.reset();
      lock.unlock();
      on_map_gone_();
    }
    return;
  }
  if (m_map_bind_lock_count > 0 && !wait) {
    m_map_unbind_on_unlock = true;
    return;
  }
  // Another thread may be running the hook already; it finishes the job.
  while (m_map_bind_lock_count > 0 || unbinding_) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  if (!bound_locked_())
    return;
  run_unbind_(lock);
}

void Layer_2D::run_unbind_(std::unique_lock<Common::Mutex>& lock)
{
  // No lock may be granted while the hook runs without the mutex: the
  // binding would be cleared under its holder.
  m_map_unbind_on_unlock = false;
  unbinding_ = true;
  lock.unlock();
  on_unbind_from_map_();
  lock.lock();
  map_.reset();
  unbinding_ = false;
  bound_locked_();
  lock.unlock();
  reset_spatial_reference_verification_();
}

bool Layer_2D::lock_map_binding_()
{
  std::lock_guard<Common::Mutex> lock(binding_mutex_);
  if (!lockable_locked_())
    return false;
  ++m_map_bind_lock_count;
  return true;
}

void Layer_2D::unlock_map_binding_()
{
  std::unique_lock<Common::Mutex> lock(binding_mutex_);
  if (!bound_locked_())
    return;
  if (m_map_bind_lock_count > 0)
    --m_map_bind_lock_count;
  // The last holder runs the pending unbind without letting go of the
  // mutex first, so that a host binding another map meanwhile sees the
  // unbind as pending or running and waits for it.
  if (m_map_bind_lock_count == 0 && m_map_unbind_on_unlock && !unbinding_)
    run_unbind_(lock);
}

Layer_2D::Map_binding_locker::Map_binding_locker(std::shared_ptr<Layer_2D> layer)
    : layer_(std::move(layer))
{
  if (!layer_)
    return;
  std::lock_guard<Common::Mutex> lock(layer_->binding_mutex_);
  if (!layer_->lockable_locked_())
    return;
  ++layer_->m_map_bind_lock_count;
  locked_ = true;
  map_ = layer_->map_.lock();
}

Layer_2D::Map_binding_locker::~Map_binding_locker()
{
  if (locked_)
    layer_->unlock_map_binding_();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
