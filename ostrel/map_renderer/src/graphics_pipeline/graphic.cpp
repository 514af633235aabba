// Attribute access, deep copy and the time span of a graphic. The open ends
// of a span (the smallest and largest 64-bit values) are never shifted, and
// a shift that would run past them stops there instead of wrapping round.
#include "map_renderer/graphics_pipeline/graphic.h"

#include <limits>

#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::int64_t open_start = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t open_end = std::numeric_limits<std::int64_t>::max();

std::int64_t shifted(std::int64_t value, std::int64_t offset)
{
  std::int64_t result;
  if (__builtin_add_overflow(value, offset, &result))
    return offset > 0 ? open_end : open_start;
  return result;
}

} // namespace

namespace {

// A local static: a graphic read while other files' statics are made
// still finds it made.
const Variant& no_value()
{
  static const Variant empty;
  return empty;
}

// A text replacing a text is written into the one held (messages and edits
// set the same text attributes again and again).
void assign(Variant& held, const Variant& value)
{
  if (held.type() == Variant::kind_string && value.type() == Variant::kind_string)
    held.string_for_writing() = value.value_as_const_string_ref();
  else
    held = value;
}

} // namespace

const Variant& Graphic_base::get_attribute(const std::string& name) const
{
  if (values_held_apart_) {
    const Variant* held = held_value_(name);
    return held ? *held : no_value();
  }
  // A graphic holds a few attributes: a scan comparing lengths first finds
  // a name sooner than the tree's ordered compares of whole texts.
  if (attributes_.size() <= 4) {
    for (const auto& entry : attributes_)
      if (entry.first == name)
        return entry.second;
    return no_value();
  }
  auto it = attributes_.find(name);
  return it == attributes_.end() ? no_value() : it->second;
}

Graphic_attributes Graphic_base::get_attributes() const
{
  if (!values_held_apart_)
    return attributes_;
  Graphic_attributes attributes;
  write_held_values_(attributes);
  return attributes;
}

void Graphic_base::set_attribute(const std::string& name, const Variant& value)
{
  if (values_held_apart_) {
    if (Variant* held = held_value_(name)) {
      assign(*held, value);
      attributes_changed_();
      return;
    }
    take_held_values_in_();
  }
  // One search; a new entry is built from the value directly.
  const auto place = attributes_.lower_bound(name);
  if (place == attributes_.end() || place->first != name)
    attributes_.emplace_hint(place, name, value);
  else
    assign(place->second, value);
  attributes_changed_();
}

Variant* Graphic_base::held_value_(const std::string&) const
{
  return nullptr;
}

void Graphic_base::write_held_values_(Graphic_attributes&) const {}

std::uint64_t Graphic_base::next_choice_stamp()
{
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t Graphic::symbol_type() const
{
  return symbol_ ? symbol_->kind() : -1;
}

std::shared_ptr<Symbol> Graphic::symbol_copy() const
{
  return symbol_ ? symbol_->clone() : nullptr;
}

int Graphic::geometry_type() const
{
  return geometry_ ? static_cast<int>(geometry_->get_geometry_type()) : 0;
}

Graphic& Graphic::operator=(const Graphic& other)
{
  if (this == &other)
    return *this;
  symbol_.reset();
  geometry_.reset();
  if (other.symbol_)
    symbol_ = other.symbol_->clone();
  if (other.geometry_)
    geometry_ = std::shared_ptr<Geometry::Geometry>(other.geometry_->clone());
  copy_attributes_of_(other);
  attributes_copied_from_(other);
  text_visible_ = other.text_visible_;
  selected_ = other.selected_;
  id_ = other.id_;
  visible_ = other.visible_;
  info_template_name_ = other.info_template_name_;
  info_template_string_ = other.info_template_string_;
  draw_index_ = other.draw_index_;
  orientation_angle_ = other.orientation_angle_;
  scale_factor_ = other.scale_factor_;
  alpha_ = other.alpha();
  alpha_from_group_ = false;
  return *this;
}

Time_extent Graphic::graphic_time(const std::string& start_field, const std::string& end_field,
                                  std::int64_t time_offset) const
{
  Variant start = start_field.empty() ? Variant() : get_attribute(start_field);
  Variant end = end_field.empty() ? Variant() : get_attribute(end_field);
  if (start.is_empty() && end.is_empty())
    return Time_extent{};
  if (start.is_empty())
    start = end;
  else if (end.is_empty())
    end = start;

  Time_extent span{start.value_as_int64(), end.value_as_int64()};
  if (span.start != open_start)
    span.start = shifted(span.start, time_offset);
  if (span.end != open_end)
    span.end = shifted(span.end, time_offset);
  return span;
}

bool Graphic::intersects_time_extent(const Time_extent& extent, const std::string& start_field,
                                     const std::string& end_field, std::int64_t time_offset) const
{
  const Time_extent span = graphic_time(start_field, end_field, time_offset);
  if (span.start == open_start && span.end == open_end)
    return true;
  auto within = [&](std::int64_t t) { return t >= extent.start && t <= extent.end; };
  return within(span.start) || within(span.end) ||
         (span.start < extent.start && span.end > extent.end);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
