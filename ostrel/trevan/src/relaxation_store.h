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
// The route search between two stops and the cost matrix search of the
// stop sequencing keep theirs apart: their caches hold other caps of
// relaxations, and a solve that sequences its stops runs both.
//
// Bounded: at most max_entries caches (two configurations with both kinds
// of search and both directions), the one used longest ago dropped first,
// each under the cap of relaxations its search keeps (expansion_cache.h,
// od_search.h). They go with the network.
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

class OD_search;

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

  static constexpr std::size_t max_entries = 8;

  // The search a cache was made by.
  enum class Search_kind { stop_pair, cost_matrix };

  // The kept cache of one configuration, search kind and direction and
  // cost attribute, taken out of the store; null when none is kept.
  std::unique_ptr<Expansion_cache> take(const Configuration& configuration, bool forward,
                                        std::int32_t impedance,
                                        Search_kind kind = Search_kind::stop_pair);
  // Keeps a cache a solve finished with, under its configuration, search
  // kind and direction as taken or made and the cost attribute it holds
  // now.
  void give_back(const Configuration& configuration, bool forward,
                 std::unique_ptr<Expansion_cache> cache, Search_kind kind = Search_kind::stop_pair);

  // The caches kept.
  std::size_t size() const;

  // Lends a search (the two-stop search or the cost matrix search) the
  // store's caches of its kind and a configuration for its cost attribute
  // (both directions, where kept) from construction on; give_back returns
  // the search's caches, once it finished well, for the next solve. A
  // lending that is not given back (the solve failed) keeps nothing.
  template <class Search>
  class Lending {
  public:
    Lending(Relaxation_store& store, const Configuration& configuration, Search& search,
            std::int32_t impedance)
        : store_(store), configuration_(configuration), search_(search)
    {
      for (const bool forward : {true, false})
        if (std::unique_ptr<Expansion_cache> cache =
                store_.take(configuration_, forward, impedance, kind_of_(&search_)))
          search_.adopt_expansions(std::move(cache));
    }
    void give_back()
    {
      using Direction = Shortest_path_search::Search_direction;
      for (const Direction direction : {Direction::forward, Direction::backward})
        store_.give_back(configuration_, direction == Direction::forward,
                         search_.release_expansions(direction), kind_of_(&search_));
    }

  private:
    Relaxation_store& store_;
    const Configuration& configuration_;
    Search& search_;
  };

private:
  static Search_kind kind_of_(const Shortest_path_search*) { return Search_kind::stop_pair; }
  static Search_kind kind_of_(const OD_search*) { return Search_kind::cost_matrix; }

  struct Entry {
    Configuration configuration;
    Search_kind kind = Search_kind::stop_pair;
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
