// Waiting happens outside the mutex: a worker that finishes may start a
// further worker, which adds its future here.
#include "qt_api/future_synchronizer.h"

namespace Gavlin {

Future_synchronizer::~Future_synchronizer() { wait_for_all(); }

void Future_synchronizer::wait_for_all()
{
  if (cancel_on_wait_) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (QFuture<void>& f : futures_)
      f.cancel();
  }
  // Until nothing runs: a worker waited for may have started another.
  for (;;) {
    QList<QFuture<void>> running;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const QFuture<void>& f : futures_)
        if (!f.isFinished())
          running.append(f);
    }
    if (running.isEmpty())
      break;
    for (QFuture<void>& f : running)
      f.waitForFinished();
  }
}

void Future_synchronizer::add_future(const QFuture<void>& future)
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = futures_.begin(); it != futures_.end();) {
    if (it->isFinished() || it->isCanceled())
      it = futures_.erase(it);
    else
      ++it;
  }
  futures_.append(future);
}

int Future_synchronizer::size() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return futures_.size();
}

} // namespace Gavlin
