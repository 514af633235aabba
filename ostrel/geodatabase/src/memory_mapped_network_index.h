// The index files of a network dataset: where they lie, the schema file
// that describes them, and the sixteen sections of the five data files,
// memory-mapped as far as the process can afford and read through file
// streams beyond that.
//
// The files come with the geodatabase from outside, so the paths are built
// only from the file-name part of the geodatabase path and a network name
// without separators, and every length the schema gives is checked against
// the files before anything is mapped: a section past its file's end would
// otherwise be mapped beyond it.
//
// Threads: open runs on one thread; afterwards any number of threads may
// read one File_sections. Mapped reads take no lock; stream reads hold the
// section's own mutex from the seek to the end of the read.
#pragma once

#include "compact_adjacency_table.h"
#include "memory_mapped_network_index_codecs.h"

#include "common/memory_mapped_file.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

constexpr std::size_t section_count = 16;
using Section_lengths = std::array<std::int32_t, section_count>;

struct Schema {
  std::int32_t version = -1;
  std::int32_t max_junction_eid = -1;
  std::int32_t max_edge_eid = -1;
  std::int32_t max_turn_eid = -1;
  std::int32_t max_valence = -1;
  // (last eid, hierarchy value), ascending eids.
  std::vector<std::pair<std::int32_t, std::int32_t>> junction_hierarchy_ranges;
  std::vector<std::pair<std::int32_t, std::int32_t>> edge_hierarchy_ranges;
  std::vector<std::int32_t> junction_restriction_ids;
  std::vector<std::int32_t> edge_restriction_ids;
  std::vector<std::int32_t> turn_restriction_ids;
  std::int32_t junction_sparse_count = -1;
  std::int32_t edge_sparse_count = -1;
  std::int32_t turn_sparse_count = -1;
  bool junction_sparse = false;
  bool edge_sparse = false;
  bool turn_sparse = false;
  Source_defs source_defs;
  // Negative: the network has no historical traffic.
  std::int32_t max_historical_profile_id = -1;
  double max_base_travel_seconds = -1.0;
  std::int32_t max_adjacency_record_bytes = -1;
  std::int32_t max_edge_chain_record_bytes = -1;
  std::int32_t mapped_adjacency_bytes = -1;
  std::int32_t mapped_profile_bytes = -1;
  std::int32_t mapped_edge_chain_bytes = -1;
  std::int32_t junction_record_bytes = 0;
  std::int32_t edge_record_bytes = 0;
  std::int32_t turn_record_bytes = 0;
  std::vector<Weight_codec> junction_weight_codecs;
  std::vector<Weight_codec> edge_weight_codecs;
  std::vector<Weight_codec> turn_weight_codecs;
  Historical_profile_codec historical_profile_codec;
};

// One section of one data file, of bytes or of int32 values.
template <typename Element>
class File_section {
public:
  File_section() = default;
  File_section(const File_section&) = delete;
  File_section& operator=(const File_section&) = delete;

  // Maps the leading mapped_byte_length bytes and opens a stream for the
  // rest. Transportation_network_file_open_exception
  // "Network_index::File_section::open" when the stream cannot be opened.
  void open(const std::string& path, std::uint32_t offset, std::uint32_t byte_length,
            std::uint32_t mapped_byte_length);
  void close();

  // Indexes inside the section; unchecked. Stream reads that come short
  // raise Transportation_network_file_io_exception
  // "Network_index::File_section::get_value".
  Element get_value(std::int32_t index) const;
  // The values at index and index + 1 (one range check when both are
  // mapped).
  void get_value_pair(std::int32_t index, Element& first, Element& second) const;
  // Count elements from position, fewer at the section's end when read
  // through the stream ("Network_index::File_section::get_data").
  const Element* get_little_endian_data(std::int32_t position, std::int32_t count,
                                        std::vector<Element>& scratch) const;

  std::uint32_t get_offset() const { return offset_; }
  std::uint32_t get_byte_length() const { return byte_length_; }
  std::uint32_t get_mapped_byte_length() const { return mapped_byte_length_; }
  // The first get_mapped_byte_length bytes in memory (null when none are
  // mapped), for readers that check their own ranges against it.
  const Byte* get_mapped_bytes() const { return data_; }
  std::int32_t get_element_count() const
  {
    return static_cast<std::int32_t>(byte_length_ / sizeof(Element));
  }

private:
  Element get_value_from_stream_(std::uint64_t at) const;
  const Element* get_data_slowly_(std::int32_t position, std::int32_t count,
                                  std::vector<Element>& scratch) const;

  std::uint32_t offset_ = 0;
  std::uint32_t byte_length_ = 0;
  std::uint32_t mapped_byte_length_ = 0;
  Common::Memory_mapped_file mapping_;
  const Byte* data_ = nullptr;
  mutable std::ifstream stream_;
  mutable std::mutex mutex_;
};

// Mapped reads are inline: they are the route search's inner loop.
template <typename Element>
inline Element File_section<Element>::get_value(std::int32_t index) const
{
  const std::uint64_t at = static_cast<std::uint64_t>(index) * sizeof(Element);
  if (at < mapped_byte_length_)
    return load_le<Element>(data_ + at);
  return get_value_from_stream_(at);
}

template <typename Element>
inline void File_section<Element>::get_value_pair(std::int32_t index, Element& first,
                                                  Element& second) const
{
  const std::uint64_t at = static_cast<std::uint64_t>(index) * sizeof(Element);
  if (at + 2 * sizeof(Element) <= mapped_byte_length_) {
    first = load_le<Element>(data_ + at);
    second = load_le<Element>(data_ + at + sizeof(Element));
    return;
  }
  first = get_value(index);
  second = get_value(index + 1);
}

template <typename Element>
inline const Element*
File_section<Element>::get_little_endian_data(std::int32_t position, std::int32_t count,
                                              std::vector<Element>& scratch) const
{
  const std::uint64_t end =
      static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(count);
  if (end * sizeof(Element) <= mapped_byte_length_) {
    const Byte* at = data_ + static_cast<std::uint64_t>(position) * sizeof(Element);
    if (sizeof(Element) == 1 || reinterpret_cast<std::uintptr_t>(at) % alignof(Element) == 0)
      return reinterpret_cast<const Element*>(at);
  }
  return get_data_slowly_(position, count, scratch);
}

struct File_sections {
  File_section<Byte> adjacency_records;
  File_section<std::int32_t> adjacency_offsets;
  File_section<Byte> junction_weight_records;
  File_section<Byte> edge_weight_records;
  File_section<Byte> turn_weight_records;
  File_section<Byte> profile_records;
  File_section<std::int32_t> profile_block_offsets;
  File_section<Byte> edge_profile_offsets;
  File_section<Byte> edge_chain_records;
  File_section<std::int32_t> edge_chain_offsets;
  File_section<std::int32_t> junction_source_handles;
  File_section<std::int32_t> junction_eids_by_handle;
  File_section<std::int32_t> edge_chain_eids_by_handle;
  File_section<std::int32_t> turn_source_handles;
  File_section<std::int32_t> turn_eid_lists;
  File_section<std::int32_t> turn_eid_list_starts;

  File_sections() = default;
  File_sections(const File_sections&) = delete;
  File_sections& operator=(const File_sections&) = delete;
  ~File_sections();
  void close();
  // The mapped length of section 0 to 15, for tests and diagnostics.
  std::uint32_t get_mapped_byte_length(std::size_t section) const;
  // The adjacency lists as one flat table, built by the first index that
  // asks (the others wait for it) and then shared by all the network's
  // indexes; null where it cannot be built. close() drops it.
  const Compact_adjacency_table* compact_adjacencies(const Schema& schema) const;

private:
  mutable std::mutex compact_mutex_;
  mutable std::atomic<bool> compact_tried_{false};
  mutable std::unique_ptr<const Compact_adjacency_table> compact_;
};

// The base path of a network's index files: the geodatabase path with the
// extension of its file-name part replaced by "tn" (appended when it has
// none), a separator, and the network name. Names holding a separator or
// "..", or empty ones, raise Transportation_network_file_open_exception
// "Network_index::open": they would lead out of the index directory.
std::string network_index_base_path(const std::string& geodatabase_path,
                                    const std::string& network_name);

// Answers routing's questions of one network's index: adjacencies of a
// junction with turns, restrictions, hierarchy and the backtrack rule
// applied, weight values, source objects and their elements, edge chains
// and historical profiles. One per query view and thread: its decoders,
// scratch vectors and result array are its own; the schema and sections
// are shared read-only. Eids and weight indexes are the caller's to keep in
// range (asserted in debug builds); offsets read from the files are checked
// and damage raises Transportation_network_corrupt_exception.
class Network_index {
public:
  // When the arrival edge's group of entries is left out of the answer
  // (G: the number of groups at the junction): never backtrack; back at
  // dead ends only (excluded when G > 1); at intersections only (G <= 2);
  // at both (G == 2). Any other value always allows it.
  enum Backtrack_policy : std::int32_t {
    no_backtrack = 0,
    backtrack_at_dead_ends = 1,
    backtrack_at_intersections = 2,
    backtrack_at_dead_ends_and_intersections = 3
  };

  using Fast_adjacency = Memory_mapped_network_index::Fast_adjacency;

  struct Edge_info {
    std::int32_t edge_eid = -1;
    std::int32_t from_junction_eid = -1;
    std::int32_t to_junction_eid = -1;
    double from_position = 0.0;
    double to_position = 0.0;
  };

  Network_index(const Schema& schema, const File_sections& sections);

  void set_backtrack_policy(std::int32_t policy) { backtrack_policy_ = policy; }
  void set_in_use_restrictions(const std::vector<std::int32_t>& junction_ids,
                               const std::vector<std::int32_t>& edge_ids,
                               const std::vector<std::int32_t>& turn_ids,
                               std::vector<std::int32_t>& unmatched_junction_ids,
                               std::vector<std::int32_t>& unmatched_edge_ids,
                               std::vector<std::int32_t>& unmatched_turn_ids);

  // The traversable adjacencies of a junction; first stays valid until the
  // next call. A from edge that is not adjacent is Invalid_argument_exception
  // "Network_index::decode_adjacencies".
  void query_adjacencies(std::int32_t at_junction_eid, std::int32_t from_edge_eid,
                         bool from_edge_along, std::int32_t turn_start_edge_eid,
                         bool turn_start_edge_along, bool forward, std::int32_t max_hierarchy,
                         std::int32_t& count, const Fast_adjacency*& first,
                         bool& has_turn_restrictions);

  // The ways on among count continuations from first, as a walk along a
  // route counts them: those other than the way back (back_edge_eid in
  // the back_along direction; 0 for none), each edge feature once per
  // direction of travel at its first edge (edges without a feature are
  // one feature). Their indexes, ascending, are appended to out.
  void append_ways(const Fast_adjacency* first, std::int32_t count, std::int32_t back_edge_eid,
                   bool back_along, std::vector<std::int32_t>& out);
  // The same for a junction asked with no arrival edge or turns at every
  // level, read straight from the flat adjacency table without the
  // query's answer being written out first: false, with nothing appended,
  // where the table does not answer it plainly (restrictions in use, or
  // the junction's record must be read; query_adjacencies then).
  bool append_plain_ways(std::int32_t at_junction_eid, bool forward, std::int32_t back_edge_eid,
                         bool back_along, std::vector<std::int32_t>& out);

  std::int32_t get_edge_hierarchy_value(std::int32_t edge_eid) const
  {
    return edge_levels_.of(edge_eid);
  }
  std::int32_t get_max_edge_hierarchy_value() const;
  bool is_constant_false_weight_value(std::int32_t element_type, std::int32_t weight_index) const;

  bool get_junction_boolean_weight_value(std::int32_t eid, std::int32_t weight_index);
  bool get_edge_boolean_weight_value(std::int32_t eid, std::int32_t weight_index);
  bool get_turn_boolean_weight_value(std::int32_t eid, std::int32_t weight_index);
  std::int32_t get_junction_integer_weight_value(std::int32_t eid, std::int32_t weight_index);
  std::int32_t get_edge_integer_weight_value(std::int32_t eid, std::int32_t weight_index);
  std::int32_t get_turn_integer_weight_value(std::int32_t eid, std::int32_t weight_index);
  float get_junction_float_weight_value(std::int32_t eid, std::int32_t weight_index);
  float get_edge_float_weight_value(std::int32_t eid, std::int32_t weight_index);
  float get_turn_float_weight_value(std::int32_t eid, std::int32_t weight_index);
  double get_junction_double_weight_value(std::int32_t eid, std::int32_t weight_index);
  double get_edge_double_weight_value(std::int32_t eid, std::int32_t weight_index);
  double get_turn_double_weight_value(std::int32_t eid, std::int32_t weight_index);

  // Both -1 when the element has no source object.
  void get_junction_source_oid(std::int32_t eid, std::int32_t& source_index,
                               std::int32_t& object_id);
  void get_edge_source_oid(std::int32_t eid, std::int32_t& source_index, std::int32_t& object_id);
  // The feature's handle, numbered across the edge sources, without the
  // source and object id worked out from it; -1 when there is none.
  // Inline: the network view looks up the features of a junction's edges
  // for every junction of a route it counts the ways on of.
  std::int32_t get_edge_source_handle(std::int32_t eid)
  {
    const std::int32_t offset = sections_.edge_chain_offsets.get_value(eid - 1);
    if (offset < 0 ||
        static_cast<std::int64_t>(offset) + 4 > sections_.edge_chain_records.get_byte_length())
      edge_chain_corrupt_();
    const Byte* bytes =
        sections_.edge_chain_records.get_little_endian_data(offset, 4, edge_chain_scratch_);
    const std::int32_t handle = load_le<std::int32_t>(bytes);
    return handle < 0 ? -1 : handle;
  }
  void get_turn_source_oid(std::int32_t eid, std::int32_t& source_index, std::int32_t& object_id);

  // Invalid_argument_exception named after the operation for a source index,
  // object id or element type that does not fit.
  std::int32_t get_eid_for_junction_source_oid(std::int32_t source_index, std::int32_t object_id);
  std::vector<std::int32_t> get_eids_for_turn_source_oid(std::int32_t source_index,
                                                         std::int32_t object_id);
  void get_edge_infos_for_source_oid(std::int32_t source_index, std::int32_t object_id,
                                     bool include_hyperedges, std::vector<Edge_info>& infos);
  void get_hyperedge_children(std::int32_t hyperedge_eid, std::vector<std::int32_t>& children,
                              std::vector<double>& positions);
  // The lowest finite double and -1 when the edge has no profile that way.
  void get_historical_profile(std::int32_t edge_eid, bool along, std::int32_t day_of_week,
                              double& base_travel_seconds, std::int32_t& profile_id);

  // Reads the schema and opens the sections: fully mapped, else the
  // hierarchy's upper levels mapped, else through streams only.
  static void open(const std::string& base_path, Schema& schema, File_sections& sections);

  static void read_schema_file_(std::istream& in, Schema& schema, Section_lengths& lengths);
  static void open_file_sections_(const std::string& base_path, const Schema& schema,
                                  const Section_lengths& lengths, File_sections& sections);
  static void derive_file_sections_(const std::array<std::string, 5>& paths,
                                    const Section_lengths& lengths,
                                    const Section_lengths& mapped_lengths, File_sections& sections);

  static unsigned read_byte_(std::istream& in);
  static std::int32_t read_int32_(std::istream& in);
  static double read_double_(std::istream& in);
  static void read_byte_vector_(std::istream& in, std::vector<Byte>& out);
  static void read_int32_vector_(std::istream& in, std::vector<std::int32_t>& out);

  // A test hook: mappings of more bytes in all than this fail as an
  // exhausted address space would (negative: no cap). Not for production.
  static void set_mappable_byte_cap_for_testing(std::int64_t cap);

private:
  template <typename Value>
  Value read_weight_(std::int32_t element_type, std::int32_t eid, std::int32_t weight_index);
  [[noreturn]] static void record_past_section_();
  std::int32_t find_sparse_source_obj_handle_(const File_section<std::int32_t>& section,
                                              std::int32_t count, std::int32_t handle) const;
  std::int32_t check_source_(std::int32_t source_index, std::int32_t object_id,
                             std::int32_t element_type, const char* operation) const;
  // Decodes the chain record of an edge into the chain state; false when
  // the edge has no record.
  void read_edge_chain_(std::int32_t edge_eid);
  void initialize_edge_chain_decoding_();
  // 0 a leaf edge, 1 a hyperedge, 2 the end of the chain.
  int decode_next_edge_in_chain_(std::int32_t& edge_eid, std::int32_t& first, std::int32_t& last);
  double junction_position_(std::int32_t index) const;
  // query_adjacencies for an arrival edge, turns, damaged offsets or a
  // record without mapped bytes to spare behind it, from the record's
  // offsets.
  void query_adjacencies_(std::int32_t start, std::int32_t end, std::int32_t from_edge_eid,
                          bool from_edge_along, std::int32_t turn_start_edge_eid,
                          bool turn_start_edge_along, bool forward, std::int32_t max_hierarchy,
                          std::int32_t& count, const Fast_adjacency*& first,
                          bool& has_turn_restrictions);
  // The answer from the n decoded entries without an arrival edge or
  // turns: each entry kept or left out on its own, in one pass.
  std::int32_t keep_adjacencies_(std::size_t n, std::int32_t largest_edge,
                                 std::int32_t largest_junction, bool forward,
                                 std::int32_t max_hierarchy);
  // The answer from the n decoded entries when an arrival edge or turns
  // take part; the turn records lie in [turns, end).
  std::int32_t arrange_adjacencies_(std::size_t n, const Byte* turns, const Byte* end,
                                    std::int32_t from_edge_eid, bool from_edge_along,
                                    std::int32_t turn_start_edge_eid, bool turn_start_edge_along,
                                    bool forward, std::int32_t max_hierarchy,
                                    bool& has_turn_restrictions);

  const Schema& m_schema;
  // Transportation_network_corrupt_exception for an edge's chain record
  // outside its section.
  [[noreturn]] static void edge_chain_corrupt_();

  const File_sections& sections_;
  Jtopo_rec_list_decoder adjacency_decoder_;
  Jturn_rec_decoder turn_decoder_;
  std::vector<Byte> weight_scratch_[3];
  // Per element type, what a weight read needs, gathered once.
  struct Weight_records {
    const Weight_codec* codecs;
    std::size_t count;
    const File_section<Byte>* section;
    std::int32_t record_bytes;
    std::vector<Byte>* scratch;
    // Per weight, where its plain doubles start when the mapping holds the
    // record of every eid of the type (else null): read with no checks.
    const Byte* const* whole_doubles;
  };
  Weight_records weight_records_[3];
  std::vector<const Byte*> whole_doubles_[3];
  std::vector<Byte> profile_scratch_;
  std::vector<Byte> edge_chain_scratch_;
  std::vector<std::int32_t> turn_eid_scratch_;
  std::vector<Byte> adjacency_scratch_;
  std::vector<Edge_chain_base::Bracket_element> m_edge_chain_recs;
  std::vector<std::int32_t> chain_junction_eids_;
  std::vector<float> chain_positions_;
  std::int32_t m_next_edge_chain_rec_index = 0;
  std::deque<Edge_chain_base::Bracket_element> open_brackets_;
  // Both sized for max_valence once.
  std::vector<Jtopo_read_rec> entries_;
  std::vector<Fast_adjacency> results_;
  std::size_t valence_ = 0;
  Edge_levels edge_levels_;
  // Per decoded entry, sized for max_valence once.
  struct Entry_state {
    std::int32_t hierarchy_value;
    std::int32_t turn_eid;
    bool excluded;
  };
  std::vector<Entry_state> entry_states_;
  std::int32_t backtrack_policy_ = backtrack_at_dead_ends_and_intersections;
  // The network's flat adjacency table, asked for at the first query, and
  // the restrictions in use over its flag words.
  const Compact_adjacency_table* compact_ = nullptr;
  bool compact_asked_ = false;
  Jtopo_rec_list_decoder::Flag_word_masks flag_masks_;
  void ask_for_compact_adjacencies_();
  // No restrictions in use: the table's flag words need not be read.
  bool plain_restrictions_ = true;
  // The hierarchy value every edge of the table has, where they all have
  // the same (else no_level): no entry then needs its own.
  static constexpr std::int32_t no_level = INT32_MIN;
  std::int32_t compact_level_ = no_level;
  // keep_compact_adjacencies_ when every entry is kept with that value.
  std::int32_t keep_every_compact_adjacency_(std::uint32_t begin, std::uint32_t end, bool forward);
  // The table's slots and their heads where such answers may come from
  // them: no restrictions in use and one level over every edge (else
  // null).
  const Compact_adjacency_table::Slot* plain_slots_ = nullptr;
  const std::uint8_t* plain_slot_heads_ = nullptr;
  void choose_plain_slots_();
  // The answers from slots, their turn, level and restriction set once
  // the table's level is known: a slot's answer writes only what its
  // entries give.
  std::array<Fast_adjacency, Compact_adjacency_table::slot_entries> slot_results_;
  // keep_every_compact_adjacency_ from a filled slot and its head into
  // slot_results_: every place is copied, without a branch on the count;
  // those past it are not part of the answer.
  void keep_every_slot_entry_(const Compact_adjacency_table::Slot& slot, unsigned head,
                              bool forward);
  template <bool restricted>
  std::int32_t keep_compact_adjacencies_(std::uint32_t begin, std::uint32_t end, bool forward,
                                         std::int32_t max_hierarchy);
  // append_ways over count continuations, the k-th one's edge edge_of(k)
  // and its direction along_of(k).
  template <typename Edge_of, typename Along_of>
  void append_ways_(std::int32_t count, Edge_of edge_of, Along_of along_of,
                    std::int32_t back_edge_eid, bool back_along, std::vector<std::int32_t>& out);
};

// The common question, without an arrival edge or turns, about a record
// mapped with bytes to spare is answered inline: route searches ask it per
// junction. The rest is out of line.
inline void Network_index::query_adjacencies(std::int32_t at_junction_eid,
                                             std::int32_t from_edge_eid, bool from_edge_along,
                                             std::int32_t turn_start_edge_eid,
                                             bool turn_start_edge_along, bool forward,
                                             std::int32_t max_hierarchy, std::int32_t& count,
                                             const Fast_adjacency*& first,
                                             bool& has_turn_restrictions)
{
  assert(at_junction_eid >= 1 && at_junction_eid <= m_schema.max_junction_eid);
  if (from_edge_eid <= 0 && turn_start_edge_eid <= 0) {
    if (!compact_asked_)
      ask_for_compact_adjacencies_();
    if (plain_slot_heads_ != nullptr && compact_level_ <= max_hierarchy) {
      const auto j = static_cast<std::size_t>(at_junction_eid);
      const std::uint8_t head = plain_slot_heads_[j];
      if ((head & Compact_adjacency_table::slot_count_mask) != 0) {
        has_turn_restrictions = false;
        keep_every_slot_entry_(plain_slots_[j], head, forward);
        count = head & Compact_adjacency_table::slot_count_mask;
        first = slot_results_.data();
        return;
      }
    }
    if (compact_ != nullptr) {
      const std::uint32_t begin = compact_->begin_of(at_junction_eid);
      const std::uint32_t stop = compact_->end_of(at_junction_eid);
      if (begin != stop) {
        has_turn_restrictions = false;
        if (plain_restrictions_ && compact_level_ <= max_hierarchy && compact_level_ != no_level)
          count = keep_every_compact_adjacency_(begin, stop, forward);
        else
          count = plain_restrictions_
                      ? keep_compact_adjacencies_<false>(begin, stop, forward, max_hierarchy)
                      : keep_compact_adjacencies_<true>(begin, stop, forward, max_hierarchy);
        first = count > 0 ? results_.data() : nullptr;
        return;
      }
    }
  }
  std::int32_t start = 0, end = 0;
  sections_.adjacency_offsets.get_value_pair(at_junction_eid - 1, start, end);
  const File_section<Byte>& records = sections_.adjacency_records;
  // With start >= 0 and start < end, a record that ends slack bytes inside
  // the mapping lies inside the section.
  if (from_edge_eid > 0 || turn_start_edge_eid > 0 || start < 0 || end - 1 < start ||
      static_cast<std::int64_t>(end) + Jtopo_rec_list_decoder::slack >
          static_cast<std::int64_t>(records.get_mapped_byte_length())) {
    query_adjacencies_(start, end, from_edge_eid, from_edge_along, turn_start_edge_eid,
                       turn_start_edge_along, forward, max_hierarchy, count, first,
                       has_turn_restrictions);
    return;
  }
  count = 0;
  first = nullptr;
  has_turn_restrictions = false;
  const Byte* const record = records.get_mapped_bytes() + start;
  const Byte* after = nullptr;
  std::int32_t largest_edge = 0, largest_junction = 0;
  const std::size_t n = adjacency_decoder_.decode_stored(record, record + (end - start), true,
                                                         forward, entries_.data(), valence_, after,
                                                         largest_edge, largest_junction);
  count = keep_adjacencies_(n, largest_edge, largest_junction, forward, max_hierarchy);
  if (count > 0)
    first = results_.data();
}

inline std::int32_t Network_index::keep_adjacencies_(std::size_t n, std::int32_t largest_edge,
                                                     std::int32_t largest_junction, bool forward,
                                                     std::int32_t max_hierarchy)
{
  // A copy: the stores to the results would otherwise reload it.
  const Edge_levels levels = edge_levels_;
  const Jtopo_read_rec* entry = entries_.data();
  Fast_adjacency* const result = results_.data();
  std::int32_t written = 0;
  for (std::size_t k = 0; k < n; ++k, ++entry) {
    const std::int32_t edge =
        Jtopo_rec_list_decoder::resolve(entry->adjacent_edge_eid, largest_edge);
    const std::int32_t junction =
        Jtopo_rec_list_decoder::resolve(entry->adjacent_junction_eid, largest_junction);
    const std::int32_t h = levels.of(edge);
    result[written] = {
        edge, junction, -1, h, entry->at_from_junction == forward, entry->junction_restricted};
    written += !(h > max_hierarchy || entry->edge_restricted);
  }
  return written;
}

inline std::int32_t Network_index::keep_every_compact_adjacency_(std::uint32_t begin,
                                                                 std::uint32_t end, bool forward)
{
  const std::int32_t h = compact_level_;
  const Compact_adjacency_table::Entry* entry = compact_->entries() + begin;
  Fast_adjacency* result = results_.data();
  for (std::uint32_t k = begin; k < end; ++k, ++entry, ++result) {
    const std::int32_t signed_edge = entry->signed_edge_eid;
    *result = {signed_edge < 0 ? -signed_edge : signed_edge,
               entry->junction_eid,
               -1,
               h,
               (signed_edge > 0) == forward,
               false};
  }
  return static_cast<std::int32_t>(end - begin);
}

inline void Network_index::keep_every_slot_entry_(const Compact_adjacency_table::Slot& slot,
                                                  unsigned head, bool forward)
{
  // Each entry's bit says whether it leaves its edge's from junction,
  // which is along when the query goes forward.
  const unsigned along = forward ? head : ~head;
  for (std::size_t k = 0; k < Compact_adjacency_table::slot_entries; ++k) {
    Fast_adjacency& result = slot_results_[k];
    result.adjacent_edge_eid = slot.entries[k].edge_eid;
    result.adjacent_junction_eid = slot.entries[k].junction_eid;
    result.is_along = ((along >> (Compact_adjacency_table::slot_count_bits + k)) & 1u) != 0;
  }
}

// The same answer as keep_adjacencies_ from the table's entries; with
// restrictions in use, the flag word's bits as the decoder reads them from
// the record (bit 3 no edge set, bit 4 one set for both directions), the
// masks over the restrictions in use.
template <bool restricted>
inline std::int32_t Network_index::keep_compact_adjacencies_(std::uint32_t begin, std::uint32_t end,
                                                             bool forward,
                                                             std::int32_t max_hierarchy)
{
  const Edge_levels levels = edge_levels_;
  const Jtopo_rec_list_decoder::Flag_word_masks masks = flag_masks_;
  const Compact_adjacency_table::Entry* entry = compact_->entries() + begin;
  const std::uint32_t* flags = compact_->flag_words() + begin;
  Fast_adjacency* const result = results_.data();
  std::int32_t written = 0;
  for (std::uint32_t k = begin; k < end; ++k, ++entry) {
    const std::int32_t signed_edge = entry->signed_edge_eid;
    const std::int32_t edge = signed_edge < 0 ? -signed_edge : signed_edge;
    const std::int32_t h = levels.of(edge);
    bool junction_restricted = false, edge_restricted = false;
    if constexpr (restricted) {
      const std::uint32_t word = *flags++;
      const std::uint32_t edge_mask = (word & 0x08u) != 0              ? 0u
                                      : (word & 0x10u) != 0 || forward ? masks.first_edge
                                                                       : masks.second_edge;
      junction_restricted = (word & masks.junction) != 0;
      edge_restricted = (word & edge_mask) != 0;
    }
    result[written] = {edge, entry->junction_eid,          -1,
                       h,    (signed_edge > 0) == forward, junction_restricted};
    written += !(h > max_hierarchy || edge_restricted);
  }
  return written;
}

template <typename Edge_of, typename Along_of>
inline void Network_index::append_ways_(std::int32_t count, Edge_of edge_of, Along_of along_of,
                                        std::int32_t back_edge_eid, bool back_along,
                                        std::vector<std::int32_t>& out)
{
  // Two edges of one feature can only leave here in one direction when
  // that direction has a second way, so a direction's features are looked
  // up (which costs more than the rest of the walk) from its second way on,
  // its first one's then too. The first is kept either way.
  struct Seen {
    std::int32_t handle;
    bool along;
  };
  constexpr std::int32_t local_size = 16;
  Seen local[local_size];
  std::vector<Seen> spilled;
  if (count > local_size)
    spilled.resize(static_cast<std::size_t>(count));
  Seen* const seen = count > local_size ? spilled.data() : local;
  std::size_t seen_count = 0;
  std::int32_t first_edge[2] = {0, 0};
  bool first_seen[2] = {false, false};
  bool first_keyed[2] = {false, false};
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t edge = edge_of(k);
    const bool along = along_of(k);
    if (edge == back_edge_eid && along == back_along)
      continue;
    const std::size_t direction = along ? 0 : 1;
    if (!first_seen[direction]) {
      first_seen[direction] = true;
      first_edge[direction] = edge;
    } else {
      if (!first_keyed[direction]) {
        first_keyed[direction] = true;
        seen[seen_count++] = {get_edge_source_handle(first_edge[direction]), along};
      }
      const std::int32_t handle = get_edge_source_handle(edge);
      bool repeated = false;
      for (std::size_t i = 0; i < seen_count && !repeated; ++i)
        repeated = seen[i].handle == handle && seen[i].along == along;
      if (repeated)
        continue;
      seen[seen_count++] = {handle, along};
    }
    out.push_back(k);
  }
}

inline void Network_index::append_ways(const Fast_adjacency* first, std::int32_t count,
                                       std::int32_t back_edge_eid, bool back_along,
                                       std::vector<std::int32_t>& out)
{
  append_ways_(
      count,
      [first](std::int32_t k) { return first[static_cast<std::size_t>(k)].adjacent_edge_eid; },
      [first](std::int32_t k) { return first[static_cast<std::size_t>(k)].is_along; },
      back_edge_eid, back_along, out);
}

inline bool Network_index::append_plain_ways(std::int32_t at_junction_eid, bool forward,
                                             std::int32_t back_edge_eid, bool back_along,
                                             std::vector<std::int32_t>& out)
{
  assert(at_junction_eid >= 1 && at_junction_eid <= m_schema.max_junction_eid);
  if (!compact_asked_)
    ask_for_compact_adjacencies_();
  // Where query_adjacencies would take them from, in the same order: at
  // every level with no restrictions in use, each entry is kept.
  if (plain_slot_heads_ != nullptr) {
    const auto j = static_cast<std::size_t>(at_junction_eid);
    const unsigned head = plain_slot_heads_[j];
    const auto count = static_cast<std::int32_t>(head & Compact_adjacency_table::slot_count_mask);
    if (count != 0) {
      const Compact_adjacency_table::Slot& slot = plain_slots_[j];
      const unsigned along = (forward ? head : ~head) >> Compact_adjacency_table::slot_count_bits;
      append_ways_(
          count,
          [&slot](std::int32_t k) { return slot.entries[static_cast<std::size_t>(k)].edge_eid; },
          [along](std::int32_t k) { return ((along >> k) & 1u) != 0; }, back_edge_eid, back_along,
          out);
      return true;
    }
  }
  if (compact_ == nullptr || !plain_restrictions_)
    return false;
  const std::uint32_t begin = compact_->begin_of(at_junction_eid);
  const std::uint32_t stop = compact_->end_of(at_junction_eid);
  if (begin == stop)
    return false;
  const Compact_adjacency_table::Entry* const entries = compact_->entries() + begin;
  append_ways_(
      static_cast<std::int32_t>(stop - begin),
      [entries](std::int32_t k) {
        const std::int32_t signed_edge = entries[static_cast<std::size_t>(k)].signed_edge_eid;
        return signed_edge < 0 ? -signed_edge : signed_edge;
      },
      [entries, forward](std::int32_t k) {
        return (entries[static_cast<std::size_t>(k)].signed_edge_eid > 0) == forward;
      },
      back_edge_eid, back_along, out);
  return true;
}

// Weight values are inline: route searches read one per adjacency.
template <typename Value>
inline Value Network_index::read_weight_(std::int32_t element_type, std::int32_t eid,
                                         std::int32_t weight_index)
{
  using Storage = Weight_codec::Storage_type;
  const Weight_records& of_type = weight_records_[element_type];
  assert(weight_index >= 0 && static_cast<std::size_t>(weight_index) < of_type.count);
  const Weight_codec& codec = of_type.codecs[weight_index];
  const Storage storage = codec.get_storage_type();
  // Costs are mostly plain doubles in mapped records: read in place, the
  // mapping lying inside the section.
  if constexpr (std::is_same_v<Value, double>) {
    if (const Byte* const whole = of_type.whole_doubles[weight_index]) {
      assert(eid >= 1);
      return load_le<double>(whole + static_cast<std::size_t>(static_cast<std::uint32_t>(eid - 1)) *
                                         static_cast<std::uint32_t>(of_type.record_bytes));
    }
    if (storage == Storage::float64) {
      assert(eid >= 1);
      const std::uint64_t position =
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(eid - 1)) *
          static_cast<std::uint32_t>(of_type.record_bytes);
      const File_section<Byte>& section = *of_type.section;
      if (position + static_cast<std::uint32_t>(of_type.record_bytes) <=
          section.get_mapped_byte_length())
        return load_le<double>(section.get_mapped_bytes() + position + codec.get_offset());
    }
  }
  // Constants need no record; a weight the element type does not have
  // takes no bytes of it (its offset is -1) and reads as zero.
  const Byte* record = nullptr;
  if (storage >= Storage::boolean) {
    assert(eid >= 1);
    const std::int64_t position = static_cast<std::int64_t>(eid - 1) * of_type.record_bytes;
    // A record past the section would be read past the mapping.
    if (position + of_type.record_bytes > of_type.section->get_byte_length())
      record_past_section_();
    record = of_type.section->get_little_endian_data(static_cast<std::int32_t>(position),
                                                     of_type.record_bytes, *of_type.scratch);
  } else if (storage == Storage::none) {
    return Value{};
  }
  if constexpr (std::is_same_v<Value, bool>)
    return codec.read_boolean(record);
  else if constexpr (std::is_same_v<Value, std::int32_t>)
    return codec.read_int32(record);
  else if constexpr (std::is_same_v<Value, float>)
    return codec.read_float(record);
  else
    return codec.read_double(record);
}

inline bool Network_index::get_junction_boolean_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<bool>(0, eid, index);
}
inline bool Network_index::get_edge_boolean_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<bool>(1, eid, index);
}
inline bool Network_index::get_turn_boolean_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<bool>(2, eid, index);
}
inline std::int32_t Network_index::get_junction_integer_weight_value(std::int32_t eid,
                                                                     std::int32_t index)
{
  return read_weight_<std::int32_t>(0, eid, index);
}
inline std::int32_t Network_index::get_edge_integer_weight_value(std::int32_t eid,
                                                                 std::int32_t index)
{
  return read_weight_<std::int32_t>(1, eid, index);
}
inline std::int32_t Network_index::get_turn_integer_weight_value(std::int32_t eid,
                                                                 std::int32_t index)
{
  return read_weight_<std::int32_t>(2, eid, index);
}
inline float Network_index::get_junction_float_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<float>(0, eid, index);
}
inline float Network_index::get_edge_float_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<float>(1, eid, index);
}
inline float Network_index::get_turn_float_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<float>(2, eid, index);
}
inline double Network_index::get_junction_double_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<double>(0, eid, index);
}
inline double Network_index::get_edge_double_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<double>(1, eid, index);
}
inline double Network_index::get_turn_double_weight_value(std::int32_t eid, std::int32_t index)
{
  return read_weight_<double>(2, eid, index);
}

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
