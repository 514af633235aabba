// A marker layer stamps one marker at the points its placement gives (once
// per point of the geometry without a placement). Its identifier is what
// per-draw overrides address.
#pragma once

#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/symbol_layer.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Marker_layer final : public Symbol_layer, public Boxed_layer {
public:
  std::unique_ptr<Symbol_layer> create_instance() const override;
  void copy_to(Symbol_layer& other) const override;
  Symbol_layer_type get_symbol_layer_type() const override { return symbol_layer_marker; }

  std::string m_identifier;
  std::shared_ptr<Marker> m_marker;
  std::shared_ptr<Marker_placement> m_marker_placement;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
