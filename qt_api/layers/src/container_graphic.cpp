// The shared graphic record: plain state under one lock.
#include "qt_api/internal/container_graphic.h"

#include "qt_api/internal/attribute_conversion.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"

#include <new>

namespace Gavlin {

namespace geo = Wexo_ostrel::Geometry;
namespace mr = Wexo_ostrel::Map_renderer;

using Lock = std::lock_guard<std::mutex>;

// Converted afresh on each call: the core value goes through from_core_value and the result is not
// kept here.
QVariant Container_graphic::Pending_attributes::application_value(std::size_t at) const
{
  return from_core_value(value(at));
}

QVariant Container_graphic::application_value_(const mr::Variant& value) { return from_core_value(value); }

// Gives the record its state without the setters: no lock is taken and no observer is told. The
// revision still counts as they would, one for the attributes and one more for a geometry.
std::shared_ptr<Container_graphic> Container_graphic::create(std::unique_ptr<Pending_attributes> pending,
                                                             std::shared_ptr<geo::Geometry> geometry)
{
  auto record = create();
  // Nobody else holds it yet, nor observes it.
  record->revision_ = geometry ? 2 : 1;
  // The two smart pointers have different deleters, so ownership passes through the raw pointer.
  record->pending_.reset(pending.release());
  record->geometry_ = std::move(geometry);
  record->seal_as_read_();
  return record;
}

// Withdraws the pending attributes from the reader's lock-free view before the caller changes or
// drops them. Does nothing unless as_read_ points at the current pending_. Called with mutex_
// held. On another thread pending_ is empty afterwards, so the caller's own reset frees nothing;
// on the reader's thread no look-up can be under way and the caller may free them at once.
void Container_graphic::end_reading_as_read_() const noexcept
{
  if (!pending_ || as_read_.load(std::memory_order_relaxed) != pending_.get())
    return;
  as_read_.store(nullptr, std::memory_order_release);
  // The reader may be in a look-up that loaded them just before.
  if (std::this_thread::get_id() != reader_)
    kept_for_reader_ = std::move(pending_);
}

namespace {

// Gives allocate_shared the point's room in a record's allocation. The room
// starts with a weak hold on the record, which keeps the allocation after
// the record has ended; the point's end lets it go.
template <typename T>
struct Point_room_allocator {
  using value_type = T;
  using Hold = std::weak_ptr<Container_graphic>;
  explicit Point_room_allocator(void* point_room) : room(point_room) {}
  // allocate_shared rebinds the allocator to its own block type, and the rebound copy must keep
  // pointing at the same room.
  template <typename U>
  Point_room_allocator(const Point_room_allocator<U>& other) : room(other.room)
  {
  }
  T* allocate(std::size_t count)
  {
    // The point and its shared count, once: allocate_shared asks for no
    // other. Anything else is refused, with the hold let go.
    static_assert(hold_bytes + sizeof(T) <= point_room_bytes, "the point's room holds its shared count");
    // A failed allocate is never followed by deallocate, so the hold has to be released here or
    // the record's bytes would never be freed.
    if (count != 1) {
      let_go();
      throw std::bad_alloc();
    }
    return reinterpret_cast<T*>(static_cast<char*>(room) + hold_bytes);
  }
  void deallocate(T*, std::size_t) noexcept { let_go(); }
  // The emptied hold is destroyed in place while its bytes still exist; only when `last` goes out
  // of scope can the record's allocation, this room included, be freed. Nothing may touch the room
  // after that.
  void let_go() const noexcept
  {
    // Moved out first: the last hold frees the bytes it is kept in.
    Hold* const hold = static_cast<Hold*>(room);
    const Hold last = std::move(*hold);
    hold->~Hold();
  }
  template <typename U>
  bool operator==(const Point_room_allocator<U>& other) const
  {
    return room == other.room;
  }
  template <typename U>
  bool operator!=(const Point_room_allocator<U>& other) const
  {
    return room != other.room;
  }
  // The size of the hold rounded up to the strictest alignment, so that the point's block after it
  // is aligned. With a 16-byte hold and 16-byte alignment: (16 + 15) / 16 * 16 = 16; a 24-byte
  // hold would take 32.
  static constexpr std::size_t hold_bytes =
      (sizeof(Hold) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
  // Six pointers are allowed for the shared count and the allocator kept beside the point; the
  // assertion in allocate stops the build where that is too little.
  static constexpr std::size_t point_room_bytes = hold_bytes + sizeof(geo::Point) + 6 * sizeof(void*);
  void* room;
};

} // namespace

const std::size_t Container_graphic::point_room_size = Point_room_allocator<geo::Point>::point_room_bytes;

// The hold is weak because a record that keeps this point as its geometry would otherwise own
// itself and never end. The room must be unused, since the hold is constructed over whatever is
// there.
std::shared_ptr<geo::Geometry> Container_graphic::point_in_room_(const std::shared_ptr<Container_graphic>& record,
                                                                 void* room, double x, double y)
{
  // Held before the point is made: a point that fails to be made lets go
  // of it as one that ends does.
  new (room) Point_room_allocator<geo::Point>::Hold(record);
  auto point = std::allocate_shared<geo::Point>(Point_room_allocator<geo::Point>(room));
  point->set_xy(x, y);
  return point;
}

Container_graphic::~Container_graphic()
{
  // Only the destructor is run; the memory is not released here.
  if (handle_room_)
    handle_room_->~Geometry_handle_room();
}

int Container_graphic::id() const
{
  Lock lock(mutex_);
  return id_;
}
// Unlike the setters below, this neither raises the revision nor tells the observer.
void Container_graphic::set_id(int id)
{
  Lock lock(mutex_);
  id_ = id;
}
std::shared_ptr<geo::Geometry> Container_graphic::geometry() const
{
  Lock lock(mutex_);
  return geometry_;
}
// The observer is told after the lock is released, because changed_ takes the same non-recursive
// mutex. Setting an equal value still counts as a change.
void Container_graphic::set_geometry(std::shared_ptr<geo::Geometry> geometry)
{
  {
    Lock lock(mutex_);
    ++revision_;
    geometry_ = std::move(geometry);
    geometry_changed_();
  }
  changed_();
}
std::shared_ptr<mr::Symbol> Container_graphic::symbol() const
{
  Lock lock(mutex_);
  return symbol_;
}
void Container_graphic::set_symbol(std::shared_ptr<mr::Symbol> symbol)
{
  {
    Lock lock(mutex_);
    ++revision_;
    symbol_ = std::move(symbol);
  }
  changed_();
}
int Container_graphic::draw_index() const
{
  Lock lock(mutex_);
  return draw_index_;
}
void Container_graphic::set_draw_index(int index)
{
  {
    Lock lock(mutex_);
    ++revision_;
    draw_index_ = index;
  }
  changed_();
}
bool Container_graphic::visible() const
{
  Lock lock(mutex_);
  return visible_;
}
void Container_graphic::set_visible(bool visible)
{
  {
    Lock lock(mutex_);
    ++revision_;
    visible_ = visible;
  }
  changed_();
}
bool Container_graphic::selected() const
{
  Lock lock(mutex_);
  return selected_;
}
void Container_graphic::set_selected(bool selected)
{
  {
    Lock lock(mutex_);
    ++revision_;
    selected_ = selected;
  }
  changed_();
}
// Turns pending attributes into the real map on first need, so even const readers may change the
// stored form. The caller holds mutex_, and the returned reference is good only while it does.
Container_graphic::Attributes& Container_graphic::attributes_locked_() const
{
  if (pending_) {
    std::vector<Attributes::value_type> entries;
    entries.reserve(pending_->size());
    for (std::size_t at = 0; at < pending_->size(); ++at)
      entries.emplace_back(pending_->name(at), pending_->value(at));
    // Entries go over in pending order without being sorted here, so the pending names must
    // already be in the map's order.
    attributes_.assign_sorted(std::move(entries));
    end_reading_as_read_();
    pending_.reset();
  }
  return attributes_;
}
Container_graphic::Attributes Container_graphic::get_attributes() const
{
  Lock lock(mutex_);
  return attributes_locked_();
}
void Container_graphic::set_attributes(Attributes attributes)
{
  {
    Lock lock(mutex_);
    ++revision_;
    end_reading_as_read_();
    pending_.reset();
    attributes_ = std::move(attributes);
  }
  changed_();
}
void Container_graphic::set_pending_attributes(std::unique_ptr<Pending_attributes> pending)
{
  {
    Lock lock(mutex_);
    ++revision_;
    // Either the map or the pending set holds the attributes; old entries must not outlive the new
    // set.
    attributes_.clear();
    end_reading_as_read_();
    pending_ = std::unique_ptr<Pending_attributes, Pending_release>(pending.release(), Pending_release{});
  }
  changed_();
}
void Container_graphic::set_attribute(const std::string& name, const mr::Variant& value)
{
  {
    Lock lock(mutex_);
    attributes_locked_()[name] = value;
  }
  changed_();
}
void Container_graphic::remove_attribute(const std::string& name)
{
  {
    Lock lock(mutex_);
    attributes_locked_().erase(name);
  }
  changed_();
}
bool Container_graphic::has_attribute(const std::string& name) const
{
  Lock lock(mutex_);
  return attributes_locked_().count(name) != 0;
}

void Container_graphic::move_to(double x, double y)
{
  move_geometry_(x, y);
  changed_();
}

// Called with mutex_ held, right after geometry_ is replaced.
void Container_graphic::geometry_changed_() noexcept
{
  if (handle_room_)
    handle_room_->core_changed();
}

// Puts a point at (x, y), or shifts any other geometry so that the centre of its loose envelope
// lands there. A record without geometry gets a new point.
void Container_graphic::move_geometry_(double x, double y)
{
  Lock lock(mutex_);
  ++revision_;
  if (!geometry_) {
    geometry_ = std::make_shared<geo::Point>(x, y);
    geometry_changed_();
    return;
  }
  // The geometry may be shared with a public geometry value: move a copy.
  std::shared_ptr<geo::Geometry> moved(geometry_->clone());
  if (auto* point = dynamic_cast<geo::Point*>(moved.get())) {
    point->set_xy(x, y);
  } else {
    geo::Envelope_2D e;
    moved->query_loose_envelope(e);
    // An empty envelope has no centre to shift from, so the geometry stays as it was.
    if (e.is_empty())
      return;
    geo::Transformation_2D shift;
    // For an envelope of 0 to 10 by 0 to 4 moved to (20, 10), the centre is (5, 2) and the shift
    // (15, 8).
    shift.set_shift(x - (e.xmin + e.xmax) / 2, y - (e.ymin + e.ymax) / 2);
    moved->apply_transformation(shift);
  }
  geometry_ = std::move(moved);
  geometry_changed_();
}

std::uint64_t Container_graphic::revision() const
{
  Lock lock(mutex_);
  return revision_;
}

// The geometry is copied deeply, the symbol is shared, and pending attributes are resolved first.
// The observer and the revision are not carried over.
std::shared_ptr<Container_graphic> Container_graphic::clone() const
{
  auto copy = create();
  Lock lock(mutex_);
  if (geometry_)
    copy->geometry_ = std::shared_ptr<geo::Geometry>(geometry_->clone());
  copy->symbol_ = symbol_;
  copy->draw_index_ = draw_index_;
  copy->visible_ = visible_;
  copy->selected_ = selected_;
  copy->attributes_ = attributes_locked_();
  return copy;
}

void Container_graphic::set_observer(std::weak_ptr<Observer> observer)
{
  Lock lock(mutex_);
  observer_ = std::move(observer);
}

void Container_graphic::changed_()
{
  std::shared_ptr<Observer> observer;
  {
    Lock lock(mutex_);
    // The shared pointer keeps the observer alive through the call below, which runs unlocked so
    // that it can read this record without deadlock.
    observer = observer_.lock();
  }
  if (observer)
    observer->record_changed(*this);
}

} // namespace Gavlin
