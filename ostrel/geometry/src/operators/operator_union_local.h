// The local union operator and its cursor. Input geometries wait in bins by
// dimension and size class and a bin is merged once it holds enough
// vertices, so that many small geometries are merged in a few large batches
// and a merge result moves on to the class of its own size.
#pragma once

#include "geometry/operators/operator_union.h"

#include <list>
#include <map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_union_local final : public Operator_union {
public:
  explicit Operator_union_local(Operator_factory* factory) : Operator_union(factory) {}

  using Operator_union::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* tracker) const override;
};

class OperatorUnionCursor final : public Geometry_cursor {
public:
  OperatorUnionCursor(const std::shared_ptr<Geometry_cursor>& inputs,
                      const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker);

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_geometry_id; }
  bool tock() override { return step_(); }

  // The size class of a vertex count: round(log4 n), 0 for n <= 1.
  static int get_level_(int vertex_count);
  // Points 1, envelopes 4, segments 2, multi-vertex geometries their points.
  static int get_vertex_count_(const Geometry& geometry);

private:
  struct Geom_pair {
    std::shared_ptr<Geometry> geometry;
    int vertex_count;
    bool merged; // the unsimplified result of a merge
  };
  struct Bin_type {
    int vertex_total = 0;
    std::list<Geom_pair> geometries;
  };
  using Bins = std::map<int, std::shared_ptr<Bin_type>>;

  void add_geom_(int dimension, bool merged, const std::shared_ptr<Geometry>& geometry);
  std::vector<std::shared_ptr<Geometry>> collect_geometries_to_union_(int dimension);
  void remove_all_bins_with_lower_dimension_(int dimension);
  bool step_();
  std::shared_ptr<Geometry> get_result_geometry_(int dimension);

  std::shared_ptr<Geometry_cursor> m_input;
  Progress_tracker* m_tracker;
  std::shared_ptr<Spatial_reference> m_sr;
  int m_geometry_id = -1;
  int m_returned_dimension = -1;
  bool m_done = false;
  std::vector<Bins> m_bins;
  int m_dim_geom_counts[4] = {0, 0, 0, 0};
  int m_total_count = 0;
  int m_max_dimension = -1;
  // The empty input of the highest dimension: empties take no part in the
  // merge, and this is the answer only when every input was empty.
  std::shared_ptr<Geometry> m_empty_input;
};

} // namespace Geometry
} // namespace Wexo_ostrel
