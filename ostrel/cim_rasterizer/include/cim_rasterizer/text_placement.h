// Where a text or group layer puts its content: on a point, along a line
// or inside an area. The members are read by the text placement operators
// through the keys of the definition tables.
#pragma once

#include "cim_rasterizer/property_set.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

enum Text_placement_type : Property_set_type {
  text_placement_point = 200,
  text_placement_line = 201,
  text_placement_area = 202
};

class Text_placement : public Property_set {
public:
  std::unique_ptr<Property_set> create_instance() const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
