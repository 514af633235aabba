// A placed label's graphic with its state held in values of its own: made
// on the labelling task and freed elsewhere, its block comes from the
// shared pool, as a plain graphic's does, and a label's anchor and its copy
// of the class's symbol share it.
#include "graphics_pipeline/label_graphic.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "common/shared_block_pool.h"
#include "geometry/point.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// A label's graphic, its anchor and its copy of the class's symbol are made
// together and nearly always freed together, but each may be held without
// the others: the anchor and the symbol are handed out as the graphic's
// geometry and symbol, and a new geometry or symbol lets the old one go
// first. One pool block holds the three objects with their counts, behind
// a count of the parts still in use: one take instead of three.
struct Label_block {
  std::atomic<int> parts;
};

enum Part : unsigned char { graphic_part, anchor_part, symbol_part };
constexpr int part_count = 3;

constexpr std::size_t round_up(std::size_t n)
{
  return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
         alignof(std::max_align_t);
}

// Room for a part: the object and its shared count, with this allocator
// kept beside them.
template <class T>
constexpr std::size_t part_room()
{
  return round_up(sizeof(T) + 64);
}

constexpr std::size_t header_room = round_up(sizeof(Label_block));
constexpr std::size_t part_rooms[part_count] = {
    part_room<Label_graphic>(), part_room<Geometry::Point>(), part_room<Texture_font_symbol>()};
constexpr std::size_t part_offsets[part_count] = {header_room, header_room + part_rooms[0],
                                                  header_room + part_rooms[0] + part_rooms[1]};
constexpr std::size_t block_bytes = part_offsets[part_count - 1] + part_rooms[part_count - 1];

// Hands out one part of a label's block, or a block of the pool alone when
// a request does not fit its part (the part is let go at once); a part
// given back releases the block when it was the last.
template <class T>
class Part_allocator {
public:
  using value_type = T;

  Part_allocator(Label_block* block, Part part) noexcept : block_(block), part_(part) {}
  template <class U>
  Part_allocator(const Part_allocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
      : block_(other.block_), part_(other.part_)
  {
  }

  T* allocate(std::size_t count)
  {
    if (count <= part_rooms[part_] / sizeof(T))
      return static_cast<T*>(part_address_());
    if (count > std::size_t(-1) / sizeof(T))
      throw std::bad_array_new_length();
    void* own = nullptr;
    try {
      own = Common::Shared_block_pool::take(count * sizeof(T));
    } catch (...) {
      // The part is let go as a failed allocation would have it.
      release(block_);
      throw;
    }
    // Its part stays unused.
    release(block_);
    return static_cast<T*>(own);
  }
  void deallocate(T* object, std::size_t count) noexcept
  {
    if (static_cast<void*>(object) == part_address_())
      release(block_);
    else
      Common::Shared_block_pool::give(object, count * sizeof(T));
  }

  static void release(Label_block* block) noexcept
  {
    if (block->parts.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block->~Label_block();
      Common::Shared_block_pool::give(block, block_bytes);
    }
  }

  friend bool operator==(const Part_allocator& a, const Part_allocator& b) noexcept
  {
    return a.block_ == b.block_ && a.part_ == b.part_;
  }
  friend bool operator!=(const Part_allocator& a, const Part_allocator& b) noexcept
  {
    return !(a == b);
  }

private:
  template <class U>
  friend class Part_allocator;

  void* part_address_() const noexcept
  {
    return reinterpret_cast<unsigned char*>(block_) + part_offsets[part_];
  }

  Label_block* block_;
  Part part_;
};

} // namespace

std::shared_ptr<Label_graphic>
Label_graphic::create_for_label(const Texture_font_symbol& class_symbol,
                                const Text_symbol::Label_placement& placement, double x, double y,
                                State state)
{
  // Where blocks go straight to the heap (under the address checker), the
  // three are made apart, so that a use of any after it was freed is still
  // caught.
  if (!Common::Shared_block_pool::pooled())
    return create(class_symbol.clone_for_label(placement), std::make_shared<Geometry::Point>(x, y),
                  std::move(state));
  auto* block = new (Common::Shared_block_pool::take(block_bytes)) Label_block{{part_count}};
  // The parts are made in this order (the symbol draws its ids first, as a
  // copy made before its graphic does); the parts never made are let go
  // here, so that an exception leaves nothing behind.
  int made = 0;
  try {
    std::shared_ptr<Texture_font_symbol> symbol = class_symbol.clone_for_label(
        placement, Part_allocator<Texture_font_symbol>(block, symbol_part));
    made = 1;
    std::shared_ptr<Geometry::Point> anchor = std::allocate_shared<Geometry::Point>(
        Part_allocator<Geometry::Point>(block, anchor_part), x, y);
    made = 2;
    auto g = std::allocate_shared<Label_graphic>(Part_allocator<Label_graphic>(block, graphic_part),
                                                 Private_key{}, std::move(state));
    g->symbol_ = std::move(symbol);
    g->geometry_ = std::move(anchor);
    return g;
  } catch (...) {
    // A failed allocate_shared gave its own part back already, and the
    // parts made before it were let go as they went out of scope.
    for (int unmade = part_count - 1 - made; unmade > 0; --unmade)
      Part_allocator<Label_graphic>::release(block);
    throw;
  }
}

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
