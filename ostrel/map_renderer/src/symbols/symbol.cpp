// Making the core symbols by type and copying them: copies own their
// outlines, so a change to one copy never shows on the other.
#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Makes default symbols by type, null for an unlisted value, and clones existing ones. A clone
// begins as a member-wise copy that still shares the outline pointer, and the fill and marker
// versions then replace that pointer with a clone of the outline. The marker setters raise dirty_
// only when a value differs.
std::shared_ptr<Symbol_2D> Symbol_2D::create(Symbol_type type)
{
  switch (type) {
  case Symbol_type::simple_marker:
    return std::make_shared<Simple_marker_symbol>();
  case Symbol_type::simple_line:
    return std::make_shared<Simple_line_symbol>();
  case Symbol_type::simple_fill:
    return std::make_shared<Simple_fill_symbol>();
  }
  return nullptr;
}

std::shared_ptr<Symbol> Simple_line_symbol::clone() const
{
  return std::make_shared<Simple_line_symbol>(*this);
}

// clone returns a plain Symbol, hence the cast back to a line. Without an outline the result is
// null.
void Fill_symbol::clone_outline_from_(const Fill_symbol& source)
{
  outline_ = source.outline_ ? std::dynamic_pointer_cast<Line_symbol>(source.outline_->clone())
                             : nullptr;
}

std::shared_ptr<Symbol> Simple_fill_symbol::clone() const
{
  auto copy = std::make_shared<Simple_fill_symbol>(*this);
  copy->clone_outline_from_(*this);
  return copy;
}

void Marker_symbol::set_angle(const double& degrees)
{
  // NaN differs from itself, so setting it again still raises dirty_.
  if (angle_ != degrees) {
    angle_ = degrees;
    dirty_ = true;
  }
}

void Marker_symbol::set_offset(const float& x, const float& y)
{
  if (offset_x_ != x || offset_y_ != y) {
    offset_x_ = x;
    offset_y_ = y;
    dirty_ = true;
  }
}

std::shared_ptr<Symbol> Simple_marker_symbol::clone() const
{
  auto copy = std::make_shared<Simple_marker_symbol>(*this);
  if (outline_)
    copy->outline_ = std::static_pointer_cast<Simple_line_symbol>(outline_->clone());
  return copy;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
