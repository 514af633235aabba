// Deep copies of the flat symbols: a copy never shares a marker with its
// source, since drawing caches images by marker. Pictures are immutable
// image data and stay shared.
#include "cim_rasterizer/flat_symbol.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {
namespace Flat {

std::shared_ptr<Marker> Marker::clone() const
{
  throw std::logic_error("this marker kind cannot be copied");
}

std::shared_ptr<Marker> Vector_marker::clone() const
{
  return std::make_shared<Vector_marker>(*this);
}

std::shared_ptr<Symbol> Symbol::clone() const
{
  auto copy = std::make_shared<Symbol>(*this);
  for (Symbol_layer& layer : copy->layers)
    if (layer.marker)
      layer.marker = layer.marker->clone();
  return copy;
}

} // namespace Flat
} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
