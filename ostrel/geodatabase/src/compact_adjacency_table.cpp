// Decodes every junction's adjacency record once, with the same decoder and
// the same checks the record path uses, so that a table entry is exactly
// what a query would have decoded; records the decoder refuses stay out of
// the table and keep failing where they are queried.
#include "compact_adjacency_table.h"

#include "memory_mapped_network_index.h"

#include "common/exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

// Flattens variable-length adjacency records into parallel arrays of entries and flag words, with
// firsts_ marking where each junction's run begins. build first rules out sections it cannot index
// or that could pass max_bytes, then decodes junction by junction while tracking the lowest and
// highest edge eid. Those two bounds decide, through one_level_under, whether fill_slots_ may add
// the per-junction slots, so it runs only after the last entry is in place. The finished table is
// returned as const.
Edge_levels Edge_levels::of_schema(const Schema& schema)
{
  Edge_levels levels;
  // Only a pointer is kept, so the schema's ranges must outlive these levels.
  levels.ranges = &schema.edge_hierarchy_ranges;
  levels.search = schema.edge_hierarchy_ranges.size() > 1;
  if (schema.edge_hierarchy_ranges.size() == 1) {
    levels.first_last_eid = schema.edge_hierarchy_ranges[0].first;
    levels.first_value = schema.edge_hierarchy_ranges[0].second;
  }
  return levels;
}

std::unique_ptr<const Compact_adjacency_table>
Compact_adjacency_table::build(const Schema& schema, const File_sections& sections)
{
  const File_section<Byte>& records = sections.adjacency_records;
  const File_section<std::int32_t>& offsets = sections.adjacency_offsets;
  // Junction j is read from offsets j - 1 and j, so 10 junctions need at least 11 offsets.
  if (schema.max_junction_eid < 1 || schema.max_valence < 1 ||
      offsets.get_element_count() <= schema.max_junction_eid ||
      records.get_mapped_byte_length() != records.get_byte_length() ||
      offsets.get_mapped_byte_length() != offsets.get_byte_length())
    return nullptr;
  Jtopo_rec_list_decoder decoder;
  decoder.initialize(schema.max_valence, schema.junction_restriction_ids,
                     schema.edge_restriction_ids);
  if (!decoder.flag_words_fit())
    return nullptr;
  const auto junctions = static_cast<std::size_t>(schema.max_junction_eid);
  const auto valence = static_cast<std::size_t>(schema.max_valence);
  // Every entry takes three bytes at least.
  if ((junctions + 1) * sizeof(std::uint32_t) +
          records.get_byte_length() / 3 * (sizeof(Entry) + sizeof(std::uint32_t)) >
      max_bytes)
    return nullptr;
  std::vector<Jtopo_read_rec> decoded(valence);
  std::vector<std::uint32_t> words(valence);
  auto table = std::make_unique<Compact_adjacency_table>();
  std::vector<Entry>& entries = table->entries_;
  // A starting capacity, not a limit: 300 record bytes reserve 75 entries, though the size check
  // above allowed for 100.
  entries.reserve(records.get_byte_length() / 4);
  table->flags_.reserve(entries.capacity());
  table->firsts_.assign(junctions + 1, 0);
  const Byte* const bytes = records.get_mapped_bytes();
  std::vector<std::int32_t> offset_scratch;
  const std::int32_t* const ends =
      offsets.get_little_endian_data(0, static_cast<std::int32_t>(junctions + 1), offset_scratch);
  for (std::size_t j = 1; j <= junctions; ++j) {
    // Set before any check can skip the junction, so a skipped one gets an empty range: runs of 2,
    // none and 1 entries give firsts_ 0, 2, 2, 3.
    table->firsts_[j - 1] = static_cast<std::uint32_t>(entries.size());
    const std::int32_t start = ends[j - 1], end = ends[j];
    if (start < 0 || end - 1 < start || static_cast<std::uint32_t>(end) > records.get_byte_length())
      continue;
    std::size_t n = 0;
    try {
      const Byte* after = nullptr;
      n = decoder.decode_with_flag_words(bytes + start, bytes + end, decoded.data(), words.data(),
                                         valence, after);
    } catch (const Common::Exception&) {
      // A damaged record or one past the valence: its queries read it and
      // report it.
      continue;
    }
    // Entries are appended only after the whole record has decoded, so a record that throws leaves
    // no partial run behind.
    for (std::size_t k = 0; k < n; ++k) {
      const std::int32_t edge = decoded[k].adjacent_edge_eid;
      entries.push_back(
          {decoded[k].at_from_junction ? edge : -edge, decoded[k].adjacent_junction_eid});
      // The first entry replaces the initial 0, which std::min would otherwise keep as the lowest
      // edge.
      table->lowest_edge_ = entries.size() == 1 ? edge : std::min(table->lowest_edge_, edge);
      table->highest_edge_ = std::max(table->highest_edge_, edge);
      table->flags_.push_back(words[k]);
    }
  }
  // Closes the last junction's range, since end_of reads one place past begin_of.
  table->firsts_[junctions] = static_cast<std::uint32_t>(entries.size());
  entries.shrink_to_fit();
  table->flags_.shrink_to_fit();
  // With one range ending at eid 100, edges 1 to 90 qualify, while edges 5 to 120 straddle the end
  // and get no slots.
  if (table->one_level_under(Edge_levels::of_schema(schema)))
    table->fill_slots_();
  return table;
}

void Compact_adjacency_table::fill_slots_()
{
  const std::size_t junctions = firsts_.size() - 1;
  // Counted again with the real number of entries plus 33 bytes per slot and head; when over the
  // limit, the table still serves without slots.
  if (firsts_.size() * sizeof(std::uint32_t) +
          entries_.size() * (sizeof(Entry) + sizeof(std::uint32_t)) +
          (junctions + 1) * (sizeof(Slot) + 1) >
      max_bytes)
    return;
  slots_.assign(junctions + 1, Slot{});
  slot_heads_.assign(junctions + 1, 0);
  for (std::size_t j = 1; j <= junctions; ++j) {
    // Junctions with no entries or more than four keep head 0, which sends queries to the entries.
    const std::uint32_t begin = firsts_[j - 1], n = firsts_[j] - begin;
    if (n > slot_entries)
      continue;
    // Entries 7 and -9 give count 2 plus bit 3 for the first, so head 10; four outgoing entries
    // reach 124, which still fits the byte.
    unsigned head = n;
    for (std::uint32_t k = 0; k < n; ++k) {
      const Entry& entry = entries_[begin + k];
      const std::int32_t edge = entry.signed_edge_eid;
      slots_[j].entries[k] = {edge < 0 ? -edge : edge, entry.junction_eid};
      if (edge > 0)
        head |= 1u << (slot_count_bits + k);
    }
    slot_heads_[j] = static_cast<std::uint8_t>(head);
  }
}

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
