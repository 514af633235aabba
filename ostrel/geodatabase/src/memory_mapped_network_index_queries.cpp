// The queries of one network index: adjacencies, weights, source objects,
// edge chains and profiles. Every offset read from the files is checked
// against the section it points into before it is followed; the eids and
// weight indexes callers pass are theirs to keep in range (asserted only,
// as the route search's inner loop runs through here).
#include "memory_mapped_network_index.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <type_traits>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

namespace {

// For damage found in the files' own data. Being noreturn, it lets a check stand as a plain if,
// with the code after it relying on the value having passed.
[[noreturn]] void corrupt(const char* operation)
{
  throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
}

// For arguments that do not fit the network, such as an unknown source object or an arrival edge
// that is not at the junction. Keeping it apart from corrupt() lets a caller tell its own mistake
// from a damaged file.
[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

// An element index read from a file must lie inside the section.
template <typename Section>
void check_index(const Section& section, std::int64_t index, const char* operation)
{
  // The index is 64 bits wide so that callers can pass a sum, such as a sparse count plus a
  // position, without wrapping before the comparison.
  if (index < 0 || index >= section.get_element_count())
    corrupt(operation);
}

} // namespace

// Sets up the decoders and sizes the working buffers once, so that queries can reuse them.
// Pointers into the schema's codec vectors and into the sections passed here are kept in
// weight_records_, so both must outlive this object and the vectors must not be resized.
Network_index::Network_index(const Schema& schema, const File_sections& sections)
    : m_schema(schema), sections_(sections)
{
  adjacency_decoder_.initialize(schema.max_valence, schema.junction_restriction_ids,
                                schema.edge_restriction_ids);
  turn_decoder_.initialize(schema.turn_restriction_ids);
  const std::vector<Weight_codec>* codecs[3] = {
      &schema.junction_weight_codecs, &schema.edge_weight_codecs, &schema.turn_weight_codecs};
  const File_section<Byte>* records[3] = {&sections.junction_weight_records,
                                          &sections.edge_weight_records,
                                          &sections.turn_weight_records};
  const std::int32_t sizes[3] = {schema.junction_record_bytes, schema.edge_record_bytes,
                                 schema.turn_record_bytes};
  const std::int32_t max_eids[3] = {schema.max_junction_eid, schema.max_edge_eid,
                                    schema.max_turn_eid};
  for (int t = 0; t < 3; ++t) {
    // A negative size would become a huge unsigned number in the cast, hence the floor of zero
    // here and in the reserves below.
    weight_scratch_[t].reserve(static_cast<std::size_t>(std::max(0, sizes[t])));
    // Callers keep eids in [1, max eid]; where the mapping covers all their
    // records, no read needs a range check.
    const bool whole =
        sizes[t] > 0 && max_eids[t] > 0 &&
        static_cast<std::uint64_t>(max_eids[t]) * static_cast<std::uint64_t>(sizes[t]) <=
            records[t]->get_mapped_byte_length();
    // One entry per codec, in codec order. A float64 weight gets the address of its field in the
    // first record, anything else null. With 12-byte records and a largest eid of 1000, the
    // mapping must hold at least 12000 bytes for the addresses to be given.
    for (const Weight_codec& codec : *codecs[t])
      whole_doubles_[t].push_back(whole && codec.get_storage_type() ==
                                               Weight_codec::Storage_type::float64
                                      ? records[t]->get_mapped_bytes() + codec.get_offset()
                                      : nullptr);
    // Takes the address of whole_doubles_[t]'s storage, so this must come after the loop that
    // fills it; a later push_back could move the storage and leave the pointer dangling.
    weight_records_[t] = {codecs[t]->data(), codecs[t]->size(),   records[t],
                          sizes[t],          &weight_scratch_[t], whole_doubles_[t].data()};
  }
  // Sixteen bytes is the longest window get_historical_profile asks for.
  profile_scratch_.reserve(16);
  edge_chain_scratch_.reserve(
      static_cast<std::size_t>(std::max(0, schema.max_edge_chain_record_bytes)));
  adjacency_scratch_.reserve(
      static_cast<std::size_t>(std::max(0, schema.max_adjacency_record_bytes)));
  const auto valence = static_cast<std::size_t>(std::max(0, schema.max_valence));
  // One slot per entry of the longest adjacency list. decode_stored is given valence_ as its
  // limit, and the arrays are indexed by entry number without further checks, so all three must
  // keep this size.
  entries_.assign(valence, Jtopo_read_rec());
  results_.assign(valence, Fast_adjacency());
  entry_states_.assign(valence, Entry_state{-1, -1, false});
  valence_ = valence;
  edge_levels_ = Edge_levels::of_schema(schema);
}

// Tells both decoders which restrictions count from now on. It may be called before or after the
// compact adjacencies are asked for, since both paths end in choose_plain_slots_().
void Network_index::set_in_use_restrictions(const std::vector<std::int32_t>& junction_ids,
                                            const std::vector<std::int32_t>& edge_ids,
                                            const std::vector<std::int32_t>& turn_ids,
                                            std::vector<std::int32_t>& unmatched_junction_ids,
                                            std::vector<std::int32_t>& unmatched_edge_ids,
                                            std::vector<std::int32_t>& unmatched_turn_ids)
{
  adjacency_decoder_.set_read_context(junction_ids, edge_ids, unmatched_junction_ids,
                                      unmatched_edge_ids);
  // The masks follow from the context just set, so they are fetched after it. When all three are
  // zero, no flag bit matters to a query and the restrictions count as plain.
  flag_masks_ = adjacency_decoder_.flag_word_masks();
  plain_restrictions_ =
      flag_masks_.junction == 0 && flag_masks_.first_edge == 0 && flag_masks_.second_edge == 0;
  choose_plain_slots_();
  turn_decoder_.set_read_context(turn_ids, unmatched_turn_ids);
}

// Fetches the compact table and notes that it was asked for, even where the answer is null. On the
// early return the level and the slot pointers stay as they were.
void Network_index::ask_for_compact_adjacencies_()
{
  compact_ = sections_.compact_adjacencies(m_schema);
  compact_asked_ = true;
  // One level, or none, over every edge of the table.
  if (compact_ == nullptr || !compact_->one_level_under(edge_levels_))
    return;
  // All edges of the table share one level here, so the lowest edge can stand for them all.
  compact_level_ = edge_levels_.of(compact_->lowest_edge());
  // Fills in what is the same for every slot: no turn, the shared level, travel along the edge and
  // an unrestricted junction. The edge and junction eids stay at -1 as placeholders.
  for (Fast_adjacency& result : slot_results_)
    result = {-1, -1, -1, compact_level_, true, false};
  choose_plain_slots_();
}

// The slot tables may be used only when a compact table exists, no restriction flag matters and
// one level covers all edges. Otherwise both pointers go back to null, so a change of restrictions
// cannot leave an old table in use.
void Network_index::choose_plain_slots_()
{
  const bool plain = compact_ != nullptr && plain_restrictions_ && compact_level_ != no_level;
  plain_slots_ = plain ? compact_->slot_table() : nullptr;
  plain_slot_heads_ = plain ? compact_->slot_heads() : nullptr;
}

// ---------------------------------------------------------------- adjacencies

void Network_index::query_adjacencies_(std::int32_t start, std::int32_t end,
                                       std::int32_t from_edge_eid, bool from_edge_along,
                                       std::int32_t turn_start_edge_eid, bool turn_start_edge_along,
                                       bool forward, std::int32_t max_hierarchy,
                                       std::int32_t& count, const Fast_adjacency*& first,
                                       bool& has_turn_restrictions)
{
  // The outputs are set before anything can return, so an empty list gives zero, null and false.
  count = 0;
  first = nullptr;
  has_turn_restrictions = false;
  if (end - 1 < start)
    return;
  const File_section<Byte>& records = sections_.adjacency_records;
  // Past the empty-list test, a start of zero or more makes end positive, so the unsigned cast
  // cannot change its value.
  if (start < 0 || static_cast<std::uint32_t>(end) > records.get_byte_length())
    corrupt("Network_index::query_adjacencies");
  const Byte* record = records.get_little_endian_data(start, end - start, adjacency_scratch_);
  // Inside the mapping with bytes to spare behind it, the list's integers
  // are read without bounds checks (scratch copies and the section's last
  // bytes are read with them).
  const bool slack = static_cast<std::int64_t>(end) + Jtopo_rec_list_decoder::slack <=
                     static_cast<std::int64_t>(records.get_mapped_byte_length());
  const Byte* const record_end = record + (end - start);
  const Byte* turns = nullptr;
  std::int32_t largest_edge = 0, largest_junction = 0;
  // Decodes up to valence_ entries into entries_ and sets turns to where the turn records begin.
  // The largest eids come back as well, for the resolving step of either branch below.
  const std::size_t n =
      adjacency_decoder_.decode_stored(record, record_end, slack, forward, entries_.data(),
                                       valence_, turns, largest_edge, largest_junction);
  // Arrival and turn rules compare the entries with the caller's eids, so the entries must be
  // resolved first. Without an arrival edge or a turn start there is nothing to compare, the turn
  // records are not read and has_turn_restrictions stays false.
  if (from_edge_eid > 0 || turn_start_edge_eid > 0) {
    Jtopo_rec_list_decoder::resolve(entries_.data(), n, largest_edge, largest_junction);
    count = arrange_adjacencies_(n, turns, record_end, from_edge_eid, from_edge_along,
                                 turn_start_edge_eid, turn_start_edge_along, forward, max_hierarchy,
                                 has_turn_restrictions);
  } else {
    count = keep_adjacencies_(n, largest_edge, largest_junction, forward, max_hierarchy);
  }
  // The pointer leads into results_, which the next query overwrites; callers must use or copy the
  // list before asking again.
  if (count > 0)
    first = results_.data();
}

// Works in three stages over entries_: note each entry's state and find the arrival and turn
// entries, exclude by backtrack policy and by turns, then copy what is left to results_ in stored
// order. An exclusion is never taken back by a later stage.
std::int32_t Network_index::arrange_adjacencies_(std::size_t n, const Byte* turns, const Byte* end,
                                                 std::int32_t from_edge_eid, bool from_edge_along,
                                                 std::int32_t turn_start_edge_eid,
                                                 bool turn_start_edge_along, bool forward,
                                                 std::int32_t max_hierarchy,
                                                 bool& has_turn_restrictions)
{
  constexpr const char* name = "Network_index::decode_adjacencies";
  has_turn_restrictions = false;
  std::ptrdiff_t arrival = -1;
  std::ptrdiff_t turn_entry = -1;
  std::size_t groups = 0;
  std::size_t group_start = 0;
  std::ptrdiff_t arrival_first = -1;
  std::ptrdiff_t arrival_last = -1;
  for (std::size_t k = 0; k < n; ++k) {
    const Jtopo_read_rec& entry = entries_[k];
    const std::int32_t h = get_edge_hierarchy_value(entry.adjacent_edge_eid);
    // An entry starts out excluded if its level is above the limit or its edge is restricted. It
    // still takes part in the matching and group counting below, so the backtrack policy sees the
    // junction as stored.
    entry_states_[k] = {h, -1, h > max_hierarchy || entry.edge_restricted};
    // Going forward, an edge travelled along its direction is arrived at by its to end, so its
    // entry must not be at the from junction. Going backward the ends swap. This also picks the
    // right entry when an edge is listed at both of its ends.
    const auto matches = [&](bool along) {
      return forward ? entry.at_from_junction != along : entry.at_from_junction == along;
    };
    if (from_edge_eid > 0 && entry.adjacent_edge_eid == from_edge_eid && matches(from_edge_along)) {
      // Two entries for the same edge and end would leave the arrival ambiguous, so the list is
      // taken as damaged.
      if (arrival >= 0)
        corrupt(name);
      arrival = static_cast<std::ptrdiff_t>(k);
    }
    if (turn_start_edge_eid > 0 && entry.adjacent_edge_eid == turn_start_edge_eid &&
        matches(turn_start_edge_along)) {
      if (turn_entry >= 0)
        corrupt(name);
      turn_entry = static_cast<std::ptrdiff_t>(k);
    }
    if (entry.ends_edge_group) {
      ++groups;
      // The first group to end at or after the arrival is the one that holds it. With groups
      // ending at entries 1 and 4 and an arrival at 3, the range becomes 2 to 4.
      if (arrival >= static_cast<std::ptrdiff_t>(group_start) && arrival_first < 0) {
        arrival_first = static_cast<std::ptrdiff_t>(group_start);
        arrival_last = static_cast<std::ptrdiff_t>(k);
      }
      group_start = k + 1;
    }
  }

  if (from_edge_eid > 0) {
    // The caller named an edge that is not in this list, which is an error in the argument and not
    // in the file.
    if (arrival < 0)
      invalid(name);
    // An arrival after the last group's end belongs to no group: damage.
    if (arrival_first < 0)
      corrupt(name);
    bool exclude;
    // The number of groups tells the kind of junction: one is a dead end, two a plain
    // pass-through, three or more an intersection. With three groups, backtrack_at_dead_ends
    // excludes the way back while backtrack_at_intersections keeps it. An unlisted policy value
    // excludes nothing.
    switch (backtrack_policy_) {
    case no_backtrack:
      exclude = true;
      break;
    case backtrack_at_dead_ends:
      exclude = groups > 1;
      break;
    case backtrack_at_intersections:
      exclude = groups <= 2;
      break;
    case backtrack_at_dead_ends_and_intersections:
      exclude = groups == 2;
      break;
    default:
      exclude = false;
      break;
    }
    // The whole group goes, not just the arriving edge, so the other entries grouped with it
    // cannot serve as a way back.
    if (exclude)
      for (std::ptrdiff_t k = arrival_first; k <= arrival_last; ++k)
        entry_states_[static_cast<std::size_t>(k)].excluded = true;
  }

  if (turn_start_edge_eid > 0) {
    Jturn_read_rec turn;
    // Each decode returns where the next record begins, so the records have to be read in order.
    for (const Byte* p = turns; p < end;) {
      p = turn_decoder_.decode(p, end, turn);
      std::int64_t target = -1;
      // A two-part turn names both edges by their index in this list; going backward, the turn is
      // matched on its last edge and leads to its first. Other turns name the first edge by eid
      // and direction, and is_reverse tells which search direction the record serves.
      if (turn.is_2part) {
        if (forward && turn.first_edge_index_or_eid == turn_entry)
          target = turn.last_edge_index;
        else if (!forward && turn.last_edge_index == turn_entry)
          target = turn.first_edge_index_or_eid;
      } else if (turn.is_reverse != forward &&
                 turn.first_edge_index_or_eid == turn_start_edge_eid &&
                 turn.first_edge_along == turn_start_edge_along) {
        target = turn.last_edge_index;
      }
      // The record concerns another approach to the junction.
      if (target < 0)
        continue;
      // The target is an index read from the file and is about to be used on entry_states_.
      if (target >= static_cast<std::int64_t>(n))
        corrupt(name);
      // A restricted turn closes its target and is reported to the caller; any other leaves its
      // eid on the target, where a later record for the same target replaces it. The flag is set
      // even if the target was already excluded.
      if (turn.is_restricted) {
        has_turn_restrictions = true;
        entry_states_[static_cast<std::size_t>(target)].excluded = true;
      } else {
        entry_states_[static_cast<std::size_t>(target)].turn_eid = turn.turn_eid;
      }
    }
  }

  // Packs the kept entries to the front. With four entries and only entry 1 excluded, results 0 to
  // 2 hold entries 0, 2 and 3.
  std::int32_t written = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Entry_state& state = entry_states_[k];
    if (state.excluded)
      continue;
    const Jtopo_read_rec& entry = entries_[k];
    // Leaving from the from junction in a forward search, or reaching it in a backward one,
    // decides the direction: equal flags mean travel along the edge. A restricted junction does
    // not drop the entry, it is only passed on in the result.
    results_[static_cast<std::size_t>(written++)] = {
        entry.adjacent_edge_eid, entry.adjacent_junction_eid,       state.turn_eid,
        state.hierarchy_value,   entry.at_from_junction == forward, entry.junction_restricted};
  }
  return written;
}

std::int32_t Network_index::get_max_edge_hierarchy_value() const
{
  // Takes the end of the last range as the highest level, which needs the ranges in ascending
  // order; -1 stands for a network without a hierarchy.
  return m_schema.edge_hierarchy_ranges.empty() ? -1 : m_schema.edge_hierarchy_ranges.back().second;
}

// ---------------------------------------------------------------- weights

bool Network_index::is_constant_false_weight_value(std::int32_t element_type,
                                                   std::int32_t weight_index) const
{
  // Element types are 0 for junctions, 1 for edges and 2 for turns, here and in the source object
  // calls.
  const auto& codecs = element_type == 0   ? m_schema.junction_weight_codecs
                       : element_type == 1 ? m_schema.edge_weight_codecs
                                           : m_schema.turn_weight_codecs;
  assert(weight_index >= 0 && static_cast<std::size_t>(weight_index) < codecs.size());
  const Weight_codec& codec = codecs[static_cast<std::size_t>(weight_index)];
  // The storage type must be tested first: only a constant keeps its value in the codec, so only
  // then can it be read without a record.
  return codec.get_storage_type() == Weight_codec::Storage_type::constant_boolean &&
         !codec.read_boolean(nullptr);
}

void Network_index::record_past_section_()
{
  corrupt("Network_index::get_weight_value");
}

// ---------------------------------------------------------------- source objects

namespace {

// The source object of a handle of an element type; both -1 for none.
void source_object_of(const Source_defs& sources, std::int32_t element_type, std::int32_t handle,
                      std::int32_t& source_index, std::int32_t& object_id)
{
  // Cleared first so that an element with a negative handle leaves no earlier values behind.
  source_index = object_id = -1;
  if (handle >= 0)
    sources.get_source_object(element_type, handle, source_index, object_id);
}

} // namespace

void Network_index::get_junction_source_oid(std::int32_t eid, std::int32_t& source_index,
                                            std::int32_t& object_id)
{
  // Eids begin at 1 and the handles at element 0, so eid 1 reads the first element.
  source_object_of(m_schema.source_defs, 0, sections_.junction_source_handles.get_value(eid - 1),
                   source_index, object_id);
}

void Network_index::get_turn_source_oid(std::int32_t eid, std::int32_t& source_index,
                                        std::int32_t& object_id)
{
  source_object_of(m_schema.source_defs, 2, sections_.turn_source_handles.get_value(eid - 1),
                   source_index, object_id);
}

void Network_index::edge_chain_corrupt_()
{
  corrupt("Network_index::get_edge_source_oid");
}

void Network_index::get_edge_source_oid(std::int32_t eid, std::int32_t& source_index,
                                        std::int32_t& object_id)
{
  source_object_of(m_schema.source_defs, 1, get_edge_source_handle(eid), source_index, object_id);
}

// Turns a source and object id into the handle that the by-handle sections are keyed on. The
// operation name is the public method's, so the error names the call the user made.
std::int32_t Network_index::check_source_(std::int32_t source_index, std::int32_t object_id,
                                          std::int32_t element_type, const char* operation) const
{
  const auto& sources = m_schema.source_defs.get_sources();
  std::int32_t handle = -1;
  // The order matters: the index must be known to be in range before the source's element type is
  // looked at.
  if (source_index < 0 || static_cast<std::size_t>(source_index) >= sources.size() ||
      sources[static_cast<std::size_t>(source_index)].element_type != element_type ||
      !m_schema.source_defs.get_handle(source_index, object_id, handle))
    invalid(operation);
  return handle;
}

// Binary search over the first count elements, which must be in ascending order. Returns the
// position, not the value, since the matching data sits count elements further on. Among 4, 9 and
// 20, handle 9 gives position 1.
std::int32_t
Network_index::find_sparse_source_obj_handle_(const File_section<std::int32_t>& section,
                                              std::int32_t count, std::int32_t handle) const
{
  std::int32_t low = 0;
  // Limited to the section's own size so that mid stays inside it. An empty table gives high = -1
  // and the loop does not run.
  std::int32_t high = std::min(count, section.get_element_count()) - 1;
  while (low <= high) {
    const std::int32_t mid = low + (high - low) / 2;
    const std::int32_t entry = section.get_value(mid);
    if (entry == handle)
      return mid;
    if (entry < handle)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}

std::int32_t Network_index::get_eid_for_junction_source_oid(std::int32_t source_index,
                                                            std::int32_t object_id)
{
  constexpr const char* name = "Network_index::get_eid_for_junction_source_oid";
  const std::int32_t handle = check_source_(source_index, object_id, 0, name);
  const File_section<std::int32_t>& section = sections_.junction_eids_by_handle;
  if (m_schema.junction_sparse) {
    const std::int32_t p =
        find_sparse_source_obj_handle_(section, m_schema.junction_sparse_count, handle);
    if (p < 0)
      return -1;
    // In the sparse form the eids follow the handles: with three handles and a match at position
    // 1, the eid is element 4.
    check_index(section, static_cast<std::int64_t>(m_schema.junction_sparse_count) + p, name);
    return section.get_value(m_schema.junction_sparse_count + p);
  }
  // In the dense form the handle itself is the index. An element of zero or less marks an object
  // without a junction and is returned as -1.
  check_index(section, handle, name);
  const std::int32_t eid = section.get_value(handle);
  return eid > 0 ? eid : -1;
}

std::vector<std::int32_t> Network_index::get_eids_for_turn_source_oid(std::int32_t source_index,
                                                                      std::int32_t object_id)
{
  constexpr const char* name = "Network_index::get_eids_for_turn_source_oid";
  const std::int32_t handle = check_source_(source_index, object_id, 2, name);
  const File_section<std::int32_t>& starts = sections_.turn_eid_list_starts;
  std::int64_t at = handle;
  if (m_schema.turn_sparse) {
    const std::int32_t p =
        find_sparse_source_obj_handle_(starts, m_schema.turn_sparse_count, handle);
    if (p < 0)
      return {};
    // The list starts follow the sorted handles, so the match's position is moved past them.
    at = static_cast<std::int64_t>(m_schema.turn_sparse_count) + p;
  }
  // A list ends where the next one begins, so the element after it must exist too. For starts 0, 2
  // and 5, place 1 gives elements 2 to 4. A sparse table of n handles therefore needs n + 1 starts
  // after them.
  check_index(starts, at + 1, name);
  const std::int32_t start = starts.get_value(static_cast<std::int32_t>(at));
  const std::int32_t end = starts.get_value(static_cast<std::int32_t>(at + 1));
  // A list that runs past the lists' section is damage.
  if (start < 0 || end < start || end > sections_.turn_eid_lists.get_element_count())
    corrupt(name);
  if (end == start)
    return {};
  const std::int32_t* eids =
      sections_.turn_eid_lists.get_little_endian_data(start, end - start, turn_eid_scratch_);
  // Copied out because the data may lie in turn_eid_scratch_, which later calls reuse.
  return std::vector<std::int32_t>(eids, eids + (end - start));
}

// ---------------------------------------------------------------- edge chains

void Network_index::read_edge_chain_(std::int32_t edge_eid)
{
  constexpr const char* name = "Edge_chain_decoder::decode";
  const File_section<Byte>& records = sections_.edge_chain_records;
  const std::int32_t offset = sections_.edge_chain_offsets.get_value(edge_eid - 1);
  if (offset < 0 || static_cast<std::uint32_t>(offset) >= records.get_byte_length())
    corrupt(name);
  // The record's length is not known beforehand, so the longest possible record is taken, cut at
  // the section's end. At offset 90 of a 100-byte section, a limit of 64 gives a window of 10.
  const auto window = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max(0, m_schema.max_edge_chain_record_bytes),
                             static_cast<std::int64_t>(records.get_byte_length()) - offset));
  const Byte* bytes = records.get_little_endian_data(offset, window, edge_chain_scratch_);
  const Byte* end = bytes + window;
  const Byte* positions =
      Edge_chain_decoder::decode(bytes, end, m_edge_chain_recs, chain_junction_eids_);
  // Only inner junctions have stored positions, as the two ends are fixed at 0 and 1. Five
  // junctions need three floats, which is 12 bytes.
  const std::size_t count = chain_junction_eids_.size() >= 2 ? chain_junction_eids_.size() - 2 : 0;
  if (static_cast<std::size_t>(end - positions) < count * 4)
    corrupt(name);
  chain_positions_.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    chain_positions_[i] = load_le<float>(positions + 4 * i);
}

// Rewinds the walk and drops marks left by an earlier one that stopped before its end; a stale
// mark would be paired with the new chain's.
void Network_index::initialize_edge_chain_decoding_()
{
  open_brackets_.clear();
  m_next_edge_chain_rec_index = 0;
}

// Gives the next element with the indexes of its first and last junctions in the chain. Returns 0
// for an edge between neighbouring junctions, 1 for a hyperedge spanning several and 2 at the end.
// Hyperedge spans come from marks gathered on the way, so elements cannot be skipped by a caller.
int Network_index::decode_next_edge_in_chain_(std::int32_t& edge_eid, std::int32_t& first,
                                              std::int32_t& last)
{
  const auto count = static_cast<std::int32_t>(m_edge_chain_recs.size());
  // Places without an edge hold a negative value. They still count in the index, which keeps
  // element i between junctions i and i + 1.
  while (m_next_edge_chain_rec_index < count &&
         m_edge_chain_recs[static_cast<std::size_t>(m_next_edge_chain_rec_index)].eid_or_index < 0)
    ++m_next_edge_chain_rec_index;
  if (m_next_edge_chain_rec_index >= count) {
    edge_eid = first = last = -1;
    return 2;
  }
  const std::int32_t i = m_next_edge_chain_rec_index;
  const Edge_chain_base::Bracket_element& element = m_edge_chain_recs[static_cast<std::size_t>(i)];
  edge_eid = element.eid_or_index;
  first = i;
  last = i + 1;
  int result = 0;
  // With four junctions, elements 0 to 2 are the edges between neighbours and those from 3 on are
  // hyperedges.
  const auto last_junction = static_cast<std::int32_t>(chain_junction_eids_.size()) - 1;
  if (i >= last_junction) {
    result = 1;
    // The innermost pair of an opening and a closing mark spans it.
    bool found = false;
    // Rotates the queue until an opening mark is directly followed by a closing one, at most once
    // round. With marks open 0, open 1, close 3, one rotation brings open 1 and close 3 to the
    // front, so the hyperedge spans junctions 1 to 3 and open 0 waits for an outer one.
    for (std::size_t turns = 0; turns < open_brackets_.size() && open_brackets_.size() >= 2;
         ++turns) {
      if (open_brackets_[0].is_open_bracket && open_brackets_[1].is_close_bracket) {
        found = true;
        break;
      }
      open_brackets_.push_back(open_brackets_.front());
      open_brackets_.pop_front();
    }
    if (!found)
      corrupt("Network_index::decode_next_edge_in_chain_");
    first = open_brackets_[0].eid_or_index;
    last = open_brackets_[1].eid_or_index;
    // The pair is used up; left in place, it would be matched again by the next hyperedge.
    open_brackets_.pop_front();
    open_brackets_.pop_front();
  }
  // An opening mark keeps the element's first junction and a closing mark its last. Hyperedges can
  // carry marks too, which is how one nests in another; this must come after their span is found.
  if (element.is_open_bracket)
    open_brackets_.push_back({first, true, false});
  else if (element.is_close_bracket)
    open_brackets_.push_back({last, false, true});
  ++m_next_edge_chain_rec_index;
  return result;
}

// Position of a junction along the chain as a fraction from 0 to 1. The stored values leave out
// the first junction, hence the shift: of four junctions, index 1 reads value 0, index 2 reads
// value 1 and index 3 is 1.0.
double Network_index::junction_position_(std::int32_t index) const
{
  const auto last = static_cast<std::int32_t>(chain_junction_eids_.size()) - 1;
  if (index <= 0)
    return 0.0;
  if (index >= last)
    return 1.0;
  return chain_positions_[static_cast<std::size_t>(index - 1)];
}

void Network_index::get_edge_infos_for_source_oid(std::int32_t source_index, std::int32_t object_id,
                                                  bool include_hyperedges,
                                                  std::vector<Edge_info>& infos)
{
  constexpr const char* name = "Network_index::get_edge_infos_for_source_oid";
  infos.clear();
  const std::int32_t handle = check_source_(source_index, object_id, 1, name);
  const File_section<std::int32_t>& section = sections_.edge_chain_eids_by_handle;
  std::int32_t edge;
  if (m_schema.edge_sparse) {
    const std::int32_t p =
        find_sparse_source_obj_handle_(section, m_schema.edge_sparse_count, handle);
    if (p < 0)
      return;
    check_index(section, static_cast<std::int64_t>(m_schema.edge_sparse_count) + p, name);
    edge = section.get_value(m_schema.edge_sparse_count + p);
  } else {
    check_index(section, handle, name);
    edge = section.get_value(handle);
  }
  // No edge is stored for this object, so the result stays empty.
  if (edge < 1)
    return;
  // read_edge_chain_() uses the eid as an index into the chain offsets without a check of its own,
  // and this eid comes from the file.
  if (edge > sections_.edge_chain_offsets.get_element_count())
    corrupt(name);
  read_edge_chain_(edge);
  initialize_edge_chain_decoding_();
  std::int32_t eid, first, last;
  for (;;) {
    const int kind = decode_next_edge_in_chain_(eid, first, last);
    // Hyperedges come after all edges between neighbours, so the first one can end the walk when
    // they are not wanted.
    if (kind == 2 || (kind == 1 && !include_hyperedges))
      break;
    const auto junction = [&](std::int32_t index) {
      if (index < 0 || static_cast<std::size_t>(index) >= chain_junction_eids_.size())
        corrupt(name);
      return chain_junction_eids_[static_cast<std::size_t>(index)];
    };
    infos.push_back({eid, junction(first), junction(last), junction_position_(first),
                     junction_position_(last)});
  }
}

void Network_index::get_hyperedge_children(std::int32_t hyperedge_eid,
                                           std::vector<std::int32_t>& children,
                                           std::vector<double>& positions)
{
  children.clear();
  positions.clear();
  // The chain is walked from its start, as the hyperedge's span is known only once the marks
  // before it have been paired.
  read_edge_chain_(hyperedge_eid);
  initialize_edge_chain_decoding_();
  std::int32_t eid, first, last;
  for (;;) {
    // The walk ended without meeting the eid, so it is not an element of its own chain.
    if (decode_next_edge_in_chain_(eid, first, last) == 2)
      invalid("Network_index::get_hyperedge_children");
    if (eid == hyperedge_eid)
      break;
  }
  // There is one more position than there are children. A span from junction 1 to 3 gives elements
  // 1 and 2 as children and the positions of junctions 1, 2 and 3. An ordinary edge's eid gives
  // that edge as its only child.
  for (std::int32_t i = first; i <= last; ++i) {
    if (i < last) {
      if (i < 0 || static_cast<std::size_t>(i) >= m_edge_chain_recs.size())
        corrupt("Network_index::get_hyperedge_children");
      children.push_back(m_edge_chain_recs[static_cast<std::size_t>(i)].eid_or_index);
    }
    positions.push_back(junction_position_(i));
  }
}

// ---------------------------------------------------------------- profiles

void Network_index::get_historical_profile(std::int32_t edge_eid, bool along,
                                           std::int32_t day_of_week, double& base_travel_seconds,
                                           std::int32_t& profile_id)
{
  constexpr const char* name = "Network_index::get_historical_profile";
  // These values stand when the edge has no profile in this direction; callers can tell by the
  // profile id of -1.
  base_travel_seconds = std::numeric_limits<double>::lowest();
  profile_id = -1;
  // Each edge has two offsets, along first: edge 3 reads element 4 along and element 5 against.
  // Zero means no profile.
  const std::int32_t offset =
      sections_.edge_profile_offsets.get_value(2 * (edge_eid - 1) + (along ? 0 : 1));
  if (offset == 0)
    return;
  // Offsets count from the start of a block shared by eight edges: edges 1 to 8 use block 0 and
  // edge 9 starts block 1. The sum is made in 64 bits so that it cannot wrap before the range
  // check.
  const std::int32_t block = sections_.profile_block_offsets.get_value((edge_eid - 1) / 8);
  const std::int64_t position = static_cast<std::int64_t>(block) + offset;
  const File_section<Byte>& records = sections_.profile_records;
  if (position < 0 || position >= records.get_byte_length())
    corrupt(name);
  // Near the section's end fewer than 16 bytes remain, so the decoder is told how many it was
  // given.
  const std::int32_t window = static_cast<std::int32_t>(
      std::min<std::int64_t>(16, static_cast<std::int64_t>(records.get_byte_length()) - position));
  const Byte* record =
      records.get_little_endian_data(static_cast<std::int32_t>(position), window, profile_scratch_);
  m_schema.historical_profile_codec.decode(record, static_cast<std::size_t>(window), day_of_week,
                                           base_travel_seconds, profile_id);
}

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
