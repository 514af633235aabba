// The base of the patterns a fill layer paints with. Property sets refer
// to patterns, and a deep copy of a set copies the pattern through clone.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Pattern {
public:
  virtual ~Pattern();
  virtual std::shared_ptr<Pattern> clone() const = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
