// The relaxation caches of finished solves, kept on their network for the
// next solve over an equal view: a solve makes a view and a search of its
// own, and working the relaxations out again from the index cost it three
// times what its search takes with them at hand.
//
// A cache holds what the view's adjacency query and cost reads give, which
// depend on the network, the U-turn policy, the restrictions in use and
// the attribute parameter values; a view with barriers or cost
// adjustments (which change from solve to solve) keeps none. A solve takes
// the caches of its configuration out of the store, so no other solve
// reads them while it extends them, and gives them back once it finished:
// two solves at once over one configuration find one of them warm, the
// other a cache of its own, and the store keeps the larger one. The costs
// and paths found are the same either way.
//
// Bounded: at most max_entries caches (two configurations with both search
// directions), the one used longest ago dropped first, each under the cap
// of relaxations its search keeps (expansion_cache.h). They go with the
// network.
//
// Threading: take and give_back may be called from any thread at once.
#pragma once

#include "expansion_cache.h"

#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_view.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

// What a view's relaxations depend on, beyond its network.
struct Relaxation_configuration {
  View::Backtrack_policy backtrack_policy = 3;
  std::vector<std::int32_t> restrictions;
  std::vector<View::Parameter_value> parameter_values;
  bool operator==(const Relaxation_configuration& other) const;
};

class Relaxation_store : public Geodatabase::Transportation_network::Kept_state {
public:
  using Configuration = Relaxation_configuration;
  // Null when the view's relaxations are not to be kept (it has barriers
  // or cost adjustments).
  static std::optional<Configuration> configuration_of(
      View::Backtrack_policy backtrack_policy, const std::vector<std::int32_t>& restrictions,
      const std::vector<View::Parameter_value>& parameter_values,
      const View::Network_barriers& barriers, const View::Network_cost_adjustments& adjustments);

  // The store of a network.
  static Relaxation_store& of(Geodatabase::Transportation_network& network);

  static constexpr std::size_t max_entries = 4;

  // The kept cache of one configuration, search direction and cost
  // attribute, taken out of the store; null when none is kept.
  std::unique_ptr<Expansion_cache> take(const Configuration& configuration, bool forward,
                                        std::int32_t impedance);
  // Keeps a cache a solve finished with, under its configuration and
  // direction as taken or made and the cost attribute it holds now.
  void give_back(const Configuration& configuration, bool forward,
                 std::unique_ptr<Expansion_cache> cache);

  // The caches kept.
  std::size_t size() const;

  // Lends a search the store's caches of a configuration for its cost
  // attribute (both directions, where kept) from construction on;
  // give_back returns the search's caches, once it finished well, for the
  // next solve. A lending that is not given back (the solve failed) keeps
  // nothing.
  class Lending {
  public:
    Lending(Relaxation_store& store, const Configuration& configuration,
            Shortest_path_search& search, std::int32_t impedance);
    void give_back();

  private:
    Relaxation_store& store_;
    const Configuration& configuration_;
    Shortest_path_search& search_;
  };

private:
  struct Entry {
    Configuration configuration;
    bool forward = true;
    std::int32_t impedance = -1;
    std::unique_ptr<Expansion_cache> cache;
  };
  mutable std::mutex mutex_;
  // Most recently given back last.
  std::vector<Entry> entries_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
