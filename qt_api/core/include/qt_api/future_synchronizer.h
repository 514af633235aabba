// The workers an implementation object has started on Qt's global thread
// pool: their futures are kept here and waited for when the object goes,
// so the object outlives every worker that uses it.
#pragma once

#include <QFuture>
#include <QList>

#include <mutex>

namespace Gavlin {

class Future_synchronizer {
public:
  Future_synchronizer() = default;
  Future_synchronizer(const Future_synchronizer&) = delete;
  Future_synchronizer& operator=(const Future_synchronizer&) = delete;
  // Waits for every held future, in the order they were added.
  ~Future_synchronizer();
  // The same wait, for an owner whose workers use state that goes before
  // the synchronizer does.
  void wait_for_all();

  // Drops the finished and cancelled futures, then keeps this one.
  void add_future(const QFuture<void>& future);
  // Held futures (finished ones until the next add_future).
  int size() const;

private:
  mutable std::mutex mutex_;
  QList<QFuture<void>> futures_;
  // Nobody sets it; kept for owners whose workers can be cancelled.
  bool cancel_on_wait_ = false;
};

} // namespace Gavlin
