// One graphic as a graphics container keeps it: geometry, symbol, the
// attributes, draw index, visibility, selection and the container's 32-bit
// id. The public Graphic and the container share one record, so that what
// the application edits is what the container draws. Every access takes
// the record's lock (hit tests and drawing read it from other threads),
// but one: a read record's attributes, asked for on the thread that read
// it before anyone changed them, are read as they were made.
#pragma once

#include <QVariant>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/block_pool.h"
#include "qt_api/internal/attribute_list.h"
#include "qt_api/internal/geometry_handle_room.h"
#include "map_renderer/variant.h"

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
}
namespace Map_renderer {
class Symbol;
}
} // namespace Wexo_ostrel

namespace Gavlin {

// How a graphic record ends its pending attributes: those made in the
// record's room are only ended, their memory being the record's.
struct Pending_attributes_release {
  bool in_room = false;
  template <typename Pending>
  void operator()(Pending* pending) const noexcept
  {
    if (in_room)
      pending->~Pending();
    else
      delete pending;
  }
};

class Container_graphic {
public:
  using Attributes = Attribute_list;

  // Told after each change of what is drawn (not of the id), on the
  // changing thread with the record's lock released. A container that
  // draws from its own copy of the state keeps it in step this way.
  class Observer {
  public:
    virtual ~Observer() = default;
    virtual void record_changed(Container_graphic& record) = 0;
  };

  // Attributes kept in their reader's own form until they are asked for:
  // a query hands out many features whose attributes are read one by one,
  // if at all, and making every value of each cost more than reading it.
  class Pending_attributes {
  public:
    virtual ~Pending_attributes() = default;
    // In the names' byte order, each name once, as the attributes would be.
    virtual std::size_t size() const = 0;
    virtual const std::string& name(std::size_t at) const = 0;
    virtual Wexo_ostrel::Map_renderer::Variant value(std::size_t at) const = 0;
    // The size() names side by side, when they are kept so (else null): a
    // look-up then walks them without a call for each.
    virtual const std::string* names() const { return nullptr; }
    // The list names() reads, when rows share it (else null): a look-up
    // may remember where a name was found in it.
    virtual const std::shared_ptr<const std::vector<std::string>>* shared_names() const { return nullptr; }
    // The value as the application is handed it, as from_core_value makes
    // it of value(at); attributes that can, make it without the Variant.
    virtual QVariant application_value(std::size_t at) const;
  };

  // Every member starts from its own initialiser; provided, so that the
  // record is not zero-filled first wherever it is value-initialised (as
  // make_shared does, once for every feature read).
  Container_graphic() {}
  Container_graphic(const Container_graphic&) = delete;
  Container_graphic& operator=(const Container_graphic&) = delete;
  // Ends the handle room, which no handle holds once the record may end.
  ~Container_graphic();

  static std::shared_ptr<Container_graphic> create() { return std::make_shared<Container_graphic>(); }
  // A new record as set_pending_attributes and then set_geometry (when
  // there is one) would leave it, without the locks and change calls of
  // each: a query makes one for every feature.
  static std::shared_ptr<Container_graphic> create(std::unique_ptr<Pending_attributes> pending,
                                                   std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry);
  // The same, the pending attributes made by make(room) in size bytes
  // behind the record, in its own allocation: one allocation a feature
  // fewer. make must not throw; the record ends them, and they never
  // leave it. The record also keeps room for one geometry handle.
  template <typename Make>
  static std::shared_ptr<Container_graphic> create_with_room(std::size_t size, Make&& make,
                                                             std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry);
  // The same, the geometry a new two-dimensional point at (x, y) made in
  // the record's allocation too: a point feature read from a file is then
  // one allocation. The point is shared as any core is and may outlive
  // the record (a handle keeps it); the allocation ends with whichever of
  // the two goes last.
  template <typename Make>
  static std::shared_ptr<Container_graphic> create_with_point_in_room(std::size_t size, Make&& make, double x,
                                                                      double y);

  // −1 until a container adds it.
  int id() const;
  void set_id(int id);

  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry() const;
  // Room in the record's allocation for one public handle over its
  // geometry; null for a record made without room. Fixed for its life.
  Geometry_handle_room* geometry_handle_room() const { return handle_room_; }
  void set_geometry(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry);
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> symbol() const;
  void set_symbol(std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> symbol);
  int draw_index() const;
  void set_draw_index(int index);
  bool visible() const;
  void set_visible(bool visible);
  bool selected() const;
  void set_selected(bool selected);

  Attributes get_attributes() const;
  // Calls read with the attributes under the lock instead of copying them;
  // read must not call back into this record.
  template <typename Read>
  void read_attributes(Read&& read) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    read(attributes_locked_());
  }
  // Calls read with the geometry and the attributes under one lock, for a
  // reader that needs both of many records (a solve reading its stops);
  // read must not call back into this record.
  template <typename Read>
  void read_geometry_and_attributes(Read&& read) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    read(geometry_, static_cast<const Attributes&>(attributes_locked_()));
  }
  // Where a look-up found its name in a list of names rows share: the
  // features of a block are read one after another, each asked for the
  // same few names. It holds the list, so that no other list is taken for
  // it while it remembers.
  struct Found_name {
    std::shared_ptr<const std::vector<std::string>> names;
    // The list's size when nothing matched.
    std::size_t at = 0;
  };

  // The value, as the application is handed it, of the first attribute in
  // the names' order whose name match takes, under the lock; null when none
  // matches. Pending attributes stay pending. match must not call back
  // into this record. With found, a look-up in the list of names found
  // holds answers from it, and one in a shared list leaves its answer
  // there: the caller keeps one per name it asks for.
  template <typename Match>
  QVariant find_application_value(Match&& match, Found_name* found = nullptr) const
  {
    // A query's features are read one attribute at a time on the thread
    // that read them, which is then the only one to end the attributes
    // they were made with; another thread's change keeps them to the
    // record's end, so they can be read without the lock until changed.
    const Pending_attributes* pending = as_read_.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> lock;
    if (!pending || std::this_thread::get_id() != reader_) {
      lock = std::unique_lock<std::mutex>(mutex_);
      pending = pending_.get();
      if (!pending) {
        for (const auto& entry : attributes_)
          if (match(entry.first))
            return application_value_(entry.second);
        return QVariant();
      }
    }
    return find_pending_value_(*pending, match, found);
  }
  void set_attributes(Attributes attributes);
  // Replaces the attributes with pending ones, made on first need.
  void set_pending_attributes(std::unique_ptr<Pending_attributes> pending);
  void set_attribute(const std::string& name, const Wexo_ostrel::Map_renderer::Variant& value);
  void remove_attribute(const std::string& name);
  bool has_attribute(const std::string& name) const;

  // Puts the centre of the geometry at (x, y); without geometry a point.
  void move_to(double x, double y);

  // Counts the changes of what is drawn (everything but the id), so that a
  // container drawing the record elsewhere sees that it changed.
  std::uint64_t revision() const;

  // A deep copy (own geometry) that no container holds yet.
  std::shared_ptr<Container_graphic> clone() const;

  // One observer at a time; an empty pointer removes it. Clones have none.
  void set_observer(std::weak_ptr<Observer> observer);

private:
  static QVariant application_value_(const Wexo_ostrel::Map_renderer::Variant& value);
  template <typename Match>
  static QVariant find_pending_value_(const Pending_attributes& pending, Match& match, Found_name* found)
  {
    const std::size_t count = pending.size();
    if (const std::string* names = pending.names()) {
      const std::shared_ptr<const std::vector<std::string>>* shared = found ? pending.shared_names() : nullptr;
      std::size_t at = 0;
      if (shared && found->names == *shared) {
        at = found->at;
      } else {
        while (at < count && !match(names[at]))
          ++at;
        if (shared) {
          found->names = *shared;
          found->at = at;
        }
      }
      return at < count ? pending.application_value(at) : QVariant();
    }
    for (std::size_t at = 0; at < count; ++at)
      if (match(pending.name(at)))
        return pending.application_value(at);
    return QVariant();
  }
  // A new record's pending attributes, read without the lock on this
  // thread until they change.
  void seal_as_read_() noexcept
  {
    reader_ = std::this_thread::get_id();
    as_read_.store(pending_.get(), std::memory_order_release);
  }
  // Under the lock, before pending_ lets its attributes go: from then on
  // every look-up takes the lock. On any thread but the reader's, the
  // attributes it may still be reading stay to the record's end.
  void end_reading_as_read_() const noexcept;
  void changed_();
  // Under the lock: the attributes, pending ones made first.
  Attributes& attributes_locked_() const;
  void move_geometry_(double x, double y);
  // Under the lock: tells the handle room, when there is one, that
  // geometry_ has changed.
  void geometry_changed_() noexcept;

  std::weak_ptr<Observer> observer_;
  mutable std::mutex mutex_;
  int id_ = -1;
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> symbol_;
  int draw_index_ = 0;
  bool visible_ = true;
  bool selected_ = false;
  // Made from pending_ when first needed; one of the two holds them.
  mutable Attributes attributes_;
  using Pending_release = Pending_attributes_release;
  mutable std::unique_ptr<Pending_attributes, Pending_release> pending_;
  // pending_ while the record's first attributes are unchanged, else null;
  // never set again once cleared. reader_ is the thread that made them.
  mutable std::atomic<const Pending_attributes*> as_read_{nullptr};
  std::thread::id reader_;
  // The first attributes, when a thread other than the reader's changed
  // them while the reader might still be looking at them.
  mutable std::unique_ptr<Pending_attributes, Pending_release> kept_for_reader_;
  std::uint64_t revision_ = 0;
  // Behind the pending attributes' room, in the same allocation.
  Geometry_handle_room* handle_room_ = nullptr;

  // The bytes create_with_point_in_room keeps for the point and its
  // shared count, and the point made there. The point holds the record
  // weakly, which keeps their allocation until the point ends too.
  static const std::size_t point_room_size;
  static std::shared_ptr<Wexo_ostrel::Geometry::Geometry>
  point_in_room_(const std::shared_ptr<Container_graphic>& record, void* room, double x, double y);

  // What allocate_shared asks for, and behind it size bytes whose place it
  // writes to room on allocating.
  template <typename T>
  struct Room_allocator {
    using value_type = T;
    Room_allocator(std::size_t room_size, void** room_out) : size(room_size), room(room_out) {}
    // Not explicit: the standard rebinds allocators by conversion.
    template <typename U>
    Room_allocator(const Room_allocator<U>& other) : size(other.size), room(other.room)
    {
    }
    // The room starts where any object may.
    static std::size_t head(std::size_t count) { return aligned(count * sizeof(T)); }
    // From the engine's block pool: a query makes and ends a record for
    // every feature it hands out, most often on one thread.
    T* allocate(std::size_t count)
    {
      char* memory = static_cast<char*>(Wexo_ostrel::Common::Block_pool::take(head(count) + size));
      *room = memory + head(count);
      return reinterpret_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) noexcept
    {
      Wexo_ostrel::Common::Block_pool::give(memory, head(count) + size);
    }
    template <typename U>
    bool operator==(const Room_allocator<U>& other) const
    {
      return size == other.size;
    }
    template <typename U>
    bool operator!=(const Room_allocator<U>& other) const
    {
      return size != other.size;
    }
    std::size_t size;
    // Written by allocate only, while the record is made.
    void** room;
  };
  // Rounded up to where any object may start.
  static std::size_t aligned(std::size_t bytes)
  {
    constexpr std::size_t align = alignof(std::max_align_t);
    return (bytes + align - 1) / align * align;
  }
};

template <typename Make>
std::shared_ptr<Container_graphic>
Container_graphic::create_with_room(std::size_t size, Make&& make,
                                    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry)
{
  // The attributes' room, then the handle's.
  const std::size_t handle_at = aligned(size);
  void* room = nullptr;
  auto record = std::allocate_shared<Container_graphic>(
      Room_allocator<Container_graphic>(handle_at + sizeof(Geometry_handle_room), &room));
  // Nobody else holds it yet, nor observes it.
  record->revision_ = geometry ? 2 : 1;
  record->pending_ = std::unique_ptr<Pending_attributes, Pending_release>(make(room), Pending_release{true});
  record->geometry_ = std::move(geometry);
  // The bytes wait for a handle; the room starts with the record's core.
  record->handle_room_ = new (static_cast<char*>(room) + handle_at) Geometry_handle_room(record->geometry_);
  record->seal_as_read_();
  return record;
}

template <typename Make>
std::shared_ptr<Container_graphic> Container_graphic::create_with_point_in_room(std::size_t size, Make&& make, double x,
                                                                                double y)
{
  // The attributes' room, the handle's, then the point's.
  const std::size_t handle_at = aligned(size);
  const std::size_t point_at = handle_at + aligned(sizeof(Geometry_handle_room));
  void* room = nullptr;
  auto record =
      std::allocate_shared<Container_graphic>(Room_allocator<Container_graphic>(point_at + point_room_size, &room));
  char* const bytes = static_cast<char*>(room);
  record->revision_ = 2;
  record->pending_ = std::unique_ptr<Pending_attributes, Pending_release>(make(room), Pending_release{true});
  record->geometry_ = point_in_room_(record, bytes + point_at, x, y);
  record->handle_room_ = new (bytes + handle_at) Geometry_handle_room(record->geometry_);
  record->seal_as_read_();
  return record;
}

} // namespace Gavlin
