// Deep copies of symbols, markers and patterns, which property sets make
// when they are cloned: a copied set must never share a marker or symbol
// with the set it came from, since drawing fills caches inside them.
// Pictures are immutable image data and stay shared.
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/property.h"
#include "cim_rasterizer/symbol.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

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

Pattern::~Pattern() = default;

std::shared_ptr<Symbol> copy_referenced(const Symbol& symbol)
{
  return symbol.clone();
}
std::shared_ptr<Marker> copy_referenced(const Marker& marker)
{
  return marker.clone();
}
std::shared_ptr<Pattern> copy_referenced(const Pattern& pattern)
{
  return pattern.clone();
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
