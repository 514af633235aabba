// Group layers: which layers they admit, their copies, and the dotted
// identifiers they hand down to their children.
#include "cim_rasterizer/group_layer.h"

#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/text_layer.h"
#include "nesting_guard.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {

// Throws for fills, strokes and anything else not listed. Callers run it before touching the list,
// so a refused layer leaves the group as it was.
void check_admitted(const Symbol_layer& layer)
{
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_marker:
  case Symbol_layer::symbol_layer_text:
  case Symbol_layer::symbol_layer_group:
    return;
  default:
    throw std::invalid_argument("not a valid layer for a group layer");
  }
}

} // namespace

std::unique_ptr<Symbol_layer> Group_layer::create_instance() const
{
  return std::make_unique<Group_layer>();
}

std::shared_ptr<Symbol_layer> Group_layer::get_layer(std::size_t index) const
{
  if (index >= m_children.size())
    throw std::out_of_range("layer index out of range");
  return m_children[index];
}

void Group_layer::add_layer(std::shared_ptr<Symbol_layer> layer)
{
  if (!layer)
    return;
  check_admitted(*layer);
  m_children.push_back(std::move(layer));
}

// An index past the end appends: 9 in a group of three puts the layer at 3. Identifiers are not
// renumbered here or in add_layer and remove_layer; that takes a new set_identifier call.
void Group_layer::insert_layer(std::size_t index, std::shared_ptr<Symbol_layer> layer)
{
  if (!layer)
    return;
  check_admitted(*layer);
  if (index < m_children.size())
    m_children.insert(m_children.begin() + std::ptrdiff_t(index), std::move(layer));
  else
    m_children.push_back(std::move(layer));
}

void Group_layer::remove_layer(std::size_t index)
{
  if (index >= m_children.size())
    throw std::out_of_range("layer index out of range");
  m_children.erase(m_children.begin() + std::ptrdiff_t(index));
}

// The kind check must come before the static_cast. Children are cloned and appended to those other
// already has; past the nesting limit the copy gets none.
void Group_layer::copy_to(Symbol_layer& other) const
{
  check_kind_(other, "not a group layer");
  Symbol_layer::copy_to(other);
  auto& o = static_cast<Group_layer&>(other);
  Boxed_layer::copy_to(o);
  const Nesting_guard guard;
  if (guard.within_limit())
    for (const auto& child : m_children)
      if (child)
        o.add_layer(std::shared_ptr<Symbol_layer>(child->clone()));
  // Comes last, because it names the children by their index and so needs them in place.
  o.set_identifier(m_identifier);
}

// Names the subtree by position: with id "a", the second child becomes "a.1" and, if that is a
// group, its first child "a.1.0". Past the nesting limit the group takes its own id and its
// children keep theirs.
void Group_layer::set_identifier(const std::string& id)
{
  m_identifier = id;
  const Nesting_guard guard;
  if (!guard.within_limit())
    return;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    Symbol_layer* child = m_children[i].get();
    // An empty slot is skipped but still uses up its number.
    if (!child)
      continue;
    const std::string child_id = id + "." + std::to_string(i);
    switch (child->get_symbol_layer_type()) {
    case symbol_layer_text:
      static_cast<Text_layer*>(child)->m_identifier = child_id;
      break;
    case symbol_layer_group:
      static_cast<Group_layer*>(child)->set_identifier(child_id);
      break;
    case symbol_layer_marker: {
      auto* marker_layer = static_cast<Marker_layer*>(child);
      // The layer and its marker carry the same identifier.
      marker_layer->m_identifier = child_id;
      if (marker_layer->m_marker)
        marker_layer->m_marker->m_identifier = child_id;
      break;
    }
    default:
      break;
    }
  }
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
