// The cache of a search's relaxations; see expansion_cache.h.
#include "expansion_cache.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

Expansion_cache::Expansion_cache(bool forward, std::size_t max_relaxations)
    : forward_(forward), max_relaxations_(max_relaxations)
{
  clear();
}

// Entries are found by state and limit alone, with no trace of the attribute, so one left from
// another impedance would be returned with the wrong costs. Spans handed out before a change of
// attribute no longer point at anything valid.
void Expansion_cache::use_cost_attribute(std::int32_t impedance)
{
  if (impedance != impedance_) {
    clear();
    impedance_ = impedance;
  }
}

// Only entries named in dense_used_ and shared_used_ are reset, so the work follows what was used,
// not the size of the network. dense_, shared_ and the bit words keep their size for the next
// fill.
void Expansion_cache::clear()
{
  for (const std::size_t index : dense_used_) {
    dense_[index] = Dense{};
    // Zeroing the whole word is right because every set bit belongs to an edge in dense_used_, and
    // all of those are being dropped.
    every_way_bits_[index / 64] = 0;
  }
  dense_used_.clear();
  for (const std::size_t index : shared_used_)
    shared_[index] = Shared{};
  shared_used_.clear();
  // The table is made on the first state it has to hold: most searches
  // hold theirs by edge only, and a solve makes two caches.
  slots_.clear();
  slot_count_ = 0;
  relaxations_.clear();
  plain_.clear();
  compact_.clear();
  compact_level_set_ = false;
  // This has to go to zero together with the lists: size() subtracts it, and the unsigned result
  // would otherwise wrap to a huge number and seem over the cap.
  gaps_ = 0;
  keys_not_lowered_.clear();
}

std::size_t Expansion_cache::hash_(const Key& key)
{
  std::uint64_t h = static_cast<std::uint64_t>(key.edge) * 0x9e3779b97f4a7c15u;
  h ^= static_cast<std::uint64_t>(key.junction) + 0x7f4a7c15u + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(key.turn_anchor) + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.limit)) + (h << 6) + (h >> 2);
  // The table takes the low bits.
  return static_cast<std::size_t>((h * 0x9e3779b97f4a7c15u) >> 17);
}

// Gives the slot that holds the key, or the free one where it belongs. The table must not be
// empty, since the mask would then wrap to all ones. The probe ends because at least half the
// slots stay free, and no slot is freed singly, so a free slot proves the key absent. With 1024
// slots, a probe that finds 1023 taken goes on at 0.
std::size_t Expansion_cache::slot_(const Key& key) const
{
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = hash_(key) & mask;
  while (slots_[index].used && !(slots_[index].key == key))
    index = (index + 1) & mask;
  return index;
}

void Expansion_cache::prefetch(const Search_record& record) const
{
  const auto index = static_cast<std::size_t>(record.edge_eid);
  if (!record.at_turn_boundary() || record.edge_eid < 0 || index >= dense_.size())
    return;
  // An empty list is known too, but its first may lie at the end of its store, so there is no
  // element to take the address of.
  const Dense& dense = dense_[index];
  if (!dense.known || dense.count == 0)
    return;
  const auto* first = dense.compact ? reinterpret_cast<const char*>(&compact_[dense.first])
                      : dense.plain ? reinterpret_cast<const char*>(&plain_[dense.first])
                                    : reinterpret_cast<const char*>(&relaxations_[dense.first]);
  const std::size_t bytes = dense.count * (dense.compact ? sizeof(Compact_relaxation)
                                           : dense.plain ? sizeof(Plain_relaxation)
                                                         : sizeof(Relaxation));
  // Every line the list touches, the last one too where it starts inside
  // a line.
  const auto start = reinterpret_cast<std::uintptr_t>(first) & ~std::uintptr_t{63};
  // Three plain relaxations at address 96 take 96 bytes, so end is 192: the lines at 64 and 128
  // are fetched and the one at 192 is not.
  const auto end = reinterpret_cast<std::uintptr_t>(first) + bytes;
  for (std::uintptr_t line = start; line < end; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// A miss queries the view, relaxes each adjacency onto the end of relaxations_, moves the list to
// the smallest form that fits it, and then files the span under the edge or in the table. An empty
// result is filed as well, so a dead end is not queried again.
Expansion_cache::Span Expansion_cache::expansion(const View& view, const Search_record& from,
                                                 std::int32_t limit)
{
  Span held_span;
  if (held(from, limit, held_span))
    return held_span;
  // The same conditions as in held(), so a dense state that gets this far has no entry yet.
  // dense_index means nothing unless this is true, as the edge may be negative.
  const bool dense = from.at_turn_boundary() && from.edge_eid >= 0 && limit == INT_MAX;
  const auto dense_index = static_cast<std::size_t>(from.edge_eid);
  const Key key{from.at_junction_eid, from.edge_eid, from.turn_anchor_eid, limit};
  std::size_t index = 0;
  if (!dense && slots_.empty())
    slots_.assign(1024, Slot{});
  if (!dense) {
    index = slot_(key);
    if (slots_[index].used)
      return slots_[index].span;
  }
  // Checked before the new list is made, so the last list before a drop may run past the cap. The
  // drop also empties slots_, which has to be refilled before slot_ can probe it, and the index
  // found above is stale.
  if (size() >= max_relaxations_) {
    clear();
    if (!dense)
      slots_.assign(1024, Slot{});
    index = dense ? 0 : slot_(key);
  } else if (!dense && 2 * (slot_count_ + 1) > slots_.size()) {
    // The larger table is swapped in first because slot_ probes slots_. With 1024 slots the 512th
    // entry still fits (2 * 512 = 1024), and the 513th doubles the table to 2048. Every entry may
    // move, so index is looked up again.
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.used)
        slots_[slot_(slot.key)] = slot;
    index = slot_(key);
  }
  view.query_traversable_adjacencies(from.at_junction_eid, from.edge_eid, from.turn_anchor_eid,
                                     forward_, limit, adjacencies_);
  // Relaxed from a stand-in of the state at no cost: outside time the
  // costs do not depend on what came before.
  Element origin{0.0, -1, from};
  origin.record.cost = 0.0;
  // The tail of relaxations_ from here on is working space: a list that ends up plain or compact
  // is copied out and the tail cut off again.
  const std::size_t first = relaxations_.size();
  const std::int64_t back = from.edge_eid == View::null_eid
                                ? View::null_eid
                                : Shortest_path_search::way_back(from.edge_eid);
  bool every_way = from.edge_eid == View::null_eid;
  const std::int32_t impedance = impedance_;
  Shortest_path_search::Relaxation relaxed;
  for (const View::Adjacency& adjacency : adjacencies_) {
    // Noted before relax is tried, so a way back that relax turns down still counts.
    every_way = every_way || adjacency.edge_range.eid == back;
    if (!Shortest_path_search::relax(
            view, &origin, adjacency,
            [&view, impedance](std::int64_t turn, double) {
              return view.get_turn_cost(turn, impedance);
            },
            [&view, impedance](const View::Edge_range& range, double) {
              return view.get_edge_cost(range, impedance);
            },
            [&view, impedance](std::int64_t junction, double) {
              return view.get_junction_cost(junction, impedance);
            },
            relaxed))
      continue;
    // Costs and keys are kept apart: an edge cost of 10 with a factor of 1.5 is stored as
    // edge_cost 10 and edge_key 15.
    relaxations_.push_back(Relaxation{
        static_cast<std::int32_t>(relaxed.record.at_junction_eid),
        static_cast<std::int32_t>(relaxed.record.edge_eid),
        static_cast<std::int32_t>(relaxed.record.turn_anchor_eid), relaxed.record.hierarchy_level,
        relaxed.turn_cost, relaxed.edge_cost, relaxed.junction_cost,
        relaxed.turn_factor * relaxed.turn_cost, relaxed.edge_cost * relaxed.edge_factor,
        relaxed.junction_cost * relaxed.junction_factor});
    const std::size_t k = relaxations_.size() - 1;
    if (k / 64 >= keys_not_lowered_.size())
      keys_not_lowered_.resize(k / 64 + 1, 0);
    // Relaxation 70 has bit 6 of word 1.
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    // The turn's factor counts only where there is a turn.
    if ((adjacency.turn_eid < 0 || adjacency.turn_penalty_factor >= 0.0) &&
        adjacency.edge_penalty_factor >= 0.0)
      keys_not_lowered_[k / 64] |= bit;
    else
      keys_not_lowered_[k / 64] &= ~bit;
  }
  Span span{first, relaxations_.size() - first, every_way};
  bool plain = span.count > 0;
  for (std::size_t k = first; plain && k < relaxations_.size(); ++k)
    plain = plain_form_(k);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  bool compact = plain;
  for (std::size_t k = first; compact && k < relaxations_.size(); ++k) {
    const Relaxation& r = relaxations_[k];
    // Until a level is set, the list only has to agree with its own first entry, whose level then
    // becomes that of all compact lists. Later lists of another level, or of mixed levels, stay
    // plain until clear().
    compact = r.turn_anchor_eid == View::null_eid && same(r.junction_cost, 0.0) &&
              (compact_level_set_ ? r.hierarchy_level == compact_level_
                                  : r.hierarchy_level == relaxations_[first].hierarchy_level);
  }
  if (compact) {
    compact_level_ = relaxations_[first].hierarchy_level;
    compact_level_set_ = true;
    span.first = start_on_lines_(compact_, span.count);
    span.plain = span.compact = true;
    span.level = compact_level_;
    for (std::size_t k = first; k < relaxations_.size(); ++k)
      compact_.push_back(Compact_relaxation{relaxations_[k].junction_eid, relaxations_[k].edge_eid,
                                            relaxations_[k].edge_cost});
    relaxations_.resize(first);
  } else if (plain) {
    span.first = start_on_lines_(plain_, span.count);
    span.plain = true;
    for (std::size_t k = first; k < relaxations_.size(); ++k) {
      const Relaxation& r = relaxations_[k];
      plain_.push_back(Plain_relaxation{r.junction_eid, r.edge_eid, r.turn_anchor_eid,
                                        r.hierarchy_level, r.edge_cost, r.junction_cost});
    }
    relaxations_.resize(first);
  }
  // This has to come while the new list is still the last in its store, because share_ drops a
  // duplicate by cutting the store's end.
  if (dense && every_way && span.count > 0 && from.at_junction_eid >= 0)
    span = share_(from.at_junction_eid, span);
  if (dense) {
    // The bit words grow with the entries, rounded up: 130 entries need 3 words.
    if (dense_index >= dense_.size()) {
      dense_.resize(std::max(dense_index + 1, 2 * dense_.size()));
      every_way_bits_.resize((dense_.size() + 63) / 64, 0);
    }
    // The cache is dropped long before its relaxations outnumber 32 bits.
    dense_[dense_index] = Dense{static_cast<std::uint32_t>(span.first),
                                static_cast<std::uint32_t>(span.count),
                                every_way,
                                true,
                                span.plain,
                                span.compact};
    // An edge is pushed once between clears, since a known entry returns at the top through
    // held().
    dense_used_.push_back(dense_index);
    if (every_way)
      every_way_bits_[dense_index / 64] |= std::uint64_t{1} << (dense_index % 64);
  } else {
    slots_[index] = Slot{key, span, true};
    ++slot_count_;
  }
  return span;
}

// Skips to the next line only where starting here would make the list touch more lines than it
// needs. With four entries to a line and 6 in the list, 4 more would touch two lines, so 2 are
// skipped and the list starts at 8; 2 more fit in the rest of the line and start at 6.
template <typename List>
std::size_t Expansion_cache::start_on_lines_(List& list, std::size_t count)
{
  // The lists start on a line (their allocator's alignment).
  constexpr std::size_t per_line = 64 / sizeof(typename List::value_type);
  static_assert(per_line * sizeof(typename List::value_type) == 64, "entries tile a line");
  const std::size_t into_line = list.size() % per_line;
  const std::size_t lines = (count + per_line - 1) / per_line;
  if (into_line != 0 && (into_line + count + per_line - 1) / per_line > lines) {
    gaps_ += per_line - into_line;
    list.resize(list.size() + per_line - into_line);
  }
  return list.size();
}

bool Expansion_cache::works_out_every_way_(const View& view, const Search_record& record)
{
  Span span;
  // goes_every_way has already found the edge's bit clear, so a held state is one that does not go
  // every way.
  if (held(record, INT_MAX, span))
    return false;
  if (size() < max_relaxations_)
    return expansion(view, record, INT_MAX).every_way;
  // At the cap, expansion() would clear the cache under a span still being read. The answer is
  // worked out from the view alone instead, by the same test expansion() uses, and is not kept.
  if (record.edge_eid == View::null_eid)
    return true;
  view.query_traversable_adjacencies(record.at_junction_eid, record.edge_eid,
                                     record.turn_anchor_eid, forward_, INT_MAX, adjacencies_);
  const std::int64_t back = Shortest_path_search::way_back(record.edge_eid);
  return std::any_of(
      adjacencies_.begin(), adjacencies_.end(),
      [back](const View::Adjacency& adjacency) { return adjacency.edge_range.eid == back; });
}

// Reads relaxation k's bit, so that must be written first. Comparing bits also tells -0.0 from
// 0.0: a turn cost of 0.0 with a factor of -1 gives a key of -0.0, which == would accept.
bool Expansion_cache::plain_form_(std::size_t k) const
{
  const Relaxation& r = relaxations_[k];
  // Bit for bit, so that the plain form adds exactly what this one does.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  return same(r.turn_cost, 0.0) && same(r.turn_key, 0.0) && same(r.edge_key, r.edge_cost) &&
         same(r.junction_key, r.junction_cost) && (keys_not_lowered_[k / 64] >> (k % 64) & 1u) != 0;
}

// The caller must have checked that both lists have the same form and count. Comparing raw bytes
// works because the three structs have no padding, and compact entries need no level check as they
// all share one.
bool Expansion_cache::same_relaxations_(const Span& span, std::size_t other) const
{
  // Bit for bit: the costs are added to the states' sums as they are.
  if (span.compact)
    return std::memcmp(&compact_[span.first], &compact_[other],
                       span.count * sizeof(Compact_relaxation)) == 0;
  if (span.plain)
    return std::memcmp(&plain_[span.first], &plain_[other],
                       span.count * sizeof(Plain_relaxation)) == 0;
  for (std::size_t k = 0; k < span.count; ++k) {
    const Relaxation& a = relaxations_[span.first + k];
    const Relaxation& b = relaxations_[other + k];
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose
    if (std::memcmp(&a, &b, sizeof(Relaxation)) != 0 ||
        keys_not_lowered(span, span.first + k) != keys_not_lowered(span, other + k))
      return false;
  }
  return true;
}

// Entries are compared in order, so the same ways listed in another order count as different; such
// a list is kept for its own state and the junction's shared one stays. Padding put before a
// dropped list remains in the store and in gaps_, so size() still adds up.
Expansion_cache::Span Expansion_cache::share_(std::int64_t junction, const Span& span)
{
  const auto index = static_cast<std::size_t>(junction);
  if (index >= shared_.size())
    shared_.resize(std::max(index + 1, 2 * shared_.size()));
  // Taken after the resize, which may move the entries.
  Shared& shared = shared_[index];
  if (!shared.known) {
    shared = Shared{static_cast<std::uint32_t>(span.first), static_cast<std::uint32_t>(span.count),
                    true, span.plain, span.compact};
    shared_used_.push_back(index);
    return span;
  }
  if (shared.count != span.count || shared.plain != span.plain || shared.compact != span.compact ||
      !same_relaxations_(span, shared.first))
    return span;
  // The bits past the end are set or cleared again as relaxations follow.
  if (span.compact)
    compact_.resize(span.first);
  else if (span.plain)
    plain_.resize(span.first);
  else
    relaxations_.resize(span.first);
  // If compact entries 8 to 11 repeat 4 to 7, the store is cut back to 8 and the state reads from
  // 4.
  return {shared.first, span.count, span.every_way, span.plain, span.compact, span.level};
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
