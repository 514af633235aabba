// The relaxations of every adjacency a search state leads to, worked out
// once from the view and read again whenever the same state is expanded
// later, in the same search or a later one over the same view: the view's
// adjacency query and its cost reads are most of what an expansion costs,
// and where costs do not depend on time they depend on the state alone.
//
// One cache serves one direction of search over one view and one cost
// attribute. A state entering an edge at a turn boundary, every road class
// in use, finds its relaxations by the edge's id; other states (start
// states on junctions, states inside turns, states under a road class
// limit) through a table. The cache is dropped whole once it holds its
// cap of relaxations, so that a large network keeps a bounded one.
//
// A state that goes every way on from its junction, no turn starting
// there, leads to the same states at the same costs whichever edge it came
// by: such states of one junction share one list of relaxations, which
// keeps what a search reads over and over several times smaller on a grid
// (and a larger network under the cap). A list with no turn cost and no
// penalty factor on any of its ways, as most are, keeps only the costs
// (its keys are the same numbers) in half the bytes; one whose ways also
// start no turn, cost nothing at their junctions and are of the road class
// of the first such list, as a grid's are, keeps only its junctions, edges and edge costs, in a
// quarter: a junction's four ways then take one cache line.
#pragma once

#include "common/huge_page_block.h"
#include "shortest_path_search.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

class Expansion_cache {
public:
  using Search_record = Shortest_path_search::Search_record;
  using Element = Shortest_path_search::Element;

  // A relaxation as the cache keeps it: the state it leads to and what it
  // adds to the cost and the key, kept small since the cache is read at
  // random, a few lines at a time.
  struct Relaxation {
    std::int32_t junction_eid;
    std::int32_t edge_eid;
    std::int32_t turn_anchor_eid;
    std::int32_t hierarchy_level;
    double turn_cost;
    double edge_cost;
    double junction_cost;
    // The same costs times their penalty factors.
    double turn_key;
    double edge_key;
    double junction_key;

    // The state reached from element.
    void reach(const Element* element, Search_record& record, double& key) const
    {
      record.at_junction_eid = junction_eid;
      record.edge_eid = edge_eid;
      record.turn_anchor_eid = turn_anchor_eid;
      record.hierarchy_level = hierarchy_level;
      record.predecessor = element;
      // Summed in the order a relaxation made then would sum them.
      record.cost = element->record.cost + turn_cost + edge_cost + junction_cost;
      key = element->key + turn_key + edge_key + junction_key;
    }
  };
  // A relaxation whose turn cost and keys are +0.0 and its costs bit for
  // bit (keys_not_lowered holds): what it adds is the same, in the same
  // order, as its full form.
  struct Plain_relaxation {
    std::int32_t junction_eid;
    std::int32_t edge_eid;
    std::int32_t turn_anchor_eid;
    std::int32_t hierarchy_level;
    double edge_cost;
    double junction_cost;
  };
  // A plain relaxation with no turn anchor, a junction cost of +0.0 and
  // the road class every compact list has (Span::level).
  struct Compact_relaxation {
    std::int32_t junction_eid;
    std::int32_t edge_eid;
    double edge_cost;
  };
  struct Span {
    std::size_t first = 0;
    std::size_t count = 0;
    // The adjacencies include the way back along the state's own edge:
    // with no turn in progress, they are then every continuation the
    // junction has from any edge into it.
    bool every_way = false;
    // Its relaxations are plain ones.
    bool plain = false;
    // Plain ones kept compact, all of road class level.
    bool compact = false;
    std::int32_t level = 0;
  };

  Expansion_cache(bool forward, std::size_t max_relaxations);

  // The cost attribute the relaxations are for; a different one drops
  // them.
  void use_cost_attribute(std::int32_t impedance);
  std::int32_t cost_attribute() const { return impedance_; }
  bool forward() const { return forward_; }
  void clear();

  // The relaxations of a state at a junction, from the view's query the
  // first time. Valid until the next call.
  Span expansion(const View& view, const Search_record& from, std::int32_t limit);
  // The span expansion() gives a state held by its edge (one entering its
  // edge at a turn boundary, every road class in use, asked for before):
  // false for any other. Inline, for the searches that ask on every pop.
  bool held(const Search_record& from, std::int32_t limit, Span& span) const
  {
    const auto index = static_cast<std::size_t>(from.edge_eid);
    if (!from.at_turn_boundary() || from.edge_eid < 0 || limit != INT_MAX ||
        index >= dense_.size() || !dense_[index].known)
      return false;
    const Dense& found = dense_[index];
    span = {found.first, found.count, found.every_way, found.plain, found.compact, compact_level_};
    return true;
  }
  // Relaxation k of a span (first <= k < first + count).
  Relaxation relaxation(const Span& span, std::size_t k) const
  {
    if (span.compact) {
      const Compact_relaxation& c = compact_[k];
      return {c.junction_eid,
              c.edge_eid,
              static_cast<std::int32_t>(View::null_eid),
              span.level,
              0.0,
              c.edge_cost,
              0.0,
              0.0,
              c.edge_cost,
              0.0};
    }
    if (!span.plain)
      return relaxations_[k];
    const Plain_relaxation& p = plain_[k];
    return {p.junction_eid,  p.edge_eid, p.turn_anchor_eid, p.hierarchy_level, 0.0, p.edge_cost,
            p.junction_cost, 0.0,        p.edge_cost,       p.junction_cost};
  }
  // Relaxation k of a compact span, as kept.
  const Compact_relaxation& compact(std::size_t k) const { return compact_[k]; }
  // Whether no penalty factor of relaxation k's turn or edge is negative:
  // the relaxed key is then no lower than the key relaxed from.
  bool keys_not_lowered(const Span& span, std::size_t k) const
  {
    return span.plain || (keys_not_lowered_[k / 64] >> (k % 64) & 1u) != 0;
  }
  // Whether relaxation k leads on as it would from every other way into
  // its junction: no turn, none starting on the edge entered, no factor
  // below zero. A junction's cost and the factors of its edges are the
  // same from every way in. Compact relaxations always do.
  bool goes_on_alike(const Span& span, std::size_t k) const
  {
    if (span.compact)
      return true;
    const Relaxation r = relaxation(span, k);
    return r.turn_anchor_eid == View::null_eid && r.turn_cost == 0.0 && r.turn_key == 0.0 &&
           keys_not_lowered(span, k);
  }
  // Starts reading the relaxations of a state that is about to be
  // expanded, if they are held.
  void prefetch(const Search_record& record) const;
  // Starts reading where the relaxations of a state that may be expanded
  // soon are listed, so that prefetch finds them without waiting.
  void prefetch_listing(const Search_record& record) const
  {
    const auto index = static_cast<std::size_t>(record.edge_eid);
    if (record.edge_eid >= 0 && index < dense_.size())
      __builtin_prefetch(&dense_[index]);
  }

  // Whether a state entering this edge at a turn boundary, every road
  // class in use, is held and goes every way on.
  bool held_every_way(std::int64_t edge) const
  {
    const auto index = static_cast<std::size_t>(edge);
    return edge >= 0 && index / 64 < every_way_bits_.size() &&
           (every_way_bits_[index / 64] >> (index % 64) & 1u) != 0;
  }
  // Whether a state entering its edge at a turn boundary, every road
  // class in use, goes every way on; worked out when not held, and kept
  // unless the cache is full: the span of another state being read stays
  // valid.
  // Inline where held: asked of nearly every state a search reaches.
  bool goes_every_way(const View& view, const Search_record& record)
  {
    return held_every_way(record.edge_eid) || works_out_every_way_(view, record);
  }
  // The relaxations kept, not counting the gaps that keep lists on as few
  // lines as they need.
  std::size_t size() const { return relaxations_.size() + plain_.size() + compact_.size() - gaps_; }

private:
  struct Key {
    std::int64_t junction;
    std::int64_t edge;
    std::int64_t turn_anchor;
    std::int32_t limit;
    bool operator==(const Key& other) const
    {
      return junction == other.junction && edge == other.edge && turn_anchor == other.turn_anchor &&
             limit == other.limit;
    }
  };
  static std::size_t hash_(const Key& key);
  // Linear probing over a power-of-two table kept at most half full.
  struct Slot {
    Key key;
    Span span;
    bool used = false;
  };
  std::size_t slot_(const Key& key) const;
  // Twelve bytes: read at random, one per state expanded.
  struct Dense {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool every_way = false;
    bool known = false;
    bool plain = false;
    bool compact = false;
  };

  bool forward_;
  std::size_t max_relaxations_;
  std::int32_t impedance_ = -1;
  std::vector<View::Adjacency> adjacencies_;
  // A cache line each: an expansion reads a few at random.
  std::vector<Relaxation, Common::Huge_page_allocator<Relaxation>> relaxations_;
  static_assert(sizeof(Relaxation) == 64, "a relaxation takes one cache line");
  // One bit per relaxation (keys_not_lowered), apart, so that the
  // relaxations keep to a line each.
  std::vector<std::uint64_t> keys_not_lowered_;
  // Two to a line.
  std::vector<Plain_relaxation, Common::Huge_page_allocator<Plain_relaxation, 64>> plain_;
  static_assert(sizeof(Plain_relaxation) == 32, "two plain relaxations share a cache line");
  // Four to a line.
  std::vector<Compact_relaxation, Common::Huge_page_allocator<Compact_relaxation, 64>> compact_;
  static_assert(sizeof(Compact_relaxation) == 16, "four compact relaxations share a cache line");
  // The road class of the compact lists, set by the first one kept.
  std::int32_t compact_level_ = 0;
  bool compact_level_set_ = false;
  // Entries left unused in plain_ and compact_ before a list, so that
  // none spans a line more than its size needs: an expansion then waits
  // for one line, not two, where a junction's ways fit in one.
  std::size_t gaps_ = 0;
  template <typename List>
  std::size_t start_on_lines_(List& list, std::size_t count);
  // goes_every_way for a state not held as going every way on.
  bool works_out_every_way_(const View& view, const Search_record& record);
  // Whether relaxation k, just made, can be kept plain.
  bool plain_form_(std::size_t k) const;
  std::vector<Slot> slots_;
  std::size_t slot_count_ = 0;
  std::vector<Dense, Common::Huge_page_allocator<Dense>> dense_;
  std::vector<std::size_t> dense_used_;
  // Per junction: the first list kept for a state going every way on
  // from it, which a later state's list of the same relaxations replaces.
  struct Shared {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool known = false;
    bool plain = false;
    bool compact = false;
  };
  std::vector<Shared> shared_;
  std::vector<std::size_t> shared_used_;
  // Whether the relaxations of span equal the count from other on of the
  // same form, their keys_not_lowered bits included.
  bool same_relaxations_(const Span& span, std::size_t other) const;
  // Keeps the new list starting at first, or drops it for the junction's
  // shared one; the span the state is to use.
  Span share_(std::int64_t junction, const Span& span);
  // One bit per edge, set while its dense entry is known and goes every
  // way: asked of every state a search queues, and small enough to stay
  // in a cache where the entries do not.
  std::vector<std::uint64_t> every_way_bits_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
