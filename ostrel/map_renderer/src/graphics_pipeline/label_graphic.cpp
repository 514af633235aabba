// A placed label's graphic with its state held in values of its own: made
// on the labelling task and freed elsewhere, its block comes from the
// shared pool, as a plain graphic's does.
#include "graphics_pipeline/label_graphic.h"

#include <utility>

#include "common/shared_block_pool.h"

namespace Wexo_ostrel {
namespace Map_renderer {

std::shared_ptr<Label_graphic> Label_graphic::create(std::shared_ptr<Symbol> symbol,
                                                     std::shared_ptr<Geometry::Geometry> geometry,
                                                     State state)
{
  auto g = std::allocate_shared<Label_graphic>(Common::Shared_block_pool_allocator<Label_graphic>(),
                                               Private_key{}, std::move(state));
  g->symbol_ = std::move(symbol);
  g->geometry_ = std::move(geometry);
  return g;
}

Label_graphic::Label_graphic(Private_key, State state)
    : Graphic_2D(Graphic_2D::Private_key{}), state_(std::move(state))
{
  values_held_apart_ = true;
  // As a graphic whose state was set as its attributes.
  attributes_changed_();
}

Variant* Label_graphic::held_value_(const std::string& name) const
{
  // Only the four names: a name is told by its length and first letter.
  switch (name.size()) {
  case 1:
    return name[0] == 'f' ? &state_.fade : name[0] == 'o' ? &state_.full_alpha : nullptr;
  case 3:
    if (name[0] != 's' || name[1] != 'm')
      return nullptr;
    return name[2] == 'n' ? &state_.min_scale : name[2] == 'x' ? &state_.max_scale : nullptr;
  default:
    return nullptr;
  }
}

void Label_graphic::write_held_values_(Graphic_attributes& out) const
{
  // In name order, each at the end: no search.
  out.emplace_hint(out.end(), "f", state_.fade);
  out.emplace_hint(out.end(), "o", state_.full_alpha);
  out.emplace_hint(out.end(), "smn", state_.min_scale);
  out.emplace_hint(out.end(), "smx", state_.max_scale);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
