// The answer of the engine's nearest-coordinate and nearest-vertex queries:
// where the nearest place is (in the queried geometry's spatial reference),
// which vertex it is and how far away. A value: copies share one immutable
// record.
#pragma once

#include "qt_api/geometry/point.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Proximity_2D_result;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Proximity2DResult {
public:
  // Empty: no coordinate, vertex index -1, distance 0.
  Proximity2DResult();
  Proximity2DResult(const Point& coordinate, const int& vertexIndex, const double& distance);

  bool isEmpty() const;
  // An empty point for an empty result.
  Point coordinate() const;
  int vertexIndex() const;
  double distance() const;

private:
  struct Record;
  std::shared_ptr<const Record> record_;
};

} // namespace Gavlin
