// What delivers features to the engine: the map core's feature-layer and
// graphics data sources implement Label_data_source, and the engine hands
// them a Feature_recognizer so that they can skip features it holds.
#pragma once

#include "labeling/feature_data.h"
#include "labeling/feature_id.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Extent;
class Label_class;

class Feature_recognizer {
public:
  virtual ~Feature_recognizer() = default;
  // Not const: an implementation may record the question.
  virtual bool is_feature_known(const Feature_id& id) = 0;
};

template <int D>
class Label_data_source {
public:
  static_assert(D == dimension_2D || D == dimension_3D, "data sources are 2D or 3D");

  virtual ~Label_data_source() = default;

  // Starts a new query (dropping any earlier one): the features the class's
  // where clause selects within the extent; only the listed object ids when
  // ids is not empty; none that the recognizer knows. Where clause text
  // comes from services: it is evaluated with Where_clause only, never
  // spliced into a database query.
  virtual void set_query(const Label_class& cls, const Extent& extent,
                         const std::vector<Feature_id>& ids,
                         const std::shared_ptr<Feature_recognizer>& recognizer) = 0;
  // Clears out and fills it with the next feature; false at the end.
  virtual bool get_next_feature(Feature_data<D>& out) = 0;

  // The engine writes the id it assigns here; every Feature_id the source
  // makes carries it. -1 until the source is added to an engine.
  std::int32_t m_id = no_id;
};

} // namespace Labeling
} // namespace Wexo_ostrel
