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
    const Junction_lists& lists = records_[static_cast<std::size_t>(record)];
    return static_cast<std::int32_t>(lists.outgoing_open.size() + lists.outgoing_restricted.size());
  }

  // The edges leaving the record's end junction, open or restricted.
  // Virtual so that a test can draw a junction the town does not have.
  virtual const std::vector<std::int32_t>& get_outgoing_adjacents(std::int32_t record,
                                                                  bool open) const;
  // The edges entering the junction where the record starts; none at
  // record 0.
  virtual const std::vector<std::int32_t>& get_incoming_adjacents(std::int32_t record,
                                                                  bool open) const;

private:
  // One source feature (its source and object id, since two sources may
  // number their features alike) counted once per direction at a
  // junction; a junction has few edges, so a list searched in order.
  struct Feature_direction {
    std::int32_t source_index;
    std::int64_t object_id;
    bool against;
  };
  struct Junction_lists {
    // The incoming lists are filled: only a fork's side asks for them.
    bool entering = false;
    std::vector<std::int32_t> incoming_open;
    std::vector<std::int32_t> incoming_restricted;
    std::vector<std::int32_t> outgoing_open;
    std::vector<std::int32_t> outgoing_restricted;
  };

  // The lists of the record, worked out for every record at update: the
  // recognizers ask a record's valency over and over (every fact between
  // two records reads the junction between them), in no fixed order. The
  // incoming lists stay empty until asked for through the second.
  const Junction_lists& get_adjacencies_(std::int32_t record) const;
  const Junction_lists& get_entering_adjacencies_(std::int32_t record) const;
  void fill_outgoing_(std::int32_t record, Junction_lists& lists) const;
  // Sorts the candidates (adjacent indexes, ascending) into open and
  // restricted, each feature counted once per direction.
  void add_adjacencies_(std::int32_t record, const std::vector<std::int32_t>& candidates,
                        std::vector<std::int32_t>& open,
                        std::vector<std::int32_t>& restricted) const;
  bool is_restricted_adjacency_(std::int32_t record, std::int32_t adjacent) const;

  std::vector<std::int32_t> restriction_indexes_;
  // One entry per record of the leg; their vectors keep their storage
  // from leg to leg.
  mutable std::vector<Junction_lists> records_;
  mutable std::vector<Feature_direction> seen_;
  mutable std::vector<std::int32_t> outgoing_candidates_;
  mutable std::vector<std::int32_t> incoming_candidates_;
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
