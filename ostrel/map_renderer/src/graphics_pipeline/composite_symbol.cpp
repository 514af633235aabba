// Composite symbols: members in drawing order, deep copies, and the check
// that keeps a composite out of its own member tree.
#include "map_renderer/graphics_pipeline/composite_symbol.h"

#include "common/exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

Composite_symbol::Composite_symbol() : Symbol_2D(static_cast<std::int32_t>(Symbol_type::composite))
{
  set_color({255, 255, 255, 255});
}

// The base copy brings over the symbol's own state; the members are then cloned, so the two
// composites share none of them.
Composite_symbol::Composite_symbol(const Composite_symbol& other) : Symbol_2D(other)
{
  copy_members_(other);
}

Composite_symbol& Composite_symbol::operator=(const Composite_symbol& other)
{
  if (this != &other) {
    Symbol::operator=(other);
    copy_members_(other);
  }
  return *this;
}

void Composite_symbol::copy_members_(const Composite_symbol& other)
{
  // The clones are gathered in a local list and moved in at the end, so a clone that throws leaves
  // symbols_ as it was.
  std::vector<std::shared_ptr<Symbol>> copies;
  copies.reserve(other.symbols_.size());
  for (const auto& member : other.symbols_)
    copies.push_back(member->clone());
  symbols_ = std::move(copies);
}

// Depth-first search by address through nested composites. A composite counts as holding itself,
// and the walk ends because add_symbol refuses a member that would close a loop.
bool Composite_symbol::holds(const Symbol* symbol) const
{
  if (symbol == this)
    return true;
  for (const auto& member : symbols_) {
    if (member.get() == symbol)
      return true;
    const auto* nested = dynamic_cast<const Composite_symbol*>(member.get());
    if (nested && nested->holds(symbol))
      return true;
  }
  return false;
}

// The member is shared with the caller, not cloned, and goes last in drawing order. A refusal
// (null, this composite itself, or a composite that holds it) changes neither the list nor the
// dirty state.
bool Composite_symbol::add_symbol(const std::shared_ptr<Symbol>& symbol)
{
  if (!symbol || symbol.get() == this)
    return false;
  // A composite that holds this one would make the tree endless.
  const auto* nested = dynamic_cast<const Composite_symbol*>(symbol.get());
  if (nested && nested->holds(this))
    return false;
  symbols_.push_back(symbol);
  set_dirty();
  return true;
}

bool Composite_symbol::remove_symbol(int symbol_index)
{
  // Only direct members are searched, not those of nested composites, and the first with this
  // index is the one removed.
  const auto found = std::find_if(symbols_.begin(), symbols_.end(), [&](const auto& member) {
    return member->symbol_index() == symbol_index;
  });
  if (found == symbols_.end())
    return false;
  symbols_.erase(found);
  set_dirty();
  return true;
}

bool Composite_symbol::remove_symbol(const std::shared_ptr<Symbol>& symbol)
{
  return symbol && remove_symbol(symbol->symbol_index());
}

const std::shared_ptr<Symbol>& Composite_symbol::query_symbol(int symbol_index) const
{
  // The result is a reference, so a miss needs a null pointer that outlives the call. A reference
  // to a found member lasts only until symbols_ is next changed.
  static const std::shared_ptr<Symbol> none;
  for (const auto& member : symbols_)
    if (member->symbol_index() == symbol_index)
      return member;
  return none;
}

void Composite_symbol::push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const
{
  for (const auto& member : symbols_)
    if (const auto* drawn = dynamic_cast<const Symbol_2D*>(member.get()))
      drawn->push_symbols(out, angle, use);
}

Geometry::Envelope_2D Composite_symbol::get_inflate_envelope() const
{
  // The envelope starts as the single point at the origin, which is also the result for a
  // composite without members.
  Geometry::Envelope_2D reach(0, 0, 0, 0);
  for (const auto& member : symbols_)
    reach.merge(member->get_inflate_envelope());
  return reach;
}

void Composite_symbol::from_JSON(Common::JSON_parser&)
{
  throw Common::Not_implemented_exception("compositeSymbol from JSON not implemented",
                                          Common::component_map_renderer);
}

std::string Composite_symbol::to_JSON() const
{
  throw Common::Not_implemented_exception("compositeSymbol to JSON not implemented",
                                          Common::component_map_renderer);
}

std::shared_ptr<Symbol> Composite_symbol::clone() const
{
  return std::make_shared<Composite_symbol>(*this);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
