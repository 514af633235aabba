// A placed label's graphic: a plain point graphic that holds the label's
// state (the fade word "f", the full alpha "o" and the scale range "smn" /
// "smx") in four values of its own instead of four nodes of its attribute
// map. The label layer makes one for every label the engine places; most
// never have an attribute of another name, and the map's nodes were the
// largest part of a label's fresh memory after its vertices. Reading,
// copying and writing those four names answers from the values; any other
// change of the attributes takes them into the map, and from then on the
// graphic is like any other. The owning layer serialises every call, as
// for any graphic.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/variant.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Label_graphic final : public Graphic_2D {
  struct Private_key {};

public:
  // The state's values, in name order.
  struct State {
    Variant fade;
    Variant full_alpha;
    Variant min_scale;
    Variant max_scale;
  };

  // Takes the symbol and geometry over: a label's are its own.
  static std::shared_ptr<Label_graphic>
  create(std::shared_ptr<Symbol> symbol, std::shared_ptr<Geometry::Geometry> geometry, State state);
  // A placed label's graphic: its own copy of the class's symbol holding
  // the placement's settings (Texture_font_symbol::clone_for_label) and a
  // point of its own at (x, y) for geometry, the three made in one block of
  // the shared pool. Each keeps its part alive on its own, and the block
  // goes back when all three are freed.
  static std::shared_ptr<Label_graphic>
  create_for_label(const Texture_font_symbol& class_symbol,
                   const Text_symbol::Label_placement& placement, double x, double y, State state);
  Label_graphic(Private_key, State state);
  Label_graphic(const Label_graphic&) = delete;
  Label_graphic& operator=(const Label_graphic&) = delete;

  // The state's values while the graphic holds them apart, else null (the
  // attributes are all in the map).
  State* held_state() { return values_held_apart_ ? &state_ : nullptr; }

  // Exactly this class, told by one comparison of the type.
  static Label_graphic* of(Graphic& g)
  {
    return typeid(g) == typeid(Label_graphic) ? static_cast<Label_graphic*>(&g) : nullptr;
  }

private:
  Variant* held_value_(const std::string& name) const override;
  void write_held_values_(Graphic_attributes& out) const override;

  mutable State state_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
