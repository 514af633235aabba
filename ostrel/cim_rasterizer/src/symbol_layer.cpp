// Effect lists, the parts every layer shares and the boxed layers' part,
// and the copies of the stroke, fill and marker layers. A layer's one-tile
// form is kept in the layer once worked out; one lock for all layers
// guards that first computation, which happens once per layer object, so
// later draws only read an atomic flag.
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/texture_conversion.h"

#include <mutex>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {

std::mutex& optimized_layer_mutex()
{
  // A function-local static is built on the first call, and the language makes that construction
  // thread-safe.
  static std::mutex mutex;
  return mutex;
}

template <class T>
std::shared_ptr<T> copy_of(const std::shared_ptr<T>& p)
{
  if (!p)
    return nullptr;
  // The clone comes back as a pointer to a base type, so the cast down relies on a clone having
  // the same class as its source. The released pointer goes straight into the new owner.
  return std::shared_ptr<T>(static_cast<T*>(p->clone().release()));
}

} // namespace

// Effect_list -----------------------------------------------------------

std::shared_ptr<Geometric_effect> Effect_list::get_effect(std::size_t index) const
{
  if (index >= m_effects.size())
    throw std::out_of_range("geometric effect index out of range");
  return m_effects[index];
}

void Effect_list::insert_effect(std::size_t index, std::shared_ptr<Geometric_effect> effect)
{
  if (index < m_effects.size())
    m_effects.insert(m_effects.begin() + std::ptrdiff_t(index), std::move(effect));
  else
    m_effects.push_back(std::move(effect));
}

void Effect_list::remove_effect(std::size_t index)
{
  if (index >= m_effects.size())
    throw std::out_of_range("geometric effect index out of range");
  m_effects.erase(m_effects.begin() + std::ptrdiff_t(index));
}

// Chains the effects: the first one reads the geometry, each later one reads the cursor of the one
// before, so their order matters. With no effects, or null entries alone, the result is null and
// not a cursor over the unchanged geometry.
std::shared_ptr<Geometry::Geometry_cursor>
Effect_list::execute_effects(const std::shared_ptr<Geometry::Geometry>& geometry,
                             double units_per_point) const
{
  std::shared_ptr<Geometry::Geometry_cursor> result;
  for (const auto& effect : m_effects) {
    if (!effect)
      continue;
    result = result ? effect->execute(result, units_per_point)
                    : effect->execute(geometry, units_per_point);
  }
  return result;
}

// Null entries are copied as null, so indices keep their meaning. The other list must not be this
// one, since push_back would invalidate the loop's iterators.
void Effect_list::append_copies_of(const Effect_list& other)
{
  for (const auto& effect : other.m_effects)
    m_effects.push_back(copy_of(effect));
}

bool Effect_list::has_same_effects(const Effect_list& other) const
{
  if (m_effects.size() != other.m_effects.size())
    return false;
  for (std::size_t i = 0; i < m_effects.size(); ++i) {
    const std::shared_ptr<Geometric_effect>& ours = m_effects[i];
    const std::shared_ptr<Geometric_effect>& theirs = other.m_effects[i];
    // Two entries match when they are the same object, which covers both being null, or when
    // neither is null and their values agree.
    if (ours != theirs && (!ours || !theirs || !ours->has_same_values(*theirs)))
      return false;
  }
  return true;
}

// Symbol_layer and Boxed_layer --------------------------------------------

Symbol_layer::~Symbol_layer() = default;

// create_instance supplies an empty layer of the same concrete class and the virtual copy_to fills
// it, so a new kind of layer has to override both.
std::unique_ptr<Symbol_layer> Symbol_layer::clone() const
{
  auto copy = create_instance();
  copy_to(*copy);
  return copy;
}

// Replaces the target's effects, where Symbol::copy_to appends. The target's one-tile form is
// dropped first because it was made from the contents now being overwritten.
void Symbol_layer::copy_to(Symbol_layer& other) const
{
  other.forget_optimized_layer_();
  other.m_name = m_name;
  other.m_layer_id = m_layer_id;
  other.remove_effects();
  other.append_copies_of(*this);
}

std::shared_ptr<Symbol_layer> Symbol_layer::get_optimized_layer(unsigned index) const
{
  // The acquire pairs with the release store at the end: a thread that sees true also sees the
  // finished pointer. The flag, not the pointer, tells that the work is done, since a layer
  // without a one-tile form keeps null. The index counts just in the call that does the
  // conversion.
  if (optimized_computed_.load(std::memory_order_acquire))
    return optimized_layer_;
  const std::lock_guard<std::mutex> lock(optimized_layer_mutex());
  // Another thread may have finished the conversion while this one waited. A relaxed read is
  // enough here, as the mutex already orders the two.
  if (optimized_computed_.load(std::memory_order_relaxed))
    return optimized_layer_;
  std::shared_ptr<Symbol_layer> optimized;
  switch (get_symbol_layer_type()) {
  case symbol_layer_stroke:
    optimized = convert_stroke_layer(static_cast<const Stroke_layer*>(this), index);
    break;
  case symbol_layer_marker:
    optimized = convert_marker_layer(static_cast<const Marker_layer*>(this), index);
    break;
  case symbol_layer_fill:
    optimized = convert_fill_layer(static_cast<const Fill_layer*>(this), index);
    break;
  default:
    break;
  }
  // The pointer has to be written before the flag, or a reader without the lock could take an
  // unfinished value. If a conversion throws, the flag stays false and the next call tries again.
  optimized_layer_ = std::move(optimized);
  optimized_computed_.store(true, std::memory_order_release);
  return optimized_layer_;
}

// Not under the lock: copies are made inside conversions, which hold it,
// and a layer being written is not being drawn.
void Symbol_layer::forget_optimized_layer_()
{
  optimized_computed_.store(false, std::memory_order_relaxed);
  optimized_layer_.reset();
}

// Guards the static_cast in each copy_to. It is called before anything is written, so a target of
// the wrong kind is left untouched.
void Symbol_layer::check_kind_(const Symbol_layer& other, const char* message) const
{
  if (other.get_symbol_layer_type() != get_symbol_layer_type())
    throw std::invalid_argument(message);
}

Boxed_layer::~Boxed_layer() = default;

void Boxed_layer::copy_to(Boxed_layer& other) const
{
  if (m_text_placement)
    other.m_text_placement = copy_of(m_text_placement);
  if (m_alignment)
    other.m_alignment = copy_of(m_alignment);
  other.m_box = m_box;
}

// Stroke ----------------------------------------------------------------

Stroke::Stroke(double width, Color_RGBA color, Cap_type cap, Join_type join)
    : m_width(width), m_cap(cap), m_join(join), m_color(color)
{
}

Stroke::Stroke(double width, std::shared_ptr<Pattern> pattern, Cap_type cap, Join_type join)
    : m_width(width), m_cap(cap), m_join(join)
{
  // Goes through set_pattern so that m_color also takes the pattern's colour.
  set_pattern(std::move(pattern));
}

Stroke::Stroke(std::shared_ptr<Marker> marker) : m_marker(std::move(marker)) {}

// Written out because a mutex cannot be copied and because marker and patterns must be cloned, not
// shared. The source's lock is taken for the cached solid pattern, which pattern() may be filling
// on another thread.
Stroke::Stroke(const Stroke& other)
    : m_width(other.m_width), m_cap(other.m_cap), m_join(other.m_join),
      m_miter_limit(other.m_miter_limit), m_alignment(other.m_alignment),
      m_line_style_3D(other.m_line_style_3D),
      m_pattern_follows_stroke(other.m_pattern_follows_stroke), m_marker(copy_of(other.m_marker)),
      m_color(other.m_color), m_pattern(copy_of(other.m_pattern))
{
  const std::lock_guard<std::mutex> lock(other.m_solid_mutex);
  m_solid_pattern = copy_of(other.m_solid_pattern);
}

// An unchanged colour keeps the cached solid pattern; a new one drops it, so that pattern() builds
// it again from the new colour.
void Stroke::set_color(const Color_RGBA& color)
{
  if (color == m_color)
    return;
  m_color = color;
  m_solid_pattern.reset();
}

void Stroke::set_pattern(std::shared_ptr<Pattern> pattern)
{
  m_pattern = std::move(pattern);
  Color_RGBA c;
  // A pattern that has no single colour leaves m_color as it was.
  if (m_pattern && m_pattern->get_color(c))
    m_color = c;
}

// Never returns null: without an explicit pattern, a solid one in the stroke's colour is made on
// the first call and kept. The lock is needed because this const method writes the cache.
std::shared_ptr<Pattern> Stroke::pattern() const
{
  if (m_pattern)
    return m_pattern;
  const std::lock_guard<std::mutex> lock(m_solid_mutex);
  if (!m_solid_pattern)
    m_solid_pattern = std::make_shared<Solid_pattern>(m_color);
  return m_solid_pattern;
}

std::unique_ptr<Symbol_layer> Stroke_layer::create_instance() const
{
  return std::make_unique<Stroke_layer>();
}

void Stroke_layer::copy_to(Symbol_layer& other) const
{
  check_kind_(other, "not a stroke layer");
  Symbol_layer::copy_to(other);
  // The copy constructor of Stroke clones its marker and patterns, so the two layers share nothing
  // that can change.
  if (m_stroke)
    static_cast<Stroke_layer&>(other).m_stroke = std::make_shared<Stroke>(*m_stroke);
}

// Fill ------------------------------------------------------------------

std::unique_ptr<Symbol_layer> Fill_layer::create_instance() const
{
  return std::make_unique<Fill_layer>();
}

void Fill_layer::copy_to(Symbol_layer& other) const
{
  check_kind_(other, "not a fill layer");
  Symbol_layer::copy_to(other);
  if (m_pattern)
    static_cast<Fill_layer&>(other).m_pattern = copy_of(m_pattern);
}

// Marker layer ------------------------------------------------------------

std::unique_ptr<Symbol_layer> Marker_layer::create_instance() const
{
  return std::make_unique<Marker_layer>();
}

void Marker_layer::copy_to(Symbol_layer& other) const
{
  // The kind check comes before the cast and before both base parts are copied, each by its own
  // copy_to.
  check_kind_(other, "not a marker layer");
  Symbol_layer::copy_to(other);
  auto& o = static_cast<Marker_layer&>(other);
  Boxed_layer::copy_to(o);
  o.m_identifier = m_identifier;
  if (m_marker)
    o.m_marker = copy_of(m_marker);
  if (m_marker_placement)
    o.m_marker_placement = copy_of(m_marker_placement);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
