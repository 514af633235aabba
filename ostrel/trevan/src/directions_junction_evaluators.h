// The junctions a leg passes: which other edges leave or enter each one
// and whether the restrictions in force close them ("ADJACENCIES"), how
// many ways the route could have taken ("FROMVALENCY", "TOVALENCY"),
// whether an edge is one-way ("ONEWAY") and on which side of a fork the
// route keeps ("FORK_SIDE"). Every answer about one record comes from one
// pass over the edges leaving its junction, made for every record when
// the leg is updated, and one over those entering it when a fork side
// asks (the network is not asked for them before).
#pragma once

#include "directions_evaluators.h"
#include "directions_record_slots.h"

#include "geodatabase/transportation_network_view.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Adjacencies_evaluator : public Traversal_result_access_evaluator {
public:
  Adjacencies_evaluator();

  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  // The number of ways leaving the record's end junction.
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  // Their adjacent indexes, ascending.
  void get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

  // The same number without a virtual call: the valencies read it for
  // every fact between two records.
  std::int32_t get_way_count(std::int32_t record) const
  {
    assert_record_(record);
    const Ways& ways = outgoing_[static_cast<std::size_t>(record)];
    return static_cast<std::int32_t>(ways.end - ways.begin);
  }

  // The edges leaving the record's end junction, open or restricted.
  // The list handed out is storage of the evaluator that the next call of
  // the same getter with the same `open` overwrites (whatever the record),
  // as does the next update: a caller that needs it past another such call
  // copies it. Virtual so that a test can draw a junction the town does
  // not have.
  virtual const std::vector<std::int32_t>& get_outgoing_adjacents(std::int32_t record,
                                                                  bool open) const;
  // The edges entering the junction where the record starts; none at
  // record 0. The same holds for the list handed out: the next call of
  // this getter with the same `open` overwrites it.
  virtual const std::vector<std::int32_t>& get_incoming_adjacents(std::int32_t record,
                                                                  bool open) const;

private:
  // The ways of one junction in the flat table: the open ones from begin,
  // then the restricted ones from open_end, each ascending.
  struct Ways {
    std::uint32_t begin = 0;
    std::uint32_t open_end = 0;
    std::uint32_t end = 0;
  };
  // The entering ways of the record's end junction, worked out on first
  // use.
  const Ways& get_entering_(std::int32_t record) const;
  // Moves the restricted ways of the junction's range behind the open
  // ones, each part in its order; edge_and_turn(k) gives way k's edge and
  // the turn onto it.
  template <class Edge_and_turn>
  void split_restricted_(Ways& ways, Edge_and_turn edge_and_turn) const;
  bool is_restricted_(std::int64_t edge, std::int64_t turn) const;
  const std::vector<std::int32_t>& list_of_(const Ways& ways, bool open,
                                            std::vector<std::int32_t>& list) const;
  // A junction's open and restricted ways merged into value, ascending.
  void merge_ways_(const Ways& ways, std::vector<std::int32_t>& value) const;

  std::vector<std::int32_t> restriction_indexes_;
  // The ways of every record of the leg, worked out at update in one pass
  // over its junctions: the recognizers ask a record's valency over and
  // over (every fact between two records reads the junction between
  // them), in no fixed order. One flat table of adjacent indexes, the
  // leaving ways of all records and the entering ones asked so far, with
  // a range per record; the storage stays from leg to leg.
  mutable std::vector<std::int32_t> ways_;
  std::vector<Ways> outgoing_;
  // The entering ways, worked out on first use (only a fork's side asks).
  mutable Record_memo<Ways> incoming_;
  // The network's queries of the leg's junctions and where each one's
  // ways end in the table, kept from leg to leg.
  std::vector<Geodatabase::Transportation_network_view::Ways_query> queries_;
  std::vector<std::uint32_t> ends_;
  // The edges and turns leaving one junction, at the indexes its ways
  // hold, asked of the network straight where a restriction is in force
  // (the network counts the ways themselves): the traversal result's own
  // list of a record works out far more than that needs.
  mutable std::vector<Geodatabase::Transportation_network_view::Adjacent_edge> leaving_;
  mutable std::vector<std::int32_t> restricted_;
  // What the list getters hand out, per kind.
  mutable std::vector<std::int32_t> outgoing_open_;
  mutable std::vector<std::int32_t> outgoing_restricted_;
  mutable std::vector<std::int32_t> incoming_open_;
  mutable std::vector<std::int32_t> incoming_restricted_;
  const std::vector<std::int32_t> none_;
};

// FROMVALENCY: the ways leaving the junction where the record starts (1
// at record 0); TOVALENCY: those leaving where it ends.
class Valency_evaluator : public Evaluator_observer {
public:
  Valency_evaluator(Adjacencies_evaluator& adjacencies, bool from);
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  Adjacencies_evaluator& adjacencies_;
  bool from_;
};

// Open in its own direction and closed in the other by a restriction in
// force.
class Oneway_fact_evaluator : public Traversal_result_access_evaluator {
public:
  Oneway_fact_evaluator();
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, bool& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent, bool& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  bool is_oneway_(std::int64_t edge) const;

  std::vector<std::int32_t> restriction_indexes_;
};

// 1 left, 2 right, 3 center, 4 none: the side of a fork the route keeps,
// from the other open branches within 45 degrees of the route's turn.
class Fork_side_evaluator : public Traversal_result_access_evaluator {
public:
  Fork_side_evaluator(Recognition_data::Evaluator_base& turn_angle,
                      Adjacencies_evaluator& adjacencies, Recognition_data::Evaluator_base& oneway);
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  std::int32_t get_fork_side_(std::int32_t record) const;
  static std::int32_t get_side_(std::int32_t left_alternatives, std::int32_t right_alternatives);

  Recognition_data::Evaluator_base& turn_angle_;
  Adjacencies_evaluator& adjacencies_;
  Recognition_data::Evaluator_base& oneway_;
  mutable std::vector<std::pair<bool, std::int32_t>> fork_sides_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
