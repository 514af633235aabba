// A network's adjacency lists decoded once into flat arrays. Route searches
// ask for one junction's adjacencies after another; walking the stored
// variable-length records each time costs several times what the answer
// itself does, and the records are the same for every view of the network.
// Each entry keeps its edge (negated when the entry does not leave the
// edge's from junction) and the junction it reaches in eight bytes, so that
// the table stays as small as the walk over it needs; the stored flag bytes
// lie apart, read only by an index with restrictions in use, which applies
// them, the direction and a hierarchy limit when it is asked.
//
// Most junctions have one to four entries. Where the edges share one
// hierarchy level, so that a plain query keeps every entry or none, each
// such junction also has its edges and the junctions they reach in a
// 32-byte slot of its own, found from its eid alone, and its count and
// directions in a byte: the query reads the byte from an array small
// enough to stay in the cache and the eids from one aligned block whose
// place needs no read first, so that the block and then the edges' costs
// are the only reads a route search waits for.
//
// The table covers adjacency sections mapped whole whose flag bytes fit one
// 32-bit word. A junction whose record is irregular (empty, outside the
// section, damaged, more entries than the schema's valence) keeps an empty
// range: its queries read the record, which answers or reports the damage
// as it always did.
//
// Threads: built once on one thread, then read by any number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

struct Schema;
struct File_sections;

// One traversable adjacency of a junction, as queries answer it.
struct Fast_adjacency {
  std::int32_t adjacent_edge_eid = -1;
  std::int32_t adjacent_junction_eid = -1;
  std::int32_t turn_eid = -1;
  std::int32_t edge_hierarchy_value = -1;
  bool is_along = true;
  bool junction_restricted = false;
};

// The edge hierarchy's ranges; without ranges or with one, the last eid the
// first covers (-1 for none) and its value answer without a search.
struct Edge_levels {
  const std::vector<std::pair<std::int32_t, std::int32_t>>* ranges = nullptr;
  std::int32_t first_last_eid = -1;
  std::int32_t first_value = -1;
  bool search = false;

  static Edge_levels of_schema(const Schema& schema);
  std::int32_t of(std::int32_t edge_eid) const
  {
    if (!search)
      return edge_eid <= first_last_eid ? first_value : -1;
    for (const auto& range : *ranges)
      if (range.first >= edge_eid)
        return range.second;
    return -1;
  }
};

class Compact_adjacency_table {
public:
  // Tables above this size are not built: their networks keep reading the
  // records.
  static constexpr std::size_t max_bytes = std::size_t{256} << 20;

  // Null where the sections are not mapped whole, the flag bytes do not fit
  // a word or the table would pass max_bytes.
  static std::unique_ptr<const Compact_adjacency_table> build(const Schema& schema,
                                                              const File_sections& sections);

  struct Entry {
    // Negative: the entry does not leave the edge's from junction.
    std::int32_t signed_edge_eid;
    std::int32_t junction_eid;
  };

  // The entries of a junction (1 to max_junction_eid) are [begin_of(j),
  // end_of(j)) of both arrays; an empty range means the record must be read.
  std::uint32_t begin_of(std::int32_t junction_eid) const
  {
    return firsts_[static_cast<std::size_t>(junction_eid) - 1];
  }
  std::uint32_t end_of(std::int32_t junction_eid) const
  {
    return firsts_[static_cast<std::size_t>(junction_eid)];
  }
  const Entry* entries() const { return entries_.data(); }

  // The entries of one junction with their edges as they are, the places
  // past its count zero.
  static constexpr std::size_t slot_entries = 4;
  struct Slot_entry {
    std::int32_t edge_eid;
    std::int32_t junction_eid;
  };
  struct alignas(32) Slot {
    Slot_entry entries[slot_entries];
  };
  // A slot's head: its count in the low bits (zero: the slot is not filled
  // and the junction's entries are read as above), then a bit per entry,
  // set where it leaves its edge's from junction.
  static constexpr unsigned slot_count_bits = 3;
  static constexpr std::uint8_t slot_count_mask = (1u << slot_count_bits) - 1;
  // The slots and their heads by junction eid (0 to max_junction_eid);
  // null where they were not built.
  const Slot* slot_table() const { return slots_.empty() ? nullptr : slots_.data(); }
  const std::uint8_t* slot_heads() const
  {
    return slot_heads_.empty() ? nullptr : slot_heads_.data();
  }
  // Each entry's stored flag bytes, little-endian.
  const std::uint32_t* flag_words() const { return flags_.data(); }
  // The lowest and highest edge eid among the entries (0 and -1 for none).
  std::int32_t lowest_edge() const { return lowest_edge_; }
  std::int32_t highest_edge() const { return highest_edge_; }
  // Whether the table has entries and their edges all have one value of
  // these levels (or all none).
  bool one_level_under(const Edge_levels& levels) const
  {
    return highest_edge_ >= lowest_edge_ && !levels.search &&
           (highest_edge_ <= levels.first_last_eid || lowest_edge_ > levels.first_last_eid);
  }

private:
  // The slots of the junctions with one to four entries, where they fit
  // max_bytes beside the entries.
  void fill_slots_();

  // Plain vectors, not huge-page blocks: on the loaded benchmark machine
  // the random walk over a 100,000-junction table took twice as long with
  // them.
  std::vector<std::uint32_t> firsts_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> flags_;
  std::vector<Slot> slots_;
  std::vector<std::uint8_t> slot_heads_;
  std::int32_t lowest_edge_ = 0;
  std::int32_t highest_edge_ = -1;
};

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
