// One solved leg as the records of the network elements it crosses
// (turn, edge or part of an edge, junction, in travel order), with their
// source features, costs and restrictions, and the answers directions ask
// about it: the source features' attribute values, the other edges that
// meet the path at each junction, and cuts of the travelled edges.
//
// The source features of a leg are read with one "IN" query per source
// table when editing stops (at most in_list_size ids per statement) and
// every later lookup is a hash lookup; only the adjacent edges of one
// record are kept at a time. Not thread-safe: even the const reads fill
// caches. The view must outlive the result.
#pragma once

#include "partial_edge_geometry.h"

#include "geodatabase/row_value.h"
#include "geodatabase/transportation_network_view.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Polyline;
} // namespace Geometry

namespace Trevan {
namespace Details {

class Traversal_result {
public:
  using View = Geodatabase::Transportation_network_view;
  using Row_value = Geodatabase::Row_value;

  // Ids per statement of a batched query, so a long route never makes a
  // statement longer than SQLite takes.
  static constexpr std::size_t in_list_size = 500;

  struct Traversal_result_record {
    std::int64_t junction = View::null_eid;
    std::int64_t turn = View::null_eid;
    View::Edge_range edge{View::null_eid, 0.0, 1.0};
    View::Source_object junction_source;
    View::Source_object turn_source;
    View::Source_object_range edge_source{{-1, -1}, 0.0, 1.0};
    std::vector<double> junction_costs;
    std::vector<double> turn_costs;
    std::vector<double> edge_costs;
    std::vector<std::string> junction_restrictions;
    std::vector<std::string> turn_restrictions;
    std::vector<std::string> edge_restrictions;
  };

  explicit Traversal_result(const View& view);
  Traversal_result(const Traversal_result&) = delete;
  Traversal_result& operator=(const Traversal_result&) = delete;

  // Editing: records and adjacent features in any order, then
  // stop_editing, which reads the features' attribute values.
  void start_editing(const std::vector<std::string>& attribute_names);
  void add_record(const Traversal_result_record& record);
  void add_adjacent_record(const View::Source_object& source);
  void stop_editing(const std::vector<double>& total_costs);

  // The view the leg was solved on.
  const View& get_view() const { return view_; }

  std::int32_t get_record_count() const { return static_cast<std::int32_t>(records_.size()); }
  const Traversal_result_record& get_record(std::int32_t index) const
  {
    return records_.at(static_cast<std::size_t>(index));
  }
  // The same without the range check, for callers that keep their record
  // indexes in range themselves (the directions evaluators, whose reads
  // leave them unchecked for speed); a debug build asserts the range.
  const Traversal_result_record& get_record_unchecked(std::int32_t index) const
  {
    assert(index >= 0 && static_cast<std::size_t>(index) < records_.size() &&
           "record out of range");
    return records_[static_cast<std::size_t>(index)];
  }
  // The fields of a record that the per-record reads of a leg ask most,
  // kept beside the records as they are added, in three columns by the
  // walks that read them: the edge and junction (the ways on), the source
  // feature (the names) and the part of the edge travelled. A walk over
  // every record then reads 16 or 24 bytes of each rather than the whole
  // record with its lists, and its column stays in cache between walks.
  struct Record_ends {
    std::int64_t edge_eid = View::null_eid;
    std::int64_t junction = View::null_eid;
  };
  struct Record_feature {
    std::int64_t edge_object_id = -1;
    std::int32_t edge_source_index = -1;
    // The leg's first record on the same source feature (the record
    // itself where it is the first), -1 without a feature: a walk that
    // works something out per feature does it once and reuses it.
    std::int32_t first_of_feature = -1;
  };
  struct Record_span {
    double edge_from_position = 0.0;
    double edge_to_position = 1.0;
    bool breaks_edge_restrictions = false;
  };
  // Unchecked like get_record_unchecked.
  const Record_ends& get_record_ends(std::int32_t index) const
  {
    return record_ends_[checked_compact_index_(index)];
  }
  const Record_feature& get_record_feature(std::int32_t index) const
  {
    return record_features_[checked_compact_index_(index)];
  }
  const Record_span& get_record_span(std::int32_t index) const
  {
    return record_spans_[checked_compact_index_(index)];
  }
  // The record's edge cost at an attribute index (get_attribute_index),
  // NaN where its costs stop short of it: one table of the leg's edge
  // costs, so a walk over them reads no record and no list of its own.
  double get_edge_cost_unchecked(std::int32_t index, std::int32_t attribute_index) const
  {
    assert(attribute_index >= 0 && static_cast<std::size_t>(attribute_index) < cost_stride_ &&
           "attribute out of range");
    return edge_cost_table_[static_cast<std::size_t>(index) * cost_stride_ +
                            static_cast<std::size_t>(attribute_index)];
  }
  const std::vector<double>& get_total_costs() const { return total_costs_; }
  // Raises std::runtime_error for a name editing did not start with.
  std::int32_t get_attribute_index(const std::string& name) const;
  // The same, -1 for such a name.
  std::int32_t find_attribute_index(const std::string& name) const;

  // A null field reads as an empty text; a field or feature the batches
  // did not read is queried on its own (valid until the next such read).
  const Row_value& get_field_value(const View::Source_object& source,
                                   const std::string& field_name) const;
  // The same values for a caller that reads several fields of each of
  // many features: the values the batches read of a feature on the route
  // (nullptr when they did not read it), and a field's place among them
  // (-1 when they read no such field of the source), found once per source
  // rather than matched by name on every read. A feature or field not
  // found is asked of get_field_value.
  const std::vector<Row_value>* find_read_values(const View::Source_object& source) const;
  std::int32_t find_read_field(std::int32_t source_index, const std::string& field_name) const;

  // One edge meeting the path at a junction, with what a walk over a
  // junction asks of each: whether it leaves the junction and whether it
  // runs against its feature's digitized direction.
  struct Adjacent_edge {
    View::Edge_range edge_range{View::null_eid, 0.0, 1.0};
    std::int64_t turn_eid = View::null_eid;
    bool outgoing = false;
    bool against = false;
  };

  // The edges meeting the path at the record's junction: those leaving it
  // (seen from the record's edge), then those entering it (seen from the
  // next record's edge). The list is valid until another record's edges
  // are asked for.
  const std::vector<Adjacent_edge>& get_adjacent_edges(std::int32_t record_index) const
  {
    if (record_index != adjacency_record_ || !adjacency_entering_)
      fill_adjacencies_(record_index, true);
    return adjacent_edges_;
  }
  // The same list without asking the network for the edges entering the
  // junction, which only a fork's side needs and which cost a query as
  // large as the leaving ones: the leaving edges, at the indexes above,
  // followed by the entering ones only when they were asked for already.
  const std::vector<Adjacent_edge>& get_leaving_adjacent_edges(std::int32_t record_index) const
  {
    if (record_index != adjacency_record_)
      fill_adjacencies_(record_index, false);
    return adjacent_edges_;
  }
  std::int32_t get_adjacent_edge_count(std::int32_t record_index) const;
  View::Edge_range get_adjacent_edge_element_info(std::int32_t record_index,
                                                  std::int32_t adjacent_index) const;
  View::Source_object_range get_adjacent_edge_source_range_info(std::int32_t record_index,
                                                                std::int32_t adjacent_index) const;
  View::Source_object get_adjacent_edge_source_info(std::int32_t record_index,
                                                    std::int32_t adjacent_index) const;
  const Row_value& get_adjacent_edge_field_value(std::int32_t record_index,
                                                 std::int32_t adjacent_index,
                                                 const std::string& field_name) const;
  bool get_is_adjacent_edge_element_restricted(std::int32_t record_index,
                                               std::int32_t adjacent_index,
                                               std::int32_t restriction_attribute_index) const;
  bool get_is_adjacent_edge_element_outgoing(std::int32_t record_index,
                                             std::int32_t adjacent_index) const;

  // The edges leaving the record's junction at the indexes
  // get_leaving_adjacent_edges gives them, asked of the network without
  // the one-record list (which stays as it was): for a caller that walks
  // every junction of the leg once and keeps what it needs itself.
  void query_leaving_edges(std::int32_t record_index, std::vector<View::Adjacent_edge>& out) const;
  // Of those edges of every record in turn, the ways on other than the way
  // back along the record's own edge, each source feature once per
  // direction (the view's append_ways_on): their indexes, ascending, into
  // one table, ends[r] where record r's end; none for a record without
  // edge or junction. queries is the caller's scratch, refilled.
  void append_leaving_ways(std::vector<View::Ways_query>& queries, std::vector<std::int32_t>& out,
                           std::vector<std::uint32_t>& ends) const;
  // The ways on among the edges entering the record's junction (seen from
  // the next record's edge) other than the given edge back: their indexes
  // in get_adjacent_edges, which it fills, appended to out.
  void append_entering_ways(std::int32_t record_index, std::int64_t back_edge_eid,
                            std::vector<std::int32_t>& out) const;
  // Whether the restriction attribute closes the edge, or the turn onto it
  // (null_eid for none), as get_is_adjacent_edge_element_restricted asks.
  bool is_edge_or_turn_restricted(std::int64_t edge_eid, std::int64_t turn_eid,
                                  std::int32_t restriction_attribute_index) const;

  // The travelled part of the record's edge, or of an adjacent edge.
  void get_partial_edge_geometry(std::int32_t record_index,
                                 std::shared_ptr<Geometry::Polyline>& result, bool with_m,
                                 double m_from, double m_to) const;
  void get_partial_edge_geometry(std::int32_t record_index, std::int32_t adjacent_index,
                                 std::shared_ptr<Geometry::Polyline>& result, bool with_m,
                                 double m_from, double m_to) const;

private:
  std::size_t checked_compact_index_(std::int32_t index) const
  {
    assert(index >= 0 && static_cast<std::size_t>(index) < record_ends_.size() &&
           "record out of range");
    return static_cast<std::size_t>(index);
  }

  // The values a batch read of one source: per feature, one value per
  // field name, in the names' order.
  struct Field_values {
    std::vector<std::string> names;
    std::unordered_map<std::int64_t, std::vector<Row_value>> rows;

    void clear()
    {
      names.clear();
      rows.clear();
    }
  };
  // The features of one source a batch reads, in the order added.
  struct Batch {
    std::vector<std::int64_t> object_ids;
    // Each feature's first record (-1 for an adjacent feature's).
    std::unordered_map<std::int64_t, std::int32_t> seen;
  };

  // Adds the feature to its source's batch once; returns the record that
  // added it first (record where this is the first), -1 for no feature.
  std::int32_t add_to_batch_(std::vector<Batch>& batches, const View::Source_object& source,
                             std::int32_t record);
  void run_batches_(std::vector<Batch>& batches, std::vector<Field_values>& values,
                    bool with_geometry);
  const std::string& geometry_field_name_(std::int32_t source_index) const;
  // The leaving edges of a record not filled yet, and the entering ones
  // when asked.
  void fill_adjacencies_(std::int32_t record_index, bool entering) const;
  void query_adjacencies_(std::int32_t record_index, bool outgoing) const;
  // The edge a query of the record's adjacencies turns from: the record's
  // own (leaving) or the next record's (entering), when turns may start on
  // it.
  std::int64_t adjacency_from_edge_(std::int32_t record_index, bool outgoing) const;
  // An adjacent edge of the record, from the list as filled so far when
  // it is there.
  const Adjacent_edge& adjacent_edge_(std::int32_t record_index, std::int32_t adjacent_index) const;

  const View& view_;
  View adjacency_view_;
  std::vector<Traversal_result_record> records_;
  std::vector<Record_ends> record_ends_;
  std::vector<Record_feature> record_features_;
  std::vector<Record_span> record_spans_;
  // One row of attribute names' count per record.
  std::size_t cost_stride_ = 0;
  std::vector<double> edge_cost_table_;
  std::vector<double> total_costs_;
  std::unordered_map<std::string, std::int32_t> attribute_indexes_;
  std::vector<Batch> batches_;
  std::vector<Batch> adjacent_batches_;
  std::vector<Field_values> field_values_;
  std::vector<Field_values> adjacent_field_values_;
  mutable std::unordered_map<std::int32_t, std::string> geometry_field_names_;
  mutable Vertex_distances_cache vertex_distances_;
  mutable std::int32_t adjacency_record_ = -1;
  mutable bool adjacency_entering_ = false;
  mutable std::vector<Adjacent_edge> adjacent_edges_;
  mutable std::vector<View::Adjacency> found_adjacencies_;
  mutable Row_value last_field_value_;
};

// The where clauses that select the ids (decimal, in the order given)
// by the named object-id field, at most in_list_size ids each.
std::vector<std::string> in_list_where_clauses(const std::string& oid_field_name,
                                               const std::vector<std::int64_t>& object_ids,
                                               std::size_t in_list_size);

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
