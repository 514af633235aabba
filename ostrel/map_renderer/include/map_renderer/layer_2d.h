// Base of every layer a map draws in two dimensions. It observes the one map
// it is bound to, and the binding cannot be taken away while drawing code
// holds a binding lock: an unbind asked for meanwhile runs when the last
// lock goes. Hooks run without the binding mutex, so they may lock other
// layers' bindings.
#pragma once

#include <memory>

#include "common/mutex.h"
#include "map_renderer/layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Map;

class Layer_2D : public virtual Layer, public std::enable_shared_from_this<Layer_2D> {
public:
  // Scoped binding lock that hands out the map (empty when the layer was not
  // bound or the map is gone).
  class Map_binding_locker {
  public:
    explicit Map_binding_locker(std::shared_ptr<Layer_2D> layer);
    ~Map_binding_locker();
    Map_binding_locker(const Map_binding_locker&) = delete;
    Map_binding_locker& operator=(const Map_binding_locker&) = delete;

    const std::shared_ptr<Map>& map() const { return map_; }
    bool is_locked() const { return locked_; }

  private:
    std::shared_ptr<Layer_2D> layer_;
    std::shared_ptr<Map> map_;
    bool locked_ = false;
  };

  Layer_2D(std::shared_ptr<Spatial_reference_status_callback> callback, Type type);
  // Copies the spatial-reference state, render resolution and the map
  // reference; no locks, no pending unbind.
  explicit Layer_2D(const Layer_2D* source);
  ~Layer_2D() override;

  virtual bool supports_wrap_around() const { return true; }

  // False for an empty map, or when bound already (unless an unbind is
  // pending: the same map cancels it, another map waits for it to finish,
  // and is refused when another host has bound the layer meanwhile). The
  // bind hook holds a binding lock while it runs: an unbind asked for
  // meanwhile follows it.
  bool bind_to_map_(const std::shared_ptr<Map>& map);
  // Without wait and with locks held, the unbind is deferred to the last
  // release. A thread holding a lock must not wait.
  void unbind_from_map_(bool wait);
  bool is_bound() const;
  std::shared_ptr<Map> map() const;

  // True when a lock was taken (the layer is bound).
  bool lock_map_binding_();
  void unlock_map_binding_();

  // Observation for tests and diagnostics.
  int map_bind_lock_count() const;
  bool map_unbind_pending() const;

protected:
  virtual bool on_bind_to_map_() { return true; }
  virtual void on_unbind_from_map_() {}
  // The map bound to was destroyed before it unbound the layer: the unbind
  // hook does not run, this does, once, without the binding mutex.
  virtual void on_map_gone_() {}

public:
  // Passed on by the map when it pauses and resumes.
  virtual void on_map_pause_() {}
  virtual void on_map_unpause_() {}

private:
  // Under the binding mutex: an expired map resets the lock state.
  bool bound_locked_() const;
  // Bound and not being unbound: a lock may be taken.
  bool lockable_locked_() const { return bound_locked_() && !unbinding_; }
  // The map bound to has been destroyed and the layer not unbound yet.
  bool map_is_going_locked_() const;
  // Runs the unbind hook for a bound layer without lock holders. Called with
  // the binding mutex held, so that no lock or new binding slips in between
  // the decision to unbind and the hook; returns with the mutex released.
  void run_unbind_(std::unique_lock<Common::Mutex>& lock);

  std::weak_ptr<Map> map_;
  mutable Common::Mutex binding_mutex_;
  mutable int m_map_bind_lock_count = 0;
  mutable bool m_map_unbind_on_unlock = false;
  // The unbind hook is running: no new locks, no second unbind.
  bool unbinding_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
