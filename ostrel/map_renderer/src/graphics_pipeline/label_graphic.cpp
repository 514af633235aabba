// A placed label's graphic with its state held in values of its own: made
// on the labelling task and freed elsewhere, its block comes from the
// shared pool, as a plain graphic's does, and a label's anchor shares it.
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

// A label's graphic and its anchor are made together and nearly always
// freed together, but either may be held without the other (the anchor is
// handed out as the graphic's geometry; a new geometry lets it go first).
// One pool block holds both objects with their counts, behind a count of
// the halves still in use: one take instead of two.
struct Pair_block {
  std::atomic<int> halves;
  std::size_t bytes;
};

constexpr std::size_t round_up(std::size_t n)
{
  return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
         alignof(std::max_align_t);
}

// Room for a half: the object and its shared count, with this allocator
// kept beside them.
template <class T>
constexpr std::size_t half_room()
{
  return round_up(sizeof(T) + 64);
}

constexpr std::size_t header_room = round_up(sizeof(Pair_block));
constexpr std::size_t first_room = half_room<Label_graphic>();
constexpr std::size_t pair_bytes = header_room + first_room + half_room<Geometry::Point>();

// Hands out one half of a pair block (its first or second), or a block of
// the pool alone when a request does not fit its half (the half is let go
// at once); a half given back releases the pair when it was the last.
template <class T>
class Half_allocator {
public:
  using value_type = T;

  Half_allocator(Pair_block* pair, bool second) noexcept : pair_(pair), second_(second) {}
  template <class U>
  Half_allocator(const Half_allocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
      : pair_(other.pair_), second_(other.second_)
  {
  }

  T* allocate(std::size_t count)
  {
    const std::size_t room = second_ ? pair_bytes - header_room - first_room : first_room;
    if (count <= room / sizeof(T))
      return static_cast<T*>(half_());
    if (count > std::size_t(-1) / sizeof(T))
      throw std::bad_array_new_length();
    void* block = nullptr;
    try {
      block = Common::Shared_block_pool::take(count * sizeof(T));
    } catch (...) {
      // The half is let go as a failed allocation would have it.
      release(pair_);
      throw;
    }
    // Its half stays unused.
    release(pair_);
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    if (static_cast<void*>(block) == half_())
      release(pair_);
    else
      Common::Shared_block_pool::give(block, count * sizeof(T));
  }

  static void release(Pair_block* pair) noexcept
  {
    if (pair->halves.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      pair->~Pair_block();
      Common::Shared_block_pool::give(pair, pair_bytes);
    }
  }

  friend bool operator==(const Half_allocator& a, const Half_allocator& b) noexcept
  {
    return a.pair_ == b.pair_ && a.second_ == b.second_;
  }
  friend bool operator!=(const Half_allocator& a, const Half_allocator& b) noexcept
  {
    return !(a == b);
  }

private:
  template <class U>
  friend class Half_allocator;

  void* half_() const noexcept
  {
    return reinterpret_cast<unsigned char*>(pair_) + header_room + (second_ ? first_room : 0);
  }

  Pair_block* pair_;
  bool second_;
};

} // namespace

std::shared_ptr<Label_graphic> Label_graphic::create_at(std::shared_ptr<Symbol> symbol, double x,
                                                        double y, State state)
{
  // Where blocks go straight to the heap (under the address checker), the
  // two are made apart, so that a use of either after it was freed is
  // still caught.
  if (!Common::Shared_block_pool::pooled())
    return create(std::move(symbol), std::make_shared<Geometry::Point>(x, y), std::move(state));
  auto* pair = new (Common::Shared_block_pool::take(pair_bytes)) Pair_block{{2}, pair_bytes};
  // A half that was never made is let go here, so that an exception leaves
  // nothing behind.
  int made = 0;
  try {
    std::shared_ptr<Geometry::Point> anchor =
        std::allocate_shared<Geometry::Point>(Half_allocator<Geometry::Point>(pair, true), x, y);
    made = 1;
    auto g = std::allocate_shared<Label_graphic>(Half_allocator<Label_graphic>(pair, false),
                                                 Private_key{}, std::move(state));
    g->symbol_ = std::move(symbol);
    g->geometry_ = std::move(anchor);
    return g;
  } catch (...) {
    // A failed allocate_shared gave its own half back already.
    if (made == 0)
      Half_allocator<Label_graphic>::release(pair);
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
