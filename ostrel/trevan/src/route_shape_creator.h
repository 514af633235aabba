// The route's shape in the result: the traversed network geometry with M
// values carrying the running cost of the measure attribute (one leg at a
// time, each continuing the last), or straight lines between the stops in
// visiting order. The shape is built in the network's spatial reference
// and projected once, by the creator of the last leg.
#pragma once

#include "trevan/route_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Transportation_network;
} // namespace Geodatabase

namespace Trevan {
namespace Details {

class Traversal_result;

class Route_shape_creator {
public:
  Route_shape_creator(std::shared_ptr<Geodatabase::Transportation_network> network,
                      std::shared_ptr<Geometry::Spatial_reference> output_spatial_reference,
                      bool project_when_done);

  // The result's shape type decides the kind; added_cost is the stop's at
  // the end of the leg.
  void create_route_shape(const Traversal_result& traversal, Route_result& result,
                          const std::string& measure_attribute, const std::vector<Stop>& stops,
                          double added_cost);
  void create_route_shape_with_measures(const Traversal_result& traversal, Route_result& result,
                                        const std::string& measure_attribute, double added_cost);
  void create_straight_line_route_shape(Route_result& result, const std::vector<Stop>& stops);

private:
  std::shared_ptr<Geodatabase::Transportation_network> network_;
  std::shared_ptr<Geometry::Spatial_reference> output_spatial_reference_;
  bool project_when_done_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
