// The elements a solve's stops stand on, each looked up once per solve.
// The stop step, the time-window step and the conversions at each stop
// all ask the view for the same junctions and edge positions, and the
// index answers those from file sections it reads rather than maps; many
// stops also share a feature.
#pragma once

#include "geodatabase/transportation_network_view.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

class Source_object_lookup {
public:
  using View = Geodatabase::Transportation_network_view;

  explicit Source_object_lookup(const View& view) : view_(view) {}
  Source_object_lookup(const Source_object_lookup&) = delete;
  Source_object_lookup& operator=(const Source_object_lookup&) = delete;

  const View& view() const { return view_; }

  // View::get_junction_for_source_object, remembered.
  std::int64_t junction_for(const View::Source_object& source_object);
  // View::get_edges_for_source_object without hyperedges, remembered
  // for the lookup's lifetime.
  const std::vector<View::Edge_position>& edges_for(const View::Source_object_position& position);

private:
  struct Key {
    std::int32_t source_index;
    std::int64_t object_id;
    double position;
    bool operator==(const Key& other) const
    {
      return source_index == other.source_index && object_id == other.object_id &&
             position == other.position;
    }
  };
  struct Key_hash {
    std::size_t operator()(const Key& key) const;
  };

  const View& view_;
  std::unordered_map<Key, std::int64_t, Key_hash> junctions_;
  std::unordered_map<Key, std::vector<View::Edge_position>, Key_hash> edges_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
