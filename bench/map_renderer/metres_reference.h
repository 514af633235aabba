// The web Mercator reference (metres) that the map benchmarks view their
// layers in.
#pragma once

#include <string>

#include "map_renderer/spatial_reference.h"

namespace map_renderer_bench {

class Metres : public Wexo_ostrel::Map_renderer::Spatial_reference {
public:
  int get_ID() const override { return 3857; }
  std::string get_text() const override { return "WGS 1984 Web Mercator"; }
  bool equals(const Spatial_reference& other) const override { return other.get_ID() == 3857; }
  Unit get_unit() const override { return {Unit_type::linear, 1.0}; }
};

} // namespace map_renderer_bench
