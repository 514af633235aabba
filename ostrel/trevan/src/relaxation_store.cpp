// The relaxation caches kept on a network; see relaxation_store.h.
#include "relaxation_store.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

// Restrictions are compared in order too, so {1, 2} and {2, 1} count as different. That can only
// cost a cache hit, never hand out a cache made for other settings. The equal sizes checked first
// let the loop index both lists.
bool Relaxation_configuration::operator==(const Relaxation_configuration& other) const
{
  if (backtrack_policy != other.backtrack_policy || restrictions != other.restrictions ||
      parameter_values.size() != other.parameter_values.size())
    return false;
  // In the same order: a later value of a parameter replaces an earlier.
  for (std::size_t k = 0; k < parameter_values.size(); ++k) {
    const View::Parameter_value& a = parameter_values[k];
    const View::Parameter_value& b = other.parameter_values[k];
    if (a.attribute_index != b.attribute_index || a.name != b.name || a.value != b.value)
      return false;
  }
  return true;
}

std::optional<Relaxation_store::Configuration> Relaxation_store::configuration_of(
    View::Backtrack_policy backtrack_policy, const std::vector<std::int32_t>& restrictions,
    const std::vector<View::Parameter_value>& parameter_values,
    const View::Network_barriers& barriers, const View::Network_cost_adjustments& adjustments)
{
  // One element in any of the eight lists is enough to refuse a configuration; whether it would
  // change a cost is not examined.
  const bool barred = !barriers.junction_eids.empty() || !barriers.edge_eids.empty() ||
                      !barriers.edge_positions.empty() || !barriers.edge_ranges.empty();
  const bool adjusted = !adjustments.junction_adjustments.empty() ||
                        !adjustments.edge_adjustments.empty() ||
                        !adjustments.edge_positions.empty() || !adjustments.edge_ranges.empty();
  if (barred || adjusted)
    return std::nullopt;
  return Configuration{backtrack_policy, restrictions, parameter_values};
}

Relaxation_store& Relaxation_store::of(Geodatabase::Transportation_network& network)
{
  return network.kept_state_<Relaxation_store>();
}

std::unique_ptr<Expansion_cache> Relaxation_store::take(const Configuration& configuration,
                                                        bool forward, std::int32_t impedance,
                                                        Search_kind kind)
{
  const std::lock_guard<std::mutex> lock(mutex_);
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
    if (entry->kind == kind && entry->forward == forward && entry->impedance == impedance &&
        entry->configuration == configuration) {
      // The cache is moved out before the erase, which destroys the entry. The erase also
      // invalidates the iterator, so the loop must be left at once. From here the caller is the
      // sole owner.
      std::unique_ptr<Expansion_cache> cache = std::move(entry->cache);
      entries_.erase(entry);
      return cache;
    }
  return nullptr;
}

void Relaxation_store::give_back(const Configuration& configuration, bool forward,
                                 std::unique_ptr<Expansion_cache> cache, Search_kind kind)
{
  // An empty one (its search met no state) keeps nothing worth a slot.
  if (!cache || cache->size() == 0)
    return;
  // Read now, while the pointer still holds the cache: it is moved from further down. No lock is
  // needed yet, as only the caller owns this cache.
  const std::int32_t impedance = cache->cost_attribute();
  const std::lock_guard<std::mutex> lock(mutex_);
  // Another solve of the configuration gave one back meanwhile: the one
  // holding more stays.
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.kind == kind && entry.forward == forward && entry.impedance == impedance &&
           entry.configuration == configuration;
  });
  if (same != entries_.end()) {
    // On equal sizes the stored cache wins. With 500 stored and 300 given back, the 500 moves into
    // cache, the 300 is freed, and the old entry is erased so that one entry per key remains. The
    // survivor is added again at the end, which marks it as recently used.
    if (same->cache->size() >= cache->size())
      cache = std::move(same->cache);
    entries_.erase(same);
  }
  // This runs after the duplicate is gone, so replacing one of eight entries evicts no other. The
  // front is the oldest because entries are added only at the back and erasing keeps their order.
  if (entries_.size() >= max_entries)
    entries_.erase(entries_.begin());
  entries_.push_back(Entry{configuration, kind, forward, impedance, std::move(cache)});
}

std::size_t Relaxation_store::size() const
{
  // The count may be outdated as soon as the lock is released.
  const std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
