// The identity of one feature inside the label engine, and the kind of
// dimension that the engine's data sources and feature records are made for.
// Ids order by data source first so that the sorted id lists the engine
// keeps group each data source's features together.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Labeling {

// The number of coordinates of a feature record's points. Templates take it
// as a plain int so that Label_data_source<2> reads as written.
enum Dimension : int { dimension_2D = 2, dimension_3D = 3 };

// -1 stands for "none" for data source, label class and graphic label ids.
constexpr int no_id = -1;

struct Feature_id {
  std::int32_t data_source_id = no_id;
  std::int64_t object_id = -1;

  Feature_id() = default;
  constexpr Feature_id(std::int32_t data_source, std::int64_t object)
      : data_source_id(data_source), object_id(object)
  {
  }

  bool operator==(const Feature_id& o) const
  {
    return data_source_id == o.data_source_id && object_id == o.object_id;
  }
  bool operator!=(const Feature_id& o) const { return !(*this == o); }
  bool operator<(const Feature_id& o) const
  {
    return data_source_id != o.data_source_id ? data_source_id < o.data_source_id
                                              : object_id < o.object_id;
  }
  bool operator>(const Feature_id& o) const { return o < *this; }
  bool operator<=(const Feature_id& o) const { return !(o < *this); }
  bool operator>=(const Feature_id& o) const { return !(*this < o); }
};

} // namespace Labeling
} // namespace Wexo_ostrel
