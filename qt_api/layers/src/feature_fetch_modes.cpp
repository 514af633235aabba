// The fetch modes' timing rules and the process-wide guard of the cancel
// marks.
#include "feature_fetch_modes.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>

#include "torvik_feature_layer_impl.h"

namespace Gavlin {

namespace {
// One for all layers: a fetch may be cancelled from any layer's thread
// while another layer's worker records its own mark.
QMutex& marks_mutex()
{
  // Being local to the function, the mutex is built on the first call, and C++ makes that safe
  // even when two threads arrive together.
  static QMutex mutex;
  return mutex;
}

bool is_set(const Envelope& e)
{
  return !e.isEmpty() && !std::isnan(e.xMin()) && !std::isnan(e.yMin()) && !std::isnan(e.xMax()) &&
         !std::isnan(e.yMax());
}
} // namespace

void Fetch_marks::track(const Cancel_mark& mark)
{
  QMutexLocker lock(&marks_mutex());
  marks_.append(mark);
}

void Fetch_marks::cancel_all()
{
  QMutexLocker lock(&marks_mutex());
  // The fetch shares each mark through its shared_ptr, so it still sees the 1 after the list is
  // cleared; clearing only drops this list's references.
  for (const Cancel_mark& mark : marks_)
    mark->store(1);
  marks_.clear();
}

int Fetch_marks::size() const
{
  QMutexLocker lock(&marks_mutex());
  return marks_.size();
}

bool Base_mode::map_has_size() const { return layer_ && layer_->map_has_size(); }

bool Base_mode::refresh_if_needed()
{
  // A request turned away because the map has no size leaves pending_ set, so the next refresh
  // tries again.
  if (pending_) {
    if (layer_->is_feature_collection())
      pending_ = false;
    else
      request_features();
  }
  return false;
}

void Base_mode::request_features()
{
  if (!layer_ || layer_->is_feature_collection() || !map_has_size())
    return;
  // Cancelling comes before the new fetch starts, so only marks recorded for earlier ones are set.
  layer_->cancel_tracked_requests();
  pending_ = false;
  layer_->fetch_full_extent();
}

bool On_demand_mode::covers(const Envelope& outer, const Envelope& inner)
{
  // Equal edges count as covered: with x from 0 to 100 fetched, a view from 0 to 90 passes, but
  // one from 50 to 150 fails on xMax and leads to a new fetch.
  return is_set(outer) && is_set(inner) && outer.xMin() <= inner.xMin() && outer.yMin() <= inner.yMin() &&
         outer.xMax() >= inner.xMax() && outer.yMax() >= inner.yMax();
}

bool On_demand_mode::refresh_if_needed()
{
  if (layer_->is_feature_collection()) {
    pending_ = false;
    return true;
  }
  if (pending_ || !is_set(last_requested_) || !covers(last_requested_, layer_->map_extent())) {
    request_features();
    return false;
  }
  return true;
}

void On_demand_mode::request_features()
{
  if (!layer_ || layer_->is_feature_collection())
    return;
  const Envelope extent = layer_->map_extent();
  // Leaving here changes neither last_requested_ nor pending_, so the extent fetched last still
  // describes what was really asked for.
  if (!map_has_size() || !is_set(extent))
    return;
  layer_->cancel_tracked_requests();
  last_requested_ = extent;
  pending_ = false;
  layer_->fetch_extent(extent);
}

} // namespace Gavlin
