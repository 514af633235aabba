// The guide signs along a solved leg: for each record of the traversal
// result, the sign whose edge path the route follows from that record on,
// with the sign's exit name, branches and destinations.
//
// A network names two tables in its directions settings: the signposts
// feature class (one row per sign, its texts) and the signpost streets
// table (one row per edge of a sign's path, with the edge's position in the
// path as "Sequence"). Nothing is read until a sign is first asked for after
// update; then the streets table is read twice (the signs touching the
// route, then every edge of those signs) and the feature class once, each
// read one batched query per s_in_list_size ids, and every answer is kept
// until the next update. Used by the one thread that generates directions:
// even the reads fill caches.
#pragma once

#include "directions_record_slots.h"

#include "geodatabase/transportation_network_view.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Bound_row_value;
class Table;
class Transportation_network;
} // namespace Geodatabase

namespace Trevan {
namespace Details {
class Traversal_result;
} // namespace Details

class Signpost_cache {
public:
  using Source_object_range = Geodatabase::Transportation_network_view::Source_object_range;

  static const char* const s_signpost_id_field;   // "SignpostID"
  static const char* const s_sequence_field;      // "Sequence"
  static const char* const s_edge_fcid_field;     // "EdgeFCID"
  static const char* const s_edge_fid_field;      // "EdgeFID"
  static const char* const s_edge_from_pos_field; // "EdgeFrmPos"
  static const char* const s_edge_to_pos_field;   // "EdgeToPos"
  static const char* const s_object_id_field;     // "OBJECTID"
  static const char* const s_exit_name_field;     // "ExitName"
  static const char* const s_branch_field;        // "Branch" + k, "Branch" + k + "Dir"
  static const char* const s_toward_field;        // "Toward" + k
  static const char* const s_sequence_pseudo;     // "New_sequence"
  static constexpr std::int64_t s_invalid_signpost_id = -1;
  // Streets rows whose Sequence lies outside 0..s_max_sequence, and rows of
  // SignpostID 0, are skipped: the positions index a list, no sign runs
  // over more edges, and id 0 names no sign.
  static constexpr std::int64_t s_max_sequence = 64;
  // Ids per IN list, so that a long route never makes an overlong statement.
  static constexpr std::size_t s_in_list_size = 500;

  struct Signpost_definition {
    std::int64_t source_index = -1; // -1: no network source has the edge's table
    std::int64_t edge_fid = -1;
    double from_position = 0.0;
    double to_position = 0.0;
  };

  Signpost_cache() = default;
  ~Signpost_cache();
  Signpost_cache(const Signpost_cache&) = delete;
  Signpost_cache& operator=(const Signpost_cache&) = delete;

  // Opens the two tables the network's directions settings name and reads
  // the sequence numbering; false (and no sign answers) when either name
  // is empty. An empty streets table is a network without signs. Open and
  // query failures leave through it.
  bool initialize(const std::shared_ptr<Geodatabase::Transportation_network>& network);
  // Makes the leg current and forgets every answer of the previous one; the
  // leg must outlive its use here.
  void update(const Details::Traversal_result& traversal);

  // The sign that applies at the record, s_invalid_signpost_id for none.
  // std::runtime_error when no leg was set.
  std::int64_t get_signpost_id(std::int32_t record_index);
  // Empty without a sign or its row.
  std::string get_signpost_exit(std::int32_t record_index);
  std::vector<std::string> get_signpost_branches(std::int32_t record_index);
  std::vector<std::string> get_signpost_destinations(std::int32_t record_index);

  // The text of a value that is set; a null leaves the output alone.
  static bool safe_convert(const Geodatabase::Bound_row_value& value, std::string& text);

private:
  // One streets row kept: the edge and where it stands in its sign's path.
  // Read order breaks ties, so the first row read still wins.
  struct Street {
    std::int64_t signpost_id = 0;
    std::int32_t sequence = 0;
    std::uint32_t read_order = 0;
    Signpost_definition definition;
  };
  // A sign's path, positions 0 .. position_count - 1: the streets of
  // position k are m_streets[m_position_starts[first_position + k]] up to
  // m_position_starts[first_position + k + 1].
  struct Signpost {
    std::int64_t id = 0;
    std::uint32_t first_position = 0;
    std::uint32_t position_count = 0;
  };
  // The signs an edge starts or continues, in streets read order.
  struct Edge_signpost {
    std::int64_t edge_fid = 0;
    std::uint32_t read_order = 0;
    std::uint32_t signpost = 0; // index into m_signposts
  };
  struct Definitions {
    const Street* begin = nullptr;
    const Street* end = nullptr;
  };
  // A piece of m_texts.
  struct Text {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
  };
  // One sign's texts: its branches are m_text_pieces[first_piece ..
  // first_piece + branch_count), its destinations the destination_count
  // pieces after them.
  struct Signpost_texts {
    std::int64_t id = 0;
    std::uint32_t read_order = 0;
    Text exit_name;
    std::uint32_t first_piece = 0;
    std::uint32_t branch_count = 0;
    std::uint32_t destination_count = 0;
  };

  void reset_state_();
  void require_traversal_() const;
  std::string build_sequence_query_(const std::string& table_name) const;
  std::vector<std::string> build_signpost_topology_query_() const;
  void build_signpost_topology_cache_();
  void index_signposts_();
  Definitions definitions_(const Signpost& signpost, std::uint32_t position) const;
  std::int64_t recognize_signpost_(std::int32_t record_index) const;
  static bool check_sequence_part_(const Source_object_range& range, Definitions definitions);
  bool check_true_sequence_(std::int32_t record_index, const Signpost& signpost) const;
  bool check_first_last_(std::int32_t record_index, const Signpost& signpost) const;
  static bool check_traversed_(double range_from, double range_to, double definition_from,
                               double definition_to);
  std::vector<std::string> build_signpost_data_query_();
  void build_signpost_data_cache_();
  // The sign's texts at the record; null when not initialized, without a
  // sign or without its row.
  const Signpost_texts* find_texts_(std::int32_t record_index);
  std::string text_(Text text) const;
  std::vector<std::string> texts_(std::uint32_t first_piece, std::uint32_t count) const;

  bool m_is_initialized = false;
  // False for an empty streets table: initialized, with no sign anywhere.
  bool m_has_streets = false;
  std::shared_ptr<Geodatabase::Transportation_network> m_network;
  // The sign of each record of the leg, recognized on first use.
  Record_memo<std::int64_t> m_record_signposts;
  std::size_t m_record_count = 0;
  // Flat and sorted, kept from leg to leg so that their storage is reused:
  // the streets by sign and Sequence, the signs by id, the edge index by
  // edge id.
  bool m_topology_cache_ready = false;
  std::vector<Street> m_streets;
  std::vector<std::uint32_t> m_position_starts;
  std::vector<Signpost> m_signposts;
  std::vector<Edge_signpost> m_edge_signposts;
  // Every text of the leg's signs in one buffer; the entries sorted by id.
  bool m_data_cache_ready = false;
  std::string m_texts;
  std::vector<Text> m_text_pieces;
  std::vector<Signpost_texts> m_signpost_texts;
  std::shared_ptr<Geodatabase::Table> m_signpost_streets_table;
  std::shared_ptr<Geodatabase::Table> m_signposts_table;
  std::int32_t m_max_sequence_edge_count = 0;
  const Details::Traversal_result* m_traversal_result = nullptr;
};

} // namespace Trevan
} // namespace Wexo_ostrel
